// Each look-up is two passes over the run: vector code finds the indices, then they are read back
// one by one as addresses. Every index is clamped into the table, a NaN to entry 0.
#include "colour/lut1d.h"

#include <algorithm>

namespace kelvarn {
namespace {

// Calls visit(channel, the channel's eight places in `indices`).
template <class Visit>
void forEachChannel(PixelRun run, std::uint32_t* indices, Visit visit) {
  for (PixelBlock8& block : run) {
    visit(block.c0, indices);
    visit(block.c1, indices + kBlockPixels);
    visit(block.c2, indices + 2 * kBlockPixels);
    indices += 3 * kBlockPixels;
  }
}

F32x8 position(F32x8 unclamped, F32x8 last) { return min(max(unclamped, kZero), last); }

template <class IndexOf>
void replaceByEntries(PixelRun run, const std::uint32_t* table, IndexOf indexOf) {
  alignas(32) std::uint32_t indices[3 * kRunPixels];
  forEachChannel(run, indices, [&](F32x8 c, std::uint32_t* index) { indexOf(c).store(index); });
  forEachChannel(run, indices, [&](F32x8& c, const std::uint32_t* index) {
    c = bitCast<F32x8>(lookUp(table, index));
  });
}

}  // namespace

[[gnu::flatten]] void lookUpNearest(PixelRun run, const std::uint32_t* table, float indexScale) {
  const F32x8 scale = F32x8::splat(indexScale);
  replaceByEntries(run, table, [&](F32x8 c) { return truncateToInt(position(c * scale, k32767)); });
}

[[gnu::flatten]] void lookUpCodes(PixelRun run, const std::uint32_t* table, std::uint32_t shift) {
  // The largest signed value that shifts to an index in the table. Beyond 2^31 the conversion
  // gives 0x80000000, which as an unsigned number is above it.
  const I32x8 last = I32x8::splat((1u << (15 + std::min(shift, 16u))) - 1);
  const I32x8 shifts = I32x8::splat(static_cast<std::int32_t>(shift));
  replaceByEntries(run, table, [&](F32x8 c) {
    return shiftRightLogical(minUnsigned(truncateToInt(max(c, kZero)), last), shifts);
  });
}

[[gnu::flatten]] void lookUpInterpolated(PixelRun run, const std::uint32_t* table,
                                         float indexScale) {
  const F32x8 scale = F32x8::splat(indexScale);
  alignas(32) std::uint32_t indices[3 * kRunPixels];
  forEachChannel(run, indices, [&](F32x8& c, std::uint32_t* index) {
    const F32x8 x = position(c * scale, k32766);
    truncateToInt(x).store(index);
    c = x - floor(x);
  });
  forEachChannel(run, indices, [&](F32x8& fraction, const std::uint32_t* index) {
    const auto [below, above] = lookUpPairs(table, index);
    fraction = mulAdd(above - below, fraction, below);
  });
}

}  // namespace kelvarn
