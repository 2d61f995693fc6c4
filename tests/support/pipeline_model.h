// The colour pipeline and the packers, one pixel at a time.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "kelvarn/kelvarn.h"

namespace kelvarn::test {

using Pixel = std::array<float, 3>;

struct Lut3d {
  const float* entries = nullptr;
  std::uint32_t size = 0;
};

float lumaCurve(float x, const DecodeCurveParams& curve);
float chromaCurve(float x, const DecodeCurveParams& curve);

// The whole image that these plane values become.
std::vector<std::uint8_t> modelImage(std::span<const Pixel> pixels, const OutputParams& params,
                                     ResourceFormat format, Lut3d lut3d);

}  // namespace kelvarn::test
