#include "orient/stb_limits.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "kelvarn/kelvarn.h"

namespace kelvarn {
namespace {

// stb places each pixel by its centre, n + 0.5 as a float, and weighs it by the distance between
// such centres. A float holds every half-pixel position below 2^23 and none above: there the
// centres of a row round to whole numbers, and an output pixel can lose every input pixel that
// should weigh in, which stb does not allow for. So no side is above 2^23.
//
// stb keeps its sizes, counts and byte counts as int. With no side above 2^23, the lists of
// weights stay far below 2^31 bytes: one output pixel weighs 4 input pixels, or ceil(4 / scale)
// when an axis shrinks, so the weights of an axis come to at most 4 x (4 x input + output) bytes,
// and its scattered lists, which hold 4 weights for each input row and a margin of half a list's
// width above and below, to 16 x (input + 4 x input) bytes. What can still overflow is what each
// split keeps:
//   - a decoded input row and an output row: a float for each of the effective channels of a
//     pixel, and a float of padding (plus one before rows of three channels when it is built with
//     the address sanitizer);
//   - a ring of the rows that the vertical pass weighs, one more than the width of its lists, and
//     when it scatters (beyond 8 to 1 down) no more than the split's output rows. A ring row is the
//     output row, or the input row rounded up to 16 bytes when a cost estimate chooses to resample
//     down first; the larger is taken here, with the 192 bytes that keep rows apart when one is a
//     multiple of 4 KiB. The ring's bytes are an int product, and when it scatters, so is the sum
//     of the three buffers times the splits.
//
// Where an axis shrinks, each output pixel weighs some 4 x input / output pixels, placed by float
// positions and summed in float, and the rounding of each step adds up over that count. Measured
// with constant images at sides up to 2^23, in every format and on both axes, float output stays
// within 2^-16 of the value up to 4,096 to 1 (at most 0.63 x 2^-16, where the height shrinks), but
// not from about 5,900 to 1 (1.04 x 2^-16 at 67,343 rows to 11, 1.26 at 4,063,059 to 500); and
// where a side near 2^23 shrinks to a pixel or two, the float positions disagree with the integer
// width of stb's lists of weights, and it writes past them. So no axis shrinks beyond 4,096 to 1,
// kSteepestReduction, which kelvarn.h gives hosts.
using Count = std::int64_t;

constexpr Count kLargestSide = Count{1} << 23;
constexpr Count kFloatBytes = 4;
constexpr Count kWidestGather = 32;
constexpr Count kRingRowSpacing = 192;

bool fits(Count count) { return count <= std::numeric_limits<int>::max(); }

bool placesEveryPixel(ImageSize size) {
  return size.width <= kLargestSide && size.height <= kLargestSide;
}

bool reducesWithinReach(int input, int output) {
  return input <= Count{kSteepestReduction} * output;
}

// The input rows that one output row weighs, as stb works it out from a float scale.
Count rowsWeighed(int inputRows, int outputRows) {
  const float scale = static_cast<float>(static_cast<double>(outputRows) / inputRows);
  return scale >= 1 ? 4 : static_cast<Count>(std::ceil(4.0f / scale));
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

bool stbCanResize(ImageSize input, ImageSize output, stbir_pixel_layout pixels, int splits) {
  if (!placesEveryPixel(input) || !placesEveryPixel(output)) return false;
  if (!reducesWithinReach(input.width, output.width)) return false;
  if (!reducesWithinReach(input.height, output.height)) return false;
  const Count channels = effectiveChannels(pixels);
  const Count inputRow = input.width * channels * kFloatBytes + 2 * kFloatBytes;
  const Count outputRow = output.width * channels * kFloatBytes + kFloatBytes;
  const Count ringRow = std::max(outputRow, (inputRow + 15) / 16 * 16) + kRingRowSpacing;
  const Count weighed = rowsWeighed(input.height, output.height);
  const bool scatters = weighed > kWidestGather;
  const Count taken = splitsTaken(output.height, splits);
  const Count ringRows =
      scatters ? std::min(weighed + 1, (output.height + taken - 1) / taken) : weighed + 1;
  const Count ring = ringRows * ringRow;
  return fits(ring) && (!scatters || fits((inputRow + ring + outputRow) * taken));
}

}  // namespace kelvarn
