// The two fixed prefix codes of the bitstream.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace kelvarn {

// A code is followed by `size` value bits. An AC code first skips `run` scan positions.
struct PrefixCode {
  std::uint32_t bits;
  int length;
  int run;
  int size;
};

inline constexpr int kEndOfBlockRun = -1;
inline constexpr int kMaxRun = 15;  // with size 0: skip sixteen positions
inline constexpr int kMaxAcSize = 12;

constexpr PrefixCode prefixCode(std::string_view text, int run, int size) {
  std::uint32_t bits = 0;
  for (const char digit : text) bits = bits << 1 | (digit == '1');
  return {bits, static_cast<int>(text.size()), run, size};
}

// By category, which is the number of value bits.
inline constexpr auto kDcCodes = [] {
  constexpr std::string_view kTexts[] = {
      "00",    "010",    "011",          "100",          "101",          "110",          "11100",
      "11101", "111110", "111111110100", "111111110101", "111111110111", "111111101101", "11110"};
  std::array<PrefixCode, std::size(kTexts)> codes{};
  for (int size = 0; size < std::ssize(codes); ++size) {
    codes[size] = prefixCode(kTexts[size], 0, size);
  }
  return codes;
}();

// The AC code is the JPEG luminance code (ITU-T T.81, table K.5), rearranged to make room for
// sizes 11 and 12. These are its codes of fewer than 16 bits.
// clang-format off
inline constexpr PrefixCode kShortAcCodes[] = {
    prefixCode("00", 0, 1),               prefixCode("01", 0, 2),
    prefixCode("100", 0, 3),              prefixCode("1010", kEndOfBlockRun, 0),
    prefixCode("1011", 0, 4),             prefixCode("1100", 1, 1),
    prefixCode("11010", 0, 5),            prefixCode("11011", 1, 2),
    prefixCode("11100", 2, 1),            prefixCode("111010", 3, 1),
    prefixCode("111011", 4, 1),           prefixCode("1111000", 0, 6),
    prefixCode("1111001", 1, 3),          prefixCode("1111010", 5, 1),
    prefixCode("1111011", 6, 1),          prefixCode("11111000", 0, 7),
    prefixCode("11111001", 2, 2),         prefixCode("11111010", 7, 1),
    prefixCode("111110110", 1, 4),        prefixCode("111110111", 3, 2),
    prefixCode("111111000", 8, 1),        prefixCode("111111001", 9, 1),
    prefixCode("111111010", 10, 1),       prefixCode("1111110110", 0, 8),
    prefixCode("1111110111", 2, 3),       prefixCode("1111111000", 4, 2),
    prefixCode("1111111001", 11, 1),      prefixCode("1111111010", 12, 1),
    prefixCode("111111101100", 1, 5),     prefixCode("111111101101", 0, 12),
    prefixCode("1111111011100", 2, 4),    prefixCode("1111111011101", 3, 3),
    prefixCode("1111111011110", 5, 2),    prefixCode("1111111011111", 7, 2),
    prefixCode("11111111000", 13, 1),     prefixCode("11111111001", kMaxRun, 0),
    prefixCode("111111110100", 0, 9),     prefixCode("111111110101", 0, 10),
    prefixCode("111111110110", 6, 2),     prefixCode("111111110111", 0, 11),
    prefixCode("111111111000000", 8, 2)};
// clang-format on

// Every other symbol up to size 10 has a 16-bit code, counting up in the order of run and size.
// From run 6 on, the code of size 10 is split in four: the first quarter keeps its meaning and the
// others go to the symbols 1/11, 1/12, 2/11 and so on to 15/12.
inline constexpr auto kAcCodes = [] {
  std::array<PrefixCode, (kMaxRun + 1) * kMaxAcSize + 2> codes{};
  auto next = std::copy(std::begin(kShortAcCodes), std::end(kShortAcCodes), codes.begin());
  std::uint32_t bits = 0b1111111110000100;
  int largeSymbols = 0;
  for (int run = 1; run <= kMaxRun; ++run) {
    for (int size = 1; size <= 10; ++size) {
      const auto same = [&](const PrefixCode& c) { return c.run == run && c.size == size; };
      if (std::any_of(std::begin(kShortAcCodes), std::end(kShortAcCodes), same)) continue;
      if (run < 6 || size < 10) {
        *next++ = {bits, 16, run, size};
      } else {
        *next++ = {bits << 2, 18, run, size};
        for (std::uint32_t quarter = 1; quarter < 4; ++quarter, ++largeSymbols) {
          *next++ = {bits << 2 | quarter, 18, 1 + largeSymbols / 2, 11 + largeSymbols % 2};
        }
      }
      ++bits;
    }
  }
  return codes;
}();

}  // namespace kelvarn
