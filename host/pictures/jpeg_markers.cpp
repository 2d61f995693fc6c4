// A JPEG stream is a start-of-image marker, then segments up to an end-of-image marker. A marker
// is 0xFF and a code; all but a few are followed by a 2-byte length, which counts itself, and
// their data. A scan header is followed by its entropy-coded data, in which 0xFF is stuffed with
// a 0 and restart markers may stand; it ends at the next other marker. The first frame header
// (SOF0 to SOF15 but for DHT, JPG and DAC), or a hierarchical stream's DHP segment before it,
// gives the size: its precision byte, the height and the width, each in 2 bytes, the count of
// components and 3 bytes for each: its id, its horizontal and vertical sampling factors (4 bits
// each, 1 to 4) and its quantisation table.
#include "pictures/jpeg_markers.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>
#include <string>

#include "pictures/decoders.h"

namespace host {
namespace {

constexpr std::uint8_t kStartOfImage = 0xD8, kEndOfImage = 0xD9, kStartOfScan = 0xDA,
                       kStartOfFrame = 0xC0, kHuffmanTables = 0xC4, kExtension = 0xC8,
                       kArithmeticTables = 0xCC, kQuantisationTables = 0xDB, kHierarchy = 0xDE;

bool isFrameHeader(std::uint8_t marker) {
  return ((marker & 0xF0) == kStartOfFrame && marker != kHuffmanTables && marker != kExtension &&
          marker != kArithmeticTables) ||
         marker == kHierarchy;
}

bool isRestart(std::uint8_t marker) { return marker >= 0xD0 && marker <= 0xD7; }

// Markers with no length and no data after them.
bool standsAlone(std::uint8_t marker) {
  return marker == kStartOfImage || marker == kEndOfImage || marker == 0x01 || isRestart(marker);
}

int bigEndian16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return bytes[at] << 8 | bytes[at + 1];
}

// Where a segment starts there is a marker, after any fill bytes of 0xFF. A 0 after 0xFF is no
// marker but stuffing, which has no place there.
void checkMarkerAt(std::span<const std::uint8_t> bytes, std::size_t at) {
  if (bytes[at] != 0xFF || bytes[at + 1] == 0)
    throw std::runtime_error("stray bytes stand where a segment should start");
}

// A quantisation table is a byte of its precision (0 for 8 bits, 1 for 16) and id, then 64
// values; a Huffman table is a byte of its class and id, the counts of its codes of 1 to 16 bits,
// then a byte for each code. A table segment holds whole tables and nothing else.
void checkTables(std::uint8_t marker, std::span<const std::uint8_t> data) {
  const bool quantisation = marker == kQuantisationTables;
  std::size_t at = 0;
  while (at < data.size()) {
    if (quantisation) {
      if (data[at] >> 4 > 1)
        throw std::runtime_error("a quantisation table has a precision other than 8 or 16 bits");
      at += 1 + 64 * ((data[at] >> 4) + 1);
    } else if (at + 17 <= data.size()) {
      const auto counts = data.subspan(at + 1, 16);
      at = std::accumulate(counts.begin(), counts.end(), at + 17);
    } else {
      at = data.size() + 1;
    }
  }
  if (at != data.size()) {
    throw std::runtime_error(std::string("the length of a ") +
                             (quantisation ? "quantisation" : "Huffman") +
                             " table segment does not match its tables");
  }
}

bool holdsTables(std::uint8_t marker) {
  return marker == kQuantisationTables || marker == kHuffmanTables;
}

// Huffman coding (SOF0 to SOF3) gives each block of 8 x 8 samples of each component a code of a
// bit at least, for its DC, in the first scan that holds the component's DC. A component whose
// sampling factors are H and V of the largest, Hmax and Vmax, has ceil(width x H / Hmax) x
// ceil(height x V / Vmax) samples, in whole blocks; a scan that holds it alone codes just these,
// and one that interleaves it with others codes these and more, to fill whole MCUs. Arithmetic
// coding can take less, and hierarchical frames may be smaller than the picture, so they are
// given no least.
std::uint64_t fewestBytes(kelvarn::ImageSize size, std::uint8_t marker,
                          std::span<const std::uint8_t> components) {
  if (marker > 0xC3) return 0;
  std::uint64_t widest = 1, tallest = 1;
  for (std::size_t at = 1; at < components.size(); at += 3) {
    widest = std::max<std::uint64_t>(widest, components[at] >> 4);
    tallest = std::max<std::uint64_t>(tallest, components[at] & 0x0F);
  }
  const auto blocks = [](std::uint64_t side, std::uint64_t factor, std::uint64_t most) {
    const std::uint64_t samples = (side * factor + most - 1) / most;
    return (samples + 7) / 8;
  };
  std::uint64_t total = 0;
  for (std::size_t at = 1; at < components.size(); at += 3) {
    total += blocks(size.width, components[at] >> 4, widest) *
             blocks(size.height, components[at] & 0x0F, tallest);
  }
  return total / 8;
}

JpegFrame frameOf(std::uint8_t marker, std::span<const std::uint8_t> data) {
  const kelvarn::ImageSize size = {bigEndian16(data, 3), bigEndian16(data, 1)};
  if (size.width == 0 || size.height == 0)
    throw std::runtime_error("its frame header gives a width or height of 0");
  const std::span<const std::uint8_t> components = data.subspan(6);
  if (data[5] == 0) throw std::runtime_error("its frame header names no components");
  if (components.size() != 3u * data[5]) {
    throw std::runtime_error("the length of its frame header does not match its " +
                             std::to_string(data[5]) + " components");
  }
  for (std::size_t at = 1; at < components.size(); at += 3) {
    const int across = components[at] >> 4, down = components[at] & 0x0F;
    if (across < 1 || across > 4 || down < 1 || down > 4)
      throw std::runtime_error("its frame header gives a sampling factor out of 1 to 4");
  }
  return {size, marker, fewestBytes(size, marker, components)};
}

// From the start of a scan's entropy-coded data to the next marker, past stuffed zeros and
// restarts, and the fill bytes of 0xFF that any marker may have before it.
std::size_t skipScan(std::span<const std::uint8_t> bytes, std::size_t at) {
  for (; at + 1 < bytes.size(); ++at) {
    if (bytes[at] != 0xFF) continue;
    while (at + 2 < bytes.size() && bytes[at + 1] == 0xFF) ++at;
    if (bytes[at + 1] != 0 && !isRestart(bytes[at + 1])) return at;
    ++at;
  }
  return at;
}

}  // namespace

