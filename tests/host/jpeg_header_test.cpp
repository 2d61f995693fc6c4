// Fields of a JPEG's headers that leave every pixel as it is are read past, while
// those of a damaged stream are still refused; and a side longer than the build reads is refused
// from the frame header, in the demo's words.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "pictures/picture.h"
#include "support/encoded_pictures.h"

namespace kelvarn::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The JFIF segment's revision, a byte for each of its two numbers after "JFIF" and a 0.
template <std::uint8_t kMajor, std::uint8_t kMinor>
Bytes withJfifRevision(Bytes jpeg) {
  const std::size_t at = findMarker(jpeg, 0xE0) + 9;
  jpeg[at] = kMajor;
  jpeg[at + 1] = kMinor;
  return jpeg;
}

// Byte `kField` after the first scan header's components: its first coefficient (0), its last
// (1), or its successive approximation bits, high and low (2).
template <int kField, std::uint8_t kValue>
Bytes withScanField(Bytes jpeg) {
  const std::size_t at = findMarker(jpeg, 0xDA);
  jpeg[at + 5 + 2 * jpeg[at + 4] + kField] = kValue;
  return jpeg;
}

// Bytes after the scan's data, more than a decoder reads ahead, before the end-of-image marker.
Bytes withBytesBeforeEnd(Bytes jpeg) {
  std::vector<std::uint8_t> extra(96);
  for (std::size_t i = 0; i < extra.size(); ++i) extra[i] = static_cast<std::uint8_t>(i + 1);
  jpeg.insert(jpeg.end() - 2, extra.begin(), extra.end());
  return jpeg;
}

// An Adobe segment of colour transform `kTransform` in place of the JFIF segment. Of three
// components, 0 is RGB and 1 YCbCr; of another code, they are YCbCr all the same.
template <std::uint8_t kTransform>
Bytes withAdobeForJfif(Bytes jpeg) {
  const std::size_t at = findMarker(jpeg, 0xE0);
  jpeg.erase(jpeg.begin() + at, jpeg.begin() + at + 2 + (jpeg[at + 2] << 8 | jpeg[at + 3]));
  const Bytes adobe = {0xFF, 0xEE, 0, 14, 'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, kTransform};
  jpeg.insert(jpeg.begin() + at, adobe.begin(), adobe.end());
  return jpeg;
}

enum class Outcome { kReadAsBefore, kRefused };

struct HeaderChange {
  const char* name;
  Encoding encoding;
  Bytes (*apply)(Bytes);
  Outcome outcome;
  const char* words;  // of the refusal
};

TEST(JpegHeaders, FieldsThatChangeNoPixelAreReadAndDamageIsRefused) {
  const HeaderChange changes[] = {
      {"JFIF revision 2.01", Encoding::kBaselineJpeg, withJfifRevision<2, 1>,
       Outcome::kReadAsBefore, ""},
      {"JFIF revision 0.01", Encoding::kBaselineJpeg, withJfifRevision<0, 1>,
       Outcome::kReadAsBefore, ""},
      {"a sequential scan to coefficient 0", Encoding::kBaselineJpeg, withScanField<1, 0>,
       Outcome::kReadAsBefore, ""},
      {"three components of colour transform 7", Encoding::kBaselineJpeg, withAdobeForJfif<7>,
       Outcome::kReadAsBefore, ""},
      {"a sequential scan from coefficient 1", Encoding::kBaselineJpeg, withScanField<0, 1>,
       Outcome::kRefused, "as only a progressive one may"},
      {"a sequential scan of successive approximation", Encoding::kBaselineJpeg,
       withScanField<2, 0x01>, Outcome::kRefused, "as only a progressive one may"},
      {"bytes after the scan's data", Encoding::kBaselineJpeg, withBytesBeforeEnd,
       Outcome::kRefused, "extraneous bytes"},
  };
  const host::Picture chart = host::makeChart({64, 48});
  const std::string path =
      (std::filesystem::temp_directory_path() / "kelvarn-jpeg-header").string();
  for (const HeaderChange& change : changes) {
    SCOPED_TRACE(change.name);
    const Bytes whole = encoded(chart, change.encoding);
    writeStart(change.apply(whole), 100, path);
    const std::string failure = failureOf(path);
    if (change.outcome == Outcome::kReadAsBefore) {
      EXPECT_EQ(failure, "");
      if (!failure.empty()) continue;
      const host::Picture changed = host::readPicture(path, kAnySize);
      writeStart(whole, 100, path);
      EXPECT_EQ(changed.bytes, host::readPicture(path, kAnySize).bytes);
    } else {
      EXPECT_EQ(failure.find("cannot read " + path + ": "), 0u) << failure;
      EXPECT_NE(failure.find(change.words), std::string::npos) << failure;
    }
  }
  std::filesystem::remove(path);
}

// A baseline JPEG up to the end of its frame header, which claims `size`.
Bytes frameHeaderClaiming(ImageSize size) {
  const Bytes jpeg =
      claimingSize(encoded(host::makeChart({64, 48}), Encoding::kBaselineJpeg), size);
  const std::size_t frame = findMarker(jpeg, 0xC0);
  return {jpeg.begin(), jpeg.begin() + frame + 2 + (jpeg[frame + 2] << 8 | jpeg[frame + 3])};
}

// libjpeg-turbo reads up to 65,500 pixels a side, of the 65,535 that a frame header can give. A
// side within that passes the header, and such a short file is refused as shorter than its picture
// takes.
TEST(JpegHeaders, SidesLongerThanTheBuildReadsAreRefusedFromTheFrameHeader) {
  const ImageSize sizes[] = {{65500, 16}, {65520, 16}, {16, 65501}, {65535, 16}};
  constexpr int kLongest = 65500;
  const std::string path = (std::filesystem::temp_directory_path() / "kelvarn-jpeg-side").string();
  for (const ImageSize size : sizes) {
    const std::string sides = std::to_string(size.width) + " x " + std::to_string(size.height);
    SCOPED_TRACE(sides);
    writeStart(frameHeaderClaiming(size), 100, path);
    const std::string failure = failureOf(path);
    if (std::max(size.width, size.height) > kLongest) {
      EXPECT_EQ(failure, "cannot read " + path + ": its picture is " + sides +
                             " pixels, and this build reads JPEG of at most 65500 pixels a side");
    } else {
      EXPECT_NE(failure.find(sides + " pixels takes at least"), std::string::npos) << failure;
    }
  }
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace kelvarn::test
