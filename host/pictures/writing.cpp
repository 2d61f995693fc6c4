#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "pictures/picture.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace host {

void checkWritable(const std::string& path) {
  const bool existed = std::filesystem::exists(path);
  std::FILE* const file = std::fopen(path.c_str(), existed ? "r+b" : "wb");
  if (file == nullptr)
    throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
  std::fclose(file);
  if (!existed) std::filesystem::remove(path);
}

void writePng(const Picture& picture, const std::string& path) {
  const auto [width, height] = picture.size;
  if (!stbi_write_png(path.c_str(), width, height, 4, picture.bytes.data(), 0)) {
    throw std::runtime_error("cannot write " + path);
  }
}

}  // namespace host
