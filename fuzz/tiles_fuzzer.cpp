// Feeds both families of tile decoders with anything, in buffers of exactly the size they are owed.
#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "kelvarn/kelvarn.h"
#include "tile_input.h"

namespace fuzz {
namespace {

using namespace kelvarn;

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
  TileData(const Input& input, std::span<const std::uint8_t> bytes, TileContext& context)
      : memory_(bytes.size() + (kMaxSubstreams + 1) * 2 * kGap) {
    const int margin = input.blockLayout == 0 ? kSingleStreamMargin : kSubstreamMargin;
    ASAN_POISON_MEMORY_REGION(memory_.data(), memory_.size());
    std::size_t offset = kGap;
    for (int i = 0; i < kMaxSubstreams; ++i) {
      const std::size_t size = std::min<std::size_t>(input.substreamSize[i], bytes.size());
      ASAN_UNPOISON_MEMORY_REGION(&memory_[offset], size + margin);
      std::copy_n(bytes.begin(), size, &memory_[offset]);
      bytes = bytes.subspan(size);
      context.substreamOffset[i] = offset;
      context.substreamSize[i] = size;
      offset += (size / kGap + 2) * kGap;
    }
  }

  const std::uint8_t* data() const { return memory_.data(); }

 private:
  static constexpr std::size_t kGap = 64;  // longer than an invalid code

  std::vector<std::uint8_t> memory_;
};

void decode(TileDecodeKernel kernel, bool samples, const Input& input, TileContext context,
            const DequantTables& tables, const TileData& tile) {
  const UnitSize unit = unitSize(input.blockLayout, input.scale);
  const int units = context.unitsPerRow * context.unitRows;
  std::vector<std::int16_t> plane0(units *
                                   (samples ? unit.width * unit.height : unit.coefficients));
  std::vector<std::int16_t> plane1(samples ? units * unit.chromaWidth * unit.chromaHeight : 0);
  std::vector<std::int16_t> plane2(plane1.size());
  std::vector<std::uint8_t> edgeMap(input.options & 2 ? 0 : units * context.edgeBytesPerEntry);
  context.plane0 = plane0.data();
  context.plane1 = plane1.data();
  context.plane2 = plane2.data();
  context.edgeMap = edgeMap.data();
  context.plane0Stride = context.unitsPerRow * unit.width;
  context.chromaStride = context.unitsPerRow * unit.chromaWidth;
  kernel(&context, &tables, tile.data());

  const auto outOfRange = [](int sample) { return sample < -2048 || sample > 2047; };
  if (std::ranges::any_of(plane1, outOfRange) || std::ranges::any_of(plane2, outOfRange))
    std::abort();
}

void run(const Input& input, std::span<const std::uint8_t> bytes) {
  const KelvarnServices& library = *GetKelvarn();
  const auto header = std::make_unique<FrameHeader>(headerOf(input));
  const auto tables = std::make_unique<DequantTables>();
  DecodeSettings settings{};
  settings.noiseEnabled = input.options & 1;
  library.prepareDequant(tables.get(), input.scale, header.get(), &settings);

  TileContext context{};
  context.header = header.get();
  context.noiseState[0] = 0x9E3779B97F4A7C15;
  context.unitsPerRow = context.edgeMapPitch = input.unitsPerRow % kUnitLimit;
  context.unitRows = input.unitRows % kUnitLimit;
  context.edgeBitsPerUnit = edgeBitsPerUnit(*header);
  context.edgeBytesPerEntry = edgeBytesPerEntry(*header);
  const TileData tile(input, bytes, context);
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
  fuzz::Input input;
  if (size < sizeof input) return 0;
  std::memcpy(&input, data, sizeof input);
  fuzz::run(input, {data + sizeof input, size - sizeof input});
  return 0;
}
