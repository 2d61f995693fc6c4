// The colour pipeline: plane values in, pixels of one format out. A run is a whole number of
// 16-pixel steps, and at most kRunPixels long.
#pragma once

#include "colour/context.h"
#include "colour/packers.h"
#include "colour/pixel_block.h"

namespace kelvarn {

// Every stage before the packing, in place.
void runColourStages(const PixelPipelineContext& context, PixelRun run);

void loadRun(PixelRun run, const SampleRows& samples);

// The run is used up as working space.
template <ResourceFormat Format>
void pixelPipelineFloat(const PixelPipelineContext& context, std::uint8_t* destination,
                        PixelRun run) {
  // The image's memory arrives while the stages run.
  for (int plane = 0; plane < planeCount(Format); ++plane) {
    prefetch(destination, plane * context.planeSize * bytesPerElement(Format),
             run.size() * kBlockPixels * bytesPerElement(Format));
  }
  runColourStages(context, run);
  if (context.usesLut1d()) {
    directPack<Format>(destination, context.planeSize, run);
  } else {
    lutPack<Format>(destination, context, run);
  }
}

template <ResourceFormat Format>
void pixelPipelineInteger(const PixelPipelineContext& context, std::uint8_t* destination,
                          const SampleRows& samples, int count) {
  RunBuffer buffer;
  const PixelRun run = firstPixels(buffer, count);
  loadRun(run, samples);
  pixelPipelineFloat<Format>(context, destination, run);
}

}  // namespace kelvarn
