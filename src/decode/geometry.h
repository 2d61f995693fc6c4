// How many coefficients of each block a decoder keeps.
#pragma once

#include <cstdint>

#include "kelvarn/tile.h"

namespace kelvarn {

// Frequency (h, v) of a block lies at h * height + v.
struct BlockShape {
  int width, height;

  constexpr int size() const { return width * height; }
};

struct BlockGeometry {
  std::uint8_t primaryHeight, unitWidth, secondaryHeight, secondaryWidth;

  constexpr BlockShape primary() const { return {unitWidth / 2, primaryHeight}; }
  constexpr BlockShape secondary() const { return {secondaryWidth, secondaryHeight}; }
};

// Layouts 1 to 3 keep one coefficient for each sample they write. Layout 0 has no frequency bands
// to leave out, so it keeps whole blocks at every scale.
constexpr BlockGeometry blockGeometry(int scale, int layout) {
  const UnitSize unit = unitSize(layout, layout == 0 ? 0 : scale);
  return {static_cast<std::uint8_t>(unit.height), static_cast<std::uint8_t>(unit.width),
          static_cast<std::uint8_t>(unit.chromaHeight),
          static_cast<std::uint8_t>(unit.chromaWidth)};
}

constexpr bool isDecodable(int layout, int scale) {
  return layout >= 0 && layout < kBlockLayouts && scale >= 0 && scale < kDecodeScales;
}

}  // namespace kelvarn
