// A fuzzer input is this record, then the bytes of the substreams one after another.
#pragma once

#include <cstdint>

#include "kelvarn/frame.h"

namespace fuzz {

// Every field of the header that the library reads, and a tile's geometry. Any value will do.
struct Input {
  std::uint8_t blockLayout, scale, substreamCount, quantScale, matrixIndices;
  std::uint8_t unitsPerRow, unitRows;                    // modulo kUnitLimit
  std::uint8_t options;                                  // bit 0: noise; bit 1: no edge map
  std::uint16_t substreamSize[kelvarn::kMaxSubstreams];  // cut to the bytes that there are
  std::uint16_t codingFlags;
  std::uint16_t edgeWeights[4];
  std::uint16_t noiseLevels[2], dcLimits[2];
  std::int16_t customMatrices[64 + 32];
};

inline constexpr int kUnitLimit = 6;

}  // namespace fuzz
