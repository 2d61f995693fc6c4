// Feeds both families of tile decoders with anything, in buffers of exactly the size they are owed,
// with rows that may be padded, and holds the padding to untouched and the colour planes to range.
#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "kelvarn/kelvarn.h"
#include "record.h"
#include "strided.h"
#include "tile_input.h"

namespace fuzz {
namespace {

using namespace kelvarn;

// Fields not copied here stay zero. The record keeps both custom matrices in one array: entries 0
// to 63 are the primary one, 64 to 95 the secondary.
FrameHeader headerOf(const Input& input) {
  FrameHeader header{};
  header.blockLayout = input.blockLayout;
  header.substreamCount = input.substreamCount;
  header.quantScale = input.quantScale;
  header.matrixIndices = input.matrixIndices;
  header.codingFlags = input.codingFlags;
  header.primaryNoiseLevel = input.noiseLevels[0];
  header.secondaryNoiseLevel = input.noiseLevels[1];
  header.primaryDcLimit = input.dcLimits[0];
  header.secondaryDcLimit = input.dcLimits[1];
  std::copy_n(input.edgeWeights, 4, header.edgeWeights);
  std::copy_n(input.customMatrices, 64, header.customPrimaryMatrix);
  std::copy_n(input.customMatrices + 64, 32, header.customSecondaryMatrix);
  return header;
}

// The substreams must lie within 4 GiB of each other, so they share one allocation, in which all
// but each stream and its margin is poisoned.
class TileData {
 public:
  // Fills in the context's substream offsets and sizes as it lays the streams out, so it must run
  // before the context is handed to a kernel. The allocation suffices because the sizes together
  // are at most bytes.size(), and each stream adds at most two gaps to its own size.
  TileData(const Input& input, Bytes bytes, TileContext& context)
      : memory_(bytes.size() + (kMaxSubstreams + 1) * 2 * kGap) {
    const std::size_t margin = input.blockLayout == 0 ? kSingleStreamMargin : kSubstreamMargin;
    ASAN_POISON_MEMORY_REGION(memory_.data(), memory_.size());
    std::size_t offset = kGap;
    for (int i = 0; i < kMaxSubstreams; ++i) {
      const std::size_t size = std::min<std::size_t>(input.substreamSize[i], bytes.size());
      ASAN_UNPOISON_MEMORY_REGION(&memory_[offset], size + margin);
      // The stream itself is always given in full, since its size was cut to the bytes left. Only
      // the margin can run short, and what is missing of it stays zero.
      const std::size_t given = std::min(size + margin, bytes.size());
      std::copy_n(bytes.begin(), given, &memory_[offset]);
      bytes = bytes.subspan(given);
      context.substreamOffset[i] = offset;
      context.substreamSize[i] = size;
      // Keeps offsets at multiples of kGap and leaves 65 to 128 bytes after each stream, from
      // which its margin is taken. A stream of 100 bytes at offset 64 ends at 164, and the next
      // starts at 64 + 3 * 64 = 256.
      offset += (size / kGap + 2) * kGap;
    }
  }

  const std::uint8_t* data() const { return memory_.data(); }

 private:
  static constexpr std::size_t kGap = 64;  // longer than an invalid code

