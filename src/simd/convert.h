// Changing the type of lanes, one instruction each.
#pragma once

#include "simd/vector.h"

namespace kelvarn::simd {

// The 128-bit results read 64 bits of memory.
inline I16x8 loadWidened(const std::int8_t* from) {
  return {_mm_cvtepi8_epi16(loadLow64<I8x16>(from).raw)};
}
inline I32x4 loadWidened(const std::int16_t* from) {
  return {_mm_cvtepi16_epi32(loadLow64<I16x8>(from).raw)};
}
inline I16x16 widen(I8x16 v) { return {_mm256_cvtepi8_epi16(v.raw)}; }
inline I32x8 widen(I16x8 v) { return {_mm256_cvtepi16_epi32(v.raw)}; }
inline I32x8 widenUnsigned(I16x8 v) { return {_mm256_cvtepu16_epi32(v.raw)}; }

// Narrowing with saturation, within each half: the lanes of a, then those of b.
inline I16x8 pack(I32x4 a, I32x4 b) { return {_mm_packs_epi32(a.raw, b.raw)}; }
inline I16x16 pack(I32x8 a, I32x8 b) { return {_mm256_packs_epi32(a.raw, b.raw)}; }
inline I16x16 packUnsigned(I32x8 a, I32x8 b) { return {_mm256_packus_epi32(a.raw, b.raw)}; }
inline I8x32 packUnsigned(I16x16 a, I16x16 b) { return {_mm256_packus_epi16(a.raw, b.raw)}; }

inline F32x4 toFloat(I32x4 v) { return {_mm_cvtepi32_ps(v.raw)}; }
inline F32x8 toFloat(I32x8 v) { return {_mm256_cvtepi32_ps(v.raw)}; }

// NaN and values that do not fit become -2^31. Rounding is to nearest, ties to even.
inline I32x4 truncateToInt(F32x4 v) { return {_mm_cvttps_epi32(v.raw)}; }
inline I32x8 truncateToInt(F32x8 v) { return {_mm256_cvttps_epi32(v.raw)}; }
inline I32x8 roundToInt(F32x8 v) { return {_mm256_cvtps_epi32(v.raw)}; }

}  // namespace kelvarn::simd
