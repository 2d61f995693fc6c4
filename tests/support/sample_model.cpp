#include "support/sample_model.h"

#include <cmath>
#include <numbers>

namespace kelvarn::test {
namespace {

double basis(int points, int k, int n) {
  return std::sqrt((k == 0 ? 1.0 : 2.0) / points) *
         std::cos((2 * n + 1) * k * std::numbers::pi / (2 * points));
}

struct Axis {
  int coded, outputs;
  bool averages, attenuates;

  int kept() const { return averages ? coded : outputs; }

  // What frequency k gives to output n.
  double weight(int k, int n) const {
    if (averages) {
      const int group = coded / outputs;
      double sum = 0;
      for (int i = 0; i < group; ++i) sum += basis(coded, k, n * group + i);
      return sum / group;
    }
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
  const int entry = row * tile.pitch() + blockColumn / 2;
  const int second = blockColumn % 2;
  if (tile.entryBytes() == 1) return map[entry] >> (6 - 4 * second - 2 * right) & 3;
  return map[2 * entry + second] >> (6 - 4 * right - 2 * half) & 3;
}

}  // namespace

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
    const int weights = tile.sideBits == 0 ? 0x0804 : tile.header.edgeWeights[code];
    const auto at = [&](int i) { return static_cast<std::uint16_t>(plane[q + i * step]); };
    const auto smoothed = [&](int i) {
      return (((weights & 0xFF) * (at(i - 1) + at(i + 1)) + (weights >> 8) * at(i)) & sumMask) >> 4;
    };
    const unsigned before = smoothed(-1), after = smoothed(0);
    plane[q - step] = before;
    plane[q] = after;
  };
  for (int row = 1; row < tile.unitRows; ++row) {
    for (int x = 0; x < tile.unitsPerRow * 2 * w; ++x) {
      const int code = edgeCode(tile, edgeMap, row, x / w, false, x % w >= w / 2);
      smooth(row * h * stride + x, stride, code, 0xFFFF);
    }
  }
  for (int y = h; y < (tile.unitRows - 1) * h; ++y) {
    for (int block = 0; block < 2 * (tile.unitsPerRow - 1); ++block) {
      const int code = edgeCode(tile, edgeMap, y / h, block, true, y % h >= h / 2);
      smooth(y * stride + (block + 1) * w, 1, code, ~0u);
    }
  }
  return plane;
}

}  // namespace kelvarn::test
