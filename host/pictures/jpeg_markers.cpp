// A JPEG stream is a start-of-image marker, then segments up to an end-of-image marker. A marker
// is 0xFF and a code; all but a few are followed by a 2-byte length, which counts itself, and
// their data. The first frame header (SOF0 to SOF15 but for DHT, JPG and DAC) gives the size:
// its precision byte, then the height and the width, each in 2 bytes.
#include "pictures/jpeg_markers.h"

#include <stdexcept>

#include "pictures/decoders.h"

namespace host {
namespace {

constexpr std::uint8_t kStartOfFrame = 0xC0, kHuffmanTables = 0xC4, kExtension = 0xC8,
                       kArithmeticTables = 0xCC;

bool isFrameHeader(std::uint8_t marker) {
  return (marker & 0xF0) == kStartOfFrame && marker != kHuffmanTables && marker != kExtension &&
         marker != kArithmeticTables;
}

// Huffman coding (SOF0 to SOF3) gives each block of 8 x 8 samples a code of a bit at least, for
// its DC, and the most finely sampled component has a block for every 8 x 8 pixels. Arithmetic
// coding can take less, and hierarchical frames may be smaller than the picture, so they are given
// no least.
std::uint64_t fewestBytes(kelvarn::ImageSize size, std::uint8_t marker) {
  if (marker > 0xC3) return 0;
  const std::uint64_t blocks =
      static_cast<std::uint64_t>((size.width + 7) / 8) * ((size.height + 7) / 8);
  return blocks / 8;
}

int bigEndian16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return bytes[at] << 8 | bytes[at + 1];
}

}  // namespace

bool isRestart(std::uint8_t marker) { return marker >= 0xD0 && marker <= 0xD7; }

bool standsAlone(std::uint8_t marker) {
  return marker == kStartOfImage || marker == kEndOfImage || marker == 0x01 || isRestart(marker);
}

JpegFrame jpegFrame(FileStart& file) {
  for (std::size_t at = 2;;) {  // past the start-of-image marker
    std::span<const std::uint8_t> bytes = file.first(at + 4);
    if (bytes.size() < at + 2) throw std::runtime_error("the file ends before its frame header");
    if (bytes[at] != 0xFF) throw std::runtime_error("a segment does not start with a marker");
    const std::uint8_t marker = bytes[at + 1];
    if (marker == 0xFF) {  // fill
      ++at;
      continue;
    }
    if (marker == kEndOfImage || marker == kStartOfScan)
      throw std::runtime_error("it holds no picture: it has no frame header");
    if (standsAlone(marker)) {
      at += 2;
      continue;
    }
    if (bytes.size() < at + 4) throw std::runtime_error("the file ends before its frame header");
    const std::size_t length = bigEndian16(bytes, at + 2);
    if (length < 2) throw std::runtime_error("a segment has a length below 2");
    if (isFrameHeader(marker)) {
      if (length < 7) throw std::runtime_error("its frame header is too short");
      bytes = file.first(at + 9);
      if (bytes.size() < at + 9) throw std::runtime_error("the file ends inside its frame header");
      const kelvarn::ImageSize size = {bigEndian16(bytes, at + 7), bigEndian16(bytes, at + 5)};
      if (size.width == 0 || size.height == 0)
        throw std::runtime_error("its frame header gives a width or height of 0");
      return {size, marker, fewestBytes(size, marker)};
    }
    at += 2 + length;
  }
}

}  // namespace host
