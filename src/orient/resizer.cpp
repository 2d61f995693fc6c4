#include "orient/resizer.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <new>

#include "orient/stb_limits.h"
#include "orient/stb_resize.h"

namespace kelvarn {
namespace {

struct ResizeLayout {
  stbir_pixel_layout pixels;
  stbir_datatype samples;
};

// A fourth channel is resampled like the others: the library's images are opaque.
ResizeLayout resizeLayoutForFormat(ResourceFormat format) {
  const FormatInfo info = describeFormat(format);
  if (info.channels == 0) return {STBIR_RGBA, STBIR_TYPE_UINT8_SRGB_ALPHA};
  const stbir_pixel_layout interleaved = info.channels == 3 ? STBIR_RGB : STBIR_4CHANNEL;
  const stbir_datatype real = info.halfFloat ? STBIR_TYPE_HALF_FLOAT : STBIR_TYPE_FLOAT;
  const stbir_datatype integer = info.channelBytes == 1 ? STBIR_TYPE_UINT8 : STBIR_TYPE_UINT16;
  return {info.planar ? STBIR_1CHANNEL : interleaved, info.floatSamples ? real : integer};
}

bool hasPixels(ImageSize size) { return size.width > 0 && size.height > 0; }

// An output with pixels needs an input with pixels to be made from.
bool canResize(ImageSize input, ImageSize output) {
  const bool negative = std::min({input.width, input.height, output.width, output.height}) < 0;
  return !negative && (hasPixels(input) || !hasPixels(output));
}

std::size_t planeBytes(ImageSize size, ResourceFormat format) {
  return std::size_t{bytesPerElement(format)} * size.width * size.height;
}

// Plane p of an image whose planes follow each other, or none of an image that is not given, as
// when a host only asks whether the sizes are taken.
template <class Byte>
Byte* planeOf(Byte* image, int p, std::size_t bytes) {
  return image ? image + p * bytes : nullptr;
}

// The resize of one plane. It does nothing until it is built.
class PlaneResize {
 public:
  PlaneResize() = default;
  PlaneResize(const PlaneResize&) = delete;
  PlaneResize& operator=(const PlaneResize&) = delete;
  ~PlaneResize() { stbir_free_samplers(&resize_); }

  void build(const std::byte* input, ImageSize inputSize, std::byte* output, ImageSize outputSize,
             ResizeLayout layout, int splits) {
    // Version 2.12 reads out of bounds when it enlarges the height in several splits.
    if (outputSize.height > inputSize.height) splits = 1;
    if (!stbCanResize(inputSize, outputSize, layout.pixels, splits)) {
      throw std::bad_array_new_length();
    }
    stbir_resize_init(&resize_, input, inputSize.width, inputSize.height, 0, output,
                      outputSize.width, outputSize.height, 0, layout.pixels, layout.samples);
    useCatmullRom(&resize_);
    builtSplits_ = stbir_build_samplers_with_splits(&resize_, splits);
    if (builtSplits_ == 0) throw std::bad_alloc();
  }

  void run(int split) {
    if (split < builtSplits_) stbir_resize_extended_split(&resize_, split, 1);
  }

 private:
  STBIR_RESIZE resize_{};
  int builtSplits_ = 0;
};

// Small enough for std::function to keep inside itself.
struct ResizeWorkItem {
  PlaneResize* plane;
  std::int32_t split;

  void operator()() const { plane->run(split); }
};

class ImageResizer final : public Resizer {
 public:
  ImageResizer(const void* input, ImageSize inputSize, void* output, ImageSize outputSize,
               ResourceFormat format, std::int32_t splits)
      : splitCount_(std::max(splits, 1)), planeCount_(planeCount(format)) {
    if (!canResize(inputSize, outputSize)) throw std::bad_array_new_length();
    if (!hasPixels(outputSize)) return;
    for (int p = 0; p < planeCount_; ++p) {
      planes_[p].build(
          planeOf(static_cast<const std::byte*>(input), p, planeBytes(inputSize, format)),
          inputSize, planeOf(static_cast<std::byte*>(output), p, planeBytes(outputSize, format)),
          outputSize, resizeLayoutForFormat(format), splitCount_);
    }
  }

  std::function<void()> getNext() override {
    if (currentPlane_ == planeCount_) return {};
    const ResizeWorkItem item = {&planes_[currentPlane_], nextSplit_};
    if (++nextSplit_ == splitCount_) {
      nextSplit_ = 0;
      ++currentPlane_;
    }
    return item;
  }

 private:
  std::int32_t currentPlane_ = 0;
  std::int32_t nextSplit_ = 0;
  std::int32_t splitCount_;
  std::int32_t planeCount_;
  std::array<PlaneResize, 3> planes_;
};

}  // namespace

std::unique_ptr<Resizer> resizerFor(const void* input, ImageSize inputSize, void* output,
                                    ImageSize outputSize, ResourceFormat format,
                                    std::int32_t splits) {
  return std::make_unique<ImageResizer>(input, inputSize, output, outputSize, format, splits);
}

}  // namespace kelvarn
