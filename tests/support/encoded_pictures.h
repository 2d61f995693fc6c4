// Pictures as PNG and JPEG files hold them, made here so that the tests carry no files.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "picture.h"

namespace kelvarn::test {

enum class Encoding { kPng, kBaselineJpeg, kProgressiveJpeg };

// Progressive JPEG takes libjpeg-turbo, which the Windows build has not.
std::span<const Encoding> encodingsOfThisBuild();

std::vector<std::uint8_t> encoded(const host::Picture& picture, Encoding encoding);

// The first `percent` % of the bytes.
void writeStart(std::span<const std::uint8_t> bytes, int percent, const std::string& path);

}  // namespace kelvarn::test
