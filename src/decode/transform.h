// The two-dimensional inverse transform that every block size shares.
//
// It takes the two like blocks of a unit together, one in each half of the vectors. Every side
// is then a whole number of four-lane groups, and no lane ever has to cross between the halves.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "decode/butterflies.h"

namespace kelvarn {

inline constexpr int kMaxBlockSide = 12;

// A transform reads whole groups of four, so up to this many values after the last block.
inline constexpr int kTransformOverread = 3;

template <class T>
struct BlockPair {
  T* first;
  T* second;
};

// The factors around the horizontal pass. Those that are 1 cost nothing.
struct Prescale {
  float coefficient[kMaxBlockSide][kMaxBlockSide];  // by h and v, before it
  float row[kMaxBlockSide];                         // by v, after it
};

constexpr Prescale makePrescale(auto coefficient, auto row) {
  Prescale prescale{};
  for (int v = 0; v < kMaxBlockSide; ++v) {
    prescale.row[v] = static_cast<float>(row(v));
    for (int h = 0; h < kMaxBlockSide; ++h) {
      prescale.coefficient[h][v] = static_cast<float>(coefficient(h, v));
    }
  }
  return prescale;
}

// Coefficients are 16-bit, so every value fits 32 bits, however damaged the stream.
struct PrimaryRounding {
  using Sample = std::uint16_t;

  static I32x8 round(F32x8 value) { return truncateToInt(value + floatConstant(2048.5f)); }
  static I16x16 narrow(I32x8 a, I32x8 b) {
    return minUnsigned(packUnsigned(a, b), I16x16::splat(4095));
  }
};

template <int Lowest = -2048>
struct ColourRounding {
  using Sample = std::int16_t;

  static I32x8 round(F32x8 value) { return truncateToInt(value + signedHalf(value)); }
  static I16x16 narrow(I32x8 a, I32x8 b) {
    return clamp(pack(a, b), I16x16::splat(Lowest), I16x16::splat(2047));
  }
};

template <class Pass>
struct PassSize;
template <std::size_t Inputs, std::size_t Outputs>
struct PassSize<Lines<Outputs> (*)(const Lines<Inputs>&)> {
  static constexpr int kInputs = Inputs;
  static constexpr int kOutputs = Outputs;
};

// ColumnStride is the distance between the columns of a block in its buffer.
template <auto Horizontal, auto Vertical, const Prescale& Factors, class Rounding,
          int ColumnStride = PassSize<decltype(Vertical)>::kInputs>
class InverseTransform {
 public:
  using Sample = typename Rounding::Sample;

  // The stride is in samples.
  static void run(BlockPair<Sample> out, std::ptrdiff_t stride, BlockPair<const std::int16_t> in) {
    Quads quads;
    unroll<(kDown + 3) / 4>([&](auto group) { horizontalPass<4 * group>(quads, in); });
    unroll<(kWidth + 7) / 8>([&](auto octet) { verticalPass<8 * octet>(out, stride, quads); });
  }

 private:
  static constexpr int kAcross = PassSize<decltype(Horizontal)>::kInputs;
  static constexpr int kDown = PassSize<decltype(Vertical)>::kInputs;
  static constexpr int kWidth = PassSize<decltype(Horizontal)>::kOutputs;
  static constexpr int kHeight = PassSize<decltype(Vertical)>::kOutputs;
  static constexpr int kQuads = (kWidth + 3) / 4;

  // Between the passes: for every four columns, a line per vertical frequency.
  using Quads = std::array<Lines<kDown>, kQuads>;

  template <int H, int V>
  static F32x8 loadColumn(BlockPair<const std::int16_t> in) {
    constexpr int kAt = H * ColumnStride + V;
    constexpr const float* f = &Factors.coefficient[H][V];
    return toFloat(widen(loadTwo64<I16x8>(in.second + kAt, in.first + kAt))) *
           F32x8::of(f[0], f[1], f[2], f[3], f[0], f[1], f[2], f[3]);
  }

  // Vertical frequencies V to V + 3. Lanes beyond the block carry values that nothing uses.
  template <int V>
  static void horizontalPass(Quads& quads, BlockPair<const std::int16_t> in) {
    const auto columns =
        Horizontal(generate<kAcross>([&](auto h) { return loadColumn<h, V>(in); }));
    unroll<kQuads>([&](auto quad) {
      const Lines<4> rows = transpose4(
          generate<4>([&](auto i) { return columns[std::min<int>(4 * quad + i, kWidth - 1)]; }));
      unroll<std::min(4, kDown - V)>(
          [&](auto i) { quads[quad][V + i] = rows[i] * floatConstant(Factors.row[V + i]); });
    });
  }

  // Columns X to X + 7.
  template <int X>
  static void verticalPass(BlockPair<Sample> out, std::ptrdiff_t stride, const Quads& quads) {
    constexpr int kBytes = std::min(8, kWidth - X) * sizeof(Sample);
    const auto left = Vertical(quads[X / 4]);
    const auto right = X + 4 < kWidth ? Vertical(quads[std::min(X / 4 + 1, kQuads - 1)]) : left;
    unroll<kHeight>([&](auto y) {
      const I16x16 row = Rounding::narrow(Rounding::round(left[y]), Rounding::round(right[y]));
      storeLow<kBytes>(out.first + y * stride + X, lowHalf(row));
      storeLow<kBytes>(out.second + y * stride + X, highHalf(row));
    });
  }
};

}  // namespace kelvarn
