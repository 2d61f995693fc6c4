// A bit-by-bit parser of tiles. It shares the lists of codes, scans and noise lanes with the
// library; format_test.cpp pins those to literal values.
#pragma once

#include "support/tile_fixture.h"

namespace kelvarn::test {

// P0, P1, S1 and S2 in the shapes that the scale keeps.
using UnitCoefficients = std::array<std::vector<std::int16_t>, 4>;

struct ParsedTile {
  bool whole = true;
  NoiseWords noiseState;
  std::vector<std::uint8_t> edgeMap;
  std::vector<UnitCoefficients> units;  // up to and with a failing one
  int lastUnitDcs = 0;                  // how many DCs of the last of them were decoded
  int invalidCodes = 0;
};

// `flags` chooses between the two families, which differ over layout 0's colour blocks.
ParsedTile parseTile(const TileCase& tile, std::uint8_t flags);

}  // namespace kelvarn::test
