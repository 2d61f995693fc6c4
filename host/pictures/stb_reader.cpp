#include "pictures/stb_reader.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>

#include "pictures/decoders.h"

namespace host {
namespace {

// Whether an allocation of stb_image's has failed since this thread's decoding started.
thread_local bool outOfMemory = false;

void* noted(void* memory, std::size_t bytes) {
  if (!memory && bytes > 0) outOfMemory = true;
  return memory;
}

}  // namespace

void* stbAllocate(std::size_t bytes) { return noted(std::malloc(bytes), bytes); }
void* stbReallocate(void* memory, std::size_t bytes) {
  return noted(std::realloc(memory, bytes), bytes);
}
void stbFree(void* memory) { std::free(memory); }

std::string largerThanStbReads(kelvarn::ImageSize size, const std::string& limit) {
  return "its picture, " + sizeText(size) + " pixels, is larger than this build reads: " + limit;
}

Picture decodeWithStb(const StbDecoder& stb, std::span<const std::uint8_t> bytes,
                      kelvarn::ImageSize size) {
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    throw std::runtime_error("it is larger than this build reads: 2^31 - 1 bytes at most");
  kelvarn::ImageSize read{};
  outOfMemory = false;
  stb.takeFailure();
  const std::unique_ptr<unsigned char, void (*)(void*)> pixels(
      stb.load(bytes.data(), static_cast<int>(bytes.size()), &read.width, &read.height, nullptr, 4),
      stb.free);
  // Where a segment after a JPEG's frame header is damaged, stb_image stops, says why, and still
  // returns the picture, flat where nothing was decoded: a reason fails the picture too.
  const char* const failure = stb.takeFailure();
  if (!pixels && outOfMemory) throw std::bad_alloc();
  if (!pixels || failure) failDecoding(failure ? failure : stb.unexplained);
  // The header was checked before, in the same bytes.
  if (read.width != size.width || read.height != size.height)
    throw std::runtime_error("its header is damaged");
  Picture picture(size);
  std::copy_n(pixels.get(), picture.bytes.size(), picture.bytes.begin());
  return picture;
}

}  // namespace host