JpegCoding jpegCoding(std::uint8_t marker) {
  if (marker == 0xC3 || marker == 0xCB) return JpegCoding::kLossless;
  if (marker == kHierarchy || (marker & 0x04)) return JpegCoding::kHierarchical;
  return marker & 0x08 ? JpegCoding::kArithmetic : JpegCoding::kHuffman;
}

const char* nameOf(JpegCoding coding) {
  switch (coding) {
    case JpegCoding::kArithmetic: return "arithmetic-coded";
    case JpegCoding::kLossless: return "lossless";
    case JpegCoding::kHierarchical: return "hierarchical";
    case JpegCoding::kHuffman: break;
  }
  return "Huffman-coded";
}

JpegFrame jpegFrame(FileStart& file) {
  for (std::size_t at = 2;;) {  // past the start-of-image marker
    std::span<const std::uint8_t> bytes = file.first(at + 4);
    if (bytes.size() < at + 2) throw std::runtime_error("the file ends before its frame header");
    checkMarkerAt(bytes, at);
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
    if (isFrameHeader(marker) && length < 8)
      throw std::runtime_error("its frame header is too short");
    bytes = file.first(at + 2 + length);
    const std::span<const std::uint8_t> data = bytes.subspan(at + 4);
    if (isFrameHeader(marker)) {
      if (data.size() < length - 2)
        throw std::runtime_error("the file ends inside its frame header");
      return frameOf(marker, data);
    }
    if (holdsTables(marker) && data.size() == length - 2) checkTables(marker, data);
    at += 2 + length;
  }
}

void walkJpegStream(std::span<const std::uint8_t> bytes) {
  std::size_t at = 2;  // past the start-of-image marker
  while (true) {
    if (at + 2 > bytes.size())
      throw std::runtime_error("the file ends before its end-of-image marker");
    checkMarkerAt(bytes, at);
    const std::uint8_t marker = bytes[at + 1];
    if (marker == kEndOfImage) return;
    if (marker == 0xFF || standsAlone(marker)) {  // fill, or no segment
      at += marker == 0xFF ? 1 : 2;
      continue;
    }
    const char* const inside =
        holdsTables(marker) ? "the file ends inside its tables" : "the file ends inside a segment";
    if (at + 4 > bytes.size()) throw std::runtime_error(inside);
    const std::size_t length = bigEndian16(bytes, at + 2);
    if (length < 2) throw std::runtime_error("a segment has a length below 2");
    if (at + 2 + length > bytes.size()) throw std::runtime_error(inside);
    if (holdsTables(marker)) checkTables(marker, bytes.subspan(at + 4, length - 2));
    at += 2 + length;
    if (marker == kStartOfScan) at = skipScan(bytes, at);
  }
}

}  // namespace host
