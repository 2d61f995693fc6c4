#include "support/encoded_pictures.h"

#include <stb_image_write.h>

#include <fstream>
#include <memory>
#include <stdexcept>

#ifdef KELVARN_TEST_TURBOJPEG
#include <turbojpeg.h>
#endif

namespace kelvarn::test {
namespace {

#ifdef KELVARN_TEST_TURBOJPEG
constexpr Encoding kEncodings[] = {Encoding::kPng, Encoding::kBaselineJpeg,
                                   Encoding::kProgressiveJpeg};

std::vector<std::uint8_t> progressiveJpeg(const host::Picture& picture) {
  const std::unique_ptr<void, int (*)(tjhandle)> encoder(tjInitCompress(), tjDestroy);
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  if (tjCompress2(encoder.get(), picture.bytes.data(), picture.size.width, 0, picture.size.height,
                  TJPF_RGBA, &jpeg, &size, TJSAMP_420, 90, TJFLAG_PROGRESSIVE) != 0) {
    throw std::runtime_error(tjGetErrorStr2(encoder.get()));
  }
  const std::unique_ptr<unsigned char, void (*)(unsigned char*)> owned(jpeg, tjFree);
  return {jpeg, jpeg + size};
}
#else
constexpr Encoding kEncodings[] = {Encoding::kPng, Encoding::kBaselineJpeg};

std::vector<std::uint8_t> progressiveJpeg(const host::Picture&) {
  throw std::logic_error("this build cannot encode progressive JPEG");
}
#endif

void append(void* context, void* data, int size) {
  auto& bytes = *static_cast<std::vector<std::uint8_t>*>(context);
  bytes.insert(bytes.end(), static_cast<std::uint8_t*>(data),
               static_cast<std::uint8_t*>(data) + size);
}

}  // namespace

std::span<const Encoding> encodingsOfThisBuild() { return kEncodings; }

std::vector<std::uint8_t> encoded(const host::Picture& picture, Encoding encoding) {
  if (encoding == Encoding::kProgressiveJpeg) return progressiveJpeg(picture);
  std::vector<std::uint8_t> bytes;
  const auto [width, height] = picture.size;
  const bool written =
      encoding == Encoding::kPng
          ? stbi_write_png_to_func(append, &bytes, width, height, 4, picture.bytes.data(), 0)
          : stbi_write_jpg_to_func(append, &bytes, width, height, 4, picture.bytes.data(), 90);
  if (!written) throw std::runtime_error("the picture was not encoded");
  return bytes;
}

void writeStart(std::span<const std::uint8_t> bytes, int percent, const std::string& path) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size() * percent / 100));
  if (!file) throw std::runtime_error("cannot write " + path);
}

}  // namespace kelvarn::test
