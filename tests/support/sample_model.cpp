/*
 * Turns DCT coefficients into samples in two ways and smooths block edges in a finished plane.
 * exactSamples adds up every nonzero coefficient times a horizontal and a vertical weight, which
 * two Axis objects supply in double precision. stepwiseSamples instead runs float butterflies
 * through eightWide, rows first and then columns, where the place of each scale factor decides the
 * rounding. Both expect a block stored column by column, with the vertical frequency running
 * fastest. deblocked works on its own copy of the plane and looks up edge codes with edgeCode.
 */
#include "support/sample_model.h"

#include <array>
#include <cmath>
#include <numbers>

namespace kelvarn::test {
namespace {

// Orthonormal DCT: with 8 points, frequency 0 adds 0.3536 of its coefficient to each sample.
double basis(int points, int k, int n) {
  return std::sqrt((k == 0 ? 1.0 : 2.0) / points) *
         std::cos((2 * n + 1) * k * std::numbers::pi / (2 * points));
}

// One direction of the inverse, from coded frequencies to outputs samples. Either the full inverse
// is averaged in groups, or a shorter inverse uses just the first outputs frequencies.
struct Axis {
  int coded, outputs;
  bool averages, attenuates;

  int kept() const { return averages ? coded : outputs; }

  // What frequency k gives to output n.
  double weight(int k, int n) const {
    if (averages) {
      // With 8 coded and 4 outputs the group is 2, and output 1 is the mean of samples 2 and 3.
      const int group = coded / outputs;
      double sum = 0;
      for (int i = 0; i < group; ++i) sum += basis(coded, k, n * group + i);
      return sum / group;
    }
    // Keeps the level of a flat block when the inverse is shorter: from 8 to 4, sqrt(1/2) * 1/2
    // equals the 1/sqrt(8) of the full size.
    double gain = std::sqrt(static_cast<double>(outputs) / coded);
    if (attenuates && outputs != coded) {
      if (outputs == 8 && k >= 6) gain *= k == 6 ? 0.875 : 0.625;
      if (outputs == 4 && k == 3) gain *= 0.75;
    }
    return gain * basis(outputs, k, n);
  }

