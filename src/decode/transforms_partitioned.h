// The inverse transforms of block layouts 1 to 3. A reduced scale keeps the lowest frequencies of
// each block and runs a shorter transform on them.
#pragma once

#include "decode/geometry.h"
#include "decode/transform.h"
#include "decode/transforms_layout0.h"

namespace kelvarn {

// What makes the butterfly of `points` points an orthonormal inverse.
constexpr double butterflyScale(int points, int k) {
  if (points == 2 || (k == 0 && points != 6 && points != 12)) return dctNorm(points, 0);
  if (points == 8) return math::cosPi(k / 16.0) / 2;
  return dctNorm(points, k) / (2 * math::cosPi(k / (2.0 * points)));
}

// A resized primary block has its highest frequencies turned down, against ringing.
constexpr double attenuation(int points, int k) {
  if (points == 8) return k == 7 ? 0.625 : k == 6 ? 0.875 : 1;
  return points == 4 && k == 3 ? 0.75 : 1;
}

// The factor of frequency k along an axis of `coded` coefficients that is decoded to `points`.
constexpr double axisFactor(int coded, int points, int k, bool attenuated) {
  if (k >= points) return 0;
  return butterflyScale(points, k) * math::sqrt(static_cast<double>(points) / coded) *
         (attenuated && points != coded ? attenuation(points, k) : 1);
}

constexpr Prescale blockPrescale(BlockShape coded, BlockShape kept, bool attenuated) {
  return makePrescale(
      [=](int h, int) { return axisFactor(coded.width, kept.width, h, attenuated); },
      [=](int v) { return axisFactor(coded.height, kept.height, v, attenuated); });
}

template <int Layout, int Scale>
struct TransformPrescale {
  static constexpr BlockGeometry kCoded = blockGeometry(0, Layout);
  static constexpr BlockGeometry kKept = blockGeometry(Scale, Layout);
  static constexpr Prescale kPrimary = blockPrescale(kCoded.primary(), kKept.primary(), true);
  static constexpr Prescale kColour = blockPrescale(kCoded.secondary(), kKept.secondary(), false);
};

template <const Prescale& F>
using inverseTransform12Primary = InverseTransform<inverse12, inverse12, F, PrimaryRounding>;
template <const Prescale& F>
using inverseTransform12x6Primary = InverseTransform<inverse12, inverse6, F, PrimaryRounding>;
template <const Prescale& F>
using inverseTransform8Primary = InverseTransform<inverse8, inverse8, F, PrimaryRounding>;
template <const Prescale& F>
using inverseTransform4Primary = InverseTransform<inverse4, inverse4, F, PrimaryRounding>;
template <const Prescale& F>
using inverseTransform2Primary = InverseTransform<inverse2, inverse2, F, PrimaryRounding>;

template <const Prescale& F>
using inverseTransform12Secondary = InverseTransform<inverse12, inverse6, F, ColourRounding<>>;
template <const Prescale& F>
using inverseTransform8Secondary = InverseTransform<inverse8, inverse4, F, ColourRounding<>>;
template <const Prescale& F>
using inverseTransform4Secondary = InverseTransform<inverse4, inverse2, F, ColourRounding<>>;
template <const Prescale& F>
using inverseTransform2Secondary = InverseTransform<inverse2, inverse1, F, ColourRounding<>>;

// Layout 1 at scale 3. Its primary blocks are 8 x 8 like those of layout 0, so their mean is too.
using inverseTransform1Primary = dcSamplePrimary;

// There the colour blocks take both axes' factors as one, fused into the butterfly.
inline Lines<2> fusedInverse2(const Lines<2>& x) {
  constexpr const Prescale& kFactors = TransformPrescale<1, 3>::kColour;
  constexpr F32x8 kEven = floatConstant(kFactors.row[0] * kFactors.coefficient[0][0]);
  constexpr F32x8 kOdd = floatConstant(kFactors.row[0] * kFactors.coefficient[1][0]);
  return {mulAdd(x[1], kOdd, x[0] * kEven), mulSub(x[0], kEven, x[1] * kOdd)};
}

using inverseTransform2SecondaryFused =
    InverseTransform<fusedInverse2, inverse1, layout0::kNoPrescale, ColourRounding<>>;

}  // namespace kelvarn
