// Where there is no libjpeg-turbo (MinGW has none), stb_image decodes JPEG. It takes a stream that
// ends early for a whole one and fills the rest in, so the stream's markers are walked first: a
// stream that stops before its end-of-image marker is refused. Corrupt entropy-coded data inside a
// whole stream is not seen.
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

// From the start of a scan's entropy-coded data to the next marker, past stuffed zeros and
// restarts.
std::size_t skipScan(std::span<const std::uint8_t> bytes, std::size_t at) {
  while (at + 1 < bytes.size() &&
         !(bytes[at] == 0xFF && bytes[at + 1] != 0 && !isRestart(bytes[at + 1]))) {
    ++at;
  }
  return at;
}

void walkMarkers(std::span<const std::uint8_t> bytes) {
  std::size_t at = 2;  // past the start-of-image marker
  while (true) {
    if (at + 2 > bytes.size())
      throw std::runtime_error("the stream ends before its end-of-image marker");
    if (bytes[at] != 0xFF) throw std::runtime_error("a segment does not start with a marker");
    const std::uint8_t marker = bytes[at + 1];
    if (marker == kEndOfImage) return;
    if (marker == 0xFF || standsAlone(marker)) {  // fill, or no segment
      at += marker == 0xFF ? 1 : 2;
      continue;
    }
    if (at + 4 > bytes.size()) throw std::runtime_error("the stream ends inside a segment");
    const std::size_t length = bytes[at + 2] << 8 | bytes[at + 3];
    if (length < 2) throw std::runtime_error("a segment has a length below 2");
    at += 2 + length;
    if (at > bytes.size()) throw std::runtime_error("the stream ends inside a segment");
    if (marker == kStartOfScan) at = skipScan(bytes, at);
  }
}

// What the frame's marker says of a coding that stb_image does not read.
const char* unreadCoding(std::uint8_t marker) {
  if (marker <= 0xC2) return nullptr;
  if (marker & 0x08) return "arithmetic-coded";
  return marker == 0xC3 ? "lossless" : "hierarchical";
}

PictureHeader frameHeader(FileStart& file) {
  const auto [size, marker, fewestBytes] = jpegFrame(file);
  if (const char* coding = unreadCoding(marker)) {
    return {size, fewestBytes,
            std::string("it is ") + coding +
                ", and this build reads only Huffman-coded baseline and progressive JPEG"};
  }
  if (std::uint64_t{1} * size.width * size.height > kMostPixels) {
    return {size, fewestBytes,
            largerThanStbReads(size, "at most " + std::to_string(kMostPixels) + " pixels of JPEG")};
  }
  return {size, fewestBytes, {}};
}

Picture decodeJpeg(std::span<const std::uint8_t> bytes, kelvarn::ImageSize size) {
  walkMarkers(bytes);
  return decodeWithStb(
      {stbi_load_from_memory, stbi_image_free,
       [] { return std::exchange(stbi__g_failure_reason, nullptr); }, "its JPEG data is damaged"},
      bytes, size);
}

}  // namespace

const PictureReader kJpegReader = {kJpegStart, frameHeader, decodeJpeg};

}  // namespace host
