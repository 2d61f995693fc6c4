#include "pictures/stb_reader.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <stdexcept>

#include "pictures/decoders.h"

namespace host {

std::string largerThanStbReads(kelvarn::ImageSize size, const std::string& limit) {
  return "its picture, " + sizeText(size) + " pixels, is larger than this build reads: " + limit;
}

Picture decodeWithStb(const StbDecoder& stb, std::span<const std::uint8_t> bytes,
                      kelvarn::ImageSize size) {
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    throw std::runtime_error("it is larger than this build reads: 2^31 - 1 bytes at most");
  kelvarn::ImageSize read{};
  const std::unique_ptr<unsigned char, void (*)(void*)> pixels(
      stb.load(bytes.data(), static_cast<int>(bytes.size()), &read.width, &read.height, nullptr, 4),
      stb.free);
  if (!pixels) failDecoding(stb.failure());
  // The header was checked before, in the same bytes.
  if (read.width != size.width || read.height != size.height)
    throw std::runtime_error("its header is damaged");
  Picture picture(size);
  std::copy_n(pixels.get(), picture.bytes.size(), picture.bytes.begin());
  return picture;
}

}  // namespace host
