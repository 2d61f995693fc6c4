// The inverse transforms of block layout 0. Its reduced scales give the exact means of groups of
// full-size samples, taken straight from the coefficients.
#pragma once

#include "decode/transform.h"

namespace kelvarn {
namespace layout0 {

// What frequency K of an N-point DCT gives, in the mean, to `Count` samples from `First` on.
template <int N, int K, int First, int Count>
inline constexpr F32x8 kMeanWeight = [] {
  double sum = 0;
  for (int n = First; n < First + Count; ++n) sum += math::cosPi((2 * n + 1) * K / (2.0 * N));
  return factor(dctNorm(N, K) * sum / Count);
}();

// What the frequencies K together give to that mean.
template <int First, int Count, int... K, std::size_t N>
F32x8 meanOf(const Lines<N>& x) {
  return (... + (x[K] * kMeanWeight<N, K, First, Count>));
}

// Frequencies that average out over the group are not read.
inline Lines<4> pairMeans8(const Lines<8>& x) {
  return mirrorSum<2>(inverse2({meanOf<0, 2, 0>(x), meanOf<0, 2, 2, 6>(x)}),
                      {meanOf<0, 2, 1, 3, 5, 7>(x), meanOf<2, 2, 1, 3, 5, 7>(x)});
}

inline Lines<2> halfMeans8(const Lines<8>& x) {
  return inverse2({meanOf<0, 4, 0>(x), meanOf<0, 4, 1, 3, 5, 7>(x)});
}

// The format sums each pair's three terms from left to right.
inline Lines<2> halfMeans4(const Lines<4>& x) {
  return {meanOf<0, 2, 0, 1, 3>(x), meanOf<2, 2, 0, 1, 3>(x)};
}

inline Lines<2> fusedHalfMeans8(const Lines<8>& x) {
  const F32x8 odd = meanOf<0, 4, 1, 5, 3, 7>(x);
  return {mulAdd(x[0], kMeanWeight<8, 0, 0, 4>, odd), mulSub(x[0], kMeanWeight<8, 0, 0, 4>, odd)};
}

// Twice the orthonormal 4-point inverse.
inline Lines<4> doubledInverse4(const Lines<4>& x) {
  constexpr F32x8 kLarge = factor(math::sqrt(2) * math::cosPi(1.0 / 8));
  constexpr F32x8 kSmall = factor(math::sqrt(2) * math::cosPi(3.0 / 8));
  return mirrorSum<2>(inverse2({x[0], x[2]}),
                      {mulAdd(x[1], kLarge, x[3] * kSmall), mulSub(x[1], kSmall, x[3] * kLarge)});
}

// The input scale of inverse8, relative to that of the DC.
constexpr double aanScale(int k) { return k == 0 ? 1 : math::sqrt(2) * math::cosPi(k / 16.0); }

constexpr Prescale coefficientPrescale(auto coefficient) {
  return makePrescale(coefficient, [](int) { return 1; });
}

inline constexpr Prescale kPrimaryPrescale =
    coefficientPrescale([](int h, int v) { return aanScale(h) * aanScale(v) / 8; });
inline constexpr Prescale kPairPrescale =
    coefficientPrescale([](int h, int) { return aanScale(h) * math::sqrt(2) / 8; });
inline constexpr Prescale kNoPrescale = coefficientPrescale([](int, int) { return 1; });
inline constexpr Prescale kDcOf8x8 = coefficientPrescale([](int, int) { return 0.125; });
inline constexpr Prescale kDcOf4Rows = coefficientPrescale([](int, int) { return 0.5; });

}  // namespace layout0

using inverseTransformL0Primary =
    InverseTransform<inverse8, inverse8, layout0::kPrimaryPrescale, PrimaryRounding>;
using inverseTransformL0PrimaryHalf = InverseTransform<layout0::pairMeans8, layout0::pairMeans8,
                                                       layout0::kNoPrescale, PrimaryRounding>;
using quadrantAveragesL0Primary = InverseTransform<layout0::halfMeans8, layout0::halfMeans8,
                                                   layout0::kNoPrescale, PrimaryRounding>;
using dcSamplePrimary = InverseTransform<inverse1, inverse1, layout0::kDcOf8x8, PrimaryRounding>;

// Reads the pair buffer. The format has this one transform stop at -2047.
using inverseTransformL0SecondaryPair =
    InverseTransform<inverse8, layout0::doubledInverse4, layout0::kPairPrescale,
                     ColourRounding<-2047>, 8>;
using inverseTransformL0SecondaryHalf = InverseTransform<layout0::pairMeans8, layout0::halfMeans4,
                                                         layout0::kNoPrescale, ColourRounding<>>;
using halfAveragesL0Secondary =
    InverseTransform<layout0::fusedHalfMeans8, inverse1, layout0::kDcOf4Rows, ColourRounding<>, 4>;

}  // namespace kelvarn
