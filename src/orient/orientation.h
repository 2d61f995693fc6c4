// Where a flip and a turn take each pixel. Offsets and steps are in bytes.
#pragma once

#include <cstddef>

#include "kelvarn/orient.h"

namespace kelvarn {

constexpr bool isQuarterTurn(OrvelRotation rotation) {
  return rotation == OrvelRotation::kClockwise || rotation == OrvelRotation::kAnticlockwise;
}

// Whether the source's columns, or its rows, come out in reverse order.
constexpr bool reversesColumns(OrvelRotation rotation, OrvelFlip flip) {
  return (rotation == OrvelRotation::kHalfTurn || rotation == OrvelRotation::kAnticlockwise) !=
         (flip == OrvelFlip::kMirrorColumns || flip == OrvelFlip::kBoth);
}

constexpr bool reversesRows(OrvelRotation rotation, OrvelFlip flip) {
  return (rotation == OrvelRotation::kHalfTurn || rotation == OrvelRotation::kClockwise) !=
         (flip == OrvelFlip::kReverseRows || flip == OrvelFlip::kBoth);
}

// From the place of one source pixel to that of its right-hand neighbour.
constexpr std::ptrdiff_t orientedStep(OrvelRotation rotation, OrvelFlip flip, std::ptrdiff_t height,
                                      int elementSize) {
  const std::ptrdiff_t step = (isQuarterTurn(rotation) ? height : 1) * elementSize;
  return reversesColumns(rotation, flip) ? -step : step;
}

// The place of the first pixel of source row y.
constexpr std::ptrdiff_t orientedRowOffset(std::ptrdiff_t y, OrvelRotation rotation, OrvelFlip flip,
                                           std::ptrdiff_t width, std::ptrdiff_t height,
                                           int elementSize) {
  const std::ptrdiff_t column = reversesColumns(rotation, flip) ? width - 1 : 0;
  const std::ptrdiff_t row = reversesRows(rotation, flip) ? height - 1 - y : y;
  return (isQuarterTurn(rotation) ? column * height + row : row * width + column) * elementSize;
}

}  // namespace kelvarn
