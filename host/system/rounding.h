// Rounding to the nearest integer that gives the same result in both builds.
#pragma once

#include <cmath>
#include <concepts>

namespace host {

// x to the nearest integer, half away from zero, as std::lround means. MinGW-w64's rounding
// functions take the largest value below one half to 1, as adding one half and cutting the sum
// does, so the Windows build would quantise, draw and measure other levels than the Linux build
// from the same picture. Here the fraction x - trunc(x) is exact for every float and double, and
// trunc(x) plus one is exact wherever the fraction is not 0.
template <std::floating_point T>
T roundHalfAway(T x) {
  const T whole = std::trunc(x);
  return std::fabs(x - whole) >= T{0.5} ? whole + std::copysign(T{1}, x) : whole;
}

}  // namespace host
