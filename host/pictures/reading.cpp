#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <span>
#include <stdexcept>
#include <vector>

#include "pictures/decoders.h"
#include "pictures/picture.h"

namespace host {
namespace {

std::vector<std::uint8_t> fileBytes(const std::string& path) {
  if (!std::filesystem::exists(path)) throw std::runtime_error("there is no such file");
  if (std::filesystem::is_directory(path)) throw std::runtime_error("it is a directory");
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("it cannot be opened");
  return {std::istreambuf_iterator<char>(file), {}};
}

bool startsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> start) {
  return bytes.size() >= start.size() && std::equal(start.begin(), start.end(), bytes.begin());
}

Picture decodePicture(std::span<const std::uint8_t> bytes) {
  if (startsWith(bytes, {0xFF, 0xD8, 0xFF})) return decodeJpeg(bytes);
  if (startsWith(bytes, {0x89, 'P', 'N', 'G'})) {
    walkPngChunks(bytes);
    return decodePng(bytes);
  }
  throw std::runtime_error("it is neither a PNG nor a JPEG picture");
}

}  // namespace

Picture readPicture(const std::string& path) {
  try {
    return decodePicture(fileBytes(path));
  } catch (const std::runtime_error& error) {
    throw std::runtime_error("cannot read " + path + ": " + error.what());
  }
}

}  // namespace host
