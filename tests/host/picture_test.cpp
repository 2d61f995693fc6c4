// The host's picture files: whole ones read, and ones cut short or damaged are refused in a line
// that names them and says what is wrong.
#include "pictures/picture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "checking/psnr.h"
#include "support/encoded_pictures.h"

namespace kelvarn::test {
namespace {

const host::SizeCheck kAnySize = [](ImageSize) {};

std::string failureOf(const std::string& path) {
  try {
    host::readPicture(path, kAnySize);
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "";
}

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

// Bytes changed in the middle of the image data, under a CRC that matches them: only the zlib
// stream can tell.
void breakZlibStream(Bytes& png) {
  const PngChunk data = findChunk(png, "IDAT");
  for (std::size_t i = 0; i < 4; ++i) png[data.start + data.length / 2 + i] ^= 0x55;
  mendCrc(png, data);
}

// After IHDR, with the CRC of its data.
void insertChunk(Bytes& png, const std::string& type, const std::string& data) {
  constexpr std::size_t kAfterHeader = 8 + 12 + 13;
  Bytes chunk = {0, 0, 0, static_cast<std::uint8_t>(data.size())};
  chunk.insert(chunk.end(), type.begin(), type.end());
  chunk.insert(chunk.end(), data.begin(), data.end());
  chunk.resize(chunk.size() + 4);
  png.insert(png.begin() + kAfterHeader, chunk.begin(), chunk.end());
  mendCrc(png, findChunk(png, type));
}

// The pixels as stored, as stb_image read them before: no gamma is applied, and a colour profile
// that is not one is no reason to refuse the picture, since none is read.
TEST(Pictures, PngReadsAsStoredWhateverItsColourChunksSay) {
  const host::Picture chart = host::makeChart({320, 180});
  Bytes png = encoded(chart, Encoding::kPng);
  insertChunk(png, "gAMA", std::string("\0\x01\x86\xA0", 4));  // linear light
  insertChunk(png, "iCCP", std::string("profile\0\0not a zlib stream", 27));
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
      {"broken zlib stream", breakZlibStream, "damaged"},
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

}  // namespace
}  // namespace kelvarn::test
