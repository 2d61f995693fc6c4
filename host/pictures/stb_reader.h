// stb_image, which the Windows build reads both kinds of picture with. Each reader compiles its
// own copy for its own kind alone, so that what the copy reports failing is that kind's decoder.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "pictures/picture.h"

namespace host {

// The functions of one copy.
struct StbDecoder {
  unsigned char* (*load)(const unsigned char* bytes, int length, int* width, int* height,
                         int* channels, int wanted);
  void (*free)(void* pixels);
  const char* (*failure)();
};

// What a reader says of a picture whose header gives a size beyond what stb_image reads.
std::string largerThanStbReads(kelvarn::ImageSize size, const std::string& limit);

// 'rgba' of the size that the header gave.
Picture decodeWithStb(const StbDecoder& stb, std::span<const std::uint8_t> bytes,
                      kelvarn::ImageSize size);

}  // namespace host
