// The forms in which pixels reach the colour pipeline.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "simd/simd.h"

namespace kelvarn {

// Eight pixels, channel by channel: planes 0, 1 and 2 going into the pipeline; red, green and blue
// from the colour-difference decode on.
struct PixelBlock8 {
  F32x8 c0, c1, c2;
};

inline constexpr int kBlockPixels = 8;

// Pixels travel in runs of whole 16-pixel steps. Each stage works through a run before the next
// starts, which keeps its constants in registers and gives the processor independent blocks to
// overlap; a run is short enough to stay in the first-level cache.
inline constexpr int kStepPixels = 16;
inline constexpr int kRunPixels = 128;
inline constexpr int kRunBlocks = kRunPixels / kBlockPixels;

using PixelRun = std::span<PixelBlock8>;
using RunBuffer = std::array<PixelBlock8, kRunBlocks>;

inline PixelRun firstPixels(RunBuffer& buffer, int count) {
  return PixelRun(buffer.data(), count / kBlockPixels);
}

template <class Function>
auto eachChannel(const PixelBlock8& block, Function function) {
  return PixelBlock8{function(block.c0), function(block.c1), function(block.c2)};
}

// Each pixel's channels from the largest to the smallest. The operands are ordered so that a NaN in
// any channel reaches one of the three.
inline PixelBlock8 sortedChannels(const PixelBlock8& block) {
  const F32x8 upper = max(block.c1, block.c0);
  const F32x8 lower = min(block.c0, block.c1);
  return {max(block.c2, upper), min(upper, max(lower, block.c2)), min(block.c2, lower)};
}

// One place in each of the three planes.
struct SampleRows {
  const std::uint16_t* plane0;
  const std::int16_t* plane1;
  const std::int16_t* plane2;

  SampleRows advanced(std::ptrdiff_t by, std::ptrdiff_t chromaBy) const {
    return {plane0 + by, plane1 + chromaBy, plane2 + chromaBy};
  }
};

inline PixelBlock8 loadBlock(const SampleRows& samples, std::ptrdiff_t at) {
  return {loadAsFloat(samples.plane0 + at), loadAsFloat(samples.plane1 + at),
          loadAsFloat(samples.plane2 + at)};
}

}  // namespace kelvarn
