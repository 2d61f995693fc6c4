// Shrinking planes vertically by the six fixed ratios. A group of `denominator` input rows, with
// the rows around it, gives `numerator` output rows.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "colour/pixel_block.h"
#include "kelvarn/output_params.h"
#include "output/sample_values.h"
#include "simd/constexpr_math.h"

namespace kelvarn {

inline constexpr int kMaxGroupOutputs = 5;

// Rows beyond the valid ones repeat them.
struct RowGroup {
  std::ptrdiff_t pitch;
  int row, firstValidRow, lastValidRow;
};

using ResampledRows = std::array<RunBuffer, kMaxGroupOutputs>;
using Channel = F32x8 PixelBlock8::*;

// No filter reaches beyond rows -3 to 11 of its group.
inline constexpr int kRowsAbove = 3;
inline constexpr int kWindowRows = 15;

using Taps = std::array<float, kWindowRows>;

constexpr double lanczos2(double x) {
  return x > -2 && x < 2 ? math::sinc(x) * math::sinc(x / 2) : 0;
}

// The output rows lie evenly about the middle of the group. The format has each row's taps divided
// by their sum and then rounded to five decimals, or to six for the ratio 5/8.
constexpr Taps tapsOf(std::uint32_t code, int outputRow) {
  const double stretch =
      static_cast<double>(scaleRatio(code).denominator) / scaleRatio(code).numerator;
  const double centre = (outputRow + 0.5) * stretch - 0.5;
  const double precision = code == kScale5Of8 ? 1e6 : 1e5;
  const auto weight = [&](int k) { return lanczos2((k - kRowsAbove - centre) / stretch); };
  double sum = 0;
  for (int k = 0; k < kWindowRows; ++k) sum += weight(k);
  Taps taps{};
  for (int k = 0; k < kWindowRows; ++k) {
    taps[k] = static_cast<float>(math::round(weight(k) / sum * precision) / precision);
  }
  return taps;
}

// Rows with no weight are left out, so rows that no output needs are never loaded.
template <std::uint32_t Code, int OutputRow>
F32x8 filter(const std::array<F32x8, kWindowRows>& window) {
  static constexpr Taps kTaps = tapsOf(Code, OutputRow);
  constexpr int kFirst =
      std::find_if(kTaps.begin(), kTaps.end(), [](float tap) { return tap != 0; }) - kTaps.begin();
  F32x8 sum = window[kFirst] * floatConstant(kTaps[kFirst]);
  unroll<kWindowRows>([&](auto k) {
    if constexpr (k > kFirst && kTaps[k] != 0) {
      sum = mulAdd(window[k], floatConstant(kTaps[k]), sum);
    }
  });
  return sum;
}

template <class Sample, bool Decoded, std::uint32_t Code>
[[gnu::flatten]] void resampleGroup(ResampledRows& out, Channel channel, const Sample* plane,
                                    const RowGroup& group, int count, const OutputParams& params) {
  constexpr F32x8 kLeast = floatConstant(std::numeric_limits<Sample>::min());
  constexpr F32x8 kMost = floatConstant(std::numeric_limits<Sample>::max());
  const SampleValues<Decoded> values(params);
  const auto rows = generate<kWindowRows>([&](auto k) {
    const int row = std::clamp(group.row + k - kRowsAbove, group.firstValidRow, group.lastValidRow);
    return plane + row * group.pitch;
  });

  for (int block = 0; block < count / kBlockPixels; ++block) {
    const auto window =
        generate<kWindowRows>([&](auto k) { return values.load(rows[k] + block * kBlockPixels); });
    unroll<scaleRatio(Code).numerator>([&](auto j) {
      out[j][block].*channel = clamp(round(filter<Code, j>(window)), kLeast, kMost);
    });
  }
}

// Resamples one group over a run of `count` columns into one channel, by params.verticalScaleCode,
// which must be 1 to 6. `plane` is row 0 at the run's first column. If Decoded, each input passes
// through the decode curve first. The results are values that a Sample could hold.
template <class Sample, bool Decoded>
void verticalResample(ResampledRows& out, Channel channel, const Sample* plane,
                      const RowGroup& group, int count, const OutputParams& params) {
  unroll<kScale1Of2>([&](auto i) {
    constexpr std::uint32_t kCode = i + 1;
    if (params.verticalScaleCode == kCode) {
      resampleGroup<Sample, Decoded, kCode>(out, channel, plane, group, count, params);
    }
  });
}

inline constexpr auto verticalResampleU16 = verticalResample<std::uint16_t, false>;
inline constexpr auto verticalResampleU16Decoded = verticalResample<std::uint16_t, true>;
inline constexpr auto verticalResampleS16 = verticalResample<std::int16_t, false>;
inline constexpr auto verticalResampleS16Decoded = verticalResample<std::int16_t, true>;

}  // namespace kelvarn
