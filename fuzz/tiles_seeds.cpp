// kelvarn-fuzz-tiles-seeds FOLDER: writes whole tiles for every layout and scale, for the fuzzer to
// start from: the smallest that has every kind of edge to deblock, in rows as long as their units,
// and a wide one in padded rows of odd strides. Each margin holds bytes that are not zero.
#include <algorithm>
#include <string>
#include <vector>

#include "encoding/encoder.h"
#include "record.h"
#include "tile_input.h"

namespace {

using namespace kelvarn;

struct Shape {
  int unitsPerRow, unitRows;
  std::uint8_t padding;
};

std::vector<std::uint8_t> substreamsWithMargins(const host::Tile& tile, int margin) {
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < kMaxSubstreams; ++i) {
    const auto first = tile.data.begin() + tile.substreamOffset[i];
    bytes.insert(bytes.end(), first, first + tile.substreamSize[i]);
    for (int j = 0; j < margin; ++j) bytes.push_back(j * 73 + 19);
  }
  return bytes;
}

bool writeSeed(const std::filesystem::path& path, const host::Frame& frame, int scale, Shape shape,
               std::uint8_t guards) {
  const FrameHeader& header = frame.header;
  const host::Tile& tile = frame.tiles[0];
  fuzz::Input input{};
  input.blockLayout = header.blockLayout;
  input.scale = scale;
  input.substreamCount = header.substreamCount;
  input.unitsPerRow = tile.unitsPerRow;
  input.unitRows = tile.unitRows;
  input.guards = guards;
  input.plane0Padding = input.chromaPadding = input.edgeMapPadding = shape.padding;
  input.codingFlags = header.codingFlags;
  std::copy_n(tile.substreamSize, kMaxSubstreams, input.substreamSize);
  const int margin = header.blockLayout == 0 ? kSingleStreamMargin : kSubstreamMargin;
  return fuzz::writeRecord(path, input, substreamsWithMargins(tile, margin));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 1;
  int seed = 0;
  for (int layout = 0; layout < kBlockLayouts; ++layout) {
    for (const int wide : {0, 1}) {
      const Shape shape = wide ? Shape{16, 12, 3} : Shape{2, 3, 0};
      const UnitSize unit = unitSize(layout, 0);
      const host::Picture chart =
          host::makeChart({shape.unitsPerRow * unit.width, shape.unitRows * unit.height});
      const host::Frame frame = host::encodeFrame(*GetKelvarn(), chart, {layout, 255, 3}, 1);
      for (int scale = 0; scale < kDecodeScales; ++scale, ++seed) {
        const std::string name = "seed-" + std::to_string(seed);
        // Each buffer's guard goes before it in one seed of a layout and shape and after in the
        // next.
        const auto guards = static_cast<std::uint8_t>(seed % 2 * 0xF);
        if (!writeSeed(std::filesystem::path(argv[1]) / name, frame, scale, shape, guards)) {
          return 1;
        }
      }
    }
  }
  return 0;
}
