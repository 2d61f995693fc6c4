// Coefficients to samples by the definition of the DCT in double precision, and by the format's
// steps in single precision; the deblocking edge by edge.
#pragma once

#include "support/tile_fixture.h"

namespace kelvarn::test {

// The samples of one block, row by row, before the offset, the rounding and the clamp.
std::vector<double> exactSamples(const std::vector<std::int16_t>& coefficients, bool primary,
                                 int layout, int scale);

// The samples of one block of layout 0 or 1 at scale 0, by the format's own steps one float
// operation at a time: its rounding, but not its clamp. Single precision can tip a sample, so only
// this shows where each fused multiply-add goes.
std::vector<int> stepwiseSamples(const std::vector<std::int16_t>& coefficients, bool primary,
                                 int layout);

std::vector<std::int16_t> deblocked(std::vector<std::int16_t> plane, const TileCase& tile,
                                    const std::vector<std::uint8_t>& edgeMap);

}  // namespace kelvarn::test
