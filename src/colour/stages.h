// The pipeline's plain arithmetic stages. The order of the operations, and of the operands of min
// and max, is part of the format.
#pragma once

#include "colour/decode_curve.h"
#include "colour/pixel_block.h"
#include "kelvarn/output_params.h"

namespace kelvarn {

inline F32x8 all(float value) { return F32x8::splat(value); }

// clamp(x * slope + offset, 0, 1).
inline F32x8 ramp(F32x8 x, float slope, float offset) {
  return clamp(mulAdd(x, all(slope), all(offset)), kZero, kOne);
}

inline PixelBlock8 rollOffHighlights(PixelBlock8 block, const OutputParams& params) {
  // rolloffStart is compared with this level, so it counts from rolloffBlack and not from zero.
  const F32x8 level = block.c0 - all(params.rolloffBlack);
  const F32x8 t = clamp((level - all(params.rolloffStart)) * all(params.rolloffScale), kZero, kOne);
  const F32x8 weight = ramp(t, params.rolloffWeightSlope, params.rolloffWeightOffset);
  const auto draw = [&](F32x8 difference, float target) {
    // Weight 0 keeps the difference and weight 1 replaces it with level * target. Level 0.8,
    // target 0.1, difference 0.3 and weight 0.5 give (0.08 - 0.3) * 0.5 + 0.3 = 0.19.
    return mulAdd(mulSub(level, all(target), difference), weight, difference);
  };
  return {block.c0, draw(block.c1, params.rolloffCbTarget), draw(block.c2, params.rolloffCrTarget)};
}

inline PixelBlock8 decodeDifferences(PixelBlock8 block, const OutputParams& params) {
  const auto [y, d1, d2] = block;
  const F32x8 a = all(params.diffCoeffA);
  const F32x8 b = all(params.diffCoeffB);
  // Channels 0 and 1 both need y + d1 * b; channel 2 scales d1 by a instead. With a = 1 and b = 0
  // the channels are y + d2, y and y + d1.
  const F32x8 shared = mulAdd(d1, b, y);
  return eachChannel(
      {mulAdd(d2, a, shared), mulAdd(d2, b, shared), mulAdd(d2, b, mulAdd(d1, a, y))},
      [&](F32x8 c) { return clamp(c, kZero, all(params.diffClamp)); });
}

inline PixelBlock8 applyToneCurve(PixelBlock8 block, const OutputParams& params) {
  const DecodeCurve curve(params.decodeCurve);
  return eachChannel(block, [&](F32x8 c) {
    return clamp(decodeLumaCurve(c, curve), kZero, all(params.toneClamp));
  });
}

inline PixelBlock8 applyGains(PixelBlock8 block, const OutputParams& params) {
  const auto gain = [&](F32x8 c, int k) {
    return mulAdd(all(params.channelGain[k]), c, all(params.channelOffset[k]));
  };
  return {gain(block.c0, 0), gain(block.c1, 1), gain(block.c2, 2)};
}

inline PixelBlock8 clampGains(PixelBlock8 block, const OutputParams& params) {
  // Only the upper end is bounded, so a negative value passes through.
  return eachChannel(block, [&](F32x8 c) { return min(c, all(params.gainClamp)); });
}

// Each channel gains saturation * (the other two - twice itself), so grey stays grey. A saturation
// of 0 changes nothing, 1/3 turns 0.9, 0.6, 0.3 into 0.6 each, and a negative one drives the
// channels apart.
inline PixelBlock8 adjustSaturation(PixelBlock8 block, const OutputParams& params) {
  const auto [c0, c1, c2] = block;
  const F32x8 saturation = all(params.saturation);
  return {mulAdd((c1 - c0) - (c0 - c2), saturation, c0),
          mulAdd((c2 - c1) - (c1 - c0), saturation, c1),
          mulAdd((c0 - c2) - (c2 - c1), saturation, c2)};
}

inline PixelBlock8 expandVideoRange(PixelBlock8 block, const OutputParams&) {
  return eachChannel(block, [](F32x8 c) { return mulAdd(c, kVideoRangeGain, kVideoRangeOffset); });
}

}  // namespace kelvarn
