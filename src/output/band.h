// One call of an output kernel, as its walk sees it. The format is hidden behind ImageWriter, so
// each walk exists once for all ten formats.
#pragma once

#include <cstddef>
#include <cstdint>

#include "colour/context.h"
#include "colour/pixel_block.h"
#include "kelvarn/output.h"

namespace kelvarn {

// The pipeline members of one format.
struct FormatPipeline {
  void (*fromSamples)(const PixelPipelineContext&, std::uint8_t*, const SampleRows&, int);
  void (*fromFloats)(const PixelPipelineContext&, std::uint8_t*, PixelRun);
  int pixelBytes;
};

// Takes runs through the colour pipeline to their place in the image. Rows are counted from the
// top of the unflipped image.
class ImageWriter {
 public:
  ImageWriter(std::uint8_t* image, const OutputRect& rect, const FormatPipeline& pipeline,
              const OutputParams& params, const float* lut3d, std::uint32_t lut3dSize)
      : image_(image),
        width_(rect.width),
        height_(scaleLength(static_cast<std::int32_t>(rect.height), params.verticalScaleCode)),
        pipeline_(pipeline),
        context_(makePipelineContext(params, lut3d, lut3dSize, width_ * height_)) {}

  std::ptrdiff_t height() const { return height_; }

  void write(int row, int column, const SampleRows& samples, int count) const {
    pipeline_.fromSamples(context_, pixelAt(row, column), samples, count);
  }

  void write(int row, int column, PixelRun run) const {
    pipeline_.fromFloats(context_, pixelAt(row, column), run);
  }

 private:
  std::uint8_t* pixelAt(int row, int column) const {
    const std::ptrdiff_t imageRow = context_.flags & kBottomUp ? height_ - 1 - row : row;
    return image_ + (imageRow * width_ + column) * pipeline_.pixelBytes;
  }

  std::uint8_t* image_;
  std::ptrdiff_t width_, height_;
  FormatPipeline pipeline_;
  PixelPipelineContext context_;
};

struct Band {
  const OutputParams& params;
  SampleRows planes;  // column 0 of row 0
  std::ptrdiff_t pitch;
  int x, y, width, height;  // the OutputRect
  int firstRow, endRow;
  ImageWriter image;
};

// Each family's own walk, and the one that all take with vertical scaling.
void walkDirect(const Band& band);
void walkDecoded(const Band& band);
void walkRebuilt(const Band& band);
void walkScaled(const Band& band, bool decode);

}  // namespace kelvarn
