// A block's 16 even and 16 odd columns are a vector each. Both hold their columns in the order 0-3,
// 8-11, 4-7, 12-15, which is what a pack leaves and what an unpack needs to interleave them again.
#include "output/guided.h"

#include <algorithm>

#include "output/runs.h"
#include "output/sample_values.h"

namespace kelvarn {
namespace {

enum Parity { kEven = 0, kOdd = 1 };

// The start of a block, or of a run of blocks.
struct GuidedRow {
  const std::uint16_t* guide;
  std::ptrdiff_t pitch;
  const std::int16_t* stored;  // half row floor(row / 2)
  I16x16 bound;                // the least denominator

  // Columns Column, Column + 2 and so on. The loads span no more than columns -1 to 32.
  template <int Column>
  I16x16 guideAt(int row) const {
    const std::uint16_t* const from = guide + row * pitch + (Column > 0 ? 1 : -1);
    constexpr auto pick = Column % 2 != 0 ? evenSamples : oddSamples;
    return packUnsigned(pick(I16x16::load(from)), pick(I16x16::load(from + 16)));
  }

  I16x16 storedAt(int halfRow, int halfColumn) const {
    return swapMiddleQuarters(I16x16::load(stored + halfRow * (pitch >> 1) + halfColumn));
  }
};

// a * b / denominator, to the precision of the reciprocal estimate.
I16x16 scaledQuotient(I16x16 a, I16x16 b, I16x16 denominator) {
  const auto divide = [](I16x16 wideProduct, I16x16 wideDenominator) {
    return roundToInt(toFloat(bitCast<I32x8>(wideProduct)) *
                      approximateReciprocal(toFloat(bitCast<I32x8>(wideDenominator))));
  };
  const I16x16 low = a * b;
  const I16x16 high = mulHigh(a, b);
  return pack(divide(unpackLow(low, high), unpackLow(denominator, I16x16::zero())),
              divide(unpackHigh(low, high), unpackHigh(denominator, I16x16::zero())));
}

// Four times the estimate in the columns of one parity, between the stored samples s1, one step of
// (Dx, Dy) back, and s2, one step on.
template <Parity Columns, int Dx, int Dy>
I16x16 pairTerm(const GuidedRow& row, I16x16 s1, I16x16 s2) {
  const I16x16 u = row.guideAt<Columns - Dx>(-Dy);
  const I16x16 v = row.guideAt<Columns + Dx>(Dy);
  const I16x16 g1 = abs(clamp(row.guideAt<Columns>(0), min(u, v), max(u, v)) - u);
  const I16x16 g2 = max(u, v) - min(u, v);
  const I16x16 difference = saturatingSub(s2, s1);
  const I16x16 sum = saturatingAdd(s1, s2);
  return saturatingAdd(scaledQuotient(g1 + g1 - g2, difference + difference, max(g2, row.bound)),
                       sum + sum);
}

I16x16 pairEstimate(I16x16 term) { return (term + I16x16::splat(2)) >> 2; }

struct Estimates {
  I16x16 onSiteColumns, betweenThem;
};

constexpr Parity other(Parity parity) { return parity == kEven ? kOdd : kEven; }

// A row that holds the plane's sites. The half column to the left of a gap is -Sites.
template <Parity Sites>
Estimates sampleRow(const GuidedRow& row) {
  const I16x16 left = row.storedAt(0, -Sites);
  const I16x16 right = row.storedAt(0, 1 - Sites);
  return {row.storedAt(0, 0), pairEstimate(pairTerm<other(Sites), 1, 0>(row, left, right))};
}

// A row between half rows Above and Above + 1.
template <Parity Sites, int Above>
Estimates gapRow(const GuidedRow& row) {
  const auto upper = [&](int halfColumn) { return row.storedAt(Above, halfColumn); };
  const auto lower = [&](int halfColumn) { return row.storedAt(Above + 1, halfColumn); };
  const I16x16 falling = pairTerm<other(Sites), 1, 1>(row, upper(-Sites), lower(1 - Sites));
  const I16x16 rising = pairTerm<other(Sites), 1, -1>(row, lower(-Sites), upper(1 - Sites));
  return {pairEstimate(pairTerm<Sites, 0, 1>(row, upper(0), lower(0))),
          (falling + rising + I16x16::splat(4)) >> 3};
}

template <Parity Sites, Estimates (*Estimate)(const GuidedRow&)>
[[gnu::flatten]] void guidedRow(std::int16_t* out, const GuidedRow& start, int count) {
  GuidedRow row = start;
  for (int x = 0; x < count; x += kGuidedBlock) {
    const auto [sites, between] = Estimate(row);
    const I16x16 even = Sites == kEven ? sites : between;
    const I16x16 odd = Sites == kEven ? between : sites;
    unpackLow(even, odd).store(out + x);
    unpackHigh(even, odd).store(out + x + kGuidedBlock / 2);
    row.guide += kGuidedBlock;
    row.stored += kGuidedBlock / 2;
  }
}

// Above and Below say where half row floor(row / 2) lies.
constexpr auto guidedSampleRowEven = guidedRow<kEven, sampleRow<kEven>>;
constexpr auto guidedSampleRowOdd = guidedRow<kOdd, sampleRow<kOdd>>;
constexpr auto guidedGapRowAboveEven = guidedRow<kEven, gapRow<kEven, 0>>;
constexpr auto guidedGapRowBelowEven = guidedRow<kEven, gapRow<kEven, -1>>;
constexpr auto guidedGapRowAboveOdd = guidedRow<kOdd, gapRow<kOdd, 0>>;
constexpr auto guidedGapRowBelowOdd = guidedRow<kOdd, gapRow<kOdd, -1>>;

// By the ChromaSiting of a plane, then by the parity of the row.
constexpr decltype(guidedSampleRowEven) kRowKinds[4][2] = {
    {guidedGapRowBelowEven, guidedSampleRowEven},
    {guidedSampleRowOdd, guidedGapRowAboveOdd},
    {guidedGapRowBelowOdd, guidedSampleRowOdd},
    {guidedSampleRowEven, guidedGapRowAboveEven}};

}  // namespace

void upsampleChromaGuided(std::int16_t* out1, std::int16_t* out2, const SampleRows& planes,
                          std::ptrdiff_t pitch, int row, int column, int count,
                          const OutputParams& params) {
  const std::uint32_t siting = params.chromaSiting;
  if (siting > kSitingUpperLeft) return;
  const std::uint32_t oppositeSiting = siting ^ 1;
  const I16x16 bound = I16x16::splat(std::max<std::int16_t>(truncatedLevel(params.ratioFloor), 1));
  const SampleRows at = planes.advanced(row * pitch + column, row / 2 * (pitch / 2) + column / 2);
  // The rows above have been read before.
  prefetchLaterRun(at.plane0 + pitch);
  prefetchLaterRun<2>(at.plane1 + row % 2 * (pitch / 2));
  prefetchLaterRun<2>(at.plane2 + row % 2 * (pitch / 2));
  kRowKinds[siting][row & 1](out1, {at.plane0, pitch, at.plane1, bound}, count);
  kRowKinds[oppositeSiting][row & 1](out2, {at.plane0, pitch, at.plane2, bound}, count);
}

}  // namespace kelvarn
