// Where there is no libjpeg-turbo (MinGW has none), stb_image decodes JPEG. It takes a stream that
// ends early, or a table segment that ends before its tables, for a whole one and fills the rest
// in, so the stream's markers are walked first. Corrupt entropy-coded data inside a whole stream
// is not seen.
//
// A sequential stream may leave out the Huffman tables that it codes with the standard ones, as
// Motion-JPEG frames do; stb_image would decode it with empty tables, so they are put in. Where
// stb_image would read a stream otherwise than libjpeg-turbo, which the Linux build reads with, it
// is given a copy that it reads alike.
//
// It reads Huffman-coded baseline, extended and progressive frames (SOF0 to SOF2), and keeps each
// picture in buffers of less than 2^31 bytes, the largest one at four bytes a pixel and one more.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "pictures/decoders.h"
#include "pictures/jpeg_markers.h"
#include "pictures/stb_reader.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_JPEG
#define STBI_FAILURE_USERMSG
#define STBI_MALLOC(bytes) host::stbAllocate(bytes)
#define STBI_REALLOC(memory, bytes) host::stbReallocate(memory, bytes)
#define STBI_FREE(memory) host::stbFree(memory)
#include <stb_image.h>

namespace host {
namespace {

constexpr std::uint64_t kMostPixels = (std::numeric_limits<int>::max() - 1) / 4;

PictureHeader frameHeader(FileStart& file) {
  const auto [size, marker, fewestBytes] = jpegFrame(file);
  if (const JpegCoding coding = jpegCoding(marker); coding != JpegCoding::kHuffman) {
    return {size, fewestBytes,
            std::string("it is ") + nameOf(coding) +
                ", and this build reads only 8-bit Huffman-coded baseline, extended and "
                "progressive JPEG"};
  }
  if (std::uint64_t{1} * size.width * size.height > kMostPixels) {
    return {size, fewestBytes,
            largerThanStbReads(size, "at most " + std::to_string(kMostPixels) + " pixels of JPEG")};
  }
  return {size, fewestBytes, {}};
}

// The Huffman tables that JPEG gives as standard, as a table segment holds them: class and id,
// the counts of the codes of 1 to 16 bits, and the values that the codes stand for, in the order
// of the codes. The DC tables code the sizes 0 to 11 of a difference; each AC value is a run of
// zeros (the high 4 bits) and a size, 0x00 the end of the block and 0xF0 a run of 16 zeros.
// Table 0 is for luminance, table 1 for chrominance.
const std::vector<std::uint8_t> kStandardTables[] = {
    {0x00, 0, 1, 5, 1, 1, 1, 1, 1, 1, 0,  0, 0, 0, 0, 0, 0,  // DC 0
     0,    1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
    {0x01, 0, 3, 1, 1, 1, 1, 1, 1, 1, 1,  1, 0, 0, 0, 0, 0,  // DC 1
     0,    1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
    {0x10, 0,    2,    1,    3,    3,    2,    4,    3,    5,    5,    4,    4,    0,    0,
     1,    0x7D,  // AC 0
     0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61,
     0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xA1, 0x08, 0x23, 0x42, 0xB1, 0xC1, 0x15, 0x52,
     0xD1, 0xF0, 0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0A, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x25,
     0x26, 0x27, 0x28, 0x29, 0x2A, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x43, 0x44, 0x45,
     0x46, 0x47, 0x48, 0x49, 0x4A, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x63, 0x64,
     0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x83,
     0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99,
     0x9A, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6,
     0xB7, 0xB8, 0xB9, 0xBA, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xD2, 0xD3,
     0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8,
     0xE9, 0xEA, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA},
    {0x11, 0,    2,    1,    2,    4,    4,    3,    4,    7,    5,    4,    4,    0,    1,
     2,    0x77,  // AC 1
     0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61,
     0x71, 0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xA1, 0xB1, 0xC1, 0x09, 0x23, 0x33,
     0x52, 0xF0, 0x15, 0x62, 0x72, 0xD1, 0x0A, 0x16, 0x24, 0x34, 0xE1, 0x25, 0xF1, 0x17, 0x18,
     0x19, 0x1A, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x43, 0x44,
     0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x63,
     0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A,
     0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97,
     0x98, 0x99, 0x9A, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xB2, 0xB3, 0xB4,
     0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA,
     0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7,
     0xE8, 0xE9, 0xEA, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA},
};

// A change to a copy of the stream: the bytes from `at` up to `end` replaced by `bytes`.
struct Edit {
  std::size_t at, end;
  std::vector<std::uint8_t> bytes;
};

std::vector<std::uint8_t> edited(std::span<const std::uint8_t> bytes, std::vector<Edit> edits) {
  std::ranges::stable_sort(edits, {}, &Edit::at);
  std::vector<std::uint8_t> copy;
  std::size_t from = 0;
  for (const Edit& edit : edits) {
    copy.insert(copy.end(), bytes.begin() + from, bytes.begin() + edit.at);
    copy.insert(copy.end(), edit.bytes.begin(), edit.bytes.end());
    from = edit.end;
  }
  copy.insert(copy.end(), bytes.begin() + from, bytes.end());
  return copy;
}

// A marker and the 2-byte length and data of its segment.
std::vector<std::uint8_t> segment(std::uint8_t marker, const std::vector<std::uint8_t>& data) {
  const std::size_t length = data.size() + 2;
  std::vector<std::uint8_t> bytes = {0xFF, marker, static_cast<std::uint8_t>(length >> 8),
                                     static_cast<std::uint8_t>(length & 0xFF)};
  bytes.resize(2 + length);
  std::copy(data.begin(), data.end(), bytes.begin() + 4);
  return bytes;
}

// A segment of the standard tables that the stream takes, before its first scan.
void takeStandardTables(const JpegStream& stream, std::vector<Edit>& edits) {
  if (stream.standardTables == 0) return;
  std::vector<std::uint8_t> tables;
  for (int table = 0; table < 4; ++table) {
    if (stream.standardTables >> table & 1)
      tables.insert(tables.end(), kStandardTables[table].begin(), kStandardTables[table].end());
  }
  edits.push_back({stream.firstScan, stream.firstScan, segment(0xC4, tables)});
}

// Where stb_image would take other colours, its JFIF and Adobe segments are taken out and an
// Adobe segment put before the first scan that gives libjpeg-turbo's: transform 0 for RGB and
// inks, 2 for YCCK, and none for YCbCr, whose first component is renamed where the ids are 'R',
// 'G' and 'B'.
void takeColours(const JpegStream& stream, std::vector<Edit>& edits) {
  if (stream.colours == stream.stbColours) return;
  for (const JpegSegment& taken : stream.stbColourSegments)
    edits.push_back({taken.start, taken.end, {}});
  if (stream.colours == JpegColours::kYCbCr) {
    for (const std::size_t at : stream.firstIdAt) edits.push_back({at, at + 1, {1}});
    return;
  }
  const std::uint8_t transform = stream.colours == JpegColours::kYcck ? 2 : 0;
  edits.push_back({stream.firstScan, stream.firstScan,
                   segment(0xEE, {'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, transform})});
}

// stb_image dequantises a progressive frame once all its scans are in, with the tables that it
// holds then: each component is given a table of its own, defined before the end-of-image marker
// as its first scan found it, since libjpeg-turbo dequantises with that. A table of values past
// 255 takes 2 bytes for each.
void takeFirstScanTables(const JpegStream& stream, std::vector<Edit>& edits) {
  std::vector<std::uint8_t> tables;
  for (std::size_t c = 0; c < stream.firstScanTables.size(); ++c) {
    const std::size_t at = stream.frame + 4 + 6 + 3 * c + 2;
    edits.push_back({at, at + 1, {static_cast<std::uint8_t>(c)}});
    const JpegQuantisation& values = stream.firstScanTables[c];
    const bool wide = std::ranges::any_of(values, [](std::uint16_t value) { return value > 255; });
    tables.push_back(static_cast<std::uint8_t>(wide << 4 | c));
    for (const std::uint16_t value : values) {
      if (wide) tables.push_back(static_cast<std::uint8_t>(value >> 8));
      tables.push_back(static_cast<std::uint8_t>(value & 0xFF));
    }
  }
  if (!tables.empty()) edits.push_back({stream.end, stream.end, segment(0xDB, tables)});
}

Picture decodeJpeg(std::span<const std::uint8_t> bytes, kelvarn::ImageSize size) {
  const JpegStream stream = walkJpegStream(bytes);
  const StbDecoder stb = {stbi_load_from_memory, stbi_image_free,
                          [] { return std::exchange(stbi__g_failure_reason, nullptr); },
                          "its JPEG data is damaged"};
  std::vector<Edit> edits;
  takeStandardTables(stream, edits);
  takeColours(stream, edits);
  takeFirstScanTables(stream, edits);
  if (edits.empty()) return decodeWithStb(stb, bytes, size);
  return decodeWithStb(stb, edited(bytes, std::move(edits)), size);
}

}  // namespace

const PictureReader kJpegReader = {kJpegStart, frameHeader, decodeJpeg};

}  // namespace host
