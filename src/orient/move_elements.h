// Reversing and transposing elements of a size known at compile time.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "simd/simd.h"

namespace kelvarn {

// `a` is a power of two.
constexpr std::ptrdiff_t alignDown(std::ptrdiff_t x, std::ptrdiff_t a) { return x & -a; }

// How elements of one size sit in a vector: kPerHalf of them in each half, in lanes of kSlot bytes.
// Sizes that are no power of two are spread out on loading and closed up again on storing.
template <int Size>
struct Elements {
  static constexpr int kSlot = std::bit_ceil(unsigned{Size});
  static constexpr int kPerHalf = 16 / kSlot;
  static constexpr int kPerVector = 2 * kPerHalf;
  static constexpr int kVectorBytes = kPerVector * Size;

  static I32x8 load(const std::uint8_t* from) {
    if constexpr (Size == kSlot) {
      return I32x8::load(from);
    } else {  // 24 bytes, as the first 16 and the last 16
      return shuffleBytes(loadHalves<I32x8>(from + 8, from), I8x32::load(kSpread.data()));
    }
  }

  static void store(std::uint8_t* to, I32x8 v) {
    if constexpr (Size == kSlot) {
      v.store(to);
    } else {
      const I32x8 closed = permute(shuffleBytes(v, loadToBothHalves<I8x32>(kClose.data())),
                                   I32x8::of(0, 1, 2, 4, 5, 6, 0, 0));
      lowHalf(closed).store(to);
      storeLow<8>(to + 16, highHalf(closed));
    }
  }

  static I32x8 reverse(I32x8 v) {
    if constexpr (kSlot == 2) {
      const I8x16 words = I8x16::of(2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13);
      v = shuffleBytes(v, combine(words, words));
    }
    constexpr int kFlip = 8 - std::max(kSlot / 4, 1);
    return permute(v, I32x8::of(0, 1, 2, 3, 4, 5, 6, 7) ^ integerConstant(kFlip));
  }

  using Tile = std::array<I32x8, kPerVector>;

  // Interleaving rows i and i + n / 2, log2(n) times over, transposes the n x n matrix in each
  // half; the four matrices then change places.
  static Tile transpose(Tile tile) {
    for (int round = 1; round < kPerHalf; round *= 2) {
      tile = generate<kPerVector>([&](auto i) {
        constexpr int kFirst = i / kPerHalf * kPerHalf + i % kPerHalf / 2;
        const Slots a = bitCast<Slots>(tile[kFirst]);
        const Slots b = bitCast<Slots>(tile[kFirst + kPerHalf / 2]);
        return bitCast<I32x8>(i % 2 == 0 ? unpackLow(a, b) : unpackHigh(a, b));
      });
    }
    return generate<kPerVector>([&](auto i) {
      const I32x8 a = tile[i % kPerHalf];
      const I32x8 b = tile[i % kPerHalf + kPerHalf];
      return i < kPerHalf ? lowHalves(a, b) : highHalves(a, b);
    });
  }

 private:
  using Slots =
      std::conditional_t<kSlot == 2, I16x16, std::conditional_t<kSlot == 4, I32x8, I64x4>>;

  static constexpr auto kSpread = [] {
    std::array<std::int8_t, 32> indices{};
    for (int i = 0; i < 32; ++i) indices[i] = i % 16 / kSlot * Size + i % kSlot + i / 16 * 4;
    return indices;
  }();

  static constexpr auto kClose = [] {
    std::array<std::int8_t, 16> indices{};
    for (int i = 0; i < 12; ++i) indices[i] = i / Size * kSlot + i % Size;
    return indices;
  }();
};

// Rows of elements; the stride, in bytes, may be negative.
template <class Byte>
struct Rows {
  Byte* first;
  std::ptrdiff_t stride;

  Byte* at(std::ptrdiff_t row, std::ptrdiff_t byte) const { return first + row * stride + byte; }
};

template <int Size>
[[gnu::flatten]] void reverseRow(std::uint8_t* to, const std::uint8_t* from, std::ptrdiff_t count) {
  using E = Elements<Size>;
  const std::ptrdiff_t whole = alignDown(count, E::kPerVector);
  for (std::ptrdiff_t x = 0; x < whole; x += E::kPerVector) {
    E::store(to + (count - E::kPerVector - x) * Size, E::reverse(E::load(from + x * Size)));
  }
  for (std::ptrdiff_t x = whole; x < count; ++x) {
    std::memcpy(to + (count - 1 - x) * Size, from + x * Size, Size);
  }
}

template <int Size>
void transposeOneByOne(Rows<std::uint8_t> to, Rows<const std::uint8_t> from, std::ptrdiff_t rows,
                       std::ptrdiff_t columns) {
  for (std::ptrdiff_t x = 0; x < columns; ++x) {
    for (std::ptrdiff_t y = 0; y < rows; ++y) {
      std::memcpy(to.at(x, y * Size), from.at(y, x * Size), Size);
    }
  }
}

// Element x of source row y becomes element y of destination row x.
template <int Size>
[[gnu::flatten]] void transposeStrip(Rows<std::uint8_t> to, Rows<const std::uint8_t> from,
                                     std::ptrdiff_t rows, std::ptrdiff_t columns) {
  using E = Elements<Size>;
  constexpr int kSide = E::kPerVector;
  if (rows < kSide || columns < kSide) return transposeOneByOne<Size>(to, from, rows, columns);

  // The last tile each way overlaps the one before it. There are more rows on both sides than the
  // processor follows by itself, so it is told what comes next.
  constexpr int kSourceBytesAhead = 128;
  constexpr int kDestinationRowsAhead = std::min(2 * kSide, 16);
  for (std::ptrdiff_t column = 0; column < columns; column += kSide) {
    const std::ptrdiff_t x = std::min(column, columns - kSide);
    for (int i = 0; i < kSide; ++i) {
      prefetch(to.at(x + i, 0), kDestinationRowsAhead * to.stride, rows * Size + kCacheLine - 1);
    }
    const bool newSourceLine = column * Size % kCacheLine < E::kVectorBytes;
    for (std::ptrdiff_t row = 0; row < rows; row += kSide) {
      const std::ptrdiff_t y = std::min(row, rows - kSide);
      for (int i = 0; newSourceLine && i < kSide; ++i) {
        prefetch(from.at(y + i, x * Size), kSourceBytesAhead);
      }
      const typename E::Tile tile =
          E::transpose(generate<kSide>([&](auto i) { return E::load(from.at(y + i, x * Size)); }));
      unroll<kSide>([&](auto i) { E::store(to.at(x + i, y * Size), tile[i]); });
    }
  }
}

}  // namespace kelvarn
