// Where there is no libpng (MinGW has none), stb_image decodes PNG, once every chunk is found whole
// and its CRC right. It checks no zlib checksum, so image data changed under a matching CRC is
// seen only where the changed stream no longer decodes.
//
// It keeps at most 2^30 samples as the file stores them, a palette index counting as four, and
// each of its buffers below 2^31 bytes: the rows as inflated, each with its filter byte; the rows
// and one more; and the picture at four channels, of 16 bits for 16-bit RGB and RGBA and of 8
// bits for the rest. Where the first would be larger, it fails without a reason.
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

#include "pictures/decoders.h"
#include "pictures/stb_reader.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_FAILURE_USERMSG
#define STBI_MALLOC(bytes) host::stbAllocate(bytes)
#define STBI_REALLOC(memory, bytes) host::stbReallocate(memory, bytes)
#define STBI_FREE(memory) host::stbFree(memory)
#include <stb_image.h>

namespace host {
namespace {

constexpr std::uint64_t kMostSamples = std::uint64_t{1} << 30;
constexpr std::uint64_t kMostBufferBytes = std::numeric_limits<int>::max();
constexpr int kPalette = 3;

bool stbReads(const PngHeader& header) {
  const std::uint64_t pixels = std::uint64_t{1} * header.size.width * header.size.height;
  const int stored = header.channels;
  const std::uint64_t rowBytes =
      (std::uint64_t{1} * stored * header.size.width * header.depth + 7) / 8;
  const int counted = header.colourType == kPalette ? 4 : stored;
  // It decodes RGB and RGBA to four channels at the file's own depth, in a buffer of its int
  // size; grey it widens to four channels in one of unsigned size, and then keeps at 8 bits.
  const int fourChannelBytes = header.depth == 16 && stored >= 3 ? 8 : 4;
  const std::uint64_t height = header.size.height;
  return pixels * counted <= kMostSamples && (rowBytes + 1) * height <= kMostBufferBytes &&
         rowBytes * (height + 1) <= kMostBufferBytes &&
         pixels * fourChannelBytes <= kMostBufferBytes;
}

PictureHeader header(FileStart& file) {
  const PngHeader png = pngHeader(file);
  if (stbReads(png)) return {png.size, png.fewestBytes, {}};
  return {png.size, png.fewestBytes,
          largerThanStbReads(png.size,
                             "at most 2^30 samples as stored, a palette index counting as 4, and "
                             "less than 2^31 bytes of rows with their filter bytes, or of rows and "
                             "one more, or of pixels at 4 channels of 8 bits, of 16 for 16-bit "
                             "RGB and RGBA")};
}

Picture decodePng(std::span<const std::uint8_t> bytes, kelvarn::ImageSize size) {
  walkPngChunks(bytes);
  try {
    return decodeWithStb({stbi_load_from_memory, stbi_image_free,
                          [] { return std::exchange(stbi__g_failure_reason, nullptr); },
                          "stb_image names no fault in it"},
                         bytes, size);
  } catch (const std::runtime_error& error) {
    throw std::runtime_error(std::string("its PNG data is damaged: ") + error.what());
  }
}

}  // namespace

const PictureReader kPngReader = {kPngStart, header, decodePng};

}  // namespace host
