// The little mathematics that constant tables are derived with, to double precision. <cmath> is
// not constexpr.
#pragma once

#include <numbers>

namespace kelvarn::math {

// cos(pi * x).
constexpr double cosPi(double x) {
  while (x > 1) x -= 2;
  while (x < -1) x += 2;
  const double angle = std::numbers::pi * x;
  double sum = 1;
  double term = 1;
  for (int n = 2; n <= 32; n += 2) {
    term *= -angle * angle / (n * (n - 1));
    sum += term;
  }
  return sum;
}

// sin(pi * x) / (pi * x).
constexpr double sinc(double x) { return x == 0 ? 1 : cosPi(x - 0.5) / (std::numbers::pi * x); }

// Newton's method; enough steps for the modest arguments of the tables.
constexpr double sqrt(double x) {
  double root = 1;
  for (int step = 0; step < 12; ++step) root = (root + x / root) / 2;
  return root;
}

// Halves away from zero.
constexpr int round(double x) { return static_cast<int>(x < 0 ? x - 0.5 : x + 0.5); }

}  // namespace kelvarn::math
