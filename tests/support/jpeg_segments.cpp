/*
 * Splits a JPEG at its start-of-scan markers and joins it again, builds single segments, and
 * removes those of a given marker. A test can edit head and scans between the constructor and
 * joined(), which adds the end marker itself.
 */
#include "support/jpeg_segments.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "support/encoded_pictures.h"

namespace kelvarn::test {

using Bytes = std::vector<std::uint8_t>;

Scans::Scans(const Bytes& jpeg) {
  const std::uint8_t start[] = {0xFF, 0xDA};
  auto at = std::search(jpeg.begin(), jpeg.end(), std::begin(start), std::end(start));
  head.assign(jpeg.begin(), at);
  // The stream must contain a scan and finish with its 2-byte end marker, which no scan keeps.
  // Tables between two scans stay with the earlier one.
  while (at != jpeg.end() - 2) {
    const auto next = std::search(at + 2, jpeg.end() - 2, std::begin(start), std::end(start));
    scans.emplace_back(at, next);
    at = next;
  }
}

Bytes Scans::joined() const {
  Bytes jpeg = head;
  for (const Bytes& scan : scans) jpeg.insert(jpeg.end(), scan.begin(), scan.end());
  jpeg.insert(jpeg.end(), {0xFF, 0xD9});
  return jpeg;
}

Bytes segment(std::uint8_t marker, const Bytes& data) {
  Bytes bytes = {0xFF, marker, static_cast<std::uint8_t>((data.size() + 2) >> 8),
                 static_cast<std::uint8_t>((data.size() + 2) & 0xFF)};
  bytes.resize(4 + data.size());
  std::copy(data.begin(), data.end(), bytes.begin() + 4);
  return bytes;
}

Bytes withoutSegments(const Bytes& jpeg, std::uint8_t marker) {
  Bytes taken = jpeg;
  for (std::size_t at = findMarker(taken, marker);; at = findMarker(taken, marker)) {
    // The length counts itself but not the marker, hence the extra 2: for 12 bytes of data it is
    // 14, and 16 go.
    taken.erase(taken.begin() + at, taken.begin() + at + 2 + (taken[at + 2] << 8 | taken[at + 3]));
    try {
      findMarker(taken, marker);
    } catch (const std::logic_error&) {
      return taken;
    }
  }
}

}  // namespace kelvarn::test
