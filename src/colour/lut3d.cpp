// A pixel lies in a cell of the grid. It mixes four of the cell's corners: the base, A one step
// along the axis of its largest fraction, B one further along the next, and the far one.
#include "colour/lut3d.h"

#include <array>

namespace kelvarn {
namespace {

// Where three of the corners start, in floats, for eight pixels.
struct Corners {
  alignas(32) std::uint32_t base[kBlockPixels], a[kBlockPixels], b[kBlockPixels];
};

class Grid {
 public:
  explicit Grid(std::uint32_t size)
      : red_(3 * size * size), green_(3 * size), cells_(F32x8::splat(size - 1)) {}

  std::uint32_t diagonal() const { return red_ + green_ + kBlue; }

  // Finds the corners, and returns the fractions from the largest to the smallest. Channels stop
  // short of 1, so the far corner is always on the grid.
  PixelBlock8 locate(const PixelBlock8& block, Corners& corners) const {
    const PixelBlock8 at =
        eachChannel(block, [&](F32x8 c) { return clamp(c, kZero, kAlmostOne) * cells_; });
    const I32x8 base = truncateToInt(at.c0) * I32x8::splat(red_) +
                       truncateToInt(at.c1) * I32x8::splat(green_) +
                       truncateToInt(at.c2) * I32x8::splat(kBlue);
    const auto [f0, f1, f2] = eachChannel(at, [](F32x8 p) { return p - floor(p); });

    const auto bit = [](F32x8 mask, int place) {
      return bitCast<I32x8>(mask) & (kIntegerOne << place);
    };
    // By `order`: the step along the axis of the largest fraction, and along that of the middle
    // one.
    const I32x8 order = bit(f1 < f0, 2) | bit(f0 < f2, 1) | bit(f2 < f1, 0);
    const I32x8 largest = I32x8::of(kBlue, green_, kBlue, green_, red_, red_, kBlue, green_);
    const I32x8 middle = I32x8::of(green_, red_, green_, kBlue, kBlue, green_, red_, kBlue);
    base.store(corners.base);
    (base + permute(largest, order)).store(corners.a);
    (base + permute(largest + middle, order)).store(corners.b);

    return sortedChannels({f0, f1, f2});
  }

 private:
  static constexpr std::uint32_t kBlue = 3;

  std::uint32_t red_, green_;  // floats from one grid point to the next
  F32x8 cells_;
};

// An entry is fetched as four floats. The far corner may be the table's last entry, so there the
// spare float is the one before it; the other corners always have an entry after them.
PixelBlock8 interpolate(const PixelBlock8& fractions, const Corners& corners, const float* table,
                        std::uint32_t diagonal) {
  const auto [largest, middle, smallest] = fractions;
  const auto add = [](const PixelBlock8& sum, F32x8 weight, const F32x8* entry) -> PixelBlock8 {
    return {mulAdd(weight, entry[0], sum.c0), mulAdd(weight, entry[1], sum.c1),
            mulAdd(weight, entry[2], sum.c2)};
  };
  const std::array<F32x8, 4> base = lookUpQuads(table, corners.base);
  const F32x8 baseWeight = kOne - largest;
  PixelBlock8 sum = {baseWeight * base[0], baseWeight * base[1], baseWeight * base[2]};
  sum = add(sum, largest - middle, lookUpQuads(table, corners.a).data());
  sum = add(sum, middle - smallest, lookUpQuads(table, corners.b).data());
  return add(sum, smallest, lookUpQuads(table + diagonal - 1, corners.base).data() + 1);
}

}  // namespace

[[gnu::flatten]] void apply3dLut(PixelRun run, const float* table, std::uint32_t size) {
  const Grid grid(size);
  Corners corners[kRunBlocks];
  for (std::size_t i = 0; i < run.size(); ++i) run[i] = grid.locate(run[i], corners[i]);
  for (std::size_t i = 0; i < run.size(); ++i) {
    run[i] = interpolate(run[i], corners[i], table, grid.diagonal());
  }
}

}  // namespace kelvarn
