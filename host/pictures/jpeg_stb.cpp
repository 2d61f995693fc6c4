// Where there is no libjpeg-turbo (MinGW has none), stb_image decodes JPEG. It takes a stream that
// ends early, or a table segment that ends before its tables, for a whole one and fills the rest
// in, so the stream's markers are walked first. Corrupt entropy-coded data inside a whole stream
// is not seen.
//
// It reads Huffman-coded baseline, extended and progressive frames (SOF0 to SOF2), and keeps each
// picture in buffers of less than 2^31 bytes, the largest one at four bytes a pixel and one more.
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

#include "pictures/decoders.h"
#include "pictures/jpeg_markers.h"
#include "pictures/stb_reader.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_JPEG
#define STBI_FAILURE_USERMSG
#define STBI_MALLOC(bytes) host::stbAllocate(bytes)
#define STBI_REALLOC(memory, bytes) host::stbReallocate(memory, bytes)
#define STBI_FREE(memory) host::stbFree(memory)
#include <stb_image.h>

namespace host {
namespace {

constexpr std::uint64_t kMostPixels = (std::numeric_limits<int>::max() - 1) / 4;

PictureHeader frameHeader(FileStart& file) {
  const auto [size, marker, fewestBytes] = jpegFrame(file);
  if (const JpegCoding coding = jpegCoding(marker); coding != JpegCoding::kHuffman) {
    return {size, fewestBytes,
            std::string("it is ") + nameOf(coding) +
                ", and this build reads only 8-bit Huffman-coded baseline, extended and "
                "progressive JPEG"};
  }
  if (std::uint64_t{1} * size.width * size.height > kMostPixels) {
    return {size, fewestBytes,
            largerThanStbReads(size, "at most " + std::to_string(kMostPixels) + " pixels of JPEG")};
  }
  return {size, fewestBytes, {}};
}

Picture decodeJpeg(std::span<const std::uint8_t> bytes, kelvarn::ImageSize size) {
  walkJpegStream(bytes);
  return decodeWithStb(
      {stbi_load_from_memory, stbi_image_free,
       [] { return std::exchange(stbi__g_failure_reason, nullptr); }, "its JPEG data is damaged"},
      bytes, size);
}

}  // namespace

const PictureReader kJpegReader = {kJpegStart, frameHeader, decodeJpeg};

}  // namespace host
