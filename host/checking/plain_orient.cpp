/*
 * Turns a picture by moving each pixel to its new place, and resizes one with a separable filter
 * in double precision. A resize widens the bytes to doubles and runs the same pass twice: each
 * filters along x and swaps the axes, so the second handles the columns and restores the
 * orientation. Levels are rounded to bytes only at the end, so the values between the passes may
 * lie outside 0 to 255.
 */
#include "checking/plain_orient.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "system/rounding.h"

namespace host {
namespace {

using kelvarn::ImageSize;

// The input samples and their weights that make one output sample along one axis.
struct Taps {
  // May be negative, as taps are clamped to the input only when they are read.
  int first;
  std::vector<double> weights;
};

// Is 1 at 0 and 0 at the other whole numbers, and dips below zero between 1 and 2: at 1.5 it is
// -0.0625.
double catmullRom(double x) {
  x = std::abs(x);
  if (x < 1) return (1.5 * x - 2.5) * x * x + 1;
  if (x < 2) return ((-0.5 * x + 2.5) * x - 4) * x + 2;
  return 0;
}

// Shrinking widens the filter to cover every input sample.
std::vector<Taps> tapsOf(int from, int to) {
  const double step = static_cast<double>(from) / to;
  const double stretch = std::max(step, 1.0);
  std::vector<Taps> all(to);
  for (int i = 0; i < to; ++i) {
    // Aligns pixel centres, not corners. From 4 samples to 2, step and stretch are 2, so output 0
    // is centred on 0.5 and takes inputs -3 to 4.
    const double centre = (i + 0.5) * step - 0.5;
    Taps& taps = all[i];
    taps.first = static_cast<int>(std::ceil(centre - 2 * stretch));
    double sum = 0;
    for (int j = taps.first; j <= centre + 2 * stretch; ++j) {
      taps.weights.push_back(catmullRom((j - centre) / stretch));
      sum += taps.weights.back();
    }
    // Makes the weights add up to 1, so that a flat area keeps its level.
    for (double& weight : taps.weights) weight /= sum;
  }
  return all;
}

// Samples of four channels, row by row.
struct Samples {
  explicit Samples(ImageSize size)
      : size(size), values(std::size_t{4} * size.width * size.height) {}

  double& at(int x, int y, int k) { return values[std::size_t{4} * (y * size.width + x) + k]; }
  double at(int x, int y, int k) const { return values[std::size_t{4} * (y * size.width + x) + k]; }

  ImageSize size;
  std::vector<double> values;
};

// Along x, and transposed: two calls resize both ways. Taps beyond an edge read the edge sample.
Samples resizedRowsTransposed(const Samples& input, int width) {
  const auto [inputWidth, height] = input.size;
  Samples output({height, width});
  const std::vector<Taps> all = tapsOf(inputWidth, width);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (std::size_t t = 0; t < all[x].weights.size(); ++t) {
        const int from = std::clamp(all[x].first + static_cast<int>(t), 0, inputWidth - 1);
        for (int k = 0; k < 4; ++k) output.at(y, x, k) += all[x].weights[t] * input.at(from, y, k);
      }
    }
  }
  return output;
}

}  // namespace

Picture plainTurned(const Picture& picture, kelvarn::OrvelRotation rotation) {
  const auto [width, height] = picture.size;
  const int quarters = static_cast<int>(rotation);
  Picture result(quarters % 2 == 0 ? picture.size : ImageSize{height, width});
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Indexed by quarter turns, 0 to 3. In a picture 3 wide and 2 high, one quarter moves the
      // pixel at (0, 0) to (1, 0) of a result 2 wide and 3 high.
      const int turnedX[] = {x, height - 1 - y, width - 1 - x, y};
      const int turnedY[] = {y, x, height - 1 - y, width - 1 - x};
      std::copy_n(picture.at(x, y), 4, result.at(turnedX[quarters], turnedY[quarters]));
    }
  }
  return result;
}

Picture plainResized(const Picture& picture, ImageSize size) {
  Samples samples(picture.size);
  std::ranges::copy(picture.bytes, samples.values.begin());
  const Samples result =
      resizedRowsTransposed(resizedRowsTransposed(samples, size.width), size.height);
  Picture resized(size);
  std::ranges::transform(result.values, resized.bytes.begin(), [](double level) {
    // The filter's negative weights can overshoot at sharp edges, so levels are clamped before
    // they are narrowed to a byte.
    return static_cast<std::uint8_t>(roundHalfAway(std::clamp(level, 0.0, 255.0)));
  });
  return resized;
}

}  // namespace host
