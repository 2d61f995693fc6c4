// Reading 16-bit samples as the values that reconstruction and scaling work on.
#pragma once

#include <cstdint>

#include "colour/decode_curve.h"
#include "kelvarn/output_params.h"

namespace kelvarn {

// A level of OutputParams as the 16-bit reconstructions take it: truncated, the low 16 bits.
inline std::int16_t truncatedLevel(float level) {
  return static_cast<std::int16_t>(low32(truncateToInt(F32x4::splat(level))));
}

// Samples as they are stored or, if Decoded, through the curve.
template <bool Decoded>
class SampleValues {
 public:
  explicit SampleValues(const OutputParams& params) : curve_(params.decodeCurve) {}

  F32x8 load(const std::uint16_t* plane0) const { return luma(loadAsFloat(plane0)); }

  F32x8 load(const std::int16_t* colour) const {
    return Decoded ? decodeChromaCurve(loadAsFloat(colour), curve_) : loadAsFloat(colour);
  }

  // Every other one of sixteen samples, from the first or from the second.
  F32x8 loadEven(const std::uint16_t* plane0) const {
    return luma(toFloat(evenSamples(I16x16::load(plane0))));
  }
  F32x8 loadOdd(const std::uint16_t* plane0) const {
    return luma(toFloat(oddSamples(I16x16::load(plane0))));
  }

 private:
  F32x8 luma(F32x8 x) const { return Decoded ? decodeLumaCurve(x, curve_) : x; }

  DecodeCurve curve_;
};

// How much a plane-0 value weighs in a ratio: its height above black, but never under the floor.
class Level {
 public:
  Level(float black, float floor) : black_(F32x8::splat(black)), floor_(F32x8::splat(floor)) {}

  F32x8 operator()(F32x8 value) const { return max(value - black_, floor_); }

 private:
  F32x8 black_, floor_;
};

}  // namespace kelvarn
