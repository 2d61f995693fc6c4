// Putting finished channels into the byte layout of a format.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "kelvarn/formats.h"
#include "simd/simd.h"

namespace kelvarn {

// Red, green and blue.
template <class V>
using Channels = std::array<V, 3>;

// With n lanes to a half, a half's pixels fill three parts of n samples each. Sample j of part k
// is channel (kn + j) % 3. n and 3 have no common factor, so a channel has each place j in exactly
// one part: one shuffle per channel serves all three, and the parts are blends.
template <class V>
struct ThreeWayInterleave {
  static constexpr int kPerHalf = V::kLanes / 2;
  static constexpr int kLaneBytes = sizeof(typename V::Lane);

  template <int Channel>
  static constexpr auto kShuffle = [] {
    std::array<std::int8_t, 16> indices{};
    for (int byte = 0; byte < 16; ++byte) {
      const int place = (byte / kLaneBytes * 3 + Channel) % kPerHalf;
      indices[place * kLaneBytes + byte % kLaneBytes] = static_cast<std::int8_t>(byte);
    }
    return indices;
  }();

  static constexpr int placesOf(int channel, int part) {
    int mask = 0;
    for (int i = 0; i < 8; ++i) mask |= ((part * kPerHalf + i % kPerHalf) % 3 == channel) << i;
    return mask;
  }

  static void store(std::uint8_t* to, const Channels<V>& channels) {
    const Channels<V> placed = generate<3>([&](auto c) {
      return shuffleBytes(channels[c], loadToBothHalves<I8x32>(kShuffle<c>.data()));
    });
    unroll<3>([&](auto part) {
      const V firstTwo = blendLanes<placesOf(1, part)>(placed[0], placed[1]);
      storeHalves(to + 48 + 16 * part, to + 16 * part,
                  blendLanes<placesOf(2, part)>(firstTwo, placed[2]));
    });
  }
};

template <ResourceFormat Format, class V>
Channels<V> inStoredOrder(const Channels<V>& rgb) {
  return describeFormat(Format).blueFirst ? Channels<V>{rgb[2], rgb[1], rgb[0]} : rgb;
}

template <class V>
void storePlanes(std::uint8_t* to, std::size_t planeSize, const Channels<V>& rgb) {
  unroll<3>([&](auto c) { rgb[c].store(to + c * planeSize * sizeof(typename V::Lane)); });
}

template <class V, std::size_t Count>
void storeInOrder(std::uint8_t* to, const std::array<V, Count>& vectors) {
  unroll<Count>([&](auto i) { vectors[i].store(to + i * V::kBytes); });
}

// Eight pixels of a float format.
template <ResourceFormat Format>
void storeFloats(std::uint8_t* to, std::size_t planeSize, const Channels<F32x8>& rgb) {
  if constexpr (isPlanar(Format)) {
    storePlanes(to, planeSize, rgb);
  } else if constexpr (describeFormat(Format).channels == 3) {
    ThreeWayInterleave<I32x8>::store(to,
                                     generate<3>([&](auto c) { return bitCast<I32x8>(rgb[c]); }));
  } else {
    const auto [first, second, third] = inStoredOrder<Format>(rgb);
    const auto [p0, p1, p2, p3] = transpose4({first, second, third, kOne});
    storeInOrder(to, std::array{lowHalves(p0, p1), lowHalves(p2, p3), highHalves(p0, p1),
                                highHalves(p2, p3)});
  }
}

// Eight pixels of an 8-bit format, saturated.
template <ResourceFormat Format>
I32x8 packBytes(const Channels<I32x8>& rgb) {
  const auto [first, second, third] = inStoredOrder<Format>(rgb);
  const I8x16 byPixel = I8x16::of(0, 4, 8, -1, 1, 5, 9, -1, 2, 6, 10, -1, 3, 7, 11, -1);
  const I8x32 byChannel = packUnsigned(pack(first, second), pack(third, third));
  return bitCast<I32x8>(shuffleBytes(byChannel, combine(byPixel, byPixel))) | kOpaqueAlpha;
}

// Sixteen pixels of an integer format, saturated.
template <ResourceFormat Format>
void storeCodes(std::uint8_t* to, std::size_t planeSize, const Channels<I32x8>& left,
                const Channels<I32x8>& right) {
  if constexpr (bytesPerChannel(Format) == 1) {
    storeInOrder(to, std::array{packBytes<Format>(left), packBytes<Format>(right)});
  } else if constexpr (describeFormat(Format).channels == 4) {
    const auto [first, second, third] =
        inStoredOrder<Format>(generate<3>([&](auto c) { return packUnsigned(left[c], right[c]); }));
    const I16x16 alpha = I16x16::splat(-1);
    storeInOrder(to, interleave(bitCast<I32x8>(unpackLow(first, second)),
                                bitCast<I32x8>(unpackLow(third, alpha))));
    storeInOrder(to + 64, interleave(bitCast<I32x8>(unpackHigh(first, second)),
                                     bitCast<I32x8>(unpackHigh(third, alpha))));
  } else {
    const Channels<I16x16> rgb =
        generate<3>([&](auto c) { return narrowTo<std::uint16_t>(left[c], right[c]); });
    if constexpr (isPlanar(Format)) {
      storePlanes(to, planeSize, rgb);
    } else {
      ThreeWayInterleave<I16x16>::store(to, rgb);
    }
  }
}

}  // namespace kelvarn
