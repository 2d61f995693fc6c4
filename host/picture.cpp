/*
 * Loads PNG or JPEG files as 8-bit RGBA pictures, writes pictures out as PNG, cuts out a top-left
 * corner and measures how far two pictures differ.
 */
#include "picture.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace host {

Picture readPicture(const std::string& path) {
  kelvarn::ImageSize size{};
  // The 4 makes stb_image give RGBA whatever channels the file stores, which the copy below counts
  // on.
  const std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
      stbi_load(path.c_str(), &size.width, &size.height, nullptr, 4), stbi_image_free);
  if (!pixels) throw std::runtime_error("cannot read " + path + " as a PNG or JPEG picture");
  Picture picture(size);
  std::copy_n(pixels.get(), picture.bytes.size(), picture.bytes.begin());
  return picture;
}

void writePng(const Picture& picture, const std::string& path) {
  const auto [width, height] = picture.size;
  if (!stbi_write_png(path.c_str(), width, height, 4, picture.bytes.data(), 0)) {
    throw std::runtime_error("cannot write " + path);
  }
}

// The size must fit within the picture, as rows are copied unclipped.
Picture cropped(const Picture& picture, kelvarn::ImageSize size) {
  Picture corner(size);
  for (int y = 0; y < size.height; ++y)
    std::copy_n(picture.at(0, y), 4 * size.width, corner.at(0, y));
  return corner;
}

// In decibels, for pictures of equal size: identical ones give infinity, and colour bytes all off
// by 1 give about 48.13.
double psnr(const Picture& a, const Picture& b) {
  double squares = 0;
  for (std::size_t i = 0; i < a.bytes.size(); ++i) {
    // Alpha adds no error, so the mean below counts 3 bytes of every 4.
    const int error = i % 4 == 3 ? 0 : a.bytes[i] - b.bytes[i];
    squares += error * error;
  }
  return 10 * std::log10(255.0 * 255.0 * (a.bytes.size() / 4 * 3) / squares);
}

}  // namespace host
