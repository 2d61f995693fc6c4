// The pixel formats of finished images.
//
// Images are tightly packed. An interleaved image is `height` rows of width x bytesPerPixel
// bytes; a planar image is three planes (red, green, blue) of width x height samples, one after
// another. Integer samples are unsigned and little-endian.
#pragma once

#include <cstdint>

namespace kelvarn {

// A four-character code, the first character in the most significant byte.
constexpr std::uint32_t fourCharacterCode(const char (&text)[5]) {
  std::uint32_t code = 0;
  for (int i = 0; i < 4; ++i) code = code << 8 | static_cast<std::uint8_t>(text[i]);
  return code;
}

// The half-float formats have no output kernel; converters and resizers take all fourteen.
enum class ResourceFormat : std::uint32_t {
  kRgba = fourCharacterCode("rgba"),  // 8-bit R, G, B, A
  kBgra = fourCharacterCode("bgra"),  // 8-bit B, G, R, A
  k16il = fourCharacterCode("16il"),  // 16-bit R, G, B
  k16al = fourCharacterCode("16al"),  // 16-bit R, G, B, A
  k16la = fourCharacterCode("16la"),  // 16-bit B, G, R, A
  k16pl = fourCharacterCode("16pl"),  // 16-bit planes
  kF16s = fourCharacterCode("f16s"),  // half-float R, G, B
  kF16l = fourCharacterCode("f16l"),  // half-float R, G, B, A
  kF16a = fourCharacterCode("f16a"),  // half-float B, G, R, A
  kF16p = fourCharacterCode("f16p"),  // half-float planes
  kF32s = fourCharacterCode("f32s"),  // float R, G, B
  kF32l = fourCharacterCode("f32l"),  // float R, G, B, A
  kF32a = fourCharacterCode("f32a"),  // float B, G, R, A
  kF32p = fourCharacterCode("f32p"),  // float planes
};

// The fields run from the least significant bit up.
struct FormatInfo {
  std::uint16_t blueFirst : 1;
  std::uint16_t planar : 1;
  std::uint16_t floatSamples : 1;
  std::uint16_t halfFloat : 1;  // set together with floatSamples
  std::uint16_t channelBytes : 4;
  std::uint16_t channels : 3;
  std::uint16_t pixelBytes : 5;  // of a planar format: its three planes together
};
static_assert(sizeof(FormatInfo) == 2);

// All zero for a code outside the fourteen.
constexpr FormatInfo describeFormat(ResourceFormat format) {
  switch (format) {
    case ResourceFormat::kRgba: return {0, 0, 0, 0, 1, 4, 4};
    case ResourceFormat::kBgra: return {1, 0, 0, 0, 1, 4, 4};
    case ResourceFormat::k16il: return {0, 0, 0, 0, 2, 3, 6};
    case ResourceFormat::k16al: return {0, 0, 0, 0, 2, 4, 8};
    case ResourceFormat::k16la: return {1, 0, 0, 0, 2, 4, 8};
    case ResourceFormat::k16pl: return {0, 1, 0, 0, 2, 3, 6};
    case ResourceFormat::kF16s: return {0, 0, 1, 1, 2, 3, 6};
    case ResourceFormat::kF16l: return {0, 0, 1, 1, 2, 4, 8};
    case ResourceFormat::kF16a: return {1, 0, 1, 1, 2, 4, 8};
    case ResourceFormat::kF16p: return {0, 1, 1, 1, 2, 3, 6};
    case ResourceFormat::kF32s: return {0, 0, 1, 0, 4, 3, 12};
    case ResourceFormat::kF32l: return {0, 0, 1, 0, 4, 4, 16};
    case ResourceFormat::kF32a: return {1, 0, 1, 0, 4, 4, 16};
    case ResourceFormat::kF32p: return {0, 1, 1, 0, 4, 3, 12};
  }
  return {};
}

constexpr unsigned bytesPerPixel(ResourceFormat format) {
  return describeFormat(format).pixelBytes;
}

constexpr unsigned bytesPerChannel(ResourceFormat format) {
  return describeFormat(format).channelBytes;
}

constexpr bool isPlanar(ResourceFormat format) { return describeFormat(format).planar != 0; }

constexpr int planeCount(ResourceFormat format) { return isPlanar(format) ? 3 : 1; }

// The bytes from one pixel to the next within a row: a whole pixel, or one sample of a plane.
constexpr unsigned bytesPerElement(ResourceFormat format) {
  return isPlanar(format) ? bytesPerChannel(format) : bytesPerPixel(format);
}

}  // namespace kelvarn
