// Covering a row with whole blocks, so that no kernel needs a scalar tail.
#pragma once

#include <algorithm>

#include "colour/pixel_block.h"

namespace kelvarn {

// Calls visit(column, count) for runs of whole blocks that together cover the row exactly. Pixels
// in the overlap are made twice, with equal values. A row narrower than a block gets nothing.
template <class Visit>
void forEachRun(int width, int block, Visit visit) {
  if (width < block) return;
  if (width % block != 0) visit(0, block);
  for (int column = width % block; column < width; column += kRunPixels) {
    visit(column, std::min(kRunPixels, width - column));
  }
}

// The processor's own prefetching falls behind rows that are read in short bursts with long
// computation between them. So whatever reads a run asks for the one after the next. `Step` is 2
// for a row that has a sample for every other pixel.
template <int Step = 1, class Sample>
void prefetchLaterRun(const Sample* row) {
  constexpr int kBytes = kRunPixels / Step * sizeof(Sample);
  prefetch(row, 2 * kBytes, kBytes);
}

inline void prefetchLaterRun(const SampleRows& rows) {
  prefetchLaterRun(rows.plane0);
  prefetchLaterRun(rows.plane1);
  prefetchLaterRun(rows.plane2);
}

// The 16-pixel blocks of a row, but for the first, end a whole number of blocks before `width`.
// These are the columns up to the first such end that reaches both `activeWidth` and `least`.
constexpr int activeColumns(int width, int activeWidth, int least) {
  const int wanted = std::min(std::max(activeWidth, least), width);
  return wanted + (width - wanted) % kStepPixels;
}

}  // namespace kelvarn
