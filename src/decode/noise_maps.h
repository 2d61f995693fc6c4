// Where the coefficient noise goes. Each step of the generator gives eight random bytes, its
// lanes; a map says which lane lands on which coefficient. Other coefficients, the DC among them,
// are 0, and lanes with no place are drawn all the same.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

#include "decode/geometry.h"

namespace kelvarn {

inline constexpr int kLanesPerStep = 8;

struct NoiseMap {
  struct Place {
    bool noisy;
    std::uint8_t lane;
    std::uint8_t amplitudeEntry;  // of the NoiseAmplitudeTable
  };

  int size = 0;   // coefficients written
  int steps = 0;  // of the generator; even
  int shift = 0;  // a lane's value is scaled by 2^shift
  std::array<Place, 2 * kMaxBlockCoefficients> places{};
};

// One map after another: in the buffer, and in the sequence of the generator.
constexpr NoiseMap operator+(NoiseMap first, const NoiseMap& second) {
  for (int i = 0; i < second.size; ++i) {
    NoiseMap::Place place = second.places[i];
    place.lane += first.steps * kLanesPerStep;
    first.places[first.size++] = place;
  }
  first.steps += second.steps;
  return first;
}

// Some of a map's coefficients, from the same draw.
constexpr NoiseMap excerpt(const NoiseMap& map, std::initializer_list<int> positions) {
  NoiseMap result{0, map.steps, map.shift};
  for (const int position : positions) result.places[result.size++] = map.places[position];
  return result;
}

// Lanes as the block is seen: a row per vertical frequency, -1 for no noise.
using LaneGrid = std::initializer_list<std::initializer_list<int>>;

// Calls place(h, v, lane) for the part of the grid that lies in the block.
constexpr void forEachLane(LaneGrid grid, BlockShape block, auto place) {
  int v = 0;
  for (const auto& row : grid) {
    int h = 0;
    for (const int lane : row) {
      if (lane >= 0 && h < block.width && v < block.height) place(h, v, lane);
      ++h;
    }
    ++v;
  }
}

// Lane L takes its amplitude from entry firstAmplitude + L.
constexpr NoiseMap primaryNoise(BlockShape block, int steps, int firstAmplitude, LaneGrid grid) {
  NoiseMap map{block.size(), steps, 5};
  forEachLane(grid, block, [&](int h, int v, int lane) {
    map.places[h * block.height + v] = {true, static_cast<std::uint8_t>(lane),
                                        static_cast<std::uint8_t>(firstAmplitude + lane)};
  });
  return map;
}

// Two blocks: S1 takes the grid's lanes and S2 the same ones of the second half of the draw. The
// eight entries from firstAmplitude on all hold the one colour amplitude.
constexpr NoiseMap colourNoise(BlockShape block, int steps, int firstAmplitude, LaneGrid grid) {
  NoiseMap map{block.size(), steps / 2, 4};
  forEachLane(grid, block, [&](int h, int v, int lane) {
    map.places[h * block.height + v] = {true, static_cast<std::uint8_t>(lane),
                                        static_cast<std::uint8_t>(firstAmplitude + lane % 8)};
  });
  return map + map;
}

// clang-format off
constexpr NoiseMap widePrimaryNoise(BlockShape block) {
  return primaryNoise(block, 8, 144, {{-1, 12, 24, 16, 32, 44, 56, 49, 53},
                                      { 1, 13, 25,  9, 33, 45, 57, 50, 54},
                                      { 2, 14, 26, 10, 34, 46, 58, 51, 55},
                                      { 3, 15, 27, 11, 35, 47, 59, 52},
                                      { 4,  0, 28, 40, 36, 18, 60, 63},
                                      { 5, 17, 29, 41, 37, 19, 61},
                                      { 6, 20, 30, 42, 38, 48, 62},
                                      { 7, 21, 31, 43, 39},
                                      { 8, 22, 23}});
}

inline constexpr NoiseMap noiseBlockPrimary12x12 = widePrimaryNoise({12, 12});
inline constexpr NoiseMap noiseBlockPrimary8x8 = widePrimaryNoise({8, 8});
inline constexpr NoiseMap noiseBlockPrimary4x4 = widePrimaryNoise({4, 4});

inline constexpr NoiseMap noiseBlockPrimary8x8Narrow =
    primaryNoise({8, 8}, 4, 96, {{-1,  0,  8, 16, 24,  6},
                                 {31,  1,  9, 17, 25, 14},
                                 {23,  2, 10, 18, 26,  7},
                                 {29,  3, 11, 19, 27, 15},
                                 {22,  4, 12, 20, 28},
                                 {30,  5, 13, 21}});

inline constexpr NoiseMap noiseBlockSecondary6x12 =
    colourNoise({12, 6}, 4, 128, {{-1,  3,  9,  5, 11, 12},
                                  { 1,  4, 10,  6},
                                  { 2,  8}});

inline constexpr NoiseMap noiseBlockSecondary4x8 =
    colourNoise({8, 4}, 4, 128, {{-1,  3,  8, 10,  6,  7},
                                 { 1,  4,  9, 11},
                                 { 2,  5}});

inline constexpr NoiseMap noiseBlockSecondary2x4 =
    colourNoise({4, 2}, 4, 32, {{-1,  2, 12, 14},
                                { 1,  3, 13, 15}});

inline constexpr NoiseMap noiseBlockSecondary4x8Narrow =
    colourNoise({8, 4}, 2, 128, {{-1,  4,  2,  6},
                                 { 1,  5,  3}});
// clang-format on

// The same noise in layout 0's pair buffer.
inline constexpr NoiseMap noiseBlockSecondaryPairInterleaved = [] {
  NoiseMap map = noiseBlockSecondary4x8Narrow;
  for (int i = 0; i < map.size; ++i) {
    map.places[i] = noiseBlockSecondary4x8Narrow.places[i / 4 % 2 * 32 + i / 8 * 4 + i % 4];
  }
  return map;
}();

// The noise of a unit: P0 and P1, then S1 and S2.
struct UnitNoise {
  NoiseMap primary, colour;
};

// Blocks of 2 x 2 and 2 x 1 share out the first values of one larger draw each.
inline constexpr UnitNoise noiseBlocksSmallest = {
    excerpt(noiseBlockPrimary4x4, {0, 1, 2, 3, 0, 5, 6, 7}),
    excerpt(noiseBlockSecondary2x4, {0, 1, 0, 2})};

constexpr UnitNoise unitNoise(int layout, int scale, bool pairBuffer) {
  const auto unit = [](const NoiseMap& primary, const NoiseMap& colour) {
    return UnitNoise{primary + primary, colour};
  };
  if (layout == 0) {
    return unit(scale == 3 ? NoiseMap{.steps = 2} : noiseBlockPrimary8x8Narrow,
                pairBuffer ? noiseBlockSecondaryPairInterleaved : noiseBlockSecondary4x8Narrow);
  }
  const BlockGeometry geometry = blockGeometry(scale, layout);
  switch (geometry.primaryHeight) {
    case 12: return unit(noiseBlockPrimary12x12, noiseBlockSecondary6x12);
    case 8: return unit(noiseBlockPrimary8x8, noiseBlockSecondary4x8);
    case 4: return unit(noiseBlockPrimary4x4, noiseBlockSecondary2x4);
    case 2: return noiseBlocksSmallest;
    default:  // 12 x 6 and 1 x 1 have no noise: the blocks are just cleared
      return unit({.size = geometry.primary().size()}, {.size = 2 * geometry.secondary().size()});
  }
}

}  // namespace kelvarn
