// What the two float reconstructions share. Both make two rows of full-resolution pixels at a time
// from plane 0 and colour planes that have one sample per 2 x 2 cell.
#pragma once

#include <array>
#include <cstddef>

#include "colour/pixel_block.h"
#include "kelvarn/output_params.h"
#include "output/runs.h"

namespace kelvarn {

// A place in subsampled planes: a cell's upper-left plane-0 sample, and its colour samples.
struct CellPosition {
  SampleRows samples;
  std::ptrdiff_t pitch, chromaPitch;

  CellPosition moved(int columns, int rows, int chromaColumns, int chromaRows) const {
    return {samples.advanced(rows * pitch + columns, chromaRows * chromaPitch + chromaColumns),
            pitch, chromaPitch};
  }
};

using RowPair = std::array<RunBuffer, 2>;

// Fills the first `columns` pixels of both rows: a run.
using PairReconstruction = void (*)(RowPair& rows, const CellPosition& at, int columns,
                                    const OutputParams& params);

// Reconstructs `columns` pixels of two rows, and calls emit(0 or 1, column, run) for each piece.
template <class Emit>
void reconstructRowPair(PairReconstruction reconstruct, const CellPosition& at, int columns,
                        const OutputParams& params, Emit emit) {
  RowPair rows;
  forEachRun(columns, kStepPixels, [&](int column, int count) {
    reconstruct(rows, at.moved(column, 0, column / params.chromaFactorX, 0), count, params);
    emit(0, column, firstPixels(rows[0], count));
    emit(1, column, firstPixels(rows[1], count));
  });
}

// A value per cell of a run and of its two neighbours. The reconstructions work out each cell's
// values once, and then find the neighbours by reading such lines one cell further on.
class CellLine {
 public:
  F32x8 at(int cell) const { return F32x8::load(values_ + cell); }
  void set(int cell, F32x8 values) { values.store(values_ + cell); }

 private:
  alignas(32) float values_[kRunPixels / 2 + 2];
};

// Calls visit(cell) for groups of eight that cover `cells` exactly; the last overlaps.
template <class Visit>
void forEachEightCells(int cells, Visit visit) {
  for (int cell = 0; cell < cells; cell += 8) visit(std::min(cell, cells - 8));
}

// Puts the left and the right pixels of eight cells, from `cell` on, into their row.
inline void storeCells(RunBuffer& row, int cell, const PixelBlock8& left,
                       const PixelBlock8& right) {
  const auto c0 = interleave(left.c0, right.c0);
  const auto c1 = interleave(left.c1, right.c1);
  const auto c2 = interleave(left.c2, right.c2);
  row[cell / 4] = {c0[0], c1[0], c2[0]};
  row[cell / 4 + 1] = {c0[1], c1[1], c2[1]};
}

}  // namespace kelvarn
