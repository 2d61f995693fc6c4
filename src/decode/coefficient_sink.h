// The end of the unit loop that hands a unit's coefficients to the host.
#pragma once

#include <cstddef>
#include <cstdint>

#include "decode/unit_format.h"
#include "kelvarn/tile.h"

namespace kelvarn {

// Blocks are decoded straight into the host's buffer. Only layout 0 at scale 3 takes its colour
// blocks aside, since it hands out a selection of them.
template <int Layout, int Scale>
class CoefficientSink {
 public:
  using Format = UnitFormat<Layout, Scale>;

  explicit CoefficientSink(const TileContext& tile) : tile_(tile) {}

  UnitBuffers begin(int row, int unit) {
    std::int16_t* const values = valuesOf(row, unit);
    return {values, kSelects ? scratch_ : values + Format::kPrimaryValues};
  }

  void finish(int row, int unit, bool whole) {
    if (!kSelects || !whole) return;
    std::int16_t* next = valuesOf(row, unit) + Format::kPrimaryValues;
    for (const int block : {0, Format::kSecondColour}) {
      // All that the means of the block's two halves depend on.
      for (const int h : {0, 1, 3, 5, 7}) *next++ = scratch_[block + 4 * h];
    }
  }

 private:
  static constexpr bool kSelects = Layout == 0 && Scale == 3;

  std::int16_t* valuesOf(std::ptrdiff_t row, int unit) const {
    constexpr int kValues = unitSize(Layout, Scale).coefficients;
    return static_cast<std::int16_t*>(tile_.plane0) + (row * tile_.edgeMapPitch + unit) * kValues;
  }

  const TileContext& tile_;
  std::int16_t scratch_[Format::kColourValues];
};

}  // namespace kelvarn
