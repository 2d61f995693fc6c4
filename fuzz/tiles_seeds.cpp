// kelvarn-fuzz-tiles-seeds FOLDER: writes a whole tile for every layout and scale, for the fuzzer
// to start from.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "encoder.h"
#include "tile_input.h"

namespace {

using namespace kelvarn;

bool writeSeed(const std::filesystem::path& path, const host::Frame& frame, int scale) {
  const FrameHeader& header = frame.header;
  const host::Tile& tile = frame.tiles[0];
  fuzz::Input input{};
  input.blockLayout = header.blockLayout;
  input.scale = scale;
  input.substreamCount = header.substreamCount;
  input.unitsPerRow = tile.unitsPerRow;
  input.unitRows = tile.unitRows;
  input.codingFlags = header.codingFlags;
  std::copy_n(tile.substreamSize, kMaxSubstreams, input.substreamSize);

  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(&input), sizeof input);
  file.write(reinterpret_cast<const char*>(tile.data.data()), std::ssize(tile.data));
  return file.flush().good();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 1;
  for (int layout = 0; layout < kBlockLayouts; ++layout) {
    // The smallest tile that has every kind of edge to deblock.
    const UnitSize unit = unitSize(layout, 0);
    const host::Picture chart = host::makeChart({2 * unit.width, 3 * unit.height});
    const host::Frame frame = host::encodeFrame(*GetKelvarn(), chart, {layout, 255, 3}, 1);
    for (int scale = 0; scale < kDecodeScales; ++scale) {
      const std::string name = "seed-" + std::to_string(layout) + std::to_string(scale);
      if (!writeSeed(std::filesystem::path(argv[1]) / name, frame, scale)) return 1;
    }
  }
  return 0;
}
