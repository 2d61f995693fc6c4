// Feeds the resizer every format code in sizes that grow and shrink each way, runs its items in an
// order of the input's choosing, and holds the result to that of one split a plane.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

#include "kelvarn/kelvarn.h"
#include "reach.h"
#include "record.h"
#include "resizer_input.h"

namespace fuzz {
namespace {

using namespace kelvarn;

// The bytes of one pixel of a plane. An unknown format is one plane of 8-bit RGBA.
std::size_t elementBytes(ResourceFormat format) {
  return bytesPerPixel(format) == 0 ? 4 : bytesPerElement(format);
}

std::size_t imageBytes(ResourceFormat format, ImageSize size) {
  return elementBytes(format) * size.width * size.height * planeCount(format);
}

ImageSize sizeOf(std::uint8_t width, std::uint8_t height) {
  return {1 + width % kResizerSideLimit, 1 + height % kResizerSideLimit};
}

// Takes all the items, which are owed split by split for each plane, and runs them shuffled.
void resize(const void* input, ImageSize from, void* output, ImageSize to, ResourceFormat format,
            int splits, std::uint16_t order) {
  const auto resizer = GetKelvarn()->makeResizer(input, from, output, to, format, splits);
  std::vector<std::function<void()>> items;
  while (auto item = resizer->getNext()) items.push_back(std::move(item));
  if (std::ssize(items) != planeCount(format) * splits || resizer->getNext()) std::abort();
  std::ranges::shuffle(items, std::minstd_rand(order));
  for (const auto& item : items) item();
}

// Output that one split a plane leaves unwritten holds zero here, and kUntouched in the other.
void run(const ResizerInput& input, Bytes bytes) {
  const auto format = static_cast<ResourceFormat>(input.format);
  const ImageSize from = sizeOf(input.inputWidth, input.inputHeight);
  const ImageSize to = sizeOf(input.outputWidth, input.outputHeight);
  const Reach<std::uint8_t> in("input", imageBytes(format, from), guardOf(input.guards, 0));
  const Reach<std::uint8_t> out("output", imageBytes(format, to), guardOf(input.guards, 1));
  if (!bytes.empty()) in.fill([&](std::size_t i) { return bytes[i % bytes.size()]; });
  std::vector<std::uint8_t> once(out.size());
  resize(in.data(), from, once.data(), to, format, 1, input.order);
  resize(in.data(), from, out.data(), to, format, 1 + input.splits % kResizerSplitLimit,
         input.order);
  if (!out.holds(once)) std::abort();
}

}  // namespace
}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::runRecord<fuzz::ResizerInput>(data, size, fuzz::run);
}
