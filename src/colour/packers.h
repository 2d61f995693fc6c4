// The pipeline's last stage: a run of pixels into the image. `to` is the run's first pixel, or its
// first sample in the red plane.
#pragma once

#include "colour/context.h"
#include "colour/lut1d.h"
#include "colour/pixel_block.h"
#include "colour/pixel_store.h"

namespace kelvarn {

template <ResourceFormat Format, class CodeOf>
void packCodes(std::uint8_t* to, std::size_t planeSize, PixelRun run, CodeOf codeOf) {
  const auto codes = [&](const PixelBlock8& block) {
    return Channels<I32x8>{codeOf(block.c0), codeOf(block.c1), codeOf(block.c2)};
  };
  for (std::size_t i = 0; i < run.size(); i += 2, to += kStepPixels * bytesPerElement(Format)) {
    storeCodes<Format>(to, planeSize, codes(run[i]), codes(run[i + 1]));
  }
}

// 1.0 is full scale. Floats are stored as they are.
template <ResourceFormat Format>
[[gnu::flatten]] void directPack(std::uint8_t* to, std::size_t planeSize, PixelRun run) {
  if constexpr (describeFormat(Format).floatSamples) {
    for (const PixelBlock8& block : run) {
      storeFloats<Format>(to, planeSize, {block.c0, block.c1, block.c2});
      to += kBlockPixels * bytesPerElement(Format);
    }
  } else {
    // The bound keeps huge values from converting to -2^31. NaN passes it, does, and ends as 0.
    constexpr F32x8 kFullScale = bytesPerChannel(Format) == 1 ? k255 : k65535;
    packCodes<Format>(to, planeSize, run,
                      [=](F32x8 c) { return roundToInt(min(kFullScale, c * kFullScale)); });
  }
}

// The bits of a table entry that count. The store saturates what is left.
constexpr std::uint32_t entryMask(ResourceFormat format) {
  if (bytesPerChannel(format) == 1) return 0xFF;
  return format == ResourceFormat::k16il ? 0xFFFF : 0xFFFFFFFF;
}

// The output values come from the pack table.
template <ResourceFormat Format>
[[gnu::flatten]] void lutPack(std::uint8_t* to, const PixelPipelineContext& context, PixelRun run) {
  if constexpr (describeFormat(Format).floatSamples) {
    lookUpInterpolated(run, context.packLut, context.lutIndexScale);
    directPack<Format>(to, context.planeSize, run);
  } else {
    lookUpCodes(run, context.packLut, context.packShift);
    packCodes<Format>(to, context.planeSize, run, [](F32x8 entry) {
      return bitCast<I32x8>(entry) & integerConstant(entryMask(Format));
    });
  }
}

}  // namespace kelvarn
