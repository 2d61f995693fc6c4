// Building a frame's DequantTables.
#pragma once

#include <cstdint>

#include "kelvarn/frame.h"

namespace kelvarn {

// Writes the six step sections.
void buildDequantTables(DequantTables& tables, std::int32_t scale, const FrameHeader& header);

void buildNoiseAmplitudes(NoiseAmplitudeTable& table, float primaryLevel, float secondaryLevel);

inline float getPrimaryNoiseLevel(const FrameHeader& header) {
  return header.primaryNoiseLevel / 256.0f;
}

inline float getSecondaryNoiseLevel(const FrameHeader& header) {
  return header.secondaryNoiseLevel / 256.0f;
}

}  // namespace kelvarn
