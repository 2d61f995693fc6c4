// The host's picture files: whole ones read, and ones cut short or damaged are refused in a line
// that names them and says what is wrong.
#include "pictures/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "checking/psnr.h"
#include "pictures/jpeg_markers.h"
#include "support/common.h"
#include "support/encoded_pictures.h"
#include "support/flat_jpeg.h"

namespace kelvarn::test {
namespace {

TEST(Pictures, ReadWholeAndAreRefusedCutShort) {
  const host::Picture chart = host::makeChart({320, 180});
  for (const Encoding encoding : encodingsOfThisBuild()) {
    SCOPED_TRACE(static_cast<int>(encoding));
    const std::vector<std::uint8_t> bytes = encoded(chart, encoding);
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("kelvarn-pictures-" + std::to_string(static_cast<int>(encoding))))
                                 .string();
    writeStart(bytes, 100, path);
    EXPECT_GE(host::psnr(host::readPicture(path, kAnySize), chart), 30);
    for (const int percent : {10, 50, 90, 99}) {
      SCOPED_TRACE(percent);
      writeStart(bytes, percent, path);
      EXPECT_EQ(failureOf(path).find("cannot read " + path + ": "), 0u) << failureOf(path);
    }
    std::filesystem::remove(path);
  }
}

using Bytes = std::vector<std::uint8_t>;

std::function<void(Bytes&)> cutBy(std::size_t bytes) {
  return [bytes](Bytes& png) { png.resize(png.size() - bytes); };
}

std::function<void(Bytes&)> wrongCrc(const char* type) {
  return [type](Bytes& png) {
    const PngChunk chunk = findChunk(png, type);
    png[chunk.start + chunk.length] ^= 1;
  };
}

// The header chunk's length, under a CRC that matches its type and data as they were.
std::function<void(Bytes&)> headerLength(std::uint32_t length) {
  return [length](Bytes& png) {
    for (int i = 0; i < 4; ++i) png[8 + i] = length >> (24 - 8 * i) & 0xFF;
  };
}

// Byte `at` of the header chunk's data, under a CRC that matches.
std::function<void(Bytes&)> headerByte(std::size_t at, std::uint8_t value) {
  return [at, value](Bytes& png) {
    png[16 + at] = value;
    mendCrc(png, {16, 13});
  };
}

// Bytes changed in the middle of the image data, under a CRC that matches them: only the zlib
// stream can tell.
void breakZlibStream(Bytes& png) {
  const PngChunk data = findChunk(png, "IDAT");
  for (std::size_t i = 0; i < 4; ++i) png[data.start + data.length / 2 + i] ^= 0x55;
  mendCrc(png, data);
}

// The first deflate block of the image data given the type that deflate reserves, 3.
void reserveBlockType(Bytes& png) {
  const PngChunk data = findChunk(png, "IDAT");
  png[data.start + 2] |= 0x06;
  mendCrc(png, data);
}

constexpr std::size_t kAfterHeader = 8 + 12 + 13;

// At `at`, with the CRC of its data.
void insertChunk(Bytes& png, std::size_t at, const std::string& type, const std::string& data) {
  const auto length = static_cast<std::uint32_t>(data.size());
  Bytes chunk = {static_cast<std::uint8_t>(length >> 24), static_cast<std::uint8_t>(length >> 16),
                 static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
  chunk.insert(chunk.end(), type.begin(), type.end());
  chunk.insert(chunk.end(), data.begin(), data.end());
  chunk.resize(chunk.size() + 4);
  png.insert(png.begin() + at, chunk.begin(), chunk.end());
  mendCrc(png, {at + 8, data.size()});
}

// The pixels as stored: no gamma is applied, and a colour profile that is not one is no reason to
// refuse the picture, since none is read.
TEST(Pictures, PngReadsAsStoredWhateverItsColourChunksSay) {
  const host::Picture chart = host::makeChart({320, 180});
  Bytes png = encoded(chart, Encoding::kPng);
  insertChunk(png, kAfterHeader, "gAMA", std::string("\0\x01\x86\xA0", 4));  // linear light
  insertChunk(png, kAfterHeader, "iCCP", std::string("profile\0\0not a zlib stream", 27));
  const std::string path =
      (std::filesystem::temp_directory_path() / "kelvarn-colour-chunks").string();
  writeStart(png, 100, path);
  EXPECT_EQ(host::readPicture(path, kAnySize).bytes, chart.bytes);
  std::filesystem::remove(path);
}

struct PngDamage {
  const char* name;
  std::function<void(Bytes&)> apply;
  const char* reason;  // a word of what the line says is wrong
};

TEST(Pictures, DamagedPngsAreRefusedSayingWhatIsWrong) {
  const PngDamage damages[] = {
      {"wrong CRC on the image data", wrongCrc("IDAT"), "CRC"},
      {"wrong CRC on the end chunk", wrongCrc("IEND"), "CRC"},
      {"cut 1 byte short, inside the end chunk's CRC", cutBy(1), "ends inside"},
      {"cut 4 bytes short, without the end chunk's CRC", cutBy(4), "ends inside"},
      {"cut 8 bytes short, inside the end chunk's head", cutBy(8), "ends before"},
      {"cut 16 bytes short, inside the image data's CRC", cutBy(16), "ends inside"},
      {"a deflate block of the reserved type", reserveBlockType, "damaged"},
      {"broken zlib stream", breakZlibStream, "damaged"},
      {"header length 12", headerLength(12), "IHDR chunk gives a length of 12 bytes"},
      {"header length past the end", headerLength(0x0D00000D), "gives a length of 218103821"},
      {"colour type 5", headerByte(9, 5), "IHDR chunk gives colour type 5, which PNG has not"},
      {"bit depth 3", headerByte(8, 3), "IHDR chunk gives a bit depth of 3 for colour type"},
      {"filter method 1", headerByte(11, 1), "IHDR chunk gives filter method 1"},
      {"interlace method 2", headerByte(12, 2), "IHDR chunk gives interlace method 2"},
  };
  const Bytes whole = encoded(host::makeChart({320, 180}), Encoding::kPng);
  const std::string path =
      (std::filesystem::temp_directory_path() / "kelvarn-damaged-picture").string();
  for (const PngDamage& damage : damages) {
    SCOPED_TRACE(damage.name);
    Bytes png = whole;
    damage.apply(png);
    writeStart(png, 100, path);
    const std::string failure = failureOf(path);
    EXPECT_EQ(failure.find("cannot read " + path + ": "), 0u) << failure;
    EXPECT_NE(failure.find(damage.reason), std::string::npos) << failure;
    EXPECT_EQ(failure.find('\n'), std::string::npos) << failure;
  }
  std::filesystem::remove(path);
}

// What is said of a damaged file is its own, whatever file was refused before it.
TEST(Pictures, PngIsRefusedForItsOwnDamage) {
  const Bytes whole = encoded(host::makeChart({320, 180}), Encoding::kPng);
  const auto path = [](const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
  };
  Bytes reserved = whole, broken = whole;
  reserveBlockType(reserved);
  breakZlibStream(broken);
  writeStart(reserved, 100, path("kelvarn-reserved-block"));
  writeStart(broken, 100, path("kelvarn-broken-stream"));
  const std::string alone = failureOf(path("kelvarn-reserved-block"));
  EXPECT_NE(failureOf(path("kelvarn-broken-stream")), "");
  EXPECT_EQ(failureOf(path("kelvarn-reserved-block")), alone);
  std::filesystem::remove(path("kelvarn-reserved-block"));
  std::filesystem::remove(path("kelvarn-broken-stream"));
}

// Bytes after the end of the zlib stream are no part of the picture, in the last IDAT chunk or in
// one of their own, when the stream before them is whole.
TEST(Pictures, PngTakesBytesAfterItsZlibStream) {
  const host::Picture chart = host::makeChart({320, 180});
  const Bytes whole = encoded(chart, Encoding::kPng);
  const PngChunk data = findChunk(whole, "IDAT");
  const std::string extra = "\x01\x02\x03\x04";
  Bytes inside = whole;
  inside.insert(inside.begin() + data.start + data.length, extra.begin(), extra.end());
  inside[data.start - 5] += extra.size();  // the length's low byte, far from 256
  mendCrc(inside, {data.start, data.length + extra.size()});
  Bytes apart = whole;
  insertChunk(apart, data.start + data.length + 4, "IDAT", extra);
  const std::string path = (std::filesystem::temp_directory_path() / "kelvarn-extra-data").string();
  for (const Bytes& png : {inside, apart}) {
    writeStart(png, 100, path);
    EXPECT_EQ(host::readPicture(path, kAnySize).bytes, chart.bytes) << failureOf(path);
  }
  std::filesystem::remove(path);
}

// The start of a baseline JPEG, up to its frame header.
Bytes beforeFrame(const Bytes& jpeg) {
  return {jpeg.begin(), jpeg.begin() + findMarker(jpeg, 0xC0)};
}

Bytes withTablesAlone(const Bytes& jpeg) {
  Bytes tables = beforeFrame(jpeg);
  tables.insert(tables.end(), {0xFF, 0xD9});
  return tables;
}

// Two components in a frame header whose length is that of three.
Bytes withBadFrameHeader(const Bytes& jpeg) {
  Bytes damaged = jpeg;
  damaged[findMarker(jpeg, 0xC0) + 9] = 2;
  return damaged;
}

// A scan that names a component which the frame has not.
Bytes withStrayScanComponent(const Bytes& jpeg) {
  Bytes damaged = jpeg;
  damaged[findMarker(jpeg, 0xDA) + 5] = 9;
  return damaged;
}

Bytes withNoComponents(const Bytes& jpeg) {
  Bytes damaged = jpeg;
  const std::size_t frame = findMarker(jpeg, 0xC0);
  damaged[frame + 3] = 8;  // the length's low byte
  damaged[frame + 9] = 0;
  damaged.erase(damaged.begin() + frame + 10, damaged.begin() + frame + 19);
  return damaged;
}

// A 0 after 0xFF, which stuffs entropy-coded data, where a marker should be.
template <std::uint8_t kBefore>
Bytes withStrayStuffing(const Bytes& jpeg) {
  Bytes damaged = jpeg;
  damaged.insert(damaged.begin() + findMarker(jpeg, kBefore), {0xFF, 0x00});
  return damaged;
}

std::size_t segmentLength(const Bytes& jpeg, std::size_t at) {
  return jpeg[at + 2] << 8 | jpeg[at + 3];
}

void setSegmentLength(Bytes& jpeg, std::size_t at, std::size_t length) {
  jpeg[at + 2] = static_cast<std::uint8_t>(length >> 8);
  jpeg[at + 3] = static_cast<std::uint8_t>(length & 0xFF);
}

// The segment of the tables after the frame header (the Huffman tables) holding a byte more
// than its tables, and the one before it (the quantisation tables) a byte less.
Bytes withHuffmanSegmentTooLong(const Bytes& jpeg) {
  Bytes damaged = jpeg;
  const std::size_t at = findMarker(jpeg, 0xC4), length = segmentLength(jpeg, at);
  damaged.insert(damaged.begin() + at + 2 + length, 0);
  setSegmentLength(damaged, at, length + 1);
  return damaged;
}

Bytes withQuantisationSegmentTooShort(const Bytes& jpeg) {
  Bytes damaged = jpeg;
  const std::size_t at = findMarker(jpeg, 0xDB);
  setSegmentLength(damaged, at, segmentLength(jpeg, at) - 1);
  return damaged;
}

// A table of 8-bit values and a byte more, after the frame header.
Bytes withQuantisationTableAfterFrame(const Bytes& jpeg) {
  Bytes damaged = jpeg;
  Bytes segment = {0xFF, 0xDB, 0, 2 + 65 + 1, 0x00};
  segment.resize(segment.size() + 64 + 1, 1);
  damaged.insert(damaged.begin() + findMarker(jpeg, 0xC4), segment.begin(), segment.end());
  return damaged;
}

// A segment of these bytes after the frame header, before its Huffman tables.
template <std::uint8_t... kSegment>
Bytes withSegmentAfterFrame(const Bytes& jpeg) {
  Bytes damaged = jpeg;
  damaged.insert(damaged.begin() + findMarker(jpeg, 0xC4), {kSegment...});
  return damaged;
}

Bytes withQuantisationPrecision2(const Bytes& jpeg) {
  Bytes damaged = jpeg;
  damaged[findMarker(jpeg, 0xDB) + 4] |= 0x20;
  return damaged;
}

Bytes cutInsideHuffmanTables(const Bytes& jpeg) {
  return {jpeg.begin(), jpeg.begin() + findMarker(jpeg, 0xC4) + 100};
}

struct JpegDamage {
  const char* name;
  Bytes (*apply)(const Bytes&);
  const char* reason;  // a word of what the line says is wrong, if every build says it
};

TEST(Pictures, DamagedJpegsAreRefusedSayingWhatIsWrong) {
  const JpegDamage damages[] = {
      {"a scan of a component the frame has not", withStrayScanComponent, ""},
      {"cut before its frame header", beforeFrame, "ends before its frame header"},
      {"tables and no frame", withTablesAlone, "holds no picture"},
      {"a bad frame header", withBadFrameHeader, "does not match its 2 components"},
      {"a frame header with no components", withNoComponents, "names no components"},
      {"FF 00 before the frame header", withStrayStuffing<0xC0>, "stray bytes"},
      {"FF 00 after the frame header", withStrayStuffing<0xC4>, "stray bytes"},
      {"cut inside its tables", cutInsideHuffmanTables, "ends inside its tables"},
      {"a Huffman table segment too long", withHuffmanSegmentTooLong, "does not match its tables"},
      {"a quantisation table segment too short", withQuantisationSegmentTooShort,
       "does not match its tables"},
      {"a quantisation table segment after the frame header too long",
       withQuantisationTableAfterFrame, "does not match its tables"},
      {"a quantisation table of precision 2", withQuantisationPrecision2,
       "precision other than 8 or 16 bits"},
      // Segments after the frame header.
      {"a restart interval segment of 6 bytes", withSegmentAfterFrame<0xFF, 0xDD, 0, 6, 0, 1, 0, 0>,
       ""},
      {"a Huffman table of class 2",
       withSegmentAfterFrame<0xFF, 0xC4, 0, 20, 0x20, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                             0, 0>,
       ""},
      {"a marker of no segment that JPEG defines", withSegmentAfterFrame<0xFF, 0xF0, 0, 2>, ""},
  };
  const Bytes whole = encoded(host::makeChart({320, 180}), Encoding::kBaselineJpeg);
  const std::string path =
      (std::filesystem::temp_directory_path() / "kelvarn-damaged-jpeg").string();
  for (const JpegDamage& damage : damages) {
    SCOPED_TRACE(damage.name);
    writeStart(damage.apply(whole), 100, path);
    const std::string failure = failureOf(path);
    EXPECT_EQ(failure.find("cannot read " + path + ": "), 0u) << failure;
    EXPECT_NE(failure.find(damage.reason), std::string::npos) << failure;
    EXPECT_EQ(failure.find("PNG"), std::string::npos) << failure;
  }
  std::filesystem::remove(path);
}

// Any marker may have fill bytes of 0xFF before it, a restart marker inside a scan too.
// Its scan is of the one component of an 8 x 8 frame, whose quantisation table comes before.
TEST(Pictures, JpegMarkersMayHaveFillBytesBeforeThem) {
  const Bytes frame = {0xFF, 0xD8, 0xFF, 0xFF, 0xC0, 0,    11,   8, 0,  8, 0,
                       8,    1,    1,    0x11, 0,    0xFF, 0xDB, 0, 67, 0};
  const Bytes scan = {0xFF, 0xDA, 0,    8,    1,    1,    0,    0,    0x3F, 0,    0x12,
                      0xFF, 0,    0x34, 0xFF, 0xFF, 0xFF, 0xD0, 0x56, 0xFF, 0xFF, 0xD9};
  Bytes stream = frame;
  stream.resize(frame.size() + 64, 1);
  stream.insert(stream.end(), scan.begin(), scan.end());
  EXPECT_NO_THROW(host::walkJpegStream(stream));
}

struct FlatCase {
  const char* name;
  FlatJpeg jpeg;
  int red, green, blue;  // of YCbCr by the JFIF equations, or of inks stored inverted
};

// Any sampling factors of 1 to 4 whose ratios are whole, of YCbCr and of inks; and Huffman-coded
// files whose blocks take a bit each, with MCUs that fill in blocks past the picture's edge or
// with each component in scans of its own. In 4x1, 1x4, 1x1 only 9 blocks in 16 are the first
// component's.
TEST(Pictures, JpegsOfAnySamplingAndAsShortAsTheirBlocksAllowAreRead) {
  const std::vector<FlatComponent> wideTall = {{4, 1, 128}, {1, 4, 128}, {1, 1, 128}};
  const FlatCase cases[] = {
      {"4x2, 1x1, 1x1", {{333, 251}, {{4, 2, 120}, {1, 1, 90}, {1, 1, 170}}, true}, 179, 103, 53},
      {"3x1, 1x1, 1x1", {{333, 251}, {{3, 1, 120}, {1, 1, 90}, {1, 1, 170}}, true}, 179, 103, 53},
      {"inks at 2x2, 1x1, 1x1, 1x1",
       {{333, 251}, {{2, 2, 200}, {1, 1, 100}, {1, 1, 50}, {1, 1, 150}}, true},
       118,
       59,
       29},
      {"4x1, 1x4, 1x1, whole MCUs", {{4096, 4096}, wideTall, true}, 128, 128, 128},
      {"4x1, 1x4, 1x1, MCUs past the edge", {{4065, 4065}, wideTall, true}, 128, 128, 128},
      {"4x1, 1x4, 1x1, a scan for each", {{4065, 4065}, wideTall, false}, 128, 128, 128},
      {"grey, 1x1", {{4001, 3999}, {{1, 1, 60}}, false}, 60, 60, 60},
  };
  const std::string path = (std::filesystem::temp_directory_path() / "kelvarn-flat").string();
  for (const FlatCase& flat : cases) {
    SCOPED_TRACE(flat.name);
    writeStart(flatJpeg(flat.jpeg), 100, path);
    try {
      const host::Picture picture = host::readPicture(path, kAnySize);
      long wrong = 0;
      for (std::size_t i = 0; i < picture.bytes.size(); i += 4) {
        const int rgba[] = {flat.red, flat.green, flat.blue, 255};
        for (int c = 0; c < 4; ++c) wrong += std::abs(picture.bytes[i + c] - rgba[c]) > 1;
      }
      EXPECT_EQ(wrong, 0);
    } catch (const std::runtime_error& error) {
      ADD_FAILURE() << error.what();
    }
  }
  std::filesystem::remove(path);
}

// Only as much of a file as its header: enough to size the picture, and to refuse it.
Bytes pngHeaderOf(ImageSize size, int depth, int colourType) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (const int side : {size.width, size.height}) {
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back(side >> shift & 0xFF);
  }
  png.insert(png.end(), {static_cast<std::uint8_t>(depth), static_cast<std::uint8_t>(colourType), 0,
                         0, 0, 0, 0, 0, 0});
  mendCrc(png, {16, 13});
  return png;
}

// A frame header of three components, and no more.
Bytes jpegFrameOf(ImageSize size, std::uint8_t marker) {
  const auto high = [](int side) { return static_cast<std::uint8_t>(side >> 8); };
  const auto low = [](int side) { return static_cast<std::uint8_t>(side & 0xFF); };
  return {0xFF,
          0xD8,
          0xFF,
          marker,
          0,
          17,
          8,
          high(size.height),
          low(size.height),
          high(size.width),
          low(size.width),
          3,
          1,
          0x22,
          0,
          2,
          0x11,
          1,
          3,
          0x11,
          1};
}

// A zlib stream that holds `bytes` as they are, in a stored block for each `run` of them (65,535
// at most), each followed by the empty block that a flush writes.
std::string storedZlib(std::span<const std::uint8_t> bytes, std::size_t run) {
  std::string stream = "\x78\x01";
  const auto block = [&](std::size_t at, std::size_t length, bool last) {
    stream += static_cast<char>(last);
    for (const std::size_t half : {length, ~length}) {
      stream += static_cast<char>(half & 0xFF);
      stream += static_cast<char>(half >> 8 & 0xFF);
    }
    stream.append(bytes.begin() + at, bytes.begin() + at + length);
  };
  for (std::size_t at = 0; at < bytes.size(); at += run) {
    block(at, std::min(run, bytes.size() - at), false);
    block(at, 0, at + run >= bytes.size());
  }
  std::uint32_t low = 1, high = 0;
  for (const std::uint8_t byte : bytes) {
    low = (low + byte) % 65521;
    high = (high + low) % 65521;
  }
  for (const int shift : {24, 16, 8, 0})
    stream += static_cast<char>((high << 16 | low) >> shift & 0xFF);
  return stream;
}

// 8-bit grey of a pattern, with its rows as a PNG stores them unfiltered.
struct GreyPattern {
  explicit GreyPattern(ImageSize size) : picture(size) {
    for (int y = 0; y < size.height; ++y) {
      rows.push_back(0);
      for (int x = 0; x < size.width; ++x) {
        const auto sample = static_cast<std::uint8_t>(x * 7 + y);
        rows.push_back(sample);
        std::fill_n(picture.at(x, y), 3, sample);
        picture.at(x, y)[3] = 255;
      }
    }
  }
  host::Picture picture;
  Bytes rows;
};

// A PNG of this header whose zlib stream is cut into image data chunks of `chunkLength` bytes.
Bytes pngOf(ImageSize size, int depth, int colourType, const std::string& zlib,
            std::size_t chunkLength) {
  Bytes png = pngHeaderOf(size, depth, colourType);
  for (std::size_t at = 0; at < zlib.size(); at += chunkLength)
    insertChunk(png, png.size(), "IDAT", zlib.substr(at, chunkLength));
  insertChunk(png, png.size(), "IEND", "");
  return png;
}

// libpng refuses a chunk of more than 8,000,000 bytes of its own accord, and image data longer
// than it expects of the picture's size. Neither is damage: a chunk that the picture does not need
// is passed over at any length up to the demo's bound on bytes besides the samples, before the
// image data or after it, and image data whose zlib stream is flushed after each row is read.
TEST(Pictures, PngPassesOverLongChunksAndReadsLongImageData) {
  const host::Picture chart = host::makeChart({320, 180});
  const Bytes whole = encoded(chart, Encoding::kPng);
  const std::size_t afterData =
      findChunk(whole, "IDAT").start + findChunk(whole, "IDAT").length + 4;
  const auto withChunk = [&](std::size_t at, const char* type, std::size_t length) {
    Bytes png = whole;
    insertChunk(png, at, type, "Comment" + std::string(length - 7, '\0'));
    return png;
  };
  const GreyPattern grey({1000, 9000});
  const std::string zlib = storedZlib(grey.rows, 1000 + 1);
  const Bytes flushed = pngOf(grey.picture.size, 8, 0, zlib, zlib.size());
  const struct {
    const char* name;
    std::function<Bytes()> png;
    const host::Picture& picture;
  } cases[] = {
      {"9 MB of text before the image data",
       [&] { return withChunk(kAfterHeader, "tEXt", 9'000'000); }, chart},
      {"9 MB of Exif after it", [&] { return withChunk(afterData, "eXIf", 9'000'000); }, chart},
      {"64 MiB of text after it",
       [&] { return withChunk(afterData, "tEXt", std::size_t{1} << 26); }, chart},
      {"9 MB of image data flushed after each row", [&] { return flushed; }, grey.picture},
  };
  const std::string path = (std::filesystem::temp_directory_path() / "kelvarn-long-chunk").string();
  for (const auto& [name, png, picture] : cases) {
    SCOPED_TRACE(name);
    writeStart(png(), 100, path);
    try {
      EXPECT_EQ(host::readPicture(path, kAnySize).bytes, picture.bytes);
    } catch (const std::runtime_error& error) {
      ADD_FAILURE() << error.what();
    }
  }
  std::filesystem::remove(path);
}

// No more is read than the demo's bound for a picture of the header's size: 64 MiB for all but
// the samples, and four times these at 8 bytes a pixel and a byte a row.
TEST(Pictures, AreRefusedWhereTheFileGoesOnPastTheBoundForTheirSize) {
  constexpr std::size_t kMost = (std::size_t{1} << 26) + 4 * (8 * 16 + 1) * 16;
  const std::string path = (std::filesystem::temp_directory_path() / "kelvarn-long").string();
  for (const std::size_t length : {kMost, kMost + 1}) {
    Bytes png = pngHeaderOf({16, 16}, 8, 2);
    png.resize(length);
    writeStart(png, 100, path);
    const std::string failure = failureOf(path);
    const std::string past = "goes on past " + std::to_string(kMost) +
                             " bytes, the most that the demo reads for a picture of 16 x 16 pixels";
    EXPECT_EQ(failure.find(past) != std::string::npos, length > kMost) << failure;
  }
  std::filesystem::remove(path);
}

// libpng at its least buffer puts each 6 bytes of its zlib stream in a chunk of its own, so that a
// 16-bit RGBA PNG takes three times its samples, here stored and flushed after each row. It is
// read, large as it is.
TEST(Pictures, PngInImageDataChunksOf6BytesIsRead) {
  constexpr ImageSize kSize = {2048, 4200};  // samples of more than 64 MiB
  host::Picture picture(kSize);
  Bytes rows;
  for (int y = 0; y < kSize.height; ++y) {
    rows.push_back(0);
    for (int x = 0; x < kSize.width; ++x) {
      for (int c = 0; c < 4; ++c) {
        picture.at(x, y)[c] = static_cast<std::uint8_t>(x * 5 + y * 3 + c * 64);
        rows.insert(rows.end(), {picture.at(x, y)[c], static_cast<std::uint8_t>(x)});
      }
    }
  }
  const std::string path =
      (std::filesystem::temp_directory_path() / "kelvarn-small-chunks").string();
  writeStart(pngOf(kSize, 16, 6, storedZlib(rows, rows.size() / kSize.height), 6), 100, path);
  try {
    EXPECT_EQ(host::readPicture(path, kAnySize).bytes, picture.bytes);
  } catch (const std::runtime_error& error) {
    ADD_FAILURE() << error.what();
  }
  std::filesystem::remove(path);
}

// Sides near 2^31, which the demo's own check refuses, do not wrap the bounds on a file's length
// around, whatever the check: such a file is short of what its picture takes.
TEST(Pictures, BoundsOnTheirLengthDoNotWrapAround) {
  const struct {
    ImageSize size;
    int depth, colourType, channels;
    std::size_t length;
  } claims[] = {
      {{0x7FFFFFFF, 0x7FFFFFFF}, 16, 6, 4, 64},
      // Where twice the samples wrap around to 68,091,848 bytes and 64 MiB.
      {{536879103, 2147450884}, 8, 0, 1, 68091849},
  };
  const std::string path = (std::filesystem::temp_directory_path() / "kelvarn-wrap").string();
  for (const auto& [size, depth, colourType, channels, length] : claims) {
    SCOPED_TRACE(size.width);
    Bytes png = pngHeaderOf(size, depth, colourType);
    png.resize(length);
    writeStart(png, 100, path);
    const std::string failure = failureOf(path);
    const std::string fewest = "takes at least ";
    ASSERT_NE(failure.find(fewest), std::string::npos) << failure;
    // The rows, inflated at most 1,032 to 1.
    const double rows = (1 + size.width * (channels * depth / 8.0)) * size.height;
    EXPECT_NEAR(std::stod(failure.substr(failure.find(fewest) + fewest.size())), rows / 1032,
                rows / 1032 * 1e-6);
  }
  std::filesystem::remove(path);
}

struct Claim {
  const char* name;
  ImageSize size;
  int depth, colourType;     // of a PNG
  std::uint8_t frameMarker;  // of a JPEG, or 0 for a PNG
};

// The size is taken from the header, and checked, before the rest of the file is read; then the
// file is found cut short. None is refused as more than the build reads.
TEST(Pictures, AreSizedByTheirHeaderBeforeTheRestIsRead) {
  const Claim claims[] = {
      {"palette", {16500, 16500}, 8, 3, 0},
      {"RGB", {20000, 18000}, 8, 2, 0},
      {"16-bit grey", {16384, 32768}, 16, 0, 0},
      {"16-bit RGBA", {16384, 16384}, 16, 6, 0},
      {"16-bit grey and alpha", {8198, 65487}, 16, 4, 0},
      {"JPEG", {23171, 23171}, 0, 0, 0xC0},
      {"arithmetic-coded JPEG", {64, 64}, 0, 0, 0xC9},
  };
  const std::string path = (std::filesystem::temp_directory_path() / "kelvarn-claim").string();
  for (const Claim& claim : claims) {
    SCOPED_TRACE(claim.name);
    writeStart(claim.frameMarker ? jpegFrameOf(claim.size, claim.frameMarker)
                                 : pngHeaderOf(claim.size, claim.depth, claim.colourType),
               100, path);
    ImageSize seen{};
    try {
      host::readPicture(path, [&](ImageSize size) { seen = size; });
      ADD_FAILURE() << "read";
    } catch (const std::runtime_error& error) {
      const std::string failure = error.what();
      EXPECT_EQ(failure.find("cannot read " + path + ": "), 0u) << failure;
      EXPECT_EQ(failure.find("this build"), std::string::npos) << failure;
    }
    EXPECT_EQ(seen.width, claim.size.width);
    EXPECT_EQ(seen.height, claim.size.height);
  }
  std::filesystem::remove(path);
}

// Before the rest of the file is read.
TEST(Pictures, LosslessAndHierarchicalJpegsAreRefusedInTheDemosWords) {
  const std::pair<std::uint8_t, const char*> frames[] = {
      {0xC3, "it is lossless"},     {0xCB, "it is lossless"},     {0xC5, "it is hierarchical"},
      {0xC6, "it is hierarchical"}, {0xCF, "it is hierarchical"}, {0xDE, "it is hierarchical"},
  };
  const std::string path = (std::filesystem::temp_directory_path() / "kelvarn-coding").string();
  for (const auto& [marker, words] : frames) {
    SCOPED_TRACE(static_cast<int>(marker));
    writeStart(jpegFrameOf({64, 64}, marker), 100, path);
    EXPECT_EQ(failureOf(path),
              "cannot read " + path + ": " + words +
                  ", and this build reads only 8-bit baseline, extended and progressive JPEG");
  }
  std::filesystem::remove(path);
}

#ifndef _WIN32
// The memory, in bytes, that this process has in use.
long memoryInUse() {
  long pages = 0, resident = -1;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

// The most memory, in bytes, that reading the file at `path` adds to what this process has in
// use, in a process of its own that starts with a copy of that.
long peakMemoryOfReading(const std::string& path) {
  int channel[2];
  if (pipe(channel) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    const long before = memoryInUse();
    try {
      host::readPicture(path, kAnySize);
    } catch (...) {
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const long added = before < 0 ? -1 : usage.ru_maxrss * 1024L - before;
    _exit(write(channel[1], &added, sizeof added) == sizeof added ? 0 : 1);
  }
  close(channel[1]);
  long added = -1;
  if (child < 0 || read(channel[0], &added, sizeof added) != sizeof added) added = -1;
  close(channel[0]);
  if (child > 0) waitpid(child, nullptr, 0);
  return added;
}

Bytes smallDamagedPng() {
  Bytes png = pngHeaderOf({30000, 30000}, 1, 0);  // 1-bit grey, 3.6 GB in 'rgba'
  std::string data(112000, 0);  // a zlib head, and random bytes that deflate finds wrong soon
  Random(5).fill(data, 0, 255);
  data.replace(0, 2, "\x78\x01");
  insertChunk(png, png.size(), "IDAT", data);
  insertChunk(png, png.size(), "IEND", "");
  return png;
}

// The chart's JPEG, claiming 20,000 x 20,000 pixels (1.6 GB in 'rgba') and padded with zeros up
// to a length that such a picture can have, then ended. The zeros decode as blocks, a few hundred
// rows of them, until the end marker cuts the data short.
template <Encoding kEncoding>
Bytes smallPaddedJpeg() {
  const ImageSize size = {20000, 20000};
  Bytes jpeg = claimingSize(encoded(host::makeChart({320, 180}), kEncoding), size);
  jpeg.resize(jpeg.size() - 2 + std::size_t{4} * size.width * size.height / 64 / 8);
  jpeg.insert(jpeg.end(), {0xFF, 0xD9});
  return jpeg;
}

struct SmallDamagedFile {
  const char* name;
  Bytes (*bytes)();
  const char* reason;  // a word of what the line says is wrong
  long claimedSide;    // of the square picture that its header claims
};

// Memory grows with the rows that are decoded, not with the size that the header claims: a small
// damaged file that claims a large picture is refused in little memory.
TEST(Pictures, TakeMemoryForTheRowsThatAreDecoded) {
  const SmallDamagedFile files[] = {
      {"PNG", smallDamagedPng, "damaged", 30000},
      {"JPEG", smallPaddedJpeg<Encoding::kBaselineJpeg>, "Corrupt JPEG data", 20000},
      {"CMYK JPEG", smallPaddedJpeg<Encoding::kCmykJpeg>, "Corrupt JPEG data", 20000},
  };
  const std::string path =
      (std::filesystem::temp_directory_path() / "kelvarn-small-damaged").string();
  for (const SmallDamagedFile& file : files) {
    SCOPED_TRACE(file.name);
    writeStart(file.bytes(), 100, path);
    EXPECT_NE(failureOf(path).find(file.reason), std::string::npos) << failureOf(path);
    // A quarter of the claimed picture in 'rgba': a sanitizer's shadow of it takes an eighth.
    const long peak = peakMemoryOfReading(path);
    EXPECT_GE(peak, 0);
    EXPECT_LT(peak, file.claimedSide * file.claimedSide * 4 / 4);
  }
  std::filesystem::remove(path);
}
#endif

}  // namespace
}  // namespace kelvarn::test
