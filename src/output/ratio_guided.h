// The ratio-guided reconstruction. One colour plane stands on the upper-left site of each cell and
// the other on the lower-right one. A pixel elsewhere takes the sum of the two or four nearest
// samples, times its own plane-0 level, over the sum of the levels at their sites.
#pragma once

#include "output/row_pair.h"

namespace kelvarn {

// The form that kDecodePlanes asks for. It makes the two rows of the cells from `at` on, and reads
// one cell around them; in plane 0 one row, and one column to the left and two to the right.
PairReconstruction ratioGuidedReconstruction(const OutputParams& params);

}  // namespace kelvarn
