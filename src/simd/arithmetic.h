// Lane-wise arithmetic, logic and comparison, one instruction each.
//
// Integer operations wrap unless they are named saturating. A comparison gives all ones or all
// zeros per lane.
#pragma once

#include <concepts>

#include "simd/vector.h"

namespace kelvarn::simd {

// Floats.

inline F32x4 operator+(F32x4 a, F32x4 b) { return {_mm_add_ps(a.raw, b.raw)}; }
inline F32x8 operator+(F32x8 a, F32x8 b) { return {_mm256_add_ps(a.raw, b.raw)}; }
inline F32x4 operator-(F32x4 a, F32x4 b) { return {_mm_sub_ps(a.raw, b.raw)}; }
inline F32x8 operator-(F32x8 a, F32x8 b) { return {_mm256_sub_ps(a.raw, b.raw)}; }
inline F32x4 operator*(F32x4 a, F32x4 b) { return {_mm_mul_ps(a.raw, b.raw)}; }
inline F32x8 operator*(F32x8 a, F32x8 b) { return {_mm256_mul_ps(a.raw, b.raw)}; }
inline F32x8 operator/(F32x8 a, F32x8 b) { return {_mm256_div_ps(a.raw, b.raw)}; }

// a * b + c, a * b - c and c - a * b, each with one rounding.
inline F32x8 mulAdd(F32x8 a, F32x8 b, F32x8 c) { return {_mm256_fmadd_ps(a.raw, b.raw, c.raw)}; }
inline F32x8 mulSub(F32x8 a, F32x8 b, F32x8 c) { return {_mm256_fmsub_ps(a.raw, b.raw, c.raw)}; }
inline F32x8 negMulAdd(F32x8 a, F32x8 b, F32x8 c) {
  return {_mm256_fnmadd_ps(a.raw, b.raw, c.raw)};
}

// Both give b when either operand is NaN, so the order of the operands matters.
inline F32x8 min(F32x8 a, F32x8 b) { return {_mm256_min_ps(a.raw, b.raw)}; }
inline F32x8 max(F32x8 a, F32x8 b) { return {_mm256_max_ps(a.raw, b.raw)}; }

// Relative error at most 1.5 * 2^-12.
inline F32x8 approximateReciprocal(F32x8 a) { return {_mm256_rcp_ps(a.raw)}; }
inline F32x8 floor(F32x8 a) { return {_mm256_floor_ps(a.raw)}; }

// To nearest, ties to even.
inline F32x8 round(F32x8 a) { return {_mm256_round_ps(a.raw, _MM_FROUND_TO_NEAREST_INT)}; }

// Integers.

inline I16x8 operator+(I16x8 a, I16x8 b) { return {_mm_add_epi16(a.raw, b.raw)}; }
inline I16x16 operator+(I16x16 a, I16x16 b) { return {_mm256_add_epi16(a.raw, b.raw)}; }
inline I32x4 operator+(I32x4 a, I32x4 b) { return {_mm_add_epi32(a.raw, b.raw)}; }
inline I32x8 operator+(I32x8 a, I32x8 b) { return {_mm256_add_epi32(a.raw, b.raw)}; }
inline I8x16 operator-(I8x16 a, I8x16 b) { return {_mm_sub_epi8(a.raw, b.raw)}; }
inline I8x32 operator-(I8x32 a, I8x32 b) { return {_mm256_sub_epi8(a.raw, b.raw)}; }
inline I16x16 operator-(I16x16 a, I16x16 b) { return {_mm256_sub_epi16(a.raw, b.raw)}; }
inline I32x8 operator-(I32x8 a, I32x8 b) { return {_mm256_sub_epi32(a.raw, b.raw)}; }
inline I16x16 saturatingAdd(I16x16 a, I16x16 b) { return {_mm256_adds_epi16(a.raw, b.raw)}; }
inline I16x16 saturatingSub(I16x16 a, I16x16 b) { return {_mm256_subs_epi16(a.raw, b.raw)}; }

inline I16x8 operator*(I16x8 a, I16x8 b) { return {_mm_mullo_epi16(a.raw, b.raw)}; }
inline I16x16 operator*(I16x16 a, I16x16 b) { return {_mm256_mullo_epi16(a.raw, b.raw)}; }
inline I32x8 operator*(I32x8 a, I32x8 b) { return {_mm256_mullo_epi32(a.raw, b.raw)}; }
inline I16x16 mulHigh(I16x16 a, I16x16 b) { return {_mm256_mulhi_epi16(a.raw, b.raw)}; }

// (a * b + 0x4000) >> 15.
inline I16x8 mulRounded(I16x8 a, I16x8 b) { return {_mm_mulhrs_epi16(a.raw, b.raw)}; }
inline I16x16 mulRounded(I16x16 a, I16x16 b) { return {_mm256_mulhrs_epi16(a.raw, b.raw)}; }

// Lane i is a[2i] * b[2i] + a[2i + 1] * b[2i + 1].
inline I32x4 mulAddPairs(I16x8 a, I16x8 b) { return {_mm_madd_epi16(a.raw, b.raw)}; }

inline I16x16 abs(I16x16 a) { return {_mm256_abs_epi16(a.raw)}; }
inline I16x8 min(I16x8 a, I16x8 b) { return {_mm_min_epi16(a.raw, b.raw)}; }
inline I16x8 max(I16x8 a, I16x8 b) { return {_mm_max_epi16(a.raw, b.raw)}; }
inline I16x16 min(I16x16 a, I16x16 b) { return {_mm256_min_epi16(a.raw, b.raw)}; }
inline I16x16 max(I16x16 a, I16x16 b) { return {_mm256_max_epi16(a.raw, b.raw)}; }
inline I32x8 min(I32x8 a, I32x8 b) { return {_mm256_min_epi32(a.raw, b.raw)}; }
inline I32x8 max(I32x8 a, I32x8 b) { return {_mm256_max_epi32(a.raw, b.raw)}; }
inline I32x8 minUnsigned(I32x8 a, I32x8 b) { return {_mm256_min_epu32(a.raw, b.raw)}; }
inline I16x16 minUnsigned(I16x16 a, I16x16 b) { return {_mm256_min_epu16(a.raw, b.raw)}; }

// a where `sign` is positive, -a where it is negative, 0 where it is 0.
inline I8x16 applySign(I8x16 a, I8x16 sign) { return {_mm_sign_epi8(a.raw, sign.raw)}; }
inline I8x32 applySign(I8x32 a, I8x32 sign) { return {_mm256_sign_epi8(a.raw, sign.raw)}; }
inline I32x4 applySign(I32x4 a, I32x4 sign) { return {_mm_sign_epi32(a.raw, sign.raw)}; }

// Shifts. operator>> copies the sign bit; a logical shift by the lane width or more gives 0.

inline I32x8 operator<<(I32x8 a, int bits) { return {_mm256_slli_epi32(a.raw, bits)}; }
inline I16x16 operator>>(I16x16 a, int bits) { return {_mm256_srai_epi16(a.raw, bits)}; }
inline I32x4 operator>>(I32x4 a, int bits) { return {_mm_srai_epi32(a.raw, bits)}; }
inline I32x8 operator>>(I32x8 a, int bits) { return {_mm256_srai_epi32(a.raw, bits)}; }
inline I16x8 shiftRightLogical(I16x8 a, int bits) { return {_mm_srli_epi16(a.raw, bits)}; }
inline I32x8 shiftRightLogical(I32x8 a, int bits) { return {_mm256_srli_epi32(a.raw, bits)}; }
inline I32x8 shiftRightLogical(I32x8 a, I32x8 bits) { return {_mm256_srlv_epi32(a.raw, bits.raw)}; }

// Logic.

inline F32x4 operator&(F32x4 a, F32x4 b) { return {_mm_and_ps(a.raw, b.raw)}; }
inline F32x4 operator|(F32x4 a, F32x4 b) { return {_mm_or_ps(a.raw, b.raw)}; }
inline F32x4 operator^(F32x4 a, F32x4 b) { return {_mm_xor_ps(a.raw, b.raw)}; }
inline F32x8 operator&(F32x8 a, F32x8 b) { return {_mm256_and_ps(a.raw, b.raw)}; }
inline F32x8 operator|(F32x8 a, F32x8 b) { return {_mm256_or_ps(a.raw, b.raw)}; }
inline F32x8 operator^(F32x8 a, F32x8 b) { return {_mm256_xor_ps(a.raw, b.raw)}; }

template <std::integral Lane, int Count>
Vec<Lane, Count> operator&(Vec<Lane, Count> a, Vec<Lane, Count> b) {
  return {a.raw & b.raw};
}

template <std::integral Lane, int Count>
Vec<Lane, Count> operator|(Vec<Lane, Count> a, Vec<Lane, Count> b) {
  return {a.raw | b.raw};
}

template <std::integral Lane, int Count>
Vec<Lane, Count> operator^(Vec<Lane, Count> a, Vec<Lane, Count> b) {
  return {a.raw ^ b.raw};
}

// Comparison. A NaN compares false.

inline I8x16 operator>(I8x16 a, I8x16 b) { return {_mm_cmpgt_epi8(a.raw, b.raw)}; }
inline I8x16 operator<(I8x16 a, I8x16 b) { return {_mm_cmplt_epi8(a.raw, b.raw)}; }
inline I8x32 operator>(I8x32 a, I8x32 b) { return {_mm256_cmpgt_epi8(a.raw, b.raw)}; }
inline I16x16 operator>(I16x16 a, I16x16 b) { return {_mm256_cmpgt_epi16(a.raw, b.raw)}; }
inline F32x8 operator>(F32x8 a, F32x8 b) { return {_mm256_cmp_ps(a.raw, b.raw, _CMP_GT_OQ)}; }
inline F32x8 operator<(F32x8 a, F32x8 b) { return {_mm256_cmp_ps(a.raw, b.raw, _CMP_LT_OQ)}; }
inline F32x8 operator<=(F32x8 a, F32x8 b) { return {_mm256_cmp_ps(a.raw, b.raw, _CMP_LE_OQ)}; }

// b where the mask lane's sign bit is set, else a.
inline F32x8 blend(F32x8 a, F32x8 b, F32x8 mask) {
  return {_mm256_blendv_ps(a.raw, b.raw, mask.raw)};
}

}  // namespace kelvarn::simd
