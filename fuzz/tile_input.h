// A tile fuzzer input is this record, then each substream's bytes followed by its margin's.
#pragma once

#include <cstdint>

#include "kelvarn/frame.h"

namespace fuzz {

inline constexpr int kUnitsPerRowLimit = 48, kUnitRowLimit = 12, kPaddingLimit = 16;

// Every field of the header that the library reads, and a tile's geometry. Any value will do.
struct Input {
  std::uint8_t blockLayout, scale, substreamCount, quantScale, matrixIndices;
  std::uint8_t unitsPerRow, unitRows;  // modulo the limits plus one
  std::uint8_t options;                // bit 0: noise; bit 1: no edge map
  // Bits 0 to 3 put the guards of plane 0 or the coefficients, plane 1, plane 2 and the edge map
  // before them.
  std::uint8_t guards;
  // Samples or entries after each row, beyond its units, modulo kPaddingLimit.
  std::uint8_t plane0Padding, chromaPadding, edgeMapPadding;
  std::uint16_t substreamSize[kelvarn::kMaxSubstreams];  // cut to the bytes that there are
  std::uint16_t codingFlags;
  std::uint16_t edgeWeights[4];
  std::uint16_t noiseLevels[2], dcLimits[2];
  std::int16_t customMatrices[64 + 32];
};

}  // namespace fuzz
