// The colour-difference rebuild. A colour sample stands for its whole 2 x 2 cell. The four pixels
// around a corner where four cells meet each take their own plane-0 level times a weighted ratio of
// colour to level over those cells.
#pragma once

#include "output/row_pair.h"

namespace kelvarn {

// The column of the first pixel made, counted from the first cell read.
enum class RebuildStart {
  kInFirstCell = 1,  // reads columns / 2 + 1 cells of a row
  kAtSecondCell = 2  // reads one cell more
};

// The form that kDecodePlanes asks for. It reads the two rows of cells from `at` on and nothing
// else, and makes the two pixel rows where they meet.
PairReconstruction chromaRebuild(const OutputParams& params, RebuildStart start);

}  // namespace kelvarn
