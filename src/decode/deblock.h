// Softening the block edges inside a decoded tile, on plane 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kelvarn/tile.h"
#include "simd/simd.h"

namespace kelvarn {

// Where the weights of an edge come from. The value is the size of a map entry.
enum class EdgeSource { kFixed = 0, kByteMap = 1, kWordMap = 2 };

// Across an edge lie the samples p' p | q q'. With the neighbour weight a and the centre weight b,
// p becomes (a (p' + q) + b p) >> 4 and q becomes (a (p + q') + b q) >> 4.
template <int BlockWidth, int BlockHeight, EdgeSource Source>
class Deblocker {
 public:
  explicit Deblocker(const TileContext& tile)
      : plane_(static_cast<std::uint16_t*>(tile.plane0)),
        stride_(tile.plane0Stride),
        units_(tile.unitsPerRow),
        map_(tile.edgeMap),
        mapPitch_(tile.edgeMapPitch),
        weights_(Source == EdgeSource::kFixed ? I16x8::splat(kFixedWeights)
                                              : loadLow64<I16x8>(tile.header->edgeWeights)) {}

  // The horizontal edge above a unit row. The sums wrap at 16 bits, as the format has them.
  void smoothTopEdge(int row) const {
    for (int unit = 0; unit < units_; ++unit) {
      const I16x8 entry = entryOf(row, unit);
      unroll<kUnitWidth / 8>([&](auto octet) {
        const auto shift = [&](int lane) { return topCodeShift(8 * octet + lane); };
        const I16x8 a = pickWeights(entry, shift, [](int) { return kNeighbour; });
        const I16x8 b = pickWeights(entry, shift, [](int) { return kCentre; });
        std::uint16_t* const below = firstSample(row, unit) + 8 * octet;
        const I16x8 p = I16x8::load(below - stride_);
        const I16x8 q = I16x8::load(below);
        const I16x8 newP = a * (I16x8::load(below - 2 * stride_) + q) + b * p;
        const I16x8 newQ = a * (p + I16x8::load(below + stride_)) + b * q;
        shiftRightLogical(newP, 4).store(below - stride_);
        shiftRightLogical(newQ, 4).store(below);
      });
    }
  }

  // The vertical edges to the right of both blocks, in every unit of a row but the last.
  void smoothRightEdges(int row) const {
    for (int unit = 0; unit + 1 < units_; ++unit) {
      const I16x8 entry = entryOf(row, unit);
      unroll<2>([&](auto half) {
        const auto shift = [&](int lane) { return rightCodeShift(lane / 4, half); };
        const auto outer = [](int lane) { return lane % 4 == 0 || lane % 4 == 3; };
        const I16x8 sameSide =
            pickWeights(entry, shift, [&](int lane) { return outer(lane) ? kNeighbour : kCentre; });
        const I16x8 otherSide =
            pickWeights(entry, shift, [&](int lane) { return outer(lane) ? kNeighbour : kNone; });
        for (int y = half * BlockHeight / 2; y < (half + 1) * BlockHeight / 2; ++y) {
          smoothTwoEdges(firstSample(row, unit) + y * stride_, sameSide, otherSide);
        }
      });
    }
  }

 private:
  static constexpr int kUnitWidth = 2 * BlockWidth;
  static constexpr int kEntryBytes = static_cast<int>(Source);
  static constexpr std::int16_t kFixedWeights = 8 << 8 | 4;

  // Byte-shuffle indices that widen a weight of code 0, or nothing, to a 16-bit lane.
  static constexpr int kNeighbour = 0x8000, kCentre = 0x8001, kNone = 0x8080;

  // A byte entry holds, from the top: P0's top edge and right edge, then those of P1. A word entry
  // has a byte per block: the two halves of its top edge, then the two of its right edge.
  static constexpr int topCodeShift(int column) {
    const int block = column / BlockWidth;
    if (Source != EdgeSource::kWordMap) return 6 - 4 * block;
    return 8 * block + (column % BlockWidth < BlockWidth / 2 ? 6 : 4);
  }

  static constexpr int rightCodeShift(int block, int half) {
    return Source != EdgeSource::kWordMap ? 4 - 4 * block : 8 * block + 2 - 2 * half;
  }

