// A converter fuzzer input is this record alone.
#pragma once

#include <cstdint>

namespace fuzz {

inline constexpr int kConverterWidthLimit = 300, kConverterHeightLimit = 70, kBands = 11;

struct ConverterInput {
  std::uint32_t format, rotation, flip;  // any codes
  std::uint16_t width, height;           // modulo the limits plus one
  std::uint8_t guards;  // bit 0: the source's guard before it; bit 1: the destination's
  // From row 0 down, the row counts of consecutive bands, cut to the rows that are left. A band
  // with bit 7 set is skipped; the rows after the last band are too.
  std::uint8_t bands[kBands];
};

}  // namespace fuzz
