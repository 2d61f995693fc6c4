// A PNG file is an 8-byte signature and then chunks up to IEND, each a 4-byte length, a 4-byte
// type of four letters, its data and a CRC of type and data. Every chunk is walked and checked
// before libpng decodes, so that a file cut short, or a chunk that fails its CRC, is refused in
// the demo's own words and with the chunk named, whichever chunk it is.
#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

#include "pictures/decoders.h"

namespace host {
namespace {

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

constexpr std::array<std::uint32_t, 256> kCrcTable = [] {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t byte = 0; byte < 256; ++byte) {
    std::uint32_t crc = byte;
    for (int bit = 0; bit < 8; ++bit) crc = crc & 1 ? 0xEDB88320u ^ crc >> 1 : crc >> 1;
    table[byte] = crc;
  }
  return table;
}();

std::uint32_t crcOf(std::span<const std::uint8_t> bytes) {
  std::uint32_t crc = ~0u;
  for (const std::uint8_t byte : bytes) crc = kCrcTable[(crc ^ byte) & 0xFF] ^ crc >> 8;
  return ~crc;
}

std::uint32_t bigEndian(std::span<const std::uint8_t> bytes) {
  return std::uint32_t{bytes[0]} << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3];
}

bool isLetter(std::uint8_t byte) { return (byte | 0x20) >= 'a' && (byte | 0x20) <= 'z'; }

// The chunk at the start of `rest`, found whole and right.
struct Chunk {
  std::string type;
  std::span<const std::uint8_t> data;
};

Chunk chunkAt(std::span<const std::uint8_t> rest, const char* missing) {
  if (rest.size() < 8) throw std::runtime_error(missing);
  const std::span<const std::uint8_t> typeBytes = rest.subspan(4, 4);
  if (!std::all_of(typeBytes.begin(), typeBytes.end(), isLetter))
    throw std::runtime_error("a chunk's type is damaged");
  const std::string type(typeBytes.begin(), typeBytes.end());
  const std::size_t length = bigEndian(rest);
  if (rest.size() - 8 < length + 4)
    throw std::runtime_error("the file ends inside its " + type + " chunk");
  if (crcOf(rest.subspan(4, 4 + length)) != bigEndian(rest.subspan(8 + length)))
    throw std::runtime_error("its " + type + " chunk fails its CRC check");
  return {type, rest.subspan(8, length)};
}

void checkSignature(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kSignature.size() ||
      !std::equal(kSignature.begin(), kSignature.end(), bytes.begin()))
    throw std::runtime_error("its PNG signature is damaged");
}

// Of each colour type (grey, -, RGB, palette, grey and alpha, -, RGBA), the channels that it
// stores and the bit depths that it takes, depth d as bit d.
struct ColourType {
  int channels;
  unsigned depths;
};
constexpr unsigned kAnyDepth = 1u << 1 | 1u << 2 | 1u << 4 | 1u << 8 | 1u << 16,
                   k8Or16 = 1u << 8 | 1u << 16;
constexpr ColourType kColourTypes[] = {
    {1, kAnyDepth}, {0, 0}, {3, k8Or16}, {1, kAnyDepth & ~(1u << 16)},
    {2, k8Or16},    {0, 0}, {4, k8Or16},
};

// A colour type, bit depth and methods that PNG has, or the field that has none, named from the
// header before anything of the picture's size is made.
void checkHeaderFields(std::span<const std::uint8_t> data) {
  const int depth = data[8], colourType = data[9];
  const auto refuse = [](const std::string& what) {
    throw std::runtime_error("its IHDR chunk gives " + what + ", which PNG has not");
  };
  if (colourType >= std::ssize(kColourTypes) || kColourTypes[colourType].channels == 0)
    refuse("colour type " + std::to_string(colourType));
  if (depth > 16 || (kColourTypes[colourType].depths >> depth & 1) == 0)
    refuse("a bit depth of " + std::to_string(depth) + " for colour type " +
           std::to_string(colourType));
  const char* const kMethods[] = {"compression", "filter", "interlace"};
  for (int method = 0; method < 3; ++method) {
    if (data[10 + method] > (method == 2 ? 1 : 0))
      refuse(std::string(kMethods[method]) + " method " + std::to_string(data[10 + method]));
  }
}

// Deflate gives at most 258 bytes for a length code and a distance code, each of a bit at least.
constexpr std::uint64_t kMostInflation = 258 * 8 / 2;

// The rows, each a filter byte and its samples, inflated from one IDAT chunk, with the signature,
// the other chunks' heads and CRCs, and zlib's own head and checksum. Whole runs of
// kMostInflation rows are counted apart from the rest, so that nothing passes 64 bits for sides up
// to 2^31.
std::uint64_t fewestBytes(kelvarn::ImageSize size, int depth, int channels) {
  constexpr std::uint64_t kFraming = 8 + 25 + 12 + 12 + 6;
  const std::uint64_t samples = std::uint64_t{1} * channels * size.width;
  const std::uint64_t row = 1 + (samples * depth + 7) / 8;
  const std::uint64_t height = size.height;
  return kFraming + row * (height / kMostInflation) +
         row * (height % kMostInflation) / kMostInflation;
}

}  // namespace

PngHeader pngHeader(FileStart& file) {
  constexpr std::size_t kHeaderLength = 13;
  const std::span<const std::uint8_t> start = file.first(kSignature.size() + 12 + kHeaderLength);
  checkSignature(start);
  const std::span<const std::uint8_t> chunk = start.subspan(kSignature.size());
  // Its length is known, so a damaged one is seen before it sends the chunk past the file's end.
  if (chunk.size() >= 8 && bigEndian(chunk) != kHeaderLength &&
      std::equal(chunk.begin() + 4, chunk.begin() + 8, "IHDR")) {
    throw std::runtime_error("its IHDR chunk gives a length of " +
                             std::to_string(bigEndian(chunk)) + " bytes, not 13");
  }
  const Chunk header = chunkAt(chunk, "the file ends before its IHDR chunk");
  if (header.type != "IHDR") throw std::runtime_error("it does not start with an IHDR chunk");
  const std::uint32_t width = bigEndian(header.data), height = bigEndian(header.data.subspan(4));
  if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF)
    throw std::runtime_error("its IHDR chunk gives a width or height out of range");
  checkHeaderFields(header.data);
  const kelvarn::ImageSize size = {static_cast<int>(width), static_cast<int>(height)};
  return {size, fewestBytes(size, header.data[8], kColourTypes[header.data[9]].channels)};
}

void walkPngChunks(std::span<const std::uint8_t> bytes) {
  checkSignature(bytes);
  for (std::span<const std::uint8_t> rest = bytes.subspan(kSignature.size());;) {
    const Chunk chunk = chunkAt(rest, "the file ends before its IEND chunk");
    if (chunk.type == "IEND") return;
    rest = rest.subspan(12 + chunk.data.size());
  }
}

}  // namespace host
