#include "output/rebuild.h"

#include "output/sample_values.h"

namespace kelvarn {
namespace {

// Four cells around a corner, or the four samples of a cell, in the order of their weights.
struct Square {
  F32x8 lowerLeft, lowerRight, upperRight, upperLeft;

  // The format starts the sum with its second term.
  F32x8 weighted(const float* weights) const {
    const F32x8 second = F32x8::splat(weights[1]) * lowerRight;
    const F32x8 lower = mulAdd(F32x8::splat(weights[0]), lowerLeft, second);
    const F32x8 three = mulAdd(F32x8::splat(weights[2]), upperRight, lower);
    return mulAdd(F32x8::splat(weights[3]), upperLeft, three);
  }
};

constexpr int kCellWeights = 16;  // where a RebuildWeights holds those of a cell's samples

// One colour plane along the upper and the lower row of cells.
struct PlaneCells {
  CellLine colour[2], level[2];
};

Square aroundCorner(const CellLine (&rows)[2], int corner) {
  return {rows[1].at(corner), rows[1].at(corner + 1), rows[0].at(corner + 1), rows[0].at(corner)};
}

F32x8 weightedRatioEstimate(const PlaneCells& cells, int corner, F32x8 ownLevel,
                            const float* weights) {
  return aroundCorner(cells.colour, corner).weighted(weights) /
         aroundCorner(cells.level, corner).weighted(weights) * ownLevel;
}

// Corner k lies between cells k and k + 1.
template <bool Decoded>
class CellRows {
 public:
  CellRows(const CellPosition& at, int cells, const OutputParams& params)
      : params_(params), level_(params.blackLevel, params.ratioFloor) {
    gather<0>(at, cells);
    gather<1>(at.moved(0, 2, 0, 1), cells);
  }

  // Of eight corners, the pixels in row Row (upper or lower) on side Side (left or right).
  template <int Row, int Side>
  PixelBlock8 pixels(int corner) const {
    constexpr int kWeights = 8 * Row + 4 * Side;
    const F32x8 value = values_[Row][Side].at(corner + Side);
    const F32x8 own = level_(value);
    return {value, weightedRatioEstimate(plane1_, corner, own, params_.rebuildWeightsA + kWeights),
            weightedRatioEstimate(plane2_, corner, own, params_.rebuildWeightsB + kWeights)};
  }

 private:
  template <int Row>
  void gather(const CellPosition& at, int cells) {
    const SampleValues<Decoded> values(params_);
    prefetchLaterRun(at.samples.plane0);
    prefetchLaterRun(at.samples.plane0 + at.pitch);
    prefetchLaterRun<2>(at.samples.plane1);
    prefetchLaterRun<2>(at.samples.plane2);
    forEachEightCells(cells, [&](int cell) {
      const std::uint16_t* const upper = at.samples.plane0 + 2 * cell;
      const std::uint16_t* const lower = upper + at.pitch;
      const Square own = {values.loadEven(lower), values.loadOdd(lower), values.loadOdd(upper),
                          values.loadEven(upper)};
      values_[Row][0].set(cell, Row == 0 ? own.lowerRight : own.upperRight);
      values_[Row][1].set(cell, Row == 0 ? own.lowerLeft : own.upperLeft);

      const Square levels = {level_(own.lowerLeft), level_(own.lowerRight), level_(own.upperRight),
                             level_(own.upperLeft)};
      plane1_.level[Row].set(cell, levels.weighted(params_.rebuildWeightsA + kCellWeights));
      plane2_.level[Row].set(cell, levels.weighted(params_.rebuildWeightsB + kCellWeights));
      plane1_.colour[Row].set(cell, values.load(at.samples.plane1 + cell));
      plane2_.colour[Row].set(cell, values.load(at.samples.plane2 + cell));
    });
  }

  const OutputParams& params_;
  Level level_;
  PlaneCells plane1_, plane2_;
  CellLine values_[2][2];  // plane 0, by row and by the side of a corner that they lie on
};

template <bool Decoded, RebuildStart Start>
[[gnu::flatten]] void rebuild(RowPair& rows, const CellPosition& at, int columns,
                              const OutputParams& params) {
  const CellRows<Decoded> cells(at, columns / 2 + static_cast<int>(Start), params);
  for (int corner = 0; corner < columns / 2; corner += 8) {
    unroll<2>([&](auto row) {
      const PixelBlock8 right = cells.template pixels<row, 1>(corner);
      if constexpr (Start == RebuildStart::kInFirstCell) {
        storeCells(rows[row], corner, cells.template pixels<row, 0>(corner), right);
      } else {
        storeCells(rows[row], corner, right, cells.template pixels<row, 0>(corner + 1));
      }
    });
  }
}

template <RebuildStart Start>
constexpr PairReconstruction rebuildChroma = rebuild<false, Start>;
template <RebuildStart Start>
constexpr PairReconstruction rebuildChromaDecoded = rebuild<true, Start>;

template <RebuildStart Start>
PairReconstruction formFor(const OutputParams& params) {
  return params.flags & kDecodePlanes ? rebuildChromaDecoded<Start> : rebuildChroma<Start>;
}

}  // namespace

PairReconstruction chromaRebuild(const OutputParams& params, RebuildStart start) {
  return start == RebuildStart::kInFirstCell ? formFor<RebuildStart::kInFirstCell>(params)
                                             : formFor<RebuildStart::kAtSecondCell>(params);
}

}  // namespace kelvarn
