// Table look-ups, eight at a time.
//
// They are plain loads and blends. The gather instructions cost more than that on most processors
// and fetch one entry where a wider load brings its neighbours too. The indices come from memory,
// since that is the cheapest way from a vector into address registers.
#pragma once

#include <array>
#include <cstring>

#include "simd/compose.h"

namespace kelvarn::simd {

// An entry of any four-byte type, or two neighbouring ones, in every lane.
template <class V>
V splatFrom(const void* from) {
  typename V::Lane lane;
  std::memcpy(&lane, from, sizeof lane);
  return V::splat(lane);
}

// Lane i is table[indices[i]].
inline I32x8 lookUp(const std::uint32_t* table, const std::uint32_t* indices) {
  I32x8 result = splatFrom<I32x8>(table + indices[0]);
  unroll<7>([&](auto i) {
    result = blendLanes<2 << i>(result, splatFrom<I32x8>(table + indices[i + 1]));
  });
  return result;
}

// table[indices[i]] and table[indices[i] + 1], as floats.
inline std::array<F32x8, 2> lookUpPairs(const std::uint32_t* table, const std::uint32_t* indices) {
  const auto pair = [&](int i) { return bitCast<F32x8>(splatFrom<I64x4>(table + indices[i])); };
  const auto fourPairs = [&](int i) {
    return blendLanes<0xF0>(blendLanes<0xCC>(pair(i), pair(i + 1)),
                            blendLanes<0xCC>(pair(i + 4), pair(i + 5)));
  };
  const F32x8 first = fourPairs(0);
  const F32x8 second = fourPairs(2);
  return {shuffle<0, 2, 0, 2>(first, second), shuffle<1, 3, 1, 3>(first, second)};
}

// table[indices[i]] to table[indices[i] + 3].
inline std::array<F32x8, 4> lookUpQuads(const float* table, const std::uint32_t* indices) {
  return transpose4(generate<4>(
      [&](auto i) { return loadHalves<F32x8>(table + indices[i + 4], table + indices[i]); }));
}

}  // namespace kelvarn::simd
