// The colour transform. The order of a pixel's channels puts it in one of six tetrahedra around
// the grey axis, where it is grey + (max - mid) x a primary + (mid - min) x a secondary.
#pragma once

#include "colour/stages.h"

namespace kelvarn {

inline PixelBlock8 tetrahedralTransform(PixelBlock8 block, const TransformVectors& vectors) {
  const PixelBlock8 sorted = sortedChannels(block);
  const F32x8 top = sorted.c0, mid = sorted.c1, bottom = sorted.c2;

  // The masks are 0 or -1, so the low two bits of these are 0, 2 or 3: a choice of three.
  const I32x8 greenOverRed = bitCast<I32x8>(block.c1 > block.c0);
  const I32x8 primary =
      (greenOverRed + greenOverRed) | bitCast<I32x8>(block.c2 > max(block.c1, block.c0));
  const I32x8 secondary =
      (greenOverRed + greenOverRed) | bitCast<I32x8>(block.c2 <= min(block.c0, block.c1));

  const auto channel = [&](int k) {
    const auto choose = [&](I32x8 choice, int on0, int on2, int on3) {
      const F32x4 options = F32x4::of(vectors[on0][k], 0, vectors[on2][k], vectors[on3][k]);
      return shuffleLanes(combine(options, options), choice);
    };
    return mulAdd(mid - bottom, choose(secondary, 4, 3, 5),
                  mulAdd(top - mid, choose(primary, 0, 1, 2), bottom));
  };
  return {channel(0), channel(1), channel(2)};
}

inline PixelBlock8 transformColours(PixelBlock8 block, const OutputParams& params) {
  return tetrahedralTransform(block, params.transformVectors);
}

// The share of the second transform, from the main one's result.
inline F32x8 blendShare(PixelBlock8 main, const OutputParams& params) {
  const auto [d0, d1, d2] =
      eachChannel(main, [&](F32x8 c) { return c - all(params.transformPedestal); });
  const F32x8 sum = max(d1 + d0 + d2, kAlmostZero);
  const F32x8 spread = negMulAdd(min(d0, min(d1, d2)), kFour, max(d0, max(d1, d2)) + sum);
  const F32x8 saturation = spread / sum * kHalf;
  const F32x8 remapped =
      blend(saturation, mulAdd(saturation, all(params.blendSatSlope), all(params.blendSatOffset)),
            saturation > all(params.blendSatKnee));
  const F32x8 ratio = blend(kOne, remapped / saturation, saturation > kZero);
  const F32x8 luminance = ramp(sum, params.blendSumScale, params.blendSumOffset);
  return (kOne - mulAdd(ratio - kOne, luminance, kOne)) * all(params.blendStrength);
}

inline PixelBlock8 blendTransforms(PixelBlock8 block, const OutputParams& params) {
  const PixelBlock8 main = tetrahedralTransform(block, params.transformVectors);
  const PixelBlock8 other = tetrahedralTransform(block, params.altTransformVectors);
  const F32x8 share = blendShare(main, params);
  const auto mix = [&](F32x8 from, F32x8 to) { return mulAdd(to - from, share, from); };
  return {mix(main.c0, other.c0), mix(main.c1, other.c1), mix(main.c2, other.c2)};
}

}  // namespace kelvarn
