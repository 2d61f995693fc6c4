// A run holds, from the encoding to its end, the source picture, the frame and the decoder with its
// planes and image. On top of that, one after another:
//   - the decoded image, cropped from the decoder's, and its turned copy;
//   - the image and the resized one, and the rows that the resizer keeps in each split;
//   - the final image and the plain code's picture, turned and then resized through samples of
//     four doubles a pixel, first along the rows and then along the columns;
//   - the final image, the plain picture and the PNG, which takes less than the samples did.
// Reading takes less than the plain code: the file, up to twice its size while it is read in, and
// then the file, the picture and at most 16 bytes a pixel of the reader's, against at least 40
// bytes a pixel of the plain code's samples and picture and of the source. That holds for any file
// of less than 20 bytes a pixel, more than twice what a PNG of 16-bit RGBA holds unpadded.
#include "command_line/memory_need.h"

#include <algorithm>

#include "decoding/frame_decoder.h"
#include "system/rounding.h"

namespace host {
namespace {

using kelvarn::ImageSize;

constexpr std::uint64_t kPictureBytes = 4;   // a pixel of 'rgba'
constexpr std::uint64_t kSampleBytes = 32;   // a pixel of the plain resize's samples
constexpr std::uint64_t kResizerBytes = 28;  // a pixel of the resizer's rows: 7 floats
// A coefficient is coded in at most 29 bits, a prefix code of up to 16 and a value of up to 13.
constexpr std::uint64_t kCodedBytes = 4;

std::uint64_t pixels(ImageSize size) { return std::uint64_t{1} * size.width * size.height; }

bool sameSize(ImageSize a, ImageSize b) { return a.width == b.width && a.height == b.height; }

std::uint64_t frameBytes(ImageSize picture, int layout) {
  const kelvarn::UnitSize unit = kelvarn::unitSize(layout, 0);
  const std::uint64_t units = std::uint64_t{1} * ((picture.width + unit.width - 1) / unit.width) *
                              ((picture.height + unit.height - 1) / unit.height);
  return kCodedBytes * unit.coefficients * units;
}

// Each split holds a ring of the input rows that an output row weighs, at most one more than its
// output rows when an output row weighs more than 32, and an input and an output row. A resize that
// makes the image taller runs in one split.
std::uint64_t resizerBytes(ImageSize from, ImageSize to, int threads) {
  const bool taller = to.height > from.height;
  const std::uint64_t splits = taller ? 1 : std::clamp(to.height / 4, 1, threads);
  const std::uint64_t weighed =
      taller ? 4 : (std::uint64_t{4} * from.height + to.height - 1) / to.height;
  const std::uint64_t outputRows = (to.height + splits - 1) / splits;
  const std::uint64_t ring = weighed > 32 ? std::min(weighed, outputRows) + 1 : weighed + 1;
  return splits * (ring + 2) * kResizerBytes * std::max(from.width, to.width);
}

// The plain code's turned source and its samples, with those of the rows resized, and then either
// those of the columns resized too, or those and the picture made of them.
std::uint64_t plainBytes(ImageSize turned, ImageSize size) {
  const std::uint64_t rows = kSampleBytes * turned.height * size.width;
  const std::uint64_t columns = kSampleBytes * pixels(size);
  return (kPictureBytes + kSampleBytes) * pixels(turned) +
         std::max(rows, kPictureBytes * pixels(size)) + columns;
}

}  // namespace

MemoryNeed memoryNeed(const Run& run) {
  const ImageSize decoded = decodedSize(run.picture, run.layout, run.scale);
  const ImageSize turned = turnedSize(decoded, run.rotation);
  const bool turns = run.rotation != kelvarn::OrvelRotation::kNone;
  const bool resizes = !sameSize(turned, run.size);
  const std::uint64_t image = kPictureBytes * pixels(decoded);
  const std::uint64_t final = resizes ? kPictureBytes * pixels(run.size) : image;

  const std::uint64_t held = kPictureBytes * pixels(run.picture) +
                             frameBytes(run.picture, run.layout) +
                             decoderBytes(run.picture, run.layout, run.scale, run.planes);
  const std::uint64_t turning = turns ? 2 * image : image;
  const std::uint64_t resizing =
      resizes ? image + final + resizerBytes(turned, run.size, run.threads) : 0;
  const std::uint64_t checking =
      final + plainBytes(turnedSize(run.picture, run.rotation), run.size);
  const std::uint64_t threads = std::max(run.threads, 1) - 1;
  const std::uint64_t memory = kProgramBytes + held + std::max({turning, resizing, checking});
  return {memory + kTouchedPerThread * threads, memory + kMappedPerThread * threads};
}

std::optional<Shortfall> shortfallOf(const MemoryNeed& need, const ProcessMemory& allowed) {
  if (need.addressSpace > allowed.addressSpace)
    return Shortfall{need.addressSpace, allowed.addressSpace};
  if (need.memory > allowed.memory) return Shortfall{need.memory, allowed.memory};
  return std::nullopt;
}

int bytesPerPixel(int layout, int scale) {
  constexpr ImageSize kPicture = {4096, 4096};
  const Run run = {kPicture,
                   layout,
                   scale,
                   false,
                   kelvarn::OrvelRotation::kNone,
                   naturalSize(kPicture, layout, scale),
                   1};
  const double need = static_cast<double>(memoryNeed(run).memory - kProgramBytes);
  return static_cast<int>(roundHalfAway(need / pixels(kPicture)));
}

}  // namespace host