  std::vector<double> weights() const {
    std::vector<double> all(kept() * outputs);
    for (int i = 0; i < std::ssize(all); ++i) all[i] = weight(i / outputs, i % outputs);
    return all;
  }
};

// The 2-bit code of the top edge (`right` false) or the right edge of a block, in one of its
// halves.
int edgeCode(const TileCase& tile, const std::vector<std::uint8_t>& map, int row, int blockColumn,
             bool right, int half) {
  // Two neighbouring blocks share an entry. In a single byte each block has a top and a right
  // code, without regard to half; in two bytes each block has its own byte with a code per half.
  // Block column 5 is the second block of entry 2.
  const int entry = row * tile.pitch() + blockColumn / 2;
  const int second = blockColumn % 2;
  if (tile.entryBytes() == 1) return map[entry] >> (6 - 4 * second - 2 * right) & 3;
  return map[2 * entry + second] >> (6 - 4 * right - 2 * half) & 3;
}

using Row4 = std::array<float, 4>;
using Row8 = std::array<float, 8>;

// Arai, Agui and Nakajima, on inputs scaled by a(k) = sqrt 2 cos(k pi / 16), a(0) = 1.
Row8 inverse8(const Row8& x) {
  // Even frequencies make e0 to e3 and odd ones o4 to o7. Samples i and 7 - i are the sum and
  // difference of the same pair.
  const float t10 = x[0] + x[4], t11 = x[0] - x[4], t13 = x[2] + x[6];
  const float t12 = std::fma(x[2] - x[6], 1.4142135f, -t13);
  const float e0 = t10 + t13, e3 = t10 - t13, e1 = t11 + t12, e2 = t11 - t12;
  const float z13 = x[5] + x[3], z10 = x[5] - x[3], z11 = x[1] + x[7], z12 = x[1] - x[7];
  const float o7 = z11 + z13;
  const float z5 = (z10 + z12) * 1.847759f;
  // o6 needs o7, o5 needs o6 and o4 needs o5, so these lines cannot change places.
  const float o6 = std::fma(-z10, 2.613126f, z5) - o7;
  const float o5 = std::fma(z11 - z13, 1.4142135f, -o6);
  const float o4 = std::fma(z10 + z12, 1.847759f, -(z12 * 1.0823922f)) - o5;
  return {e0 + o7, e1 + o6, e2 + o5, e3 + o4, e3 - o4, e2 - o5, e1 - o6, e0 - o7};
}

// Layout 1, on inputs scaled by 1/2, cos(3 pi / 8), 1/2, cos(pi / 8).
Row4 inverse4(const Row4& x) {
  const float e0 = x[0] + x[2], e1 = x[0] - x[2];
  const float o1 = (x[1] - x[3]) * 0.70710677f, o0 = x[1] + x[3] + o1;
  return {e0 + o0, e1 + o1, e1 - o1, e0 - o0};
}

// Layout 0: twice the orthonormal inverse.
Row4 doubledInverse4(const Row4& x) {
  const float e0 = x[0] + x[2], e1 = x[0] - x[2];
  const float o0 = std::fma(1.306563f, x[1], 0.5411961f * x[3]);
  const float o1 = std::fma(0.5411961f, x[1], -(1.306563f * x[3]));
  return {e0 + o0, e1 + o1, e1 - o1, e0 - o0};
}

double aanScale(int k) { return k == 0 ? 1 : std::sqrt(2) * std::cos(k * std::numbers::pi / 16); }

// The input scales of the 8- and 4-point inverses, for layout 1.
double scale8(int k) { return aanScale(k) / std::sqrt(8); }
// These make up for the factors inside inverse4: x[1] reaches sample 0 times 1.7071, and 1.7071 *
// 0.3827 = 0.6533, the orthonormal weight.
double scale4(int k) {
  return std::array{0.5, std::cos(3 * std::numbers::pi / 8), 0.5,
                    std::cos(std::numbers::pi / 8)}[k];
}

// Prescaled by hFactor(h, v), the horizontal pass, vFactor(v), the vertical pass.
template <std::size_t Height>
std::vector<int> eightWide(const std::vector<std::int16_t>& block, bool primary, auto hFactor,
                           auto vFactor, auto vertical) {
  std::array<Row8, Height> rows;  // by vertical frequency
  for (std::size_t v = 0; v < Height; ++v) {
    Row8 x;
    for (int h = 0; h < 8; ++h) x[h] = block[h * Height + v] * static_cast<float>(hFactor(h, v));
    rows[v] = inverse8(x);
    for (float& value : rows[v]) value *= static_cast<float>(vFactor(v));
  }
  std::vector<int> samples(8 * Height);
  for (int column = 0; column < 8; ++column) {
    std::array<float, Height> x;
    for (std::size_t v = 0; v < Height; ++v) x[v] = rows[v][column];
    const std::array<float, Height> y = vertical(x);
    for (std::size_t row = 0; row < Height; ++row) {
      // Primary samples gain an offset of 2048 and round halves up, so -2.5 becomes 2046. The
      // others have no offset and round halves away from zero, so -2.5 becomes -3.
      samples[row * 8 + column] = primary ? static_cast<int>(y[row] + 2048.5f)
                                          : static_cast<int>(y[row] + std::copysign(0.5f, y[row]));
    }
  }
  return samples;
}

}  // namespace

std::vector<int> stepwiseSamples(const std::vector<std::int16_t>& coefficients, bool primary,
                                 int layout) {
  const auto one = [](int) { return 1.0; };
  if (layout == 0 && primary) {
    return eightWide<8>(
        coefficients, true, [](int h, int v) { return aanScale(h) * aanScale(v) / 8; }, one,
        inverse8);
  }
  if (layout == 0) {
    // The vertical pass doubles its result, so the factor is half of aanScale(h) / sqrt(8), which
    // equals aanScale(h) * sqrt(2) / 8.
    return eightWide<4>(
        coefficients, false, [](int h, int) { return aanScale(h) * std::sqrt(2) / 8; }, one,
        doubledInverse4);
  }
  const auto across = [](int h, int) { return scale8(h); };
  return primary ? eightWide<8>(coefficients, true, across, scale8, inverse8)
                 : eightWide<4>(coefficients, false, across, scale4, inverse4);
}

std::vector<double> exactSamples(const std::vector<std::int16_t>& coefficients, bool primary,
                                 int layout, int scale) {
  const UnitSize coded = unitSize(layout, 0), out = unitSize(layout, scale);
  const Axis across = {coded.width / 2, primary ? out.width / 2 : out.chromaWidth, layout == 0,
                       primary};
  const Axis down = {primary ? coded.height : coded.chromaHeight,
                     primary ? out.height : out.chromaHeight, layout == 0, primary};
  const std::vector<double> horizontal = across.weights(), vertical = down.weights();
  std::vector<double> samples(across.outputs * down.outputs);
  for (int i = 0; i < std::ssize(coefficients); ++i) {
    if (coefficients[i] == 0) continue;
    for (int s = 0; s < std::ssize(samples); ++s) {
      // With down.kept() = 8, coefficient 19 has horizontal frequency 2 and vertical frequency 3.
      // The block may hold no more than across.kept() * down.kept() coefficients, or the weights
      // are read out of range.
      samples[s] += coefficients[i] *
                    horizontal[i / down.kept() * across.outputs + s % across.outputs] *
                    vertical[i % down.kept() * down.outputs + s / across.outputs];
    }
  }
  return samples;
}

std::vector<std::int16_t> deblocked(std::vector<std::int16_t> plane, const TileCase& tile,
                                    const std::vector<std::uint8_t>& edgeMap) {
  const int w = tile.unit().width / 2, h = tile.unit().height, stride = tile.pitch() * 2 * w;
  const auto smooth = [&](int q, int step, int code, unsigned sumMask) {
    // The low byte weighs the two neighbours and the high byte the sample itself. With 0x0804,
    // samples 100, 100 | 140, 140 become 100, 110 | 130, 140.
    const int weights = tile.sideBits == 0 ? 0x0804 : tile.header.edgeWeights[code];
    const auto at = [&](int i) { return static_cast<std::uint16_t>(plane[q + i * step]); };
    const auto smoothed = [&](int i) {
      // For edges between rows the mask wraps the sum at 16 bits; for edges between columns it
      // keeps the whole sum.
      return (((weights & 0xFF) * (at(i - 1) + at(i + 1)) + (weights >> 8) * at(i)) & sumMask) >> 4;
    };
    // Both results are taken before either is stored, since each reads the other's old sample.
    const unsigned before = smoothed(-1), after = smoothed(0);
    plane[q - step] = before;
    plane[q] = after;
  };
  // Edges between rows come first, and the column edges below then read the smoothed samples.
  // Swapping the two loops would change the result near block corners.
  for (int row = 1; row < tile.unitRows; ++row) {
    for (int x = 0; x < tile.unitsPerRow * 2 * w; ++x) {
      const int code = edgeCode(tile, edgeMap, row, x / w, false, x % w >= w / 2);
      smooth(row * h * stride + x, stride, code, 0xFFFF);
    }
  }
  // The first and last unit rows are left out here, as are the edges inside and after the last
  // unit of each row.
  for (int y = h; y < (tile.unitRows - 1) * h; ++y) {
    for (int block = 0; block < 2 * (tile.unitsPerRow - 1); ++block) {
      const int code = edgeCode(tile, edgeMap, y / h, block, true, y % h >= h / 2);
      smooth(y * stride + (block + 1) * w, 1, code, ~0u);
    }
  }
  return plane;
}

}  // namespace kelvarn::test
