/*
 * Turns a frame header into the multipliers that scale decoded coefficients, and two noise levels
 * into a table of amplitudes. Matrices go from row order to the column-wise coefficient order, are
 * scaled by the header's quantiser and have their lowest frequencies capped. The secondary steps
 * are then laid out twice, once for two blocks in succession and once for blocks interleaved by
 * column. Each result is stored both as floats and in 16.16 fixed point.
 */
#include "decode/dequant_tables.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>

#include "decode/geometry.h"
#include "decode/matrices.h"

namespace kelvarn {
namespace {

using Steps = std::array<float, kMaxBlockCoefficients>;

// Scales and DC limits count in 1/32.
constexpr float kStepUnit = 0.03125f;

// Transposes the matrix into coefficient order. Entries that it does not have give steps of 0.
Steps scaledSteps(const std::int16_t* matrix, BlockShape matrixShape, BlockShape kept, int scale) {
  Steps steps{};
  if (matrix == nullptr) return steps;
  for (int v = 0; v < std::min(kept.height, matrixShape.height); ++v) {
    for (int h = 0; h < std::min(kept.width, matrixShape.width); ++h) {
      // With a height of 8, matrix entry (h 1, v 0) lands at step 8. An entry of 33 at scale 8
      // gives 33 * 8 / 32 = 8.25.
      steps[h * kept.height + v] = matrix[v * matrixShape.width + h] * (scale * kStepUnit);
    }
  }
  return steps;
}

void cap(float& step, std::uint16_t limit) { step = std::min(step, limit * kStepUnit); }

constexpr int kNoIndex = 0xFF;

// The steps of frequencies (1, 0) and (0, 1), with the format's three exceptions.
constexpr std::array<int, 2> acClampIndices(int layout, int scale) {
  if ((layout == 1 && scale == 3) || (layout == 3 && scale == 0)) return {kNoIndex, kNoIndex};
  // Columns are contiguous, so (1, 0) lies one block height in and (0, 1) at index 1.
  return {blockGeometry(scale, layout).primaryHeight, layout == 0 && scale == 3 ? kNoIndex : 1};
}

Steps primarySteps(const FrameHeader& header, int scale, BlockShape kept) {
  Steps steps =
      scaledSteps(primaryMatrix(header), primaryMatrixShape(header), kept, header.quantScale + 4);
  cap(steps[0], header.primaryDcLimit);
  if (clampFirstAc(header)) {
    for (const int index : acClampIndices(header.blockLayout, scale)) {
      if (index != kNoIndex) cap(steps[index], header.primaryDcLimit);
    }
  }
  return steps;
}

Steps secondarySteps(const FrameHeader& header, BlockShape kept) {
  // The scale grows half as fast as the primary one and never falls below 4: quantScale 0 to 4 all
  // give 4, and 5 gives 5.
  Steps steps = scaledSteps(secondaryMatrix(header), secondaryMatrixShape(header), kept,
                            std::max((header.quantScale + 5) / 2, 4));
  // The cap has to precede doubled(), which then copies the limited DC step to both blocks.
  cap(steps[0], header.secondaryDcLimit);
  return steps;
}

// The steps with every run of `length` entries twice over.
Steps doubled(const Steps& steps, int length) {
  Steps result;
  for (int i = 0; i < kMaxBlockCoefficients; ++i) {
    // With length 4, entries 0-3 and 4-7 both read steps 0-3, and 8-11 read steps 4-7. The source
    // index never exceeds i, so it stays in range, but length must not be 0.
    result[i] = steps[i / (2 * length) * length + i % length];
  }
  return result;
}

std::uint32_t toFixedPoint(float step) {
  using Limits = std::numeric_limits<std::int32_t>;
  // The fraction is cut off, not rounded: 0.125 becomes 8192. The 64-bit value lets steps of 32768
  // and more reach the clamp instead of overflowing.
  const auto fixed = static_cast<std::int64_t>(step * 65536.0f);
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(fixed, Limits::min(), Limits::max()));
}

void storeSection(const Steps& steps, float* section, std::uint32_t* fixedSection) {
  std::copy(steps.begin(), steps.end(), section);
  std::transform(steps.begin(), steps.end(), fixedSection, toFixedPoint);
}

// Which amplitude each entry holds, in the lane order of the noise generators: A and D = 2A for
// primary blocks, B for colour blocks; '-' is left alone.
constexpr std::string_view kAmplitudeLayout =
    "DDDDAAAADDDDAAAADDDAAAADAAAAADAD"  // 0
    "BBBBBBBB--------"                  // 32
    "DDDDDDAAADDDDDDDDDDDAAAADDDDDDAA"  // 48
    "DDAADDDDAAAAAAAA"                  // 80
    "DDDDAAAADDDDAAAADDDAAAADAAAAADAD"  // 96
    "BBBBBBBBBBBBBBBB"                  // 128
    "DDDDDDAAADDDDDDDDDDDAAAADDDDDDAA"  // 144
    "DDDDDDAADDAADDDDAAAAAAAAAAAAAAAA";
static_assert(kAmplitudeLayout.size() == std::extent_v<NoiseAmplitudeTable>);

constexpr float kAmplitudePerLevel = 86.05042266845703f;

}  // namespace

void buildDequantTables(DequantTables& tables, std::int32_t scale, const FrameHeader& header) {
  // These stay zero for an undecodable layout or scale, and are still stored, so no steps of an
  // earlier frame survive.
  Steps primary{}, pair{}, interleaved{};
  if (isDecodable(header.blockLayout, scale)) {
    const BlockGeometry geometry = blockGeometry(scale, header.blockLayout);
    const Steps secondary = secondarySteps(header, geometry.secondary());
    primary = primarySteps(header, scale, geometry.primary());
    pair = doubled(secondary, geometry.secondary().size());
    interleaved = doubled(secondary, geometry.secondaryHeight);
  }
  storeSection(primary, tables.primaryStep, tables.primaryStepFixed);
  storeSection(pair, tables.secondaryStepPair, tables.secondaryStepPairFixed);
  storeSection(interleaved, tables.secondaryStepInterleaved, tables.secondaryStepInterleavedFixed);
}

void buildNoiseAmplitudes(NoiseAmplitudeTable& table, float primaryLevel, float secondaryLevel) {
  const int a = static_cast<int>(primaryLevel * kAmplitudePerLevel);
  // Doubling before the cut keeps a bit that D loses: a level of 0.75 gives B = 129, but A = 64
  // and D = 128.
  const int b = static_cast<int>(secondaryLevel * (2 * kAmplitudePerLevel));
  for (std::size_t i = 0; i < kAmplitudeLayout.size(); ++i) {
    switch (kAmplitudeLayout[i]) {  // the format keeps the low 16 bits
      case 'A': table[i] = static_cast<std::int16_t>(a); break;
      case 'D': table[i] = static_cast<std::int16_t>(2 * a); break;
      case 'B': table[i] = static_cast<std::int16_t>(b); break;
    }
  }
}

}  // namespace kelvarn