  std::uint16_t* firstSample(int row, int unit) const {
    return plane_ + row * BlockHeight * stride_ + unit * kUnitWidth;
  }

  I16x8 entryOf(int row, int unit) const {
    std::int16_t entry = 0;
    if constexpr (kEntryBytes > 0) {
      std::memcpy(&entry, map_ + (row * mapPitch_ + unit) * kEntryBytes, kEntryBytes);
    }
    return I16x8::splat(entry);
  }

  // Each lane takes weight which(lane) of the code at bit shift(lane) of the entry.
  I16x8 pickWeights(I16x8 entry, auto shift, auto which) const {
    const auto lanes = [](auto f) {
      return I16x8::of(f(0), f(1), f(2), f(3), f(4), f(5), f(6), f(7));
    };
    const I16x8 toTop = lanes([&](int lane) { return 1 << (14 - shift(lane)); });
    const I16x8 codes = shiftRightLogical(entry * toTop, 14);
    return shuffleBytes(weights_, bitCast<I8x16>(codes + codes + lanes(which)));
  }

  // One sample row of a unit, as p' p q q' of both edges. Here the sums have 32 bits. No sample
  // exceeds 4095, as the horizontal edges keep 12 bits, so they can be taken as signed.
  static void smoothTwoEdges(std::uint16_t* row, I16x8 sameSide, I16x8 otherSide) {
    const I8x16 swapSides = I8x16::of(4, 5, 6, 7, 0, 1, 2, 3, 12, 13, 14, 15, 8, 9, 10, 11);
    const I8x16 lowWords = I8x16::of(0, 1, 4, 5, 8, 9, 12, 13, 0, 0, 0, 0, 0, 0, 0, 0);
    const I16x8 samples = loadTwo64<I16x8>(row + kUnitWidth - 2, row + BlockWidth - 2);
    const I32x4 sums =
        mulAddPairs(samples, sameSide) + mulAddPairs(shuffleBytes(samples, swapSides), otherSide);
    const std::int64_t both = low64(shuffleBytes(sums >> 4, lowWords));
    const std::int64_t second = both >> 32;
    std::memcpy(row + BlockWidth - 1, &both, 4);
    std::memcpy(row + kUnitWidth - 1, &second, 4);
  }

  std::uint16_t* plane_;
  std::ptrdiff_t stride_;
  int units_;
  const std::uint8_t* map_;
  std::ptrdiff_t mapPitch_;
  I16x8 weights_;
};

// Horizontal edges come first. The format leaves out the tile's border, and the vertical edges of
// its first and last unit rows and of each row's last unit.
template <int BlockWidth, int BlockHeight, EdgeSource Source>
[[gnu::flatten]] void deblock(const TileContext& tile) {
  if (Source != EdgeSource::kFixed && tile.edgeMap == nullptr) return;
  const Deblocker<BlockWidth, BlockHeight, Source> deblocker(tile);
  for (int row = 1; row < tile.unitRows; ++row) {
    deblocker.smoothTopEdge(row);
    if (row >= 2) deblocker.smoothRightEdges(row - 1);
  }
}

using DeblockFunction = void (*)(const TileContext&);

inline constexpr DeblockFunction deblockFixed8x8 = deblock<8, 8, EdgeSource::kFixed>;
inline constexpr DeblockFunction deblockByteMap8x8 = deblock<8, 8, EdgeSource::kByteMap>;
inline constexpr DeblockFunction deblockWordMap8x8 = deblock<8, 8, EdgeSource::kWordMap>;
inline constexpr DeblockFunction deblockFixed12x12 = deblock<12, 12, EdgeSource::kFixed>;
inline constexpr DeblockFunction deblockByteMap12x12 = deblock<12, 12, EdgeSource::kByteMap>;
inline constexpr DeblockFunction deblockWordMap12x12 = deblock<12, 12, EdgeSource::kWordMap>;
inline constexpr DeblockFunction deblockFixed12x6 = deblock<12, 6, EdgeSource::kFixed>;
inline constexpr DeblockFunction deblockByteMap12x6 = deblock<12, 6, EdgeSource::kByteMap>;
inline constexpr DeblockFunction deblockWordMap12x6 = deblock<12, 6, EdgeSource::kWordMap>;

}  // namespace kelvarn
