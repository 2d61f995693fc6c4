// Filling blocks with noise, which stays wherever the stream codes nothing.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "decode/noise_maps.h"
#include "simd/simd.h"

namespace kelvarn {

// xoroshiro128+ with the constants 55, 14 and 36.
struct NoiseState {
  std::uint64_t s0, s1;

  std::uint64_t step() {
    const std::uint64_t output = s0 + s1;
    const std::uint64_t mixed = s0 ^ s1;
    s0 = std::rotl(s0, 55) ^ mixed ^ mixed << 14;
    s1 = std::rotl(mixed, 36);
    return output;
  }
};

// Random bytes to values of -26 to 26, the small ones more often. Bit 7 is the sign.
template <class Bytes>
Bytes mapNoiseBytes(Bytes bytes) {
  const auto fold = [](Bytes y, std::int8_t above, std::int8_t by) {
    return y - ((y > Bytes::splat(above)) & Bytes::splat(by));
  };
  return applySign(fold(fold(fold(bytes & Bytes::splat(63), 57, 57), 45, 45), 26, 27), bytes);
}

inline I8x16 mapNoiseBytes16(I8x16 bytes) { return mapNoiseBytes(bytes); }

inline I8x16 randomBytes16(NoiseState& state) {
  const std::uint64_t first = state.step();
  return bitCast<I8x16>(fromWords(state.step(), first));
}

inline void advanceNoiseState2(NoiseState& state) { randomBytes16(state); }

inline I8x16 drawNoiseBytes16(NoiseState& state) { return mapNoiseBytes16(randomBytes16(state)); }

inline I8x32 drawNoiseBytes32(NoiseState& state) {
  const I8x16 first = randomBytes16(state);
  return mapNoiseBytes(combine(randomBytes16(state), first));
}

// The generator of one map. A chunk is sixteen lanes, as far as a byte shuffle reaches; a group is
// the sixteen coefficients of one vector. The shuffles between them follow from the map.
template <const NoiseMap& Map>
class NoiseGenerator {
 public:
  explicit NoiseGenerator(const NoiseAmplitudeTable& table) {
    if constexpr (Map.steps > 0) {
      for (int i = 0; i < Map.size; ++i) amplitudes_[i] = table[Map.places[i].amplitudeEntry];
    }
  }

  // Writes Map.size coefficients.
  void fill(std::int16_t* coefficients, NoiseState& state) const {
    std::array<I8x16, kChunks> values;
    unroll<(kChunks + 1) / 2>([&](auto pair) { draw<2 * pair>(values.data(), state); });
    unroll<kGroups>([&](auto group) {
      constexpr int kCount = std::min(16, Map.size - 16 * group);
      storeLow<2 * kCount>(coefficients + 16 * group, noiseOf<group>(values.data()));
    });
  }

 private:
  static constexpr int kChunks = Map.steps / 2;
  static constexpr int kGroups = (Map.size + 15) / 16;

  static constexpr bool takesFrom(int chunk, int position) {
    return position < Map.size && Map.places[position].noisy &&
           Map.places[position].lane / 16 == chunk;
  }

  static constexpr bool anyTakesFrom(int chunk, int firstPosition, int count) {
    for (int i = 0; i < count; ++i) {
      if (takesFrom(chunk, firstPosition + i)) return true;
    }
    return false;
  }

  // Moves the chunk's values into the high bytes of the group's coefficients.
  template <int Group, int Chunk>
  static constexpr auto kShuffle = [] {
    std::array<std::int8_t, 32> indices{};
    indices.fill(-1);
    for (int i = 0; i < 16; ++i) {
      if (takesFrom(Chunk, 16 * Group + i))
        indices[2 * i + 1] = Map.places[16 * Group + i].lane % 16;
    }
    return indices;
  }();

  // Draws this chunk and the next, forming only values that have a place.
  template <int Chunk>
  static void draw(I8x16* values, NoiseState& state) {
    if constexpr (anyTakesFrom(Chunk + 1, 0, Map.size)) {
      drawNoiseBytes32(state).store(values + Chunk);
    } else {
      if constexpr (anyTakesFrom(Chunk, 0, Map.size)) {
        values[Chunk] = drawNoiseBytes16(state);
      } else {
        advanceNoiseState2(state);
      }
      if constexpr (Chunk + 1 < kChunks) advanceNoiseState2(state);
    }
  }

  template <int Group>
  I16x16 noiseOf(const I8x16* values) const {
    I16x16 placed = I16x16::zero();
    bool any = false;
    unroll<kChunks>([&](auto chunk) {
      if constexpr (anyTakesFrom(chunk, 16 * Group, 16)) {
        const I8x32 indices = I8x32::load(kShuffle<Group, chunk>.data());
        placed = placed | shuffleBytes(loadToBothHalves<I16x16>(values + chunk), indices);
        any = true;
      }
    });
    if (!any) return placed;
    return mulRounded(placed >> (8 - Map.shift), I16x16::load(&amplitudes_[16 * Group]));
  }

  std::array<std::int16_t, 16 * kGroups> amplitudes_{};  // in the order of the coefficients
};

}  // namespace kelvarn
