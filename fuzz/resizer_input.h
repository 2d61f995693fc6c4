// A resizer fuzzer input is this record, then bytes that are repeated to fill the input image.
#pragma once

#include <cstdint>

namespace fuzz {

inline constexpr int kResizerSideLimit = 64, kResizerSplitLimit = 16;

struct ResizerInput {
  std::uint32_t format;  // any code
  // Each side is one more than its value modulo kResizerSideLimit.
  std::uint8_t inputWidth, inputHeight, outputWidth, outputHeight;
  std::uint8_t splits;  // one more than its value modulo kResizerSplitLimit
  std::uint8_t guards;  // bit 0: the input's guard before it; bit 1: the output's
  std::uint16_t order;  // chooses the order in which the items run
};

}  // namespace fuzz
