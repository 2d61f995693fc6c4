#include "orient/stb_limits.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace kelvarn {
namespace {

// stb keeps its sizes, counts and byte counts as int and forms most of them as int products, so a
// resize must keep each of those named here at most 2^31 - 1. Every other int it forms (an index
// into a list or a row, a loop bound, a margin, a stride, a pixel position it converts from float)
// is below one of them: a stride, for one, is below a row of floats, since no sample is wider than
// a float, and the positions lie within the input and its margins.
//
// For each axis, stbir__set_sampler takes scale = out / in as a float. One output pixel weighs 4
// input pixels when it enlarges or keeps the size, and ceil(4 / scale) of them when it reduces,
// which it casts from float to int. Across, it gathers: one list of weights per output pixel, as
// wide as that. Down, it gathers too unless it reduces so far that the lists would be wider than 32
// rows; then it scatters: one list of 4 per input row, half a list's width of margin above and
// below included, which it pivots from the gathered lists of the full width. A list costs two ints,
// and its weights a float each, with one float of padding after all of them.
//
// Each split keeps a decoded input row and an output row: a float for each of the effective
// channels of a pixel, and a float of padding (plus one before rows of three channels when it is
// built with the address sanitizer). It also keeps a ring of the rows that the vertical pass
// weighs, one more than the list's width, and when scattering no more than the split's output rows.
// A ring row is the output row, or the input row rounded up to 16 bytes when a cost estimate
// chooses to resample down first; the larger is taken here, with the 192 bytes that keep rows apart
// when one is a multiple of 4 KiB. The ring's bytes are an int product, and when it scatters, so is
// the sum of the three buffers times the splits, which it weighs against the pivot's lists.
using Count = std::int64_t;

constexpr Count kIntMax = std::numeric_limits<int>::max();
constexpr Count kFloatBytes = 4;
constexpr Count kListBytes = 8;
constexpr Count kWidestGather = 32;
constexpr Count kRingRowSpacing = 192;

bool fits(Count count) { return count <= kIntMax; }

// Checking the lists' own bytes first keeps the weights' product far inside 64 bits.
bool listsFit(Count lists, Count width) {
  return fits(lists * kListBytes) && fits(lists * width * kFloatBytes + kFloatBytes);
}

struct Sampler {
  Count pixelWidth;  // the input pixels that one output pixel weighs
  bool scatters;
};

// None if the width or the lists of weights overflow.
std::optional<Sampler> samplerFor(int inputSize, int outputSize, bool down) {
  const float scale = static_cast<float>(static_cast<double>(outputSize) / inputSize);
  if (scale >= 1) return listsFit(outputSize, 4) ? std::optional(Sampler{4, false}) : std::nullopt;
  const float width = std::ceil(4.0f / scale);
  if (!(width < 0x1p31f)) return std::nullopt;
  const Sampler sampler = {static_cast<Count>(width), down && width > kWidestGather};
  const bool gathered = listsFit(outputSize, sampler.pixelWidth);
  const bool scattered = !sampler.scatters || listsFit(inputSize + sampler.pixelWidth / 2 * 2, 4);
  return gathered && scattered ? std::optional(sampler) : std::nullopt;
}

// It weighs an alpha channel in with three more.
Count effectiveChannels(stbir_pixel_layout pixels) {
  switch (pixels) {
    case STBIR_RGBA: return 7;
    case STBIR_RGB: return 3;
    case STBIR_1CHANNEL: return 1;
    default: return 4;
  }
}

// Each split takes at least four output rows.
Count splitsTaken(int outputRows, int splits) {
  return outputRows / splits < 4 ? std::max(outputRows / 4, 1) : splits;
}

}  // namespace

bool stbCanAddress(ImageSize input, ImageSize output, stbir_pixel_layout pixels, int splits) {
  const std::optional<Sampler> across = samplerFor(input.width, output.width, false);
  const std::optional<Sampler> down = samplerFor(input.height, output.height, true);
  if (!across || !down) return false;
  const Count channels = effectiveChannels(pixels);
  const Count inputRow = input.width * channels * kFloatBytes + 2 * kFloatBytes;
  const Count outputRow = output.width * channels * kFloatBytes + kFloatBytes;
  const Count ringRow = std::max(outputRow, (inputRow + 15) / 16 * 16) + kRingRowSpacing;
  if (!fits(ringRow)) return false;
  const Count taken = splitsTaken(output.height, splits);
  const Count ringRows = down->scatters
                             ? std::min(down->pixelWidth + 1, (output.height + taken - 1) / taken)
                             : down->pixelWidth + 1;
  const Count ring = ringRows * ringRow;
  return fits(ring) && (!down->scatters || fits((inputRow + ring + outputRow) * taken));
}

}  // namespace kelvarn