  std::vector<std::uint8_t> memory_;
};

bool inRange(std::int16_t sample) { return sample >= -2048 && sample <= 2047; }

// With this test rowsPass accepts whatever the rows hold and checks only the padding between them.
constexpr auto kAnything = [](auto) { return true; };

// The context comes by value, so the plane pointers set here, and whatever the kernel changes in
// it, do not carry over to the other family.
void decodeSamples(TileDecodeKernel kernel, const UnitSize& unit, const Input& input,
                   TileContext context, const DequantTables& tables, const TileData& tile) {
  const int across = context.unitsPerRow, down = context.unitRows;
  // The last row has no padding after it: 3 rows of 32 samples at a stride of 35 reach 2 * 35 + 32
  // = 102 samples, not 105.
  const StridedReach<std::uint16_t> plane0("plane0", down * unit.height, across * unit.width,
                                           context.plane0Stride, guardOf(input.guards, 0));
  const auto chromaPlane = [&](const char* name, int guardBit) {
    return StridedReach<std::int16_t>(name, down * unit.chromaHeight, across * unit.chromaWidth,
                                      context.chromaStride, guardOf(input.guards, guardBit));
  };
  const auto plane1 = chromaPlane("plane1", 1), plane2 = chromaPlane("plane2", 2);
  context.plane0 = plane0.data();
  context.plane1 = plane1.data();
  context.plane2 = plane2.data();
  kernel(&context, &tables, tile.data());
  // Rows start as zero, which is in range, so a sample that the kernel leaves unwritten passes as
  // well.
  if (!plane0.rowsPass(kAnything) || !plane1.rowsPass(inRange) || !plane2.rowsPass(inRange)) {
    std::abort();
  }
}

void decodeCoefficients(TileDecodeKernel kernel, const UnitSize& unit, const Input& input,
                        TileContext context, const DequantTables& tables, const TileData& tile) {
  // One row here is a whole row of units, and the rows are spaced by the edge map's pitch: 5 units
  // with an edge map padding of 3 put them 8 * unit.coefficients apart.
  const StridedReach<std::int16_t> coefficients(
      "coefficients", context.unitRows, context.unitsPerRow * unit.coefficients,
      context.edgeMapPitch * unit.coefficients, guardOf(input.guards, 0));
  context.plane0 = coefficients.data();
  // This family gets no chroma planes, so a kernel that wrote through either pointer would crash.
  context.plane1 = context.plane2 = nullptr;
  kernel(&context, &tables, tile.data());
  if (!coefficients.rowsPass(kAnything)) std::abort();
}

// The edge map is owed to both families; where it has no entries, its reach is empty.
void decode(TileDecodeKernel kernel, bool samples, const Input& input, TileContext context,
            const DequantTables& tables, const TileData& tile) {
  const UnitSize unit = unitSize(input.blockLayout, input.scale);
  const int entry = context.edgeBytesPerEntry;
  // Strides count samples and are never less than a row's width, which inRow needs to tell rows
  // from padding.
  context.plane0Stride = context.unitsPerRow * unit.width + input.plane0Padding % kPaddingLimit;
  context.chromaStride =
      context.unitsPerRow * unit.chromaWidth + input.chromaPadding % kPaddingLimit;
  const StridedReach<std::uint8_t> edgeMap("edgeMap", context.unitRows, context.unitsPerRow * entry,
                                           context.edgeMapPitch * entry, guardOf(input.guards, 3));
  // Without an edge map the kernel gets null, but the buffer still exists and its padding is still
  // checked below.
  context.edgeMap = input.options & 2 ? nullptr : edgeMap.data();
  (samples ? decodeSamples : decodeCoefficients)(kernel, unit, input, context, tables, tile);
  if (!edgeMap.rowsPass(kAnything)) std::abort();
}

void run(const Input& input, Bytes bytes) {
  const KelvarnServices& library = *GetKelvarn();
  // The context keeps a plain pointer to this header, so it has to outlive both kernel calls.
  const auto header = std::make_unique<FrameHeader>(headerOf(input));
  const auto tables = std::make_unique<DequantTables>();
  DecodeSettings settings{};
  settings.noiseEnabled = input.options & 1;
  library.prepareDequant(tables.get(), input.scale, header.get(), &settings);

  TileContext context{};
  context.header = header.get();
  context.noiseState[0] = 0x9E3779B97F4A7C15;
  // Zero units are allowed: 49 gives 0 and 100 gives 2. The reaches are then empty, so inRow never
  // divides by a pitch that may itself be zero.
  context.unitsPerRow = input.unitsPerRow % (kUnitsPerRowLimit + 1);
  context.unitRows = input.unitRows % (kUnitRowLimit + 1);
  context.edgeMapPitch = context.unitsPerRow + input.edgeMapPadding % kPaddingLimit;
  context.edgeBitsPerUnit = edgeBitsPerUnit(*header);
  context.edgeBytesPerEntry = edgeBytesPerEntry(*header);
  const TileData tile(input, bytes, context);
  // Both families decode the same streams with the same tables, each from its own copy of the
  // context. A null kernel is not a failure; that family is skipped.
  for (const std::uint8_t flags : {kDecodeToSamples, kDecodeToCoefficients}) {
    if (const TileDecodeKernel kernel =
            library.tileDecodeKernel(flags, input.scale, header.get())) {
      decode(kernel, flags == kDecodeToSamples, input, context, *tables, tile);
    }
  }
}

}  // namespace
}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::runRecord<fuzz::Input>(data, size, fuzz::run);
}
