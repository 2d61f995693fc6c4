// What an output kernel tells the pipeline, once per call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kelvarn/output_params.h"

namespace kelvarn {

struct PixelPipelineContext {
  std::uint32_t flags;
  const OutputParams& params;
  const std::uint32_t* lut1d;  // the bits of floats
  const float* lut3d;
  std::uint32_t lut3dSize;
  std::size_t planeSize;  // pixels in one plane of the image
  std::uint32_t packShift;
  float lutIndexScale;
  const std::uint32_t* packLut;

  // Whether lutTable is the 1D table, and not the packers'.
  bool usesLut1d() const { return (flags & (kSaturation | kLut3d)) != 0; }
};

inline PixelPipelineContext makePipelineContext(const OutputParams& params, const float* lut3d,
                                                std::uint32_t lut3dSize, std::size_t planeSize) {
  return {params.flags, params,           params.lutTable,      lut3d,          lut3dSize,
          planeSize,    params.packShift, params.lutIndexScale, params.lutTable};
}

}  // namespace kelvarn
