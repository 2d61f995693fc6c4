// Pictures as PNG and JPEG files hold them, made here so that the tests carry no files.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pictures/picture.h"

namespace kelvarn::test {

enum class Encoding { kPng, kBaselineJpeg, kProgressiveJpeg, kCmykJpeg };

// Progressive and CMYK JPEG take libjpeg-turbo's TurboJPEG interface, which the Windows build does
// not link.
std::span<const Encoding> encodingsOfThisBuild();

std::vector<std::uint8_t> encoded(const host::Picture& picture, Encoding encoding);

// A chunk of a PNG file: its data, which its CRC follows.
struct PngChunk {
  std::size_t start, length;
};
PngChunk findChunk(std::span<const std::uint8_t> png, std::string_view type);
// Gives the chunk the CRC of its type and data as they are now.
void mendCrc(std::vector<std::uint8_t>& png, PngChunk chunk);

// Where the first marker of this code stands in a JPEG: its 0xFF.
std::size_t findMarker(std::span<const std::uint8_t> jpeg, std::uint8_t code);

// The same file with a header that claims another size, under a CRC that matches in a PNG.
std::vector<std::uint8_t> claimingSize(std::vector<std::uint8_t> file, kelvarn::ImageSize size);

// The first `percent` % of the bytes.
void writeStart(std::span<const std::uint8_t> bytes, int percent, const std::string& path);

// Any size, as a reader's header gives it, is taken.
inline const host::SizeCheck kAnySize = [](kelvarn::ImageSize) {};

// What reading the picture file throws, or nothing where it is read.
std::string failureOf(const std::string& path);

}  // namespace kelvarn::test
