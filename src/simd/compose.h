// Short sequences of primitives that several kernels share.
#pragma once

#include <array>
#include <type_traits>
#include <utility>

#include "simd/arithmetic.h"
#include "simd/constants.h"
#include "simd/convert.h"
#include "simd/shuffle.h"

namespace kelvarn::simd {

namespace detail {

template <class Body, int... I>
void unroll(Body& body, std::integer_sequence<int, I...>) {
  (body(std::integral_constant<int, I>{}), ...);
}

template <class Make, int... I>
auto generate(Make& make, std::integer_sequence<int, I...>) {
  return std::array{make(std::integral_constant<int, I>{})...};
}

}  // namespace detail

// Calls body(i) for i = 0 to Count - 1, each i a compile-time constant. Arrays of vectors stay in
// registers only if every index into them is one.
template <int Count, class Body>
void unroll(Body&& body) {
  detail::unroll(body, std::make_integer_sequence<int, Count>{});
}

// The array of make(0) to make(Count - 1), each index a compile-time constant.
template <int Count, class Make>
auto generate(Make&& make) {
  return detail::generate(make, std::make_integer_sequence<int, Count>{});
}

// The upper bound comes first, so NaN clamps to it.
template <class V>
V clamp(V v, V low, V high) {
  return max(min(v, high), low);
}

// 0.5 with the sign of v.
inline F32x8 signedHalf(F32x8 v) { return (v & kSignBit) | kHalf; }

// Transposes the 4 x 4 matrix in each half.
inline std::array<F32x8, 4> transpose4(const std::array<F32x8, 4>& rows) {
  const F32x8 upperLeft = unpackLow(rows[0], rows[1]);
  const F32x8 lowerLeft = unpackLow(rows[2], rows[3]);
  const F32x8 upperRight = unpackHigh(rows[0], rows[1]);
  const F32x8 lowerRight = unpackHigh(rows[2], rows[3]);
  return {shuffle<0, 1, 0, 1>(upperLeft, lowerLeft), shuffle<2, 3, 2, 3>(upperLeft, lowerLeft),
          shuffle<0, 1, 0, 1>(upperRight, lowerRight), shuffle<2, 3, 2, 3>(upperRight, lowerRight)};
}

// a0 b0 a1 b1 ..., across the halves.
template <class V>
std::array<V, 2> interleave(V a, V b) {
  const V low = unpackLow(a, b);
  const V high = unpackHigh(a, b);
  return {lowHalves(low, high), highHalves(low, high)};
}

// Eight samples, as the values they are.
inline F32x8 loadAsFloat(const std::uint16_t* from) {
  return toFloat(widenUnsigned(I16x8::load(from)));
}
inline F32x8 loadAsFloat(const std::int16_t* from) { return toFloat(widen(I16x8::load(from))); }

// Of sixteen unsigned samples, those at even and those at odd places.
inline I32x8 evenSamples(I16x16 v) { return bitCast<I32x8>(v) & integerConstant(0xFFFF); }
inline I32x8 oddSamples(I16x16 v) { return shiftRightLogical(bitCast<I32x8>(v), 16); }

// Sixteen integers in order, saturated to the range of Sample.
template <class Sample>
I16x16 narrowTo(I32x8 first, I32x8 second) {
  return swapMiddleQuarters(std::is_signed_v<Sample> ? pack(first, second)
                                                     : packUnsigned(first, second));
}

}  // namespace kelvarn::simd
