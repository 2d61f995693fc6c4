// The order in which a block's coefficients are coded, and the substream that each code lies in.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>

#include "decode/geometry.h"

namespace kelvarn {

// The buffer position of each scan index. Index 0 is the DC.
struct ScanTable {
  std::array<std::uint8_t, kMaxBlockCoefficients> position{};
  unsigned size = 0;

  constexpr void append(int next) { position[size++] = static_cast<std::uint8_t>(next); }
};

// For each corner in turn, in zig-zag order, the cells that no earlier corner holds. A cell is
// `cellWidth` coefficients side by side; corners are cut to the block.
constexpr ScanTable nestedScan(BlockShape block, int cellWidth,
                               std::initializer_list<BlockShape> corners) {
  ScanTable scan;
  std::array<bool, kMaxBlockCoefficients> visited{};
  for (const BlockShape corner : corners) {
    const int columns = std::min(corner.width, block.width / cellWidth);
    const int rows = std::min(corner.height, block.height);
    for (int diagonal = 0; diagonal < columns + rows - 1; ++diagonal) {
      for (int step = 0; step <= diagonal; ++step) {
        const int column = diagonal % 2 == 0 ? step : diagonal - step;
        const int v = diagonal - column;
        if (column >= columns || v >= rows || visited[column * block.height + v]) continue;
        visited[column * block.height + v] = true;
        for (int i = 0; i < cellWidth; ++i)
          scan.append((column * cellWidth + i) * block.height + v);
      }
    }
  }
  return scan;
}

constexpr ScanTable primaryScan(int layout, int scale) {
  const BlockShape block = blockGeometry(scale, layout).primary();
  if (layout == 0) return nestedScan(block, 1, {block});
  if (layout < 3) return nestedScan(block, 1, {{2, 2}, {4, 4}, {8, 8}, {12, 12}});
  // Layout 3 codes six rows. At scale 1 its buffer has eight: the codes of columns 8 to 11 land in
  // the two extra rows, whose steps are 0.
  return nestedScan(block, 1, {{2, 2}, {4, 4}, {8, 6}, {12, 6}, {8, 7}, {8, 8}});
}

// Colour blocks are twice as wide as tall, and are scanned as a square of pairs.
constexpr ScanTable colourScan(int layout, int scale) {
  const BlockShape block = blockGeometry(scale, layout).secondary();
  if (layout == 0) return nestedScan(block, 2, {{4, 4}});
  return nestedScan(block, 2, {{1, 1}, {2, 2}, {4, 4}, {6, 6}});
}

// Layout 0's pair buffer holds both colour blocks: each column is four values of S1, then four of
// S2. Its scan is that of S1 followed by that of S2.
constexpr ScanTable colourPairScan() {
  const ScanTable single = colourScan(0, 0);
  ScanTable scan;
  for (const int firstRow : {0, 4}) {
    for (unsigned i = 0; i < single.size; ++i) {
      scan.append(single.position[i] / 4 * 8 + firstRow + single.position[i] % 4);
    }
  }
  return scan;
}

// Layouts 1 to 3 cut the scan into a band per substream. A code lies in the band of the index after
// the previous code's, wherever its run then takes it.
struct PartitionMap {
  std::array<unsigned, kMaxSubstreams - 1> boundaries{};

  constexpr bool reachesBeyond(int band, unsigned previousIndex) const {
    return band < kMaxSubstreams - 1 && previousIndex + 1 >= boundaries[band];
  }
};

constexpr PartitionMap primaryPartitionMap(int layout) {
  return {{4, 16, layout == 1 ? 32u : 64u}};
}
constexpr PartitionMap colourPartitionMap(int layout) { return {{2, 8, layout == 1 ? 16u : 32u}}; }

}  // namespace kelvarn
