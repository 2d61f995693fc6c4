// JPEG streams cut into their parts and put together again, so that a test can take out, add or
// change segments and scans of a valid stream.
#pragma once

#include <cstdint>
#include <vector>

namespace kelvarn::test {

// A stream cut into what stands before its first scan, each scan (its header and its data) and
// its end-of-image marker.
struct Scans {
  std::vector<std::uint8_t> head;
  std::vector<std::vector<std::uint8_t>> scans;

  explicit Scans(const std::vector<std::uint8_t>& jpeg);
  std::vector<std::uint8_t> joined() const;
};

// A marker and the 2-byte length and data of its segment.
std::vector<std::uint8_t> segment(std::uint8_t marker, const std::vector<std::uint8_t>& data);

std::vector<std::uint8_t> withoutSegments(const std::vector<std::uint8_t>& jpeg,
                                          std::uint8_t marker);

}  // namespace kelvarn::test
