/*
 * Sets fields of a frame header, has the dequantisation tables built from it, and compares them
 * with literal values. Most tests go through TileCase, whose tables() uses the header as it stands
 * at the call, so the fields have to be set first. The noise test calls prepareDequant itself, on
 * amplitudes filled beforehand, to see which entries get written. Steps come as floats and in
 * fixed point, 65536 times the float, in flat arrays of 144 that smaller blocks fill in part.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "support/tile_fixture.h"

namespace kelvarn::test {
namespace {

using Steps = std::vector<float>;

// Taking the array by reference fixes its size at 144, which count must not exceed.
Steps firstSteps(const float (&section)[144], int count) { return {section, section + count}; }

// At this quantiser scale a primary step is its matrix entry, and a secondary one half of it.
DequantTables builtIn(int layout, int matrix) {
  TileCase tile(layout, 0);
  // Puts the same number into both hex digits, the low one for the primary matrix and the high one
  // for the secondary. Built-in matrices count from 1 there, so matrix 3 is 0x44.
  tile.header.matrixIndices = (matrix + 1) * 0x11;
  return tile.tables();
}

// Steps lie column after column, so neighbours in a row are height entries apart. The factor turns
// secondary steps, which are halves, back into matrix entries.
Steps rowOf(const float* steps, int height, int v, float factor) {
  Steps row;
  for (int h = 0; h < 8; ++h) row.push_back(steps[h * height + v] * factor);
  return row;
}

// The primary values are (q + 4) / 32. The secondary ones are half of that, rounded up to a whole
// 1/32 and no less than 4/32: q = 5 gives 9/32 and 5/32, q = 0 gives 4/32 for both.
TEST(Tables, QuantiserScale) {
  const struct {
    int q;
    float primary, secondary;
  } kCases[] = {
      {0, 0.125f, 0.125f}, {4, 0.25f, 0.125f}, {5, 0.28125f, 0.15625f}, {255, 8.09375f, 4.0625f}};
  for (const auto [q, primary, secondary] : kCases) {
    TileCase tile(0, 0);
    tile.header.quantScale = q;
    const DequantTables tables = tile.tables();
    EXPECT_EQ(tables.primaryStep[63], primary);
    EXPECT_EQ(tables.primaryStepFixed[63], primary * 65536);
    EXPECT_EQ(tables.secondaryStepPair[63], 2 * secondary);
  }
}

TEST(Tables, MatricesAreTransposedIntoThreeArrangements) {
  TileCase tile(0, 2);
  // Numbering the entries row by row makes each step tell where it came from: 9 in second place is
  // the start of the second row, so columns have become contiguous.
  std::iota(tile.header.customPrimaryMatrix, tile.header.customPrimaryMatrix + 64, 1);
  for (int i = 0; i < 32; ++i) tile.header.customSecondaryMatrix[i] = 2 * (i + 1);
  const DequantTables tables = tile.tables();
  EXPECT_EQ(firstSteps(tables.primaryStep, 10), (Steps{1, 9, 17, 25, 33, 41, 49, 57, 2, 10}));
  EXPECT_EQ(firstSteps(tables.secondaryStepPair, 6), (Steps{1, 9, 17, 25, 2, 10}));
  EXPECT_EQ(firstSteps(tables.secondaryStepInterleaved, 10),
            (Steps{1, 9, 17, 25, 1, 9, 17, 25, 2, 10}));
  // The pair holds the 32 secondary steps twice in succession, and the interleaved form repeats
  // each column of four instead. Both end at 64, and the rest must be 0.
  for (int i = 0; i < 144; ++i) {
    EXPECT_EQ(tables.primaryStep[i] != 0, i < 64);
    EXPECT_EQ(tables.secondaryStepPair[i], i < 64 ? tables.secondaryStepPair[i % 32] : 0);
    EXPECT_EQ(tables.secondaryStepInterleaved[i] != 0, i < 64);
    EXPECT_EQ(tables.secondaryStepPairFixed[i], tables.secondaryStepPair[i] * 65536);
    EXPECT_EQ(tables.secondaryStepInterleavedFixed[i], tables.secondaryStepInterleaved[i] * 65536);
  }
}

TEST(Tables, LimitsCapTheDcAndTheFirstAcSteps) {
  // The places that equal the limit once the flag is set, by 4 * layout + scale. Besides the DC
  // they are mostly 1 and the top of the second column, which is 8, 4, 2 or 12 by the block's
  // height.
  const std::vector<int> kCapped[16] = {
      {0, 1, 8},  {0, 1, 8}, {0, 1, 8}, {0, 8},    {0, 1, 8}, {0, 1, 4}, {0, 1, 2}, {0},
      {0, 1, 12}, {0, 1, 8}, {0, 1, 4}, {0, 1, 2}, {0},       {0, 1, 8}, {0, 1, 4}, {0, 1, 2}};
  const auto capped = [](const float(&steps)[144], float limit) {
    std::vector<int> indices;
    for (int i = 0; i < 144; ++i) {
      if (steps[i] == limit) indices.push_back(i);
    }
    return indices;
  };
  for (int row = 0; row < 16; ++row) {
    TileCase tile(row / 4, row % 4);
    tile.header.primaryDcLimit = 16;
    tile.header.secondaryDcLimit = 8;
    EXPECT_EQ(capped(tile.tables().primaryStep, 0.5f), std::vector{0});
    // The limits set above stay in force. The flag extends the primary one to AC steps, while the
    // secondary one still caps two entries, the DC of either block in the pair.
    tile.header.codingFlags |= 0x800;
    EXPECT_EQ(capped(tile.tables().primaryStep, 0.5f), kCapped[row]) << row;
    EXPECT_EQ(capped(tile.tables().secondaryStepPair, 0.25f).size(), 2u);
  }
}

TEST(Tables, BuiltInMatricesKeepTheirFixedRows) {
  // With rowOf undoing the transposition, the literals read as rows of the matrix from left to
  // right.
  const DequantTables first = builtIn(1, 1), third = builtIn(1, 3);
  EXPECT_EQ(rowOf(first.primaryStep, 8, 0, 1), (Steps{38, 34, 33, 46, 64, 64, 64, 64}));
  EXPECT_EQ(rowOf(first.primaryStep, 8, 1, 1), (Steps{38, 38, 42, 52, 64, 64, 64, 64}));
  EXPECT_EQ(rowOf(first.primaryStep, 8, 7, 1), (Steps{64, 64, 84, 84, 84, 84, 84, 84}));
  EXPECT_EQ(rowOf(first.secondaryStepPair, 4, 0, 2), (Steps{36, 33, 36, 44, 50, 68, 80, 80}));
  EXPECT_EQ(std::ranges::min(firstSteps(third.primaryStep, 64)), 66);
  EXPECT_EQ(std::ranges::max(firstSteps(third.primaryStep, 64)), 212);
}

TEST(Tables, BuiltInMatricesStartFlatAndGrowCoarser) {
  // Layout, the value of the flat first matrix, and the number of steps compared.
  for (const auto& [layout, flat, size] : {std::array{1, 33, 64}, {2, 50, 144}, {3, 35, 72}}) {
    EXPECT_EQ(firstSteps(TileCase(layout, 0).tables().primaryStep, size), Steps(size, flat));
    EXPECT_EQ(firstSteps(builtIn(layout, 0).secondaryStepPair, size), Steps(size, flat / 2.0f));
    for (int matrix = 1; matrix < 4; ++matrix) {
      const DequantTables finer = builtIn(layout, matrix - 1), coarser = builtIn(layout, matrix);
      for (int i = 0; i < size; ++i) {
        EXPECT_GE(coarser.primaryStep[i], finer.primaryStep[i]);
        EXPECT_GE(coarser.secondaryStepPair[i], finer.secondaryStepPair[i]);
        EXPECT_LE(std::max(coarser.primaryStep[i], 2 * coarser.secondaryStepPair[i]), 318);
      }
    }
  }
}

TEST(Tables, WhatTheHeaderNamesButDoesNotExistGivesZeroSteps) {
  // Layout 4 and scales 4 and -1 clear both tables, as does family 3 in layout 1. A bad matrix
  // number clears its own table alone: 0x15 the primary, 0x71 the secondary. Layout 0 ignores both
  // family and matrix numbers, as the last case shows.
  const struct {
    int layout, scale, family, indices, primarySteps, pairSteps;
  } kCases[] = {{4, 0, 0, 0, 0, 0},   {0, 4, 0, 0, 0, 0},     {1, -1, 0, 0, 0, 0},
                {1, 0, 3, 0, 0, 0},   {1, 0, 0, 0x15, 0, 64}, {1, 0, 0, 0x71, 64, 0},
                {2, 0, 0, 0, 64, 64}, {3, 1, 2, 0, 48, 64},   {0, 0, 3, 0x77, 64, 64}};
  const auto nonZero = [](auto& steps) { return 144 - std::ranges::count(steps, 0u); };
  for (const auto& c : kCases) {
    TileCase tile(c.layout, c.scale);
    tile.header.codingFlags = c.family << 3;
    tile.header.matrixIndices = c.indices;
    const DequantTables tables = tile.tables();
    EXPECT_EQ(nonZero(tables.primaryStepFixed), c.primarySteps) << &c - kCases;
    EXPECT_EQ(nonZero(tables.secondaryStepPairFixed), c.pairSteps) << &c - kCases;
  }
}

// At scale 255 the factor is 8.09375, so 32767 becomes about 265208, far above the 32768 that
// signed 16.16 can reach. Entries 8 and 16 start the second and third rows, which transposition
// moves to steps 1 and 2.
TEST(Tables, HugeStepsSaturateInFixedPoint) {
  TileCase tile(0, 0);
  tile.header.quantScale = 255;
  tile.header.customPrimaryMatrix[8] = 32767;
  tile.header.customPrimaryMatrix[16] = -32768;
  EXPECT_EQ(tile.tables().primaryStepFixed[1], 0x7FFFFFFFu);
  EXPECT_EQ(tile.tables().primaryStepFixed[2], 0x80000000u);
}

TEST(Tables, NoiseAmplitudes) {
  const auto amplitudes = [](int primary, int secondary, int enabled) {
    FrameHeader header{};
    header.primaryNoiseLevel = primary;
    header.secondaryNoiseLevel = secondary;
    DecodeSettings settings{};
    settings.noiseEnabled = enabled;
    DequantTables tables;
    // The 7 marks entries that are not written: 40 and 47 keep it, even with noise disabled, when
    // the others read are set to 0.
    std::ranges::fill(tables.noiseAmplitudes, 7);
    library().prepareDequant(&tables, 0, &header, &settings);
    const std::int16_t* const a = tables.noiseAmplitudes;
    return std::array<int, 6>{a[4], a[0], a[39], a[40], a[47], a[207]};
  };
  EXPECT_EQ(amplitudes(256, 512, 2), (std::array{86, 172, 344, 7, 7, 86}));
  EXPECT_EQ(amplitudes(256, 512, 0), (std::array{0, 0, 0, 7, 7, 0}));
  // Large levels do not saturate: 44056 wraps to -21480 in 16 bits, while the half amplitude 22028
  // still fits.
  EXPECT_EQ(amplitudes(65535, 65535, 1),
            (std::array{22028, 44056 - 65536, 44057 - 65536, 7, 7, 22028}));
}

}  // namespace
}  // namespace kelvarn::test
