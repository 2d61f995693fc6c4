// Coefficients to samples by the definition of the DCT, in double precision, and the deblocking
// edge by edge.
#pragma once

#include "support/tile_fixture.h"

namespace kelvarn::test {

// The samples of one block, row by row, before the offset, the rounding and the clamp.
std::vector<double> exactSamples(const std::vector<std::int16_t>& coefficients, bool primary,
                                 int layout, int scale);

std::vector<std::int16_t> deblocked(std::vector<std::int16_t> plane, const TileCase& tile,
                                    const std::vector<std::uint8_t>& edgeMap);

}  // namespace kelvarn::test
