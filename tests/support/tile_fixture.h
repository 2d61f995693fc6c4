// Making tiles, and running a decoder on one with every buffer guarded.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "encoding/tile_writer.h"
#include "support/common.h"

namespace kelvarn::test {

using NoiseWords = std::array<std::uint64_t, 2>;

struct TileCase {
  // Noise off, no side bits, no DC limits, and flat matrices: layout 0's give steps of 1.
  TileCase(int layout, int scale, int unitsPerRow = 1, int unitRows = 1);

  int layout() const { return header.blockLayout; }
  UnitSize unit() const { return unitSize(layout(), scale); }
  int units() const { return unitsPerRow * unitRows; }

  // Rows of the outputs are one unit longer than the tile, but for the last.
  int pitch() const { return unitsPerRow + 1; }
  int entryOf(int unit) const { return unit / unitsPerRow * pitch() + unit % unitsPerRow; }
  int entries() const { return units() == 0 ? 0 : entryOf(units() - 1) + 1; }
  int entryBytes() const { return sideBits == 0 ? 1 : (sideBits + 7) / 8; }

  void setSideBits(int count);
  void write(const std::vector<host::UnitLevels>& levels);
  DequantTables tables() const;

  FrameHeader header{};
  int scale, unitsPerRow, unitRows;
  int sideBits = 0;
  bool withMap = true;
  NoiseWords noiseState = {0x0123456789ABCDEF, 0xFEDCBA9876543211};
  host::Substreams streams;
};

// Of random size, settings and content; if `damaged`, with its streams spoiled in some way.
TileCase randomTile(Random& random, int layout, int scale, bool damaged);

struct TileResult {
  bool whole;
  NoiseWords noiseState;
  std::vector<std::uint8_t> edgeMap;
  std::array<std::vector<std::int16_t>, 3> planes;  // the first is also the coefficient output
};

// Each substream is followed by exactly its margin, of kUntouched bytes. Those that the scale does
// not need, and empty ones, cannot be read at all.
TileResult decodeTile(const TileCase& tile, std::uint8_t flags, const DequantTables& tables);

inline TileResult decodeTile(const TileCase& tile, std::uint8_t flags) {
  return decodeTile(tile, flags, tile.tables());
}

}  // namespace kelvarn::test
