/*
 * Feeds chosen coefficients to the decoders and holds the samples against three references: fixed
 * values, a model of the transform's single-precision steps, and the exact inverse DCT within
 * error limits. Each test goes through transform(), which puts its units one below the other in a
 * tile one unit wide. A sample's place in the plane thus follows from the unit's number, and the
 * tests work out these indices themselves. Primary samples come out 2048 higher than the
 * transform's value, secondary ones as they are.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "support/sample_model.h"

namespace kelvarn::test {
namespace {

// With steps of 1, so that the levels are the coefficients, and no deblocking.
TileResult transform(int layout, int scale, const std::vector<host::UnitLevels>& units) {
  TileCase tile(layout, scale, 1, static_cast<int>(units.size()));
  tile.setSideBits(8);
  // Without a map the samples stay as the transform left them; at scale 0 deblocking would
  // otherwise change plane 0.
  tile.withMap = false;
  tile.write(units);
  DequantTables tables{};
  std::ranges::fill(tables.primaryStepFixed, 0x10000);
  std::ranges::fill(tables.secondaryStepPairFixed, 0x10000);
  std::ranges::fill(tables.secondaryStepInterleavedFixed, 0x10000);
  return decodeTile(tile, kDecodeToSamples, tables);
}

TEST(Transforms, WorkedValues) {
  const struct {
    // The levels fill the block from its start. The block is 0 or 2, which block / 2 below turns
    // into plane 0 or 1.
    int layout, scale, block;
    std::vector<int> levels;
    int first, second;                        // the plane's first samples
  } kCases[] = {{0, 0, 0, {20}, 2051, 2051},  // 2.5 rounds up, and -2.5 too
                {0, 3, 0, {-20}, 2046, 2046},
                {1, 3, 0, {-20}, 2046, 2046},
                {2, 0, 0, {1200}, 2148, 2148},
                {2, 3, 0, {1200}, 2148, 2148},
                {0, 3, 2, {0, 0, 0, 0, 100}, 16, -16},
                {1, 3, 2, {100, 0, 0, 0, 50}, 27, 9},
                {1, 3, 2, {-100, 0, 0, 0, -50}, -27, -9},
                // Far below -2048: layout 0's full-size colour transform stops at -2047.
                {0, 0, 2, {-8191, -4095, 0, 0, -4095}, -2047, -2047},
                {0, 3, 2, {-8191, -4095, 0, 0, -4095}, -2048, -792},
                // Summed left to right, -368.49997 comes to -368.5.
                {0, 2, 2, {-2047, -51, 0, -25}, -369, -369},
                {1, 0, 2, {-8191, -4095, 0, 0, -4095}, -2048, -2048},
                // The DC level of a 12 x 6 block, d / (6 sqrt 2), is the same at every scale.
                {3, 0, 0, {1200}, 2189, 2189},
                {3, 1, 0, {1200}, 2189, 2189},
                {3, 2, 0, {1200}, 2189, 2189},
                {3, 3, 0, {1200}, 2189, 2189},
                {3, 0, 2, {-1200}, -141, -141},
                {3, 1, 2, {-1200}, -141, -141},
                {3, 3, 2, {-1200}, -141, -141}};
  for (const auto& c : kCases) {
    host::UnitLevels unit;
    std::ranges::copy(c.levels, unit.blocks[c.block].begin());
    // Where a primary block is a single sample wide, the plane's second sample is that of block 1,
    // so both blocks need the same levels.
    unit.blocks[1] = unit.blocks[0];
    const auto plane = transform(c.layout, c.scale, {unit}).planes[c.block / 2];
    // The unary plus turns the samples into int, so that both pairs have one type. The number in
    // the message is the case's index in kCases.
    EXPECT_EQ(std::pair(+plane[0], +plane[1]), std::pair(c.first, c.second)) << &c - kCases;
  }
}

// Unlike the comparison with the exact DCT, this one has no tolerance: every sample must equal the
// model's, so a change in the order of the float operations can make it fail.
TEST(Transforms, TakeTheFormatsStepsInSinglePrecision) {
  constexpr int kUnits = 2000;
  Random random(1180);
  std::vector<host::UnitLevels> units(kUnits);
  for (auto& unit : units) {
    for (auto& block : unit.blocks) {
      for (int& level : block) level = random.oneIn(3) ? random.between(-600, 600) : 0;
      // Drawn after the loop, over the value that the loop gave it, so that the DC takes a wider
      // range and is seldom zero.
      block[0] = random.between(-2047, 2047);
    }
  }
  for (const int layout : {0, 1}) {
    SCOPED_TRACE(layout);
    const TileResult result = transform(layout, 0, units);
    for (int i = 0; i < 4 * kUnits; ++i) {
      const int unit = i / 4, block = i % 4;
      const bool primary = block < 2;
      const std::vector<std::int16_t> coefficients(
          units[unit].blocks[block].begin(),
          units[unit].blocks[block].begin() + (primary ? 64 : 32));
      const std::vector<int> expected = stepwiseSamples(coefficients, primary, layout);
      // The stepwise model's primary samples already include the 2048, so their range is 0 to 4095
      // here.
      const int lowest = primary ? 0 : layout == 0 ? -2047 : -2048;
      const int highest = primary ? 4095 : 2047;
      const int width = primary ? 16 : 8, height = primary ? 8 : 4;
      const std::vector<std::int16_t>& plane = result.planes[std::max(block - 1, 0)];
      for (int s = 0; s < std::ssize(expected); ++s) {
        // Rows are two unit widths apart, 32 samples in plane 0 and 16 in the others. Sample 9 of
        // block 1 in unit 1 is at (8 + 1) * 32 + 8 + 1 = 297.
        const int at = (unit * height + s / 8) * 2 * width + (block == 1 ? 8 : 0) + s % 8;
        ASSERT_EQ(plane[at], std::clamp(expected[s], lowest, highest))
            << "unit " << unit << ", block " << block << ", sample " << s;
      }
    }
  }
}

// The forward DCT of random samples, rounded and clipped to 12 bits.
std::vector<std::int16_t> randomSpectrum(Random& random, int least, int most, int sign) {
  // Column k of the inverse transform is what it makes of a lone 1 at position k. The transform is
  // orthonormal, so the sum of samples times that column is forward coefficient k, in the very
  // order that the decoders take. Sixty-four samples of -300 give a DC of -300 * 64 / 8 = -2400,
  // clipped to -2048.
  static const auto kBasis = [] {
    std::array<std::vector<double>, 64> basis;
    for (int k = 0; k < 64; ++k) {
      std::vector<std::int16_t> unit(64);
      unit[k] = 1;
      basis[k] = exactSamples(unit, true, 1, 0);
    }
    return basis;
  }();
  std::array<int, 64> samples;
  random.fill(samples, least, most);
  std::vector<std::int16_t> spectrum(64);
  for (int k = 0; k < 64; ++k) {
    double sum = 0;
    for (int i = 0; i < 64; ++i) sum += kBasis[k][i] * samples[i] * sign;
    spectrum[k] = std::clamp<long>(std::lround(sum), -2048, 2047);
  }
  return spectrum;
}

// Collects errors by position within the 8 x 8 block. Every block goes through add() before
// expectWithinLimits() divides by their number.
struct Errors {
  std::array<double, 64> sum{}, squares{};

  void add(const std::int16_t* samples, const std::vector<double>& exact) {
    for (int i = 0; i < 64; ++i) {
      // Both sides are whole numbers, the exact one rounded half up, so an error is -1, 0 or 1 if
      // the assertion holds.
      const double error = samples[i / 8 * 32 + i % 8] - 2048 - std::floor(exact[i] + 0.5);
      ASSERT_LE(std::abs(error), 1);
      sum[i] += error;
      squares[i] += error * error;
    }
  }

  void expectWithinLimits(int blocks) const {
    double allSum = 0, allSquares = 0;
    for (int i = 0; i < 64; ++i) {
      // For 10000 blocks this allows a position a net error of 150 and, below, a sum of squares of
      // 600. Errors of opposite sign cancel here but not in the squares.
      EXPECT_LE(std::abs(sum[i]) / blocks, 0.015);
      EXPECT_LE(squares[i] / blocks, 0.06);
      allSum += sum[i];
      allSquares += squares[i];
    }
    EXPECT_LE(std::abs(allSum) / blocks / 64, 0.0015);
    EXPECT_LE(allSquares / blocks / 64, 0.02);
  }
};

// The procedure and the limits of IEEE 1180, with this suite's random numbers.
class Ieee1180 : public testing::TestWithParam<std::array<int, 3>> {};

TEST_P(Ieee1180, FullSizeTransformsMeetItsLimits) {
  constexpr int kBlocks = 10000;
  const auto [least, most, sign] = GetParam();
  // Both signs of a range share a seed, so the second run takes the same samples negated.
  Random random(most);
  std::vector<host::UnitLevels> units(kBlocks / 2);
  std::vector<std::vector<double>> exact;
  for (int i = 0; i < kBlocks; ++i) {
    const std::vector<std::int16_t> spectrum = randomSpectrum(random, least, most, sign);
    std::ranges::copy(spectrum, units[i / 2].blocks[i % 2].begin());
    // Taken from the rounded spectrum and not from the random samples, so that the forward
    // transform's rounding does not count as the decoder's error.
    exact.push_back(exactSamples(spectrum, true, 1, 0));
  }
  for (const int layout : {0, 1}) {
    const std::vector<std::int16_t> plane = transform(layout, 0, units).planes[0];
    Errors errors;
    // Two blocks to a unit, 8 rows of 32 samples to a unit: block 5 starts at 2 * 8 * 32 + 8 =
    // 520.
    for (int i = 0; i < kBlocks; ++i) errors.add(&plane[i / 2 * 8 * 32 + i % 2 * 8], exact[i]);
    errors.expectWithinLimits(kBlocks);
  }
}

INSTANTIATE_TEST_SUITE_P(, Ieee1180,
                         testing::Values(std::array{-256, 255, 1}, std::array{-256, 255, -1},
                                         std::array{-5, 5, 1}, std::array{-5, 5, -1},
                                         std::array{-300, 300, 1}, std::array{-300, 300, -1}));

}  // namespace
}  // namespace kelvarn::test
