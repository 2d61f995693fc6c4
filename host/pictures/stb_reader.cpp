// Where there is neither libjpeg-turbo nor libpng (MinGW has neither), stb_image decodes both
// kinds of picture. It checks no zlib checksum, so a PNG whose image data is changed under a
// matching CRC is seen only where the changed stream no longer decodes.
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

#include "pictures/decoders.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_FAILURE_USERMSG
#include <stb_image.h>

namespace host {

Picture decodeWithStb(std::span<const std::uint8_t> bytes) {
  kelvarn::ImageSize size{};
  const std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
      stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &size.width, &size.height,
                            nullptr, 4),
      stbi_image_free);
  if (!pixels) throw std::runtime_error(stbi_failure_reason());
  Picture picture(size);
  std::copy_n(pixels.get(), picture.bytes.size(), picture.bytes.begin());
  return picture;
}

Picture decodePng(std::span<const std::uint8_t> bytes) {
  try {
    return decodeWithStb(bytes);
  } catch (const std::runtime_error& error) {
    throw std::runtime_error(std::string("its PNG data is damaged: ") + error.what());
  }
}

}  // namespace host
