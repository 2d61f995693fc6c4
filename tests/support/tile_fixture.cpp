/*
 * Builds tile test cases and runs the library's decode kernel on them inside guarded buffers. A
 * case starts with plain defaults, has its header and side bits adjusted, and is then encoded into
 * substreams by `write`. Random cases follow the same path and may have their streams spoiled
 * afterwards. Dequantisation tables are derived from the header as it stands when they are asked
 * for, so header changes must come first. Decoding copies the streams, noise state and layout
 * figures into a context, and returns the outputs together with the noise state left there.
 */
#include "support/tile_fixture.h"

#include <algorithm>

#include "support/guarded.h"

namespace kelvarn::test {
namespace {

// From empty to dense, and from small levels to the largest.
host::UnitLevels randomLevels(Random& random) {
  host::UnitLevels unit;
  for (auto& block : unit.blocks) {
    const int sparseness = 1 << random.between(0, 7);
    // A shift of 2 gives levels from -3 to 3; one block in eight, on average, draws its own shift,
    // up to 12 for 4095.
    const int largest = (1 << (random.oneIn(8) ? random.between(1, 12) : 2)) - 1;
    for (int& level : block)
      level = random.oneIn(sparseness) ? random.between(-largest, largest) : 0;
    // Replaces whatever the loop put in the first position. The shift varies the magnitude: at 12,
    // every value collapses to 0 or -1.
    block[0] = random.between(-4095, 4095) >> random.between(0, 12);
  }
  unit.sideBits = random.bits();
  return unit;
}

void damage(Random& random, std::vector<std::uint8_t>& stream) {
  const int size = static_cast<int>(stream.size());
  const auto anywhere = [&] { return stream.begin() + random.between(0, size); };
  // Any draw other than 0 to 4 leaves the stream intact, so a damaged tile may still hold good
  // streams.
  switch (random.between(0, 5)) {
    case 0: stream.erase(anywhere(), stream.end()); break;
    // The clamp matters for short streams: 2 bytes less 3 would be -1, which `resize` would take
    // as a huge size.
    case 1: stream.resize(std::max(size - random.between(1, 3), 0)); break;
    case 2: stream.insert(anywhere(), {0xFF, 0xFF, 0xFF, 0xFF}); break;  // an invalid code
    case 3: stream.insert(anywhere(), random.bits()); break;
    case 4:  // noise, rich in ones and so in long and invalid codes
      stream.resize(size + 2000);
      for (std::uint8_t& byte : stream) byte = random.oneIn(6) ? 0xFF : random.bits();
      break;
  }
}

}  // namespace

TileCase::TileCase(int layout, int scale, int unitsPerRow, int unitRows)
    : scale(scale), unitsPerRow(unitsPerRow), unitRows(unitRows) {
  header.blockLayout = layout;
  header.substreamCount = 4;
  header.quantScale = 28;
  // Layouts 0 and 1 get family 0, and layout 2 gets family 1.
  header.codingFlags = std::max(layout - 1, 0) << kMatrixFamilyShift;
  header.primaryDcLimit = header.secondaryDcLimit = 0xFFFF;
  std::ranges::fill(header.customPrimaryMatrix, 1);
  std::ranges::fill(header.customSecondaryMatrix, 2);
}

// Call this at most once with a nonzero count, and before `write`. The code is ORed in, so 4 and
// then 8 bits in layout 1 would combine 1 and 2 into 3, the code for 12.
void TileCase::setSideBits(int count) {
  sideBits = count;
  header.codingFlags |= count / (layout() == 2 ? 8 : 4) << kEdgeBitsCodeShift;
}

void TileCase::write(const std::vector<host::UnitLevels>& levels) {
  host::TileWriter writer(layout(), sideBits);
  for (const host::UnitLevels& unit : levels) writer.writeUnit(unit);
  streams = writer.substreams();
}

DequantTables TileCase::tables() const {
  DecodeSettings settings{};
  settings.noiseEnabled = 1;
  DequantTables tables{};
  library().prepareDequant(&tables, scale, &header, &settings);
  return tables;
}

TileCase randomTile(Random& random, int layout, int scale, bool damaged) {
  TileCase tile(layout, scale, random.between(1, 4), random.between(1, 5));
  FrameHeader& header = tile.header;
  header.quantScale = random.between(0, 40);
  header.matrixIndices = random.between(0, 4) << 4 | random.between(0, 4);
  header.primaryNoiseLevel = random.between(0, 20000);
  header.secondaryNoiseLevel = random.between(0, 20000);
  random.fill(header.customPrimaryMatrix, 1, 90);
  random.fill(header.customSecondaryMatrix, 1, 90);
  for (std::uint16_t& weights : header.edgeWeights) {
    const int a = random.between(0, 8);
    // The high byte plus twice the low byte makes 16: a = 3 gives 10 << 8 | 3. One in eight is
    // arbitrary instead.
    weights = random.oneIn(8) ? random.bits() : (16 - 2 * a) << 8 | a;
  }
  // Only family 1 has 16 side bits; layout 0 can take it, since it has its own matrices.
  if (layout == 0 && random.oneIn(4)) {
    // `setSideBits` would not do here: for layout 0 it divides by 4, turning 16 bits into code 4,
    // and it leaves the family alone.
    header.codingFlags = 1 << kMatrixFamilyShift | 2 << kEdgeBitsCodeShift;
    tile.sideBits = 16;
  } else {
    tile.setSideBits(layout == 2 ? 8 * random.between(0, 2) : 4 * random.between(0, 3));
  }
  tile.noiseState[0] += random.bits();

  std::vector<host::UnitLevels> levels(tile.units());
  std::ranges::generate(levels, [&] { return randomLevels(random); });
  tile.write(levels);
  if (damaged) {
    for (int i = 0; i < kMaxSubstreams; ++i) {
      if (layout == 0 || random.oneIn(2)) damage(random, tile.streams[i]);
    }
    // Changed only after writing, so the header can disagree with the streams present.
    // `decodeTile` caps 200 at the number the scale uses.
    if (random.oneIn(8)) header.substreamCount = random.oneIn(2) ? random.between(0, 3) : 200;
  }
  return tile;
}

TileResult decodeTile(const TileCase& tile, std::uint8_t flags, const DequantTables& tables) {
  // For example, scale 1 with four substreams needs three of them, and a header count of 2 lowers
  // that to two.
  const int needed =
      tile.layout() == 0 ? 1 : std::min<int>(4 - tile.scale, tile.header.substreamCount);
  const int margin = tile.layout() == 0 ? kSingleStreamMargin : kSubstreamMargin;
  std::vector<std::size_t> sizes(kMaxSubstreams);
  for (int i = 0; i < needed; ++i)
    sizes[i] = tile.streams[i].empty() ? 0 : tile.streams[i].size() + margin;
  const GuardedRegions data(sizes, Guard::kAfter);

  const UnitSize unit = tile.unit();
  const bool samples = (flags & kDecodeToSamples) != 0;
  const auto planeSize = [&](int width, int height) {
    // Every row spans the pitch except the last, which lacks the spare unit. With 2 units per row,
    // 2 unit rows and 8x8 units, that is (2 * 8 * 3 - 1) * 8 = 376 samples.
    return tile.units() == 0 ? 0 : (tile.unitRows * height * tile.pitch() - 1) * width;
  };
  const Guarded<std::int16_t> plane0(samples ? planeSize(unit.width, unit.height)
                                             : tile.entries() * unit.coefficients);
  const Guarded<std::int16_t> plane1(samples ? planeSize(unit.chromaWidth, unit.chromaHeight) : 0);
  const Guarded<std::int16_t> plane2(plane1.size());
  const Guarded<std::uint8_t> map(tile.entries() * tile.entryBytes());

  TileContext context{};
  context.plane0 = plane0.data();
  context.plane1 = plane1.data();
  context.plane2 = plane2.data();
  context.edgeMap = tile.withMap ? map.data() : nullptr;
  context.header = &tile.header;
  std::ranges::copy(tile.noiseState, context.noiseState);
  for (int i = 0; i < kMaxSubstreams; ++i) {
    if (sizes[i] > 0) std::ranges::copy(tile.streams[i], data.region(i));
    // Offsets are relative to the base passed to the kernel. The size is the stream's true length
    // without the margin, even for substreams whose region was left empty.
    context.substreamOffset[i] = data.region(i) - data.base();
    context.substreamSize[i] = tile.streams[i].size();
  }
  context.unitsPerRow = tile.unitsPerRow;
  context.unitRows = tile.unitRows;
  context.edgeBitsPerUnit = tile.sideBits;
  context.edgeBytesPerEntry = tile.entryBytes();
  context.edgeMapPitch = tile.pitch();
  context.plane0Stride = tile.pitch() * unit.width;
  context.chromaStride = tile.pitch() * unit.chromaWidth;

  const TileDecodeKernel kernel = library().tileDecodeKernel(flags, tile.scale, &tile.header);
  const bool whole = kernel(&context, &tables, data.base());
  return {whole,
          {context.noiseState[0], context.noiseState[1]},
          map.contents(),
          {plane0.contents(), plane1.contents(), plane2.contents()}};
}

}  // namespace kelvarn::test
