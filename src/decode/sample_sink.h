// The end of the unit loop that turns a unit's coefficients into samples of the three planes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <tuple>

#include "decode/transforms_layout0.h"
#include "decode/transforms_partitioned.h"
#include "decode/unit_format.h"
#include "kelvarn/tile.h"

namespace kelvarn {

template <class PrimaryTransform, class ColourTransform>
struct UnitTransforms {
  using Primary = PrimaryTransform;
  using Colour = ColourTransform;
};

// Indexed by scale. The primary blocks shrink at each step, from 8x8 to 4x4, 2x2 and 1x1, but
// colour keeps its full 8x4 at scale 1 and so uses the same transform twice.
template <int Scale>
using Layout0Transforms = std::tuple_element_t<
    Scale,
    std::tuple<UnitTransforms<inverseTransformL0Primary, inverseTransformL0SecondaryPair>,
               UnitTransforms<inverseTransformL0PrimaryHalf, inverseTransformL0SecondaryPair>,
               UnitTransforms<quadrantAveragesL0Primary, inverseTransformL0SecondaryHalf>,
               UnitTransforms<dcSamplePrimary, halfAveragesL0Secondary>>>;

// Used only inside decltype, for the type it returns.
template <int Layout, int Scale>
constexpr auto unitTransforms() {
  constexpr int kHeight = unitSize(Layout, Scale).height;
  using F = TransformPrescale<Layout, Scale>;
  // Tested before the heights, because layout 0 shares heights with the others but needs its own
  // transforms.
  if constexpr (Layout == 0) {
    return Layout0Transforms<Scale>{};
  } else if constexpr (kHeight == 12) {
    return UnitTransforms<inverseTransform12Primary<F::kPrimary>,
                          inverseTransform12Secondary<F::kColour>>{};
  } else if constexpr (kHeight == 6) {
    return UnitTransforms<inverseTransform12x6Primary<F::kPrimary>,
                          inverseTransform12Secondary<F::kColour>>{};
  } else if constexpr (kHeight == 8) {
    // Layouts that meet at this height share the butterflies but not the factors: an axis of 12
    // coefficients cut to 8 is scaled by sqrt(8 / 12), about 0.816.
    return UnitTransforms<inverseTransform8Primary<F::kPrimary>,
                          inverseTransform8Secondary<F::kColour>>{};
  } else if constexpr (kHeight == 4) {
    return UnitTransforms<inverseTransform4Primary<F::kPrimary>,
                          inverseTransform4Secondary<F::kColour>>{};
  } else if constexpr (kHeight == 2) {
    return UnitTransforms<inverseTransform2Primary<F::kPrimary>,
                          inverseTransform2Secondary<F::kColour>>{};
  } else {
    return UnitTransforms<inverseTransform1Primary, inverseTransform2SecondaryFused>{};
  }
}

// One sink serves a whole tile and reuses its two buffers for each unit, so a unit must be
// finished before the next begins. The pair buffer is chosen at just the scales whose colour
// transform reads it.
template <int Layout, int Scale>
class SampleSink {
 public:
  using Format = UnitFormat<Layout, Scale, Layout == 0 && Scale <= 1>;

  explicit SampleSink(const TileContext& tile) : tile_(tile) {}

  UnitBuffers begin(int row, int unit) {
    // The buffers still hold the last unit's values, so both DCs are cleared before parsing.
    if constexpr (Format::kDcOnly) primary_[0] = primary_[1] = 0;
    if constexpr (kUnit.width >= 16) {
      // The planes' memory arrives while the unit is parsed. Small units share their cache lines.
      prefetchPatch(lumaOf(row, unit), tile_.plane0Stride, kUnit.width, kUnit.height);
      for (const std::int16_t* plane : {tile_.plane1, tile_.plane2}) {
        prefetchPatch(plane + chromaOf(row, unit), tile_.chromaStride, kUnit.chromaWidth,
                      kUnit.chromaHeight);
      }
    }
    return {primary_, colour_};
  }

  // Also called for the unit in which the stream ran out, which is then written from what its
  // buffers hold.
  void finish(int row, int unit, bool whole) {
    if (Layout == 1 && Scale == 3 && !whole) return;  // the format's one exception

    std::uint16_t* const left = lumaOf(row, unit);
    const std::ptrdiff_t at = chromaOf(row, unit);
    // The two primary blocks lie side by side: in a unit 16 wide, the second starts at sample 8.
    Transforms::Primary::run({left, left + kUnit.width / 2}, tile_.plane0Stride,
                             {primary_, primary_ + Format::kSecondPrimary});
    // In the pair buffer the second block starts only 4 values in, as the two alternate within
    // each column of 8.
    Transforms::Colour::run({tile_.plane1 + at, tile_.plane2 + at}, tile_.chromaStride,
                            {colour_, colour_ + Format::kSecondColour});
  }

 private:
  using Transforms = decltype(unitTransforms<Layout, Scale>());
  static constexpr UnitSize kUnit = unitSize(Layout, Scale);

  // Strides count samples, not bytes. With units of 16x8, row 2 and unit 3 start at 16 * stride +
  // 48.
  std::uint16_t* lumaOf(std::ptrdiff_t row, int unit) const {
    return static_cast<std::uint16_t*>(tile_.plane0) + row * kUnit.height * tile_.plane0Stride +
           unit * kUnit.width;
  }

  // An offset rather than a pointer, since it applies to both colour planes.
  std::ptrdiff_t chromaOf(std::ptrdiff_t row, int unit) const {
    return row * kUnit.chromaHeight * tile_.chromaStride + unit * kUnit.chromaWidth;
  }

  // The line that each row ends in; the unit before has asked for the one it starts in.
  static void prefetchPatch(const void* first, std::ptrdiff_t stride, int width, int height) {
    for (int y = 0; y < height; ++y)
      prefetch(first, (y * stride + width - 1) * sizeof(std::int16_t));
  }

  const TileContext& tile_;
  // The extra values keep the transform's four-wide loads inside the array. With only two DCs, the
  // load for the second covers indices 1 to 4 of 5.
  alignas(32) std::int16_t primary_[Format::kPrimaryValues + kTransformOverread] = {};
  alignas(32) std::int16_t colour_[Format::kColourValues + kTransformOverread] = {};
};

}  // namespace kelvarn
