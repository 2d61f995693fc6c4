// stb_image, which the Windows build reads both kinds of picture with. Each reader compiles its
// own copy for its own kind alone, so that what the copy reports failing is that kind's decoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "pictures/picture.h"

namespace host {

// The functions of one copy, and what its reader says where stb_image fails without a reason,
// as it does on some damage.
struct StbDecoder {
  unsigned char* (*load)(const unsigned char* bytes, int length, int* width, int* height,
                         int* channels, int wanted);
  void (*free)(void* pixels);
  // Why the copy last failed on this thread, if it said, and no reason from then on: a failure
  // without one would be told another picture's reason.
  const char* (*takeFailure)();
  const char* unexplained;
};

// The allocator of every copy, which notes where memory runs out: stb_image does not always say
// so, and fails without a reason or with another.
void* stbAllocate(std::size_t bytes);
void* stbReallocate(void* memory, std::size_t bytes);
void stbFree(void* memory);

// What a reader says of a picture whose header gives a size beyond what stb_image reads.
std::string largerThanStbReads(kelvarn::ImageSize size, const std::string& limit);

// 'rgba' of the size that the header gave.
Picture decodeWithStb(const StbDecoder& stb, std::span<const std::uint8_t> bytes,
                      kelvarn::ImageSize size);

}  // namespace host
