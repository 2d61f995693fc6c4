// The host's 3D table, by tetrahedral interpolation.
#pragma once

#include <cstdint>

#include "colour/pixel_block.h"

namespace kelvarn {

// The table has size^3 entries of three floats, blue varying fastest; size is 2 to 894.
void apply3dLut(PixelRun run, const float* table, std::uint32_t size);

}  // namespace kelvarn
