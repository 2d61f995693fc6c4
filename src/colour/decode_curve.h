// The curve that stored samples are decoded through. Its luma form is also the tone curve.
#pragma once

#include "colour/pixel_block.h"
#include "kelvarn/output_params.h"

namespace kelvarn {

struct DecodeCurve {
  explicit DecodeCurve(const DecodeCurveParams& curve)
      : slope(F32x8::splat(curve.slope)),
        intercept(F32x8::splat(curve.intercept)),
        quadA(F32x8::splat(curve.quadA)),
        quadB(F32x8::splat(curve.quadB)),
        quadC(F32x8::splat(curve.quadC)),
        threshold(F32x8::splat(curve.threshold)),
        chromaZero(F32x8::splat(curve.chromaZero)) {}

  F32x8 slope, intercept, quadA, quadB, quadC, threshold, chromaZero;
};

inline F32x8 decodeLumaCurve(F32x8 x, const DecodeCurve& curve) {
  const F32x8 quadratic = mulAdd(mulAdd(x, curve.quadA, curve.quadB), x, curve.quadC);
  return blend(quadratic, mulAdd(x, curve.slope, curve.intercept), x < curve.threshold);
}

// x is a converted integer: never -0, and four times it is exact, so fusing that product changes
// nothing. The format evaluates this quadratic in another order than the luma form's.
inline F32x8 decodeChromaCurve(F32x8 x, const DecodeCurve& curve) {
  const F32x8 u = mulAdd(x ^ (x & kSignBit), kFour, curve.threshold);
  const F32x8 quadratic = mulAdd(u * u, curve.quadA, mulAdd(u, curve.quadB, curve.quadC));
  return (quadratic - curve.chromaZero) * blend(kHalf, kMinusHalf, x);
}

// Fills two blocks from sixteen samples of each plane.
inline void decodeCurveRow16(PixelBlock8* blocks, const SampleRows& samples,
                             const DecodeCurve& curve) {
  unroll<2>([&](auto half) {
    const PixelBlock8 stored = loadBlock(samples, half * kBlockPixels);
    blocks[half] = {decodeLumaCurve(stored.c0, curve), decodeChromaCurve(stored.c1, curve),
                    decodeChromaCurve(stored.c2, curve)};
  });
}

}  // namespace kelvarn
