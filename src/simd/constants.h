// Broadcast constants. They are constexpr because a static initialiser would run vector code while
// the library loads, before the host has looked at the processor.
#pragma once

#include "simd/vector.h"

namespace kelvarn::simd {

constexpr F32x8 floatConstant(float v) { return {__m256{v, v, v, v, v, v, v, v}}; }

constexpr I32x8 integerConstant(std::uint32_t v) {
  const auto pair = static_cast<long long>(std::uint64_t{v} << 32 | v);
  return {__m256i{pair, pair, pair, pair}};
}

inline constexpr F32x8 kZero = floatConstant(0.0f);
inline constexpr F32x8 kHalf = floatConstant(0.5f);
inline constexpr F32x8 kMinusHalf = floatConstant(-0.5f);
inline constexpr F32x8 kOne = floatConstant(1.0f);
inline constexpr F32x8 kFour = floatConstant(4.0f);
inline constexpr F32x8 k255 = floatConstant(255.0f);
inline constexpr F32x8 k32766 = floatConstant(32766.0f);
inline constexpr F32x8 k32767 = floatConstant(32767.0f);
inline constexpr F32x8 k65535 = floatConstant(65535.0f);
inline constexpr F32x8 kAlmostOne = floatConstant(0.9999f);
inline constexpr F32x8 kAlmostZero = floatConstant(0.0001f);
inline constexpr F32x8 kVideoRangeGain = floatConstant(256.0f / 219.0f);
inline constexpr F32x8 kVideoRangeOffset = floatConstant(-16.0f / 219.0f);
inline constexpr F32x8 kSignBit = floatConstant(-0.0f);
inline constexpr I32x8 kIntegerOne = integerConstant(1);
inline constexpr I32x8 kOpaqueAlpha = integerConstant(0xFF000000);

}  // namespace kelvarn::simd
