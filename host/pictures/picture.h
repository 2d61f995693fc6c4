// 8-bit pictures: what the demo starts from and ends with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kelvarn/orient.h"

namespace host {

// Tightly packed 'rgba'.
struct Picture {
  explicit Picture(kelvarn::ImageSize size = {})
      : size(size), bytes(std::size_t{4} * size.width * size.height) {}

  std::uint8_t* at(int x, int y) { return &bytes[offset(x, y)]; }
  const std::uint8_t* at(int x, int y) const { return &bytes[offset(x, y)]; }
  std::size_t offset(int x, int y) const {
    return (static_cast<std::size_t>(y) * size.width + x) * 4;
  }

  kelvarn::ImageSize size;
  std::vector<std::uint8_t> bytes;
};

// "W x H", as the demo's lines give a size.
std::string sizeText(kelvarn::ImageSize size);

// Colour patches, ramps and fine detail.
Picture makeChart(kelvarn::ImageSize size);

// Is given the picture's size as its file's header gives it, before anything of that size is
// made or read, and throws to refuse it.
using SizeCheck = std::function<void(kelvarn::ImageSize)>;

// These throw std::runtime_error with one line that names the file and what is wrong, but for
// what `check` throws, and std::bad_alloc when memory runs out.
// A PNG or JPEG, refused if cut short or damaged, or if it holds more bytes than any picture of
// its size would.
Picture readPicture(const std::string& path, const SizeCheck& check);
// Whether the file can be written, found out without changing it or leaving a new one.
void checkWritable(const std::string& path);
void writePng(const Picture& picture, const std::string& path);

// The top-left corner.
Picture cropped(const Picture& picture, kelvarn::ImageSize size);

}  // namespace host
