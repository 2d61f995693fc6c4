/*
 * Turns a picture into a frame of independently coded tiles. The header is made first, and the
 * library derives its step tables from it, so the encoder divides by steps that come from the
 * decoder's own code. encodeFrame then lays out the tiles and encodes them in parallel; each call
 * writes to its own tile and only reads the picture, header and tables. Within a tile, each unit
 * is sampled, transformed, divided by the steps and rounded, and a TileWriter codes the levels.
 */
#include "encoding/encoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "encoding/tile_writer.h"
#include "system/parallel.h"
#include "system/rounding.h"

namespace host {
namespace {

using namespace kelvarn;

constexpr int kTileUnits = 16;  // each way
// The longest side of a block that transformLines has a basis for; a longer one would index past
// its table.
constexpr int kMaxSide = 12;

using Block = std::array<float, kMaxBlockCoefficients>;

// Reads the header as it stands, so every field that shapes the tables must be set before the
// call.
DequantTables tablesOf(const KelvarnServices& library, const FrameHeader& header) {
  const DecodeSettings settings{};
  DequantTables tables;
  library.prepareDequant(&tables, 0, &header, &settings);
  return tables;
}

// Layout 0 carries its own matrices. These are layout 1's, which at this scale are its steps.
void borrowMatrices(const KelvarnServices& library, FrameHeader& header) {
  // The copy keeps the matrix indices already chosen, so coarseness still counts for layout 0.
  // Only the layout and the scale are replaced.
  FrameHeader layout1 = header;
  layout1.blockLayout = 1;
  layout1.quantScale = 28;
  const DequantTables tables = tablesOf(library, layout1);
  // The header's matrix runs along rows and the step table down columns, so this transposes: entry
  // 10, row 1 and column 2, comes from step 2 * 8 + 1 = 17.
  for (int i = 0; i < 64; ++i)
    header.customPrimaryMatrix[i] = tables.primaryStep[i % 8 * 8 + i / 8];
  for (int i = 0; i < 32; ++i) {
    header.customSecondaryMatrix[i] = 2 * tables.secondaryStepPair[i % 8 * 4 + i / 8];
  }
}

// Eight side bits a unit, a little noise, and four strengths of deblocking from none upward.
FrameHeader makeHeader(const KelvarnServices& library, const EncodeOptions& options) {
  // Layouts 0 and 1 share family 0; layouts 2 and 3 take families 1 and 2.
  const int family = std::max(options.layout - 1, 0);
  FrameHeader header{};
  header.blockLayout = options.layout;
  header.substreamCount = options.layout == 0 ? 1 : kMaxSubstreams;
  header.quantScale = options.quantScale;
  header.codingFlags = family << kMatrixFamilyShift | (family == 1 ? 1 : 2) << kEdgeBitsCodeShift;
  // Puts the same index in both hex digits: coarseness 2 gives 3 * 0x11 = 0x33.
  header.matrixIndices = (options.coarseness + 1) * 0x11;
  header.primaryDcLimit = header.secondaryDcLimit = 0xFFFF;
  header.primaryNoiseLevel = header.secondaryNoiseLevel = 128;
  // The high byte falls from 16 to 10 in steps of 2, and the low byte holds the code itself: code
  // 3 gives 0x0A03.
  for (int code = 0; code < 4; ++code) header.edgeWeights[code] = (16 - 2 * code) << 8 | code;
  // Comes last because it copies the header, matrix indices included, to ask for the tables.
  if (options.layout == 0) borrowMatrices(library, header);
  return header;
}

// The mean of a plane over a patch of pixels, plane 0 about its mid level. The picture's last row
// and column repeat.
float sampleOf(const Picture& picture, int plane, int left, int top, ImageSize patch) {
  // Row 0 sums to 1 and the others to 0, so a grey pixel has no colour.
  constexpr float kMix[3][3] = {{0.25f, 0.5f, 0.25f}, {0, -0.5f, 0.5f}, {0.5f, -0.5f, 0}};
  float sum = 0;
  for (int y = top; y < top + patch.height; ++y) {
    for (int x = left; x < left + patch.width; ++x) {
      const std::uint8_t* const rgb =
          picture.at(std::min(x, picture.size.width - 1), std::min(y, picture.size.height - 1));
      sum += kMix[plane][0] * rgb[0] + kMix[plane][1] * rgb[1] + kMix[plane][2] * rgb[2];
    }
  }
  // Scales 0 to 255 up to 0 to 4095 and divides by the patch's area. On plane 0 black becomes
  // -2048 and white 2047.
  return sum * (4095.0f / 255) / (patch.width * patch.height) - (plane == 0 ? 2048 : 0);
}

// The orthonormal DCT of each of `lines` lines of `points` values, transposed. Its basis is set to
// 0 where it is 0, at the odd multiples of a quarter turn, since there each build's cos gives a
// value of its own near 0.
Block transformLines(const Block& in, int lines, int points) {
  // Built once, on the first call. Initialisation of a local static is thread-safe, which matters
  // because tiles are encoded in parallel.
  static const auto kBases = [] {
    std::array<Block, kMaxSide + 1> bases{};
    for (int n = 1; n <= kMaxSide; ++n) {
      for (int i = 0; i < n * n; ++i) {
        const int k = i / n, x = i % n;
        const int quarters = (2 * x + 1) * k;  // the angle, in quarter turns over n
        // With n = 12, k = 4 and x = 1, quarters is 12, an angle of exactly one quarter turn, so
        // the entry keeps the 0 that it was initialised with.
        if (quarters % n == 0 && quarters / n % 2 == 1) continue;
        bases[n][i] =
            std::sqrt((k == 0 ? 1.0 : 2.0) / n) * std::cos(quarters * std::numbers::pi / (2 * n));
      }
    }
    return bases;
  }();
  Block out{};
  for (int line = 0; line < lines; ++line) {
    for (int k = 0; k < points; ++k) {
      for (int x = 0; x < points; ++x) {
        // Frequency k of a line lands in row k of the output, so the next pass runs across the
        // lines of this one.
        out[k * lines + line] += kBases[points][k * points + x] * in[line * points + x];
      }
    }
  }
  return out;
}

// A block of `shape` samples, each the mean of a patch, from pixel (left, top) on.
void quantiseBlock(int* levels, const Picture& picture, int plane, int left, int top,
                   ImageSize shape, ImageSize patch, const float* steps) {
  const int count = shape.width * shape.height;
  Block block;
  for (int i = 0; i < count; ++i) {
    // Samples run down columns: with a height of 8, sample 9 is column 1, row 1.
    block[i] = sampleOf(picture, plane, left + i / shape.height * patch.width,
                        top + i % shape.height * patch.height, patch);
  }
  // The first pass goes down the columns and the second across the rows. Two transpositions leave
  // frequency (h, v) at h * height + v, the order that UnitLevels asks for.
  block =
      transformLines(transformLines(block, shape.width, shape.height), shape.height, shape.width);
  // The clamp keeps both limits of UnitLevels: an AC level stays within 4095, and two DC levels in
  // a row differ by 8190 at most.
  for (int i = 0; i < count; ++i)
    levels[i] = static_cast<int>(std::clamp(roundHalfAway(block[i] / steps[i]), -4095.0f, 4095.0f));
}

// Only the edges of a block with little detail are worth softening.
std::uint32_t edgeCodes(const std::array<int, kMaxBlockCoefficients>& levels) {
  // Skips the DC level. Entries past the block's own shape are still 0 from UnitLevels, so they do
  // not count as detail.
  const auto detail = std::count_if(levels.begin() + 1, levels.end(), [](int l) { return l != 0; });
  const std::uint32_t code = detail == 0 ? 1 : 0;
  // Gives the block's two edges the same 2-bit code: a flat block yields binary 0101, a detailed
  // one 0000.
  return code << 2 | code;
}

// The two primary blocks each cover half the unit's width at full resolution. Each colour block
// covers the whole unit, with a sample for every 2 pixels across and as many rows as the chroma
// height requires.
UnitLevels quantiseUnit(const Picture& picture, const UnitSize& size, const DequantTables& tables,
                        int left, int top) {
  const ImageSize primary = {size.width / 2, size.height};
  const ImageSize colour = {size.chromaWidth, size.chromaHeight};
  UnitLevels unit;
  for (int i = 0; i < 2; ++i) {
    quantiseBlock(unit.blocks[i].data(), picture, 0, left + i * primary.width, top, primary, {1, 1},
                  tables.primaryStep);
    quantiseBlock(unit.blocks[2 + i].data(), picture, 1 + i, left, top, colour,
                  {2, size.height / size.chromaHeight}, tables.secondaryStepPair);
  }
  // P0 takes the upper four bits and P1 the lower four, so a unit with two flat primary blocks
  // gives 0x55.
  unit.sideBits = edgeCodes(unit.blocks[0]) << 4 | edgeCodes(unit.blocks[1]);
  return unit;
}

// Needs the tile's position and extent to be set and its data to be empty. A new writer for each
// tile starts the DC prediction afresh, so no tile depends on another.
void encodeTile(Tile& tile, const Picture& picture, const FrameHeader& header,
                const DequantTables& tables) {
  const UnitSize size = unitSize(header.blockLayout, 0);
  TileWriter writer(header.blockLayout, edgeBitsPerUnit(header));
  for (int row = tile.firstUnitRow; row < tile.firstUnitRow + tile.unitRows; ++row) {
    for (int unit = tile.firstUnit; unit < tile.firstUnit + tile.unitsPerRow; ++unit) {
      writer.writeUnit(quantiseUnit(picture, size, tables, unit * size.width, row * size.height));
    }
  }
  const Substreams substreams = writer.substreams();
  for (int i = 0; i < kMaxSubstreams; ++i) {
    // Taken before the insertion, while the data still ends where this substream will start. An
    // unused substream gets size 0.
    tile.substreamOffset[i] = tile.data.size();
    tile.substreamSize[i] = substreams[i].size();
    tile.data.insert(tile.data.end(), substreams[i].begin(), substreams[i].end());
  }
  // The margin is zero bytes after the last substream, and no substream's size includes it.
  tile.data.resize(tile.data.size() + kSingleStreamMargin);
}

}  // namespace

Frame encodeFrame(const KelvarnServices& library, const Picture& picture,
                  const EncodeOptions& options, int threads) {
  const UnitSize unit = unitSize(options.layout, 0);
  // Unit counts round up, so a part unit at the right or bottom is coded whole: 33 pixels in units
  // of 16 make (33 + 15) / 16 = 3.
  Frame frame = {makeHeader(library, options),
                 picture.size,
                 (picture.size.width + unit.width - 1) / unit.width,
                 (picture.size.height + unit.height - 1) / unit.height,
                 {}};
  // Tiles at the right and bottom take what is left: 40 units make tiles of 16, 16 and 8.
  for (int row = 0; row < frame.unitRows; row += kTileUnits) {
    for (int first = 0; first < frame.unitsPerRow; first += kTileUnits) {
      frame.tiles.push_back({first,
                             row,
                             std::min(kTileUnits, frame.unitsPerRow - first),
                             std::min(kTileUnits, frame.unitRows - row),
                             {},
                             {},
                             {}});
    }
  }
  const DequantTables tables = tablesOf(library, frame.header);
  // All tiles are in the vector by now, so it does not grow and move them while the threads hold
  // references.
  parallelFor(threads, std::ssize(frame.tiles),
              [&](int i) { encodeTile(frame.tiles[i], picture, frame.header, tables); });
  return frame;
}

}  // namespace host
