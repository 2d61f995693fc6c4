// Where there is no libjpeg-turbo (MinGW has none), stb_image decodes JPEG. It takes a stream that
// ends early for a whole one and fills the rest in, so the stream's markers are walked first: a
// stream that stops before its end-of-image marker is refused. Corrupt entropy-coded data inside a
// whole stream is not seen.
#include <stdexcept>

#include "pictures/decoders.h"

namespace host {
namespace {

constexpr std::uint8_t kEndOfImage = 0xD9, kStartOfScan = 0xDA;

bool isRestart(std::uint8_t marker) { return marker >= 0xD0 && marker <= 0xD7; }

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
    if (marker == 0xFF || marker == 0x01 || isRestart(marker)) {  // fill, or no segment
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

}  // namespace

Picture decodeJpeg(std::span<const std::uint8_t> bytes) {
  walkMarkers(bytes);
  return decodeWithStb(bytes);
}

}  // namespace host
