// What every test needs: the library, and seeded random input.
#pragma once

#include <array>
#include <cstdint>
#include <random>

#include "kelvarn/kelvarn.h"

namespace kelvarn::test {

inline const KelvarnServices& library() { return *GetKelvarn(); }

// A literal's closing zero makes the fifth char, so a code that is not four characters long does
// not compile.
constexpr ResourceFormat formatOf(const char (&code)[5]) {
  return static_cast<ResourceFormat>(fourCharacterCode(code));
}

inline constexpr std::array kOutputFormats = {
    formatOf("rgba"), formatOf("bgra"), formatOf("16il"), formatOf("16al"), formatOf("16la"),
    formatOf("16pl"), formatOf("f32s"), formatOf("f32l"), formatOf("f32a"), formatOf("f32p")};
inline constexpr std::array kHalfFormats = {formatOf("f16s"), formatOf("f16l"), formatOf("f16a"),
                                            formatOf("f16p")};
inline constexpr ResourceFormat kUnknownFormat = formatOf("RGBA");

// The ten output formats come first and the four half formats after them, so all[12] is
// kHalfFormats[2]. The 14 and the 10 have to change with the lengths of those arrays.
inline constexpr auto kAllFormats = [] {
  std::array<ResourceFormat, 14> all{};
  for (int i = 0; i < 14; ++i) all[i] = i < 10 ? kOutputFormats[i] : kHalfFormats[i - 10];
  return all;
}();

class Random {
 public:
  explicit Random(unsigned seed) : engine_(seed) {}

  std::uint32_t bits() { return engine_(); }
  // Both ends can come up: between(0, 2) takes the bits modulo 3.
  int between(int least, int most) { return least + static_cast<int>(bits() % (most - least + 1)); }
  // Keeps the upper 24 bits, as many as a float holds exactly.
  float real(float least, float most) { return least + (most - least) * (bits() >> 8) * 0x1p-24f; }
  bool oneIn(int n) { return bits() % n == 0; }

  template <class Range>
  void fill(Range&& range, int least, int most) {
    for (auto& value : range) value = between(least, most);
  }

 private:
  // The standard defines this engine's output for a seed, so a failing seed can be repeated
  // elsewhere.
  std::mt19937 engine_;
};

}  // namespace kelvarn::test
