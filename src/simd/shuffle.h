// Moving lanes, one instruction each. On 256-bit values, the unpacks and shuffles work within each
// 128-bit half; only the permutes move data between halves.
#pragma once

#include "simd/vector.h"

namespace kelvarn::simd {

// The low or the high lanes of a and b, interleaved, a first.

inline F32x4 unpackLow(F32x4 a, F32x4 b) { return {_mm_unpacklo_ps(a.raw, b.raw)}; }
inline F32x4 unpackHigh(F32x4 a, F32x4 b) { return {_mm_unpackhi_ps(a.raw, b.raw)}; }
inline F32x8 unpackLow(F32x8 a, F32x8 b) { return {_mm256_unpacklo_ps(a.raw, b.raw)}; }
inline F32x8 unpackHigh(F32x8 a, F32x8 b) { return {_mm256_unpackhi_ps(a.raw, b.raw)}; }
inline I8x16 unpackHigh(I8x16 a, I8x16 b) { return {_mm_unpackhi_epi8(a.raw, b.raw)}; }
inline I64x2 unpackHigh(I64x2 a, I64x2 b) { return {_mm_unpackhi_epi64(a.raw, b.raw)}; }
inline I16x16 unpackLow(I16x16 a, I16x16 b) { return {_mm256_unpacklo_epi16(a.raw, b.raw)}; }
inline I16x16 unpackHigh(I16x16 a, I16x16 b) { return {_mm256_unpackhi_epi16(a.raw, b.raw)}; }
inline I32x8 unpackLow(I32x8 a, I32x8 b) { return {_mm256_unpacklo_epi32(a.raw, b.raw)}; }
inline I32x8 unpackHigh(I32x8 a, I32x8 b) { return {_mm256_unpackhi_epi32(a.raw, b.raw)}; }
inline I64x4 unpackLow(I64x4 a, I64x4 b) { return {_mm256_unpacklo_epi64(a.raw, b.raw)}; }
inline I64x4 unpackHigh(I64x4 a, I64x4 b) { return {_mm256_unpackhi_epi64(a.raw, b.raw)}; }

// b2 b3 a2 a3, and a0 a1 b0 b1.
inline F32x4 highPairs(F32x4 a, F32x4 b) { return {_mm_movehl_ps(a.raw, b.raw)}; }
inline F32x4 lowPairs(F32x4 a, F32x4 b) { return {_mm_movelh_ps(a.raw, b.raw)}; }

// a[A0] a[A1] b[B0] b[B1].
template <int A0, int A1, int B0, int B1>
F32x8 shuffle(F32x8 a, F32x8 b) {
  return {_mm256_shuffle_ps(a.raw, b.raw, A0 | A1 << 2 | B0 << 4 | B1 << 6)};
}

// Each lane is the one that the low two bits of its index name.
inline F32x8 shuffleLanes(F32x8 v, I32x8 indices) {
  return {_mm256_permutevar_ps(v.raw, indices.raw)};
}

// Each byte is the one that its index names, or 0 where bit 7 of the index is set.
template <Integer128 V>
V shuffleBytes(V v, I8x16 indices) {
  return {_mm_shuffle_epi8(v.raw, indices.raw)};
}

template <Integer256 V>
V shuffleBytes(V v, I8x32 indices) {
  return {_mm256_shuffle_epi8(v.raw, indices.raw)};
}

// Lane i from b where bit i of the mask is set, else from a.
template <int Mask>
F32x8 blendLanes(F32x8 a, F32x8 b) {
  return {_mm256_blend_ps(a.raw, b.raw, Mask)};
}

template <int Mask>
I32x8 blendLanes(I32x8 a, I32x8 b) {
  return {_mm256_blend_epi32(a.raw, b.raw, Mask)};
}

// The eight bits of the mask serve both halves.
template <int Mask>
I16x16 blendLanes(I16x16 a, I16x16 b) {
  return {_mm256_blend_epi16(a.raw, b.raw, Mask)};
}

// Each lane is the one that the low three bits of its index name.
inline F32x8 permute(F32x8 v, I32x8 indices) {
  return {_mm256_permutevar8x32_ps(v.raw, indices.raw)};
}
inline I32x8 permute(I32x8 v, I32x8 indices) {
  return {_mm256_permutevar8x32_epi32(v.raw, indices.raw)};
}

// The 64-bit quarters in the order 0 2 1 3: what puts a pack of two whole vectors in order.
template <Integer256 V>
V swapMiddleQuarters(V v) {
  return {_mm256_permute4x64_epi64(v.raw, 0xD8)};
}

// Each nibble of the control, the low one first, picks a half of the result: 0 and 1 are the
// halves of a, 2 and 3 those of b, and bit 3 gives zero.
template <int Control, class V>
V permuteHalves(V a, V b) {
  const __m256i halves =
      _mm256_permute2x128_si256(bitCast<I32x8>(a).raw, bitCast<I32x8>(b).raw, Control);
  return bitCast<V>(I32x8{halves});
}

// The same under a control known only at run time, which the instruction does not take.
template <class V>
V permuteHalves(V a, V b, int control) {
  const auto pick = [&](int nibble) {
    if (nibble & 8) return HalfOf<V>::zero();
    const V source = nibble & 2 ? b : a;
    return nibble & 1 ? highHalf(source) : lowHalf(source);
  };
  return combine(pick(control >> 4), pick(control));
}

template <class V>
V lowHalves(V a, V b) {
  return permuteHalves<0x20>(a, b);
}

template <class V>
V highHalves(V a, V b) {
  return permuteHalves<0x31>(a, b);
}

}  // namespace kelvarn::simd
