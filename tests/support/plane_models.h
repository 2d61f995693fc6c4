// The colour reconstructions and the vertical filter, each as the value of one pixel.
#pragma once

#include <cstddef>
#include <cstdint>

#include "support/pipeline_model.h"

namespace kelvarn::test {

// Planes seen from their origin: the upper-left pixel of a cell, and that cell's colour samples.
struct PlaneView {
  const std::uint16_t* plane0;
  std::array<const std::int16_t*, 2> colour;
  std::ptrdiff_t pitch, chromaPitch;

  int luma(int x, int y) const { return plane0[y * pitch + x]; }
  int chroma(int plane, int x, int y) const { return colour[plane][y * chromaPitch + x]; }
};

// From full-resolution planes.
Pixel storedPixel(const PlaneView& planes, int x, int y, const OutputParams& params, bool decode);

// With an exact quotient.
Pixel guidedPixel(const PlaneView& planes, int x, int y, const OutputParams& params);

Pixel ratioGuidedPixel(const PlaneView& planes, int x, int y, const OutputParams& params);
Pixel rebuiltPixel(const PlaneView& planes, int x, int y, const OutputParams& params);

// Output row y of planes that are `height` rows tall; not yet rounded.
std::array<double, 3> scaledPixel(const PlaneView& planes, int x, int y, int height,
                                  const OutputParams& params, bool decode);

}  // namespace kelvarn::test
