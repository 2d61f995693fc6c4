/*
 * Sums squared byte differences, skipping each pixel's fourth byte, and turns their mean into
 * decibels; equal non-empty pictures give infinity.
 */
#include "checking/psnr.h"

#include <cmath>

namespace host {

double psnr(const Picture& a, const Picture& b) {
  double squares = 0;
  for (std::size_t i = 0; i < a.bytes.size(); ++i) {
    const int error = i % 4 == 3 ? 0 : a.bytes[i] - b.bytes[i];
    squares += error * error;
  }
  return 10 * std::log10(255.0 * 255.0 * (a.bytes.size() / 4 * 3) / squares);
}

}  // namespace host
