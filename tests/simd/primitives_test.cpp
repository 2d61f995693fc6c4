// The primitives whose lane order or edge behaviour a kernel could get wrong.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <numeric>
#include <vector>

#include "simd/simd.h"

namespace kelvarn {
namespace {

using Lanes = std::vector<double>;

// Returns the lanes with lane 0 first. A double holds every 32-bit integer and float exactly, so
// the results can be compared for equality.
template <class V>
Lanes lanes(V v) {
  typename V::Lane values[V::kLanes];
  v.store(values);
  return {values, values + V::kLanes};
}

// Lane k holds first + k, so a lane's value in a result tells where it came from.
template <class V>
V countingFrom(int first) {
  typename V::Lane values[V::kLanes];
  std::iota(values, values + V::kLanes, first);
  return V::load(values);
}

TEST(Primitives, ArgumentOrder) {
  const F32x4 a = F32x4::of(0, 1, 2, 3), b = countingFrom<F32x4>(4);
  // The first argument becomes the upper half, so the second one's lanes come first in memory
  // order. highPairs and fromWords follow the same order, while lowPairs starts with its first
  // argument.
  EXPECT_EQ(lanes(combine(a, b)), (Lanes{4, 5, 6, 7, 0, 1, 2, 3}));
  EXPECT_EQ(lanes(highPairs(a, b)), (Lanes{6, 7, 2, 3}));
  EXPECT_EQ(lanes(lowPairs(a, b)), (Lanes{0, 1, 4, 5}));
  EXPECT_EQ(lanes(fromWords(1, 2)), (Lanes{2, 1}));
  EXPECT_EQ(lanes(fromWords(1, 2, 3, 4)), (Lanes{4, 3, 2, 1}));

  std::int32_t high[4], low[4];
  storeHalves(high, low, countingFrom<I32x8>(0));
  EXPECT_EQ(lanes(loadAcrossLines<I32x4>(high)), (Lanes{4, 5, 6, 7}));
  // As in combine, the first pointer fills the upper half. Passing low first therefore swaps the
  // halves that storeHalves wrote.
  EXPECT_EQ(lanes(loadHalves<I32x8>(low, high)), (Lanes{4, 5, 6, 7, 0, 1, 2, 3}));
}

TEST(Primitives, LanesStayInTheirHalves) {
  const I32x8 a = countingFrom<I32x8>(0), b = countingFrom<I32x8>(10);
  EXPECT_EQ(lanes(unpackHigh(a, b)), (Lanes{2, 12, 3, 13, 6, 16, 7, 17}));
  // Each 128-bit half is packed by itself, which leaves the second quarter to b. Code that needs
  // all of a before b has to reorder the quarters.
  EXPECT_EQ(lanes(pack(a, b)), (Lanes{0, 1, 2, 3, 10, 11, 12, 13, 4, 5, 6, 7, 14, 15, 16, 17}));
  EXPECT_EQ(lanes(unpackLow(countingFrom<F32x4>(0), countingFrom<F32x4>(4))), (Lanes{0, 4, 1, 5}));
  EXPECT_EQ(lanes(unpackHigh(countingFrom<F32x4>(0), countingFrom<F32x4>(4))), (Lanes{2, 6, 3, 7}));
  EXPECT_EQ(lanes(unpackHigh(fromWords(1, 2), fromWords(3, 4))), (Lanes{1, 3}));
  // The low four bytes are 8, 24, 9 and 25, read as a little-endian word.
  EXPECT_EQ(low32(unpackHigh(countingFrom<I8x16>(0), countingFrom<I8x16>(16))), 0x19091808);
}

TEST(Primitives, HalfPermuteAtRunTime) {
  const I64x4 a = countingFrom<I64x4>(1), b = countingFrom<I64x4>(5);
  // The low hex digit chooses the lower half of the result and the high digit the upper: 0 and 1
  // are the halves of a, 2 and 3 those of b, and 8 gives zeros.
  EXPECT_EQ(lanes(permuteHalves(a, b, 0x31)), (Lanes{3, 4, 7, 8}));
  EXPECT_EQ(lanes(permuteHalves(a, b, 0x08)), (Lanes{0, 0, 1, 2}));
  EXPECT_EQ(lanes(permuteHalves(a, b, 0x82)), (Lanes{5, 6, 0, 0}));
}

TEST(Primitives, IntegerEdges) {
  // A sign of zero gives zero, not the unchanged value.
  EXPECT_EQ(lanes(applySign(I32x4::splat(7), I32x4::of(0, -3, 9, 0))), (Lanes{0, -7, 7, 0}));
  // 16384 * 32767 / 32768 is 16383.5, which rounds up. In the next line the quotient is 32768,
  // which does not fit and wraps to -32768.
  EXPECT_EQ(lanes(mulRounded(I16x8::splat(16384), I16x8::splat(32767)))[0], 16384);
  EXPECT_EQ(lanes(mulRounded(I16x8::splat(-32768), I16x8::splat(-32768)))[0], -32768);
  EXPECT_EQ(lanes(pack(I32x4::splat(40000), I32x4::splat(-40000))),
            (Lanes{32767, 32767, 32767, 32767, -32768, -32768, -32768, -32768}));
  // The comparisons are signed, and a true lane has all bits set, which reads as -1.
  EXPECT_EQ(lanes(I8x16::splat(-1) < I8x16::splat(1))[0], -1);
  EXPECT_EQ(lanes(I16x16::splat(-1) > I16x16::splat(1))[0], 0);
  EXPECT_EQ(lanes(clamp(countingFrom<I16x8>(-4), I16x8::splat(-1), I16x8::splat(1))),
            (Lanes{-1, -1, -1, -1, 0, 1, 1, 1}));
  EXPECT_EQ(lanes(clamp(countingFrom<I32x8>(-4) - kIntegerOne, I32x8::splat(-1), kIntegerOne)),
            (Lanes{-1, -1, -1, -1, -1, 0, 1, 1}));
}

TEST(Primitives, WideningKeepsTheSign) {
  const std::int8_t bytes[16] = {-1, 2, -128, 127};
  const std::int16_t words[4] = {-1, 2, -32768, 32767};
  // Only the first eight bytes are read, of which the last four are zero. Widening without the
  // sign would turn -128 into 128.
  EXPECT_EQ(lanes(loadWidened(bytes)), (Lanes{-1, 2, -128, 127, 0, 0, 0, 0}));
  EXPECT_EQ(lanes(widen(I8x16::load(bytes)))[2], -128);
  EXPECT_EQ(lanes(toFloat(loadWidened(words))), (Lanes{-1, 2, -32768, 32767}));
}

TEST(Primitives, FloatEdges) {
  const F32x8 nan = F32x8::splat(NAN);
  // When either operand is NaN, the second one is returned. The order of the arguments thus
  // decides whether a NaN is replaced, as here, or passed on, as in the max below.
  EXPECT_EQ(lanes(min(nan, kOne))[0], 1);
  EXPECT_TRUE(std::isnan(lanes(max(kOne, nan))[0]));
  // Halves go to the even neighbour, so 0.5 becomes 0 and 1.5 becomes 2.
  EXPECT_EQ(lanes(roundToInt(F32x8::of(0.5, 1.5, 2.5, -2.5, 2.6, 0, 0, 0))),
            (Lanes{0, 2, 2, -2, 3, 0, 0, 0}));

  const F32x4 sign = F32x4::splat(-0.0f), x = F32x4::of(-1, 2, -3, 4);
  // The first factor is |x| and the term with | is -|x|. For -3 that makes 3 * -3 - 3 + 3 = -9.
  EXPECT_EQ(lanes((x ^ (x & sign)) * x + (x | sign) - x), (Lanes{-1, 0, -9, 8}));
}

}  // namespace
}  // namespace kelvarn
