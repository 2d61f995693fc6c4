/*
 * Encodes RGBA pictures as PNG or JPEG in memory, and alters or cuts short the resulting bytes so
 * that a reader can be tried on them. stb_image_write makes PNG and baseline JPEG; progressive and
 * CMYK JPEG go to TurboJPEG where the build has it. claimingSize finds the size fields through
 * findChunk or findMarker, and a PNG then needs mendCrc after its last change. A missing chunk,
 * marker or encoder is a std::logic_error, which failureOf lets through, since it catches
 * std::runtime_error.
 */
#include "support/encoded_pictures.h"

#include <stb_image_write.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

#ifdef KELVARN_TEST_TURBOJPEG
#include <turbojpeg.h>
#endif

namespace kelvarn::test {
namespace {

#ifdef KELVARN_TEST_TURBOJPEG
constexpr Encoding kEncodings[] = {Encoding::kPng, Encoding::kBaselineJpeg,
                                   Encoding::kProgressiveJpeg, Encoding::kCmykJpeg};

std::vector<std::uint8_t> turboJpeg(const std::uint8_t* pixels, kelvarn::ImageSize size,
                                    TJPF format, int flags) {
  const std::unique_ptr<void, int (*)(tjhandle)> encoder(tjInitCompress(), tjDestroy);
  // A null buffer of size 0 has TurboJPEG allocate the output, which tjFree must then release.
  unsigned char* jpeg = nullptr;
  unsigned long bytes = 0;
  if (tjCompress2(encoder.get(), pixels, size.width, 0, size.height, format, &jpeg, &bytes,
                  TJSAMP_420, 90, flags) != 0) {
    throw std::runtime_error(tjGetErrorStr2(encoder.get()));
  }
  // Owns the buffer before the vector is built, as that allocation can throw.
  const std::unique_ptr<unsigned char, void (*)(unsigned char*)> owned(jpeg, tjFree);
  return {jpeg, jpeg + bytes};
}

// Inks stored inverted, as print software writes them: 255 is none, and red is cyan times black.
std::vector<std::uint8_t> inkValues(const host::Picture& picture) {
  std::vector<std::uint8_t> inks(picture.bytes.size());
  for (std::size_t i = 0; i < inks.size(); i += 4) {
    const std::uint8_t* const rgb = &picture.bytes[i];
    // At least 1, so that a black pixel does not divide by zero: it becomes inks 0, 0, 0 and black
    // 1. For 100, 50, 200 black is 200 and the inks are 127, 63 and 255; the largest channel comes
    // to 255, so none overflows a byte.
    const int black = std::max({rgb[0], rgb[1], rgb[2], std::uint8_t{1}});
    for (int c = 0; c < 3; ++c) inks[i + c] = static_cast<std::uint8_t>(rgb[c] * 255 / black);
    inks[i + 3] = static_cast<std::uint8_t>(black);
  }
  return inks;
}

// encoded() sends just the progressive and CMYK encodings here, so what is not progressive is
// taken as CMYK.
std::vector<std::uint8_t> turboJpeg(const host::Picture& picture, Encoding encoding) {
  if (encoding == Encoding::kProgressiveJpeg)
    return turboJpeg(picture.bytes.data(), picture.size, TJPF_RGBA, TJFLAG_PROGRESSIVE);
  return turboJpeg(inkValues(picture).data(), picture.size, TJPF_CMYK, 0);
}
#else
constexpr Encoding kEncodings[] = {Encoding::kPng, Encoding::kBaselineJpeg};

// Keeps encoded() compiling without TurboJPEG; encodingsOfThisBuild() leaves out the encodings
// that would end here.
std::vector<std::uint8_t> turboJpeg(const host::Picture&, Encoding) {
  throw std::logic_error("this build encodes JPEG with stb_image_write alone");
}
#endif

// The callback of stb_image_write, which may deliver a file in several pieces, so each is added at
// the end of the vector that context points to.
void append(void* context, void* data, int size) {
  auto& bytes = *static_cast<std::vector<std::uint8_t>*>(context);
  bytes.insert(bytes.end(), static_cast<std::uint8_t*>(data),
               static_cast<std::uint8_t*>(data) + size);
}

}  // namespace

std::span<const Encoding> encodingsOfThisBuild() { return kEncodings; }

std::vector<std::uint8_t> encoded(const host::Picture& picture, Encoding encoding) {
  if (encoding == Encoding::kProgressiveJpeg || encoding == Encoding::kCmykJpeg)
    return turboJpeg(picture, encoding);
  std::vector<std::uint8_t> bytes;
  const auto [width, height] = picture.size;
  // The 4 is the bytes per pixel, the last 0 lets PNG rows follow each other without gaps, and the
  // 90 is the JPEG quality.
  const bool written =
      encoding == Encoding::kPng
          ? stbi_write_png_to_func(append, &bytes, width, height, 4, picture.bytes.data(), 0)
          : stbi_write_jpg_to_func(append, &bytes, width, height, 4, picture.bytes.data(), 90);
  if (!written) throw std::runtime_error("the picture was not encoded");
  return bytes;
}

PngChunk findChunk(std::span<const std::uint8_t> png, std::string_view type) {
  const auto word = [&](std::size_t at) {
    return std::uint32_t{png[at]} << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
  };
  // Chunks start after the 8-byte signature, and each has 12 bytes besides its data: length, type
  // and CRC. An IHDR at 8 with 13 bytes of data puts the next chunk at 33.
  for (std::size_t at = 8; at + 12 <= png.size(); at += 12 + word(at)) {
    if (std::string_view(reinterpret_cast<const char*>(&png[at + 4]), 4) == type)
      return {at + 8, word(at)};
  }
  throw std::logic_error("the PNG has no such chunk");
}

// Bit by bit, apart from the host's table.
void mendCrc(std::vector<std::uint8_t>& png, PngChunk chunk) {
  std::uint32_t crc = ~0u;
  // The CRC covers the 4 type bytes before the data, but not the length before them.
  for (std::size_t at = chunk.start - 4; at < chunk.start + chunk.length; ++at) {
    crc ^= png[at];
    for (int bit = 0; bit < 8; ++bit) crc = crc >> 1 ^ (crc & 1 ? 0xEDB88320u : 0);
  }
  crc = ~crc;
  // Stored most significant byte first, directly after the data.
  for (int i = 0; i < 4; ++i) png[chunk.start + chunk.length + i] = crc >> (24 - 8 * i) & 0xFF;
}

// Throws where nothing is found, so a returned position can be indexed; withoutSegments ends its
// loop on that exception.
std::size_t findMarker(std::span<const std::uint8_t> jpeg, std::uint8_t code) {
  const std::uint8_t marker[] = {0xFF, code};
  const auto found = std::search(jpeg.begin(), jpeg.end(), std::begin(marker), std::end(marker));
  if (found == jpeg.end()) throw std::logic_error("the JPEG has no such marker");
  return found - jpeg.begin();
}

std::vector<std::uint8_t> claimingSize(std::vector<std::uint8_t> file, kelvarn::ImageSize size) {
  const auto put = [&](std::size_t at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) file[at + i] = value >> 8 * (bytes - 1 - i) & 0xFF;
  };
  // 0x89 opens the PNG signature; a file with another first byte is treated as a baseline JPEG.
  if (file[0] == 0x89) {
    const PngChunk header = findChunk(file, "IHDR");
    put(header.start, size.width, 4);
    put(header.start + 4, size.height, 4);
    mendCrc(file, header);
    return file;
  }
  // The frame header of a baseline JPEG: its length, precision, height and width.
  const std::size_t at = findMarker(file, 0xC0);
  // From the 0xFF, the marker takes 2 bytes, the length 2 and the precision 1, which puts the
  // height at 5 and the width at 7.
  put(at + 5, size.height, 2);
  put(at + 7, size.width, 2);
  return file;
}

void writeStart(std::span<const std::uint8_t> bytes, int percent, const std::string& path) {
  std::ofstream file(path, std::ios::binary);
  // Rounds down: 50 % of 999 bytes is 499.
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size() * percent / 100));
  // A file that did not open is noticed here too, since the stream is then already in a failed
  // state.
  if (!file) throw std::runtime_error("cannot write " + path);
}

std::string failureOf(const std::string& path) {
  try {
    host::readPicture(path, kAnySize);
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "";
}

}  // namespace kelvarn::test
