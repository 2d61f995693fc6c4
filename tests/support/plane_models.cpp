/*
 * Computes single pixels of colour reconstruction and vertical scaling directly from a PlaneView.
 * storedPixel reads samples as they are or through the decode curves, and scaledPixel sums its
 * results over rows. The other three estimate colour between stored samples with the help of luma:
 * guidedPixel in rounded integers, ratioGuidedPixel and rebuiltPixel through a ratio of colour to
 * luma level. Those three read neighbours without clamping, so the planes need valid samples
 * around the pixel, at negative coordinates too when it lies at the origin.
 */
#include "support/plane_models.h"

#include <algorithm>
#include <cmath>

namespace kelvarn::test {
namespace {

struct Values {
  const PlaneView& planes;
  const OutputParams& params;
  bool decode;

  float luma(int x, int y) const {
    const float stored = planes.luma(x, y);
    return decode ? lumaCurve(stored, params.decodeCurve) : stored;
  }

  float chroma(int plane, int x, int y) const {
    const float stored = planes.chroma(plane, x, y);
    return decode ? chromaCurve(stored, params.decodeCurve) : stored;
  }
};

// (siteX, siteY) is where the plane's sample stands in each cell.
int guidedValue(const PlaneView& planes, int plane, int x, int y, int siteX, int siteY, int bound) {
  // 1 on an axis where the pixel is off the site: with siteX = 1, x = 4 gives 1 and x = 5 gives 0.
  const int dx = (x ^ siteX) & 1, dy = (y ^ siteY) & 1;
  const auto stored = [&](int sx, int sy) { return planes.chroma(plane, sx >> 1, sy >> 1); };
  // Four times the colour between two opposite neighbours, placed where the pixel's luma lies
  // between theirs. With lumas 100 and 140 around 110, colours 10 and 30 and a bound of at most
  // 40, this is -20 + 80 = 60, which becomes 15 below. Equal lumas give the plain mean.
  const auto term = [&](int stepY) {
    const int u = planes.luma(x - dx, y - stepY), v = planes.luma(x + dx, y + stepY);
    const int s1 = stored(x - dx, y - stepY), s2 = stored(x + dx, y + stepY);
    const int g1 = std::abs(std::clamp(planes.luma(x, y), std::min(u, v), std::max(u, v)) - u);
    const int g2 = std::abs(v - u);
    const double quotient = (2.0 * g1 - g2) * 2 * (s2 - s1) / std::max(g2, bound);
    return static_cast<int>(std::nearbyint(quotient)) + 2 * (s1 + s2);
  };
  // Two diagonals add up to eight times the value, hence the shift by 3 where a single term needs
  // 2.
  if (dx && dy) return (term(1) + term(-1) + 4) >> 3;
  return dx || dy ? (term(dy) + 2) >> 2 : stored(x, y);
}

// The second term is multiplied out first.
float weighted(const float* w, const std::array<float, 4>& v) {
  return std::fma(w[3], v[3], std::fma(w[2], v[2], std::fma(w[0], v[0], w[1] * v[1])));
}

// value(right, down) as lower-left, lower-right, upper-right, upper-left.
std::array<float, 4> square(auto value) {
  // weighted pairs these with w[0] to w[3], so the weight tables must keep the same corner order.
  return {value(0, 1), value(1, 1), value(1, 0), value(0, 0)};
}

// firstRow is the input row that taps[0] applies to, counted from the start of the repeating
// group; a negative one lies in the group above.
struct Filter {
  int firstRow;
  std::vector<double> taps;
};

// The first half of each code's output rows; the others mirror them.
const std::vector<Filter> kFilters[] = {
    {{-2, {-0.0293, 0.07389, 0.72023, 0.29642, -0.06124}},
     {-1, {-0.00319, -0.0445, 0.54769, 0.54769, -0.0445, -0.00319}}},
    {{-2, {-0.04204, 0.09304, 0.62324, 0.37838, -0.04747, -0.00515}}},
    {{-2, {-0.046053, 0.101086, 0.575803, 0.408028, -0.021587, -0.017277}},
     {-1, {-0.006147, -0.047209, 0.300045, 0.612984, 0.194268, -0.053303, -0.000638}},
     {1, {-0.03202, 0.027754, 0.504266, 0.504266, 0.027754, -0.03202}}},
    {{-2, {-0.04731, 0.10527, 0.54727, 0.42108, 0, -0.02632}},
     {-1, {-0.00674, -0.04665, 0.25686, 0.59307, 0.25686, -0.04665, -0.00674}}},
    {{-3, {-0.00185, -0.04701, 0.11127, 0.4961, 0.43428, 0.0475, -0.04029}},
     {-1, {-0.00776, -0.04509, 0.18818, 0.53647, 0.35737, 0, -0.02917}},
     {1, {-0.01739, -0.03043, 0.27262, 0.55039, 0.27262, -0.03043, -0.01739}}},
    {{-3, {-0.00886, -0.04194, 0.1165, 0.4343, 0.4343, 0.1165, -0.04194, -0.00886}}}};

}  // namespace

Pixel storedPixel(const PlaneView& planes, int x, int y, const OutputParams& params, bool decode) {
  const Values values = {planes, params, decode};
  return {values.luma(x, y), values.chroma(0, x, y), values.chroma(1, x, y)};
}

Pixel guidedPixel(const PlaneView& planes, int x, int y, const OutputParams& params) {
  // The corner of plane 0's sample in its cell; plane 1 takes the opposite one. Siting 0 puts
  // plane 0 at the lower left and plane 1 at the upper right.
  constexpr int kPlane1Site[4][2] = {{0, 1}, {1, 0}, {1, 1}, {0, 0}};
  const auto [siteX, siteY] = kPlane1Site[params.chromaSiting];
  const int bound = std::max(static_cast<int>(params.ratioFloor), 1);
  return {static_cast<float>(planes.luma(x, y)),
          static_cast<float>(guidedValue(planes, 0, x, y, siteX, siteY, bound)),
          static_cast<float>(guidedValue(planes, 1, x, y, !siteX, !siteY, bound))};
}

Pixel ratioGuidedPixel(const PlaneView& planes, int x, int y, const OutputParams& params) {
  const Values values = {planes, params, (params.flags & 1) != 0};
  const auto setting = [&](float level) { return values.decode ? level : std::trunc(level); };
  const auto level = [&](int sx, int sy) {
    // The floor, as setting returns it, must be above 0, or the division in estimate could be by
    // zero.
    return std::max(values.luma(sx, sy) - setting(params.blackLevel), setting(params.ratioFloor));
  };
  const auto estimate = [&](int plane) {
    // Compares the plane number with a bool: plane 0 sits at the lower right without decoding,
    // plane 1 with it.
    const int site = plane == values.decode;  // 1: lower right
    const int dx = (x ^ site) & 1, dy = (y ^ site) & 1;
    if (!dx && !dy) return values.chroma(plane, x >> 1, y >> 1);
    float colours = 0, levels = 0;
    for (int sy = y - dy; sy <= y + dy; sy += 2) {
      for (int sx = x - dx; sx <= x + dx; sx += 2) {
        colours += values.chroma(plane, sx >> 1, sy >> 1);
        levels += level(sx, sy);
      }
    }
    // Both sums have the same number of terms, so neither needs dividing by it: colours 10 + 30,
    // levels 100 + 300 and an own level of 200 give 20.
    return colours * level(x, y) / levels;
  };
  return {values.luma(x, y), estimate(0), estimate(1)};
}

Pixel rebuiltPixel(const PlaneView& planes, int x, int y, const OutputParams& params) {
  const Values values = {planes, params, (params.flags & 1) != 0};
  const auto level = [&](int sx, int sy) {
    return std::max(params.ratioFloor, values.luma(sx, sy) - params.blackLevel);
  };
  // The first of the two cells whose samples surround the pixel on each axis: x = 4 uses cells 1
  // and 2, x = 5 uses cells 2 and 3, and x = 0 starts at cell -1.
  const int cellX = (x - 1) >> 1, cellY = (y - 1) >> 1;
  const auto estimate = [&](int plane, const RebuildWeights& weights) {
    const auto colour = [&](int i, int j) { return values.chroma(plane, cellX + i, cellY + j); };
    const auto cellLevel = [&](int i, int j) {
      return weighted(weights + 16, square([&](int sx, int sy) {
                        return level(2 * (cellX + i) + sx, 2 * (cellY + j) + sy);
                      }));
    };
    // Four weights for each parity of x and y: odd x and odd y start at 0, even x at 4, even y at
    // 8, both even at 12. Entries 16 to 19 weigh the pixels inside a cell.
    const float* const own = weights + (y & 1 ? 0 : 8) + (x & 1 ? 0 : 4);
    return weighted(own, square(colour)) / weighted(own, square(cellLevel)) * level(x, y);
  };
  return {values.luma(x, y), estimate(0, params.rebuildWeightsA),
          estimate(1, params.rebuildWeightsB)};
}

std::array<double, 3> scaledPixel(const PlaneView& planes, int x, int y, int height,
                                  const OutputParams& params, bool decode) {
  constexpr int kInputs[] = {4, 3, 8, 5, 9, 2}, kOutputs[] = {3, 2, 5, 3, 5, 1};
  const int code = params.verticalScaleCode - 1, inputs = kInputs[code], outputs = kOutputs[code];
  const int j = y % outputs, mirror = outputs - 1 - j;
  const Filter& filter = kFilters[code][std::min(j, mirror)];
  std::array<double, 3> sum{};
  for (int i = 0; i < std::ssize(filter.taps); ++i) {
    // A mirrored row walks the same taps from the other end of the group. With code 1, row 0 reads
    // inputs -2 to 2 and row 2 uses the same filter on inputs 5 down to 1.
    const int k = j <= mirror ? filter.firstRow + i : inputs - 1 - filter.firstRow - i;
    // Rows beyond the top or bottom repeat the edge row.
    const int row = std::clamp(y / outputs * inputs + k, 0, height - 1);
    const Pixel pixel = storedPixel(planes, x, row, params, decode);
    for (int c = 0; c < 3; ++c) sum[c] += filter.taps[i] * pixel[c];
  }
  return sum;
}

}  // namespace kelvarn::test
