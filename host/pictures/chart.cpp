// The built-in test chart: three strips, drawn in coordinates that run from 0 to 1.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "pictures/picture.h"
#include "system/rounding.h"

namespace host {
namespace {

using Colour = std::array<double, 3>;

Colour hue(double turn, double saturation, double lightness) {
  const auto channel = [&](int k) {
    const double wave = std::cos(2 * std::numbers::pi * (turn - k / 3.0));
    return lightness + saturation * std::min(lightness, 1 - lightness) * wave;
  };
  return {channel(0), channel(1), channel(2)};
}

Colour patches(double u, double v) {
  const double column = std::floor(u * 12);
  return v < 0.5 ? hue(column / 12, 0.9, 0.5) : hue(column / 12, 0.5, 0.15 + column / 15);
}

Colour ramps(double u, double v) { return v < 0.5 ? Colour{u, u, u} : hue(u, 0.8, 0.5); }

// Rings that narrow outward, to a few pixels at the sides of the default size.
Colour detail(double u, double v) {
  const double x = u - 0.5;
  const double y = (v - 0.5) * 3 / 16;
  const double grey = 0.5 + 0.4 * std::cos(900 * (x * x + y * y));
  return {grey, grey, grey};
}

}  // namespace

Picture makeChart(kelvarn::ImageSize size) {
  constexpr std::array kStrips = {patches, ramps, detail};
  Picture chart(size);
  for (int y = 0; y < size.height; ++y) {
    const double down = 3 * (y + 0.5) / size.height;
    const int strip = static_cast<int>(down);
    for (int x = 0; x < size.width; ++x) {
      const Colour colour = kStrips[strip]((x + 0.5) / size.width, down - strip);
      for (int k = 0; k < 3; ++k)
        chart.at(x, y)[k] = static_cast<std::uint8_t>(roundHalfAway(255 * colour[k]));
      chart.at(x, y)[3] = 255;
    }
  }
  return chart;
}

}  // namespace host
