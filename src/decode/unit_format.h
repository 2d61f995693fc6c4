// Everything that is constant about the units of one decoder.
#pragma once

#include "decode/blocks.h"
#include "decode/noise_maps.h"

namespace kelvarn {

// PairBuffer: S1 and S2 share layout 0's pair buffer and its one scan, so that the codes of either
// can run on into the other.
template <int Layout, int Scale, bool PairBuffer = false>
struct UnitFormat {
  static constexpr int kLayout = Layout;
  static constexpr int kScale = Scale;
  static constexpr bool kPairBuffer = PairBuffer;
  static constexpr BlockGeometry kGeometry = blockGeometry(Scale, Layout);
  static constexpr int kSubstreams = Layout == 0 ? 1 : kMaxSubstreams - Scale;
  static constexpr bool kDcOnly = Layout <= 1 && Scale == 3;

  // The values in the two primary and in the two colour buffers, and where each second one starts.
  static constexpr int kSecondPrimary = kDcOnly ? 1 : kGeometry.primary().size();
  static constexpr int kPrimaryValues = 2 * kSecondPrimary;
  static constexpr int kSecondColour = PairBuffer ? 4 : kGeometry.secondary().size();
  static constexpr int kColourValues = 2 * kGeometry.secondary().size();

  // A block that keeps only its DC still has its codes read as far as a whole one.
  static constexpr BlockCoding kPrimary = {primaryScan(Layout, kDcOnly ? 0 : Scale), kDcOnly, 0,
                                           primaryPartitionMap(Layout), kSubstreams};

  static constexpr ScanTable kColourScan =
      PairBuffer ? colourPairScan() : colourScan(Layout, Scale);
  static constexpr BlockCoding kColour = {kColourScan, false, 0, colourPartitionMap(Layout),
                                          kSubstreams};
  static constexpr BlockCoding kSecondOfPair = {kColourScan, false, kColourScan.size / 2};

  static constexpr NoiseMap kPrimaryNoise = unitNoise(Layout, Scale, PairBuffer).primary;
  static constexpr NoiseMap kColourNoise = unitNoise(Layout, Scale, PairBuffer).colour;
};

// Where a unit is decoded to.
struct UnitBuffers {
  std::int16_t* primary;  // P0, then P1
  std::int16_t* colour;   // S1, then S2
};

}  // namespace kelvarn
