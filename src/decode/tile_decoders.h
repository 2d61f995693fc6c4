// The two tables of tile decoders. Each gives null for a combination that it does not have.
#pragma once

#include "kelvarn/tile.h"

namespace kelvarn {

TileDecodeKernel sampleDecoder(int layout, int scale, int edgeBytesPerEntry);
TileDecodeKernel coefficientDecoder(int layout, int scale);

}  // namespace kelvarn
