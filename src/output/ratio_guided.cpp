#include "output/ratio_guided.h"

#include "output/sample_values.h"

namespace kelvarn {
namespace {

// Colour values and the levels at their sites: of eight sites, or summed over several each.
struct Sites {
  F32x8 colour, level;

  Sites operator+(const Sites& other) const { return {colour + other.colour, level + other.level}; }
  F32x8 estimate(F32x8 ownLevel) const { return colour * ownLevel / level; }
};

// One row of one plane's sites.
struct SiteRow {
  CellLine colour, value, level;

  Sites at(int cell) const { return {colour.at(cell), level.at(cell)}; }
};

// Plane A stands on the upper-left sites and plane B on the lower-right ones. The format has plane
// 1 as A in the decoded form and as B in the plain one; the plain form's levels are whole numbers.
template <bool Decoded>
[[gnu::flatten]] void reconstruct(RowPair& rows, const CellPosition& at, int columns,
                                  const OutputParams& params) {
  const SampleValues<Decoded> values(params);
  const Level level =
      Decoded ? Level(params.blackLevel, params.ratioFloor)
              : Level(truncatedLevel(params.blackLevel), truncatedLevel(params.ratioFloor));
  const std::uint16_t* const upper = at.samples.plane0;
  const std::uint16_t* const lower = upper + at.pitch;
  const std::int16_t* const planeA = Decoded ? at.samples.plane1 : at.samples.plane2;
  const std::int16_t* const planeB = Decoded ? at.samples.plane2 : at.samples.plane1;
  const auto pixel = [](F32x8 value, F32x8 a, F32x8 b) {
    return Decoded ? PixelBlock8{value, a, b} : PixelBlock8{value, b, a};
  };

  const auto gather = [&](SiteRow& row, const std::uint16_t* plane0, const std::int16_t* colour) {
    prefetchLaterRun(plane0);
    prefetchLaterRun<2>(colour);
    forEachEightCells(columns / 2 + 1, [&](int cell) {
      const F32x8 value = values.loadEven(plane0 + 2 * cell);
      row.value.set(cell, value);
      row.level.set(cell, level(value));
      row.colour.set(cell, values.load(colour + cell));
    });
  };
  SiteRow a, aBelow, b, bAbove;  // the rows of B start one cell to the left
  gather(a, upper, planeA);
  gather(aBelow, lower + at.pitch, planeA + at.chromaPitch);
  gather(b, lower - 1, planeB - 1);
  gather(bAbove, upper - at.pitch - 1, planeB - at.chromaPitch - 1);

  for (int cell = 0, next = 1; cell < columns / 2; cell += 8, next += 8) {
    const F32x8 upperRight = values.loadOdd(upper + 2 * cell);
    const Sites aAcross = a.at(cell) + a.at(next);
    const Sites bDown = bAbove.at(next) + b.at(next);
    const Sites bAround = bAbove.at(cell) + b.at(cell) + bDown;
    storeCells(
        rows[0], cell,
        pixel(a.value.at(cell), a.colour.at(cell), bAround.estimate(a.level.at(cell))),
        pixel(upperRight, aAcross.estimate(level(upperRight)), bDown.estimate(level(upperRight))));

    const F32x8 lowerLeft = values.loadEven(lower + 2 * cell);
    const Sites bAcross = b.at(cell) + b.at(next);
    const Sites aDown = a.at(cell) + aBelow.at(cell);
    const Sites aAround = aAcross + (aBelow.at(cell) + aBelow.at(next));
    storeCells(
        rows[1], cell,
        pixel(lowerLeft, aDown.estimate(level(lowerLeft)), bAcross.estimate(level(lowerLeft))),
        pixel(b.value.at(next), aAround.estimate(b.level.at(next)), b.colour.at(next)));
  }
}

constexpr PairReconstruction reconstructSubsampled = reconstruct<false>;
constexpr PairReconstruction reconstructSubsampledDecoded = reconstruct<true>;

}  // namespace

PairReconstruction ratioGuidedReconstruction(const OutputParams& params) {
  return params.flags & kDecodePlanes ? reconstructSubsampledDecoded : reconstructSubsampled;
}

}  // namespace kelvarn
