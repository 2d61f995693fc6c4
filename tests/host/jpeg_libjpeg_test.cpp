// The JPEG reader decodes what a progressive stream's scans code, and nothing more: a coefficient
// that no scan codes is 0, as in a stream whose scans leave it out.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "pictures/picture.h"
#include "support/encoded_pictures.h"

namespace kelvarn::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Cells of 16 x 16 pixels, each of one colour, which a 4:2:0 JPEG holds in whole blocks of each
// component: every AC coefficient is 0, so a stream that codes none of them holds the same
// picture. Neighbouring cells are far apart in every component.
host::Picture cells(ImageSize size) {
  static constexpr std::uint8_t kColours[][3] = {{230, 30, 40},  {20, 40, 220},  {40, 200, 60},
                                                 {240, 230, 30}, {150, 20, 190}, {20, 210, 220}};
  host::Picture picture(size);
  for (int y = 0; y < size.height; ++y) {
    for (int x = 0; x < size.width; ++x) {
      const std::uint8_t* colour = kColours[(x / 16 + 3 * (y / 16)) % 6];
      std::uint8_t* pixel = picture.at(x, y);
      for (int c = 0; c < 3; ++c) pixel[c] = colour[c];
      pixel[3] = 255;
    }
  }
  return picture;
}

// A scan header's data: the count of its components, an id and tables for each, then Ss.
struct ScanHeader {
  std::span<const std::uint8_t> data;
  bool codes(int id) const {
    for (std::size_t c = 0; c < data[0]; ++c) {
      if (data[1 + 2 * c] == id) return true;
    }
    return false;
  }
  int first() const { return data[1 + 2 * data[0]]; }
};

// Without the scans, each its header and its entropy-coded data, that `taken` picks; the other
// segments stay, the table segments before each scan among them.
Bytes withoutScans(const Bytes& jpeg, bool (*taken)(const ScanHeader&)) {
  Bytes kept(jpeg.begin(), jpeg.begin() + 2);
  for (std::size_t at = 2; jpeg[at + 1] != 0xD9;) {
    const std::size_t length = jpeg[at + 2] << 8 | jpeg[at + 3];
    std::size_t end = at + 2 + length;
    const bool scan = jpeg[at + 1] == 0xDA;
    while (scan && !(jpeg[end] == 0xFF && jpeg[end + 1] != 0 && (jpeg[end + 1] & 0xF8) != 0xD0))
      ++end;
    if (!scan || !taken({std::span(jpeg).subspan(at + 4, length - 2)}))
      kept.insert(kept.end(), jpeg.begin() + at, jpeg.begin() + end);
    at = end;
  }
  kept.insert(kept.end(), {0xFF, 0xD9});
  return kept;
}

struct Uncoded {
  const char* name;
  bool (*taken)(const ScanHeader&);  // the scans left out
};

// By default libjpeg-turbo would estimate such coefficients from the DC values of the blocks
// around, and so make up a picture that the file does not hold. The frame's components are Y, Cb
// and Cr, of ids 1 to 3.
TEST(LibjpegReader, TakesTheCoefficientsThatNoScanCodesForZeros) {
  const Uncoded cases[] = {
      {"no AC scan of Cb",
       [](const ScanHeader& scan) { return scan.codes(2) && scan.first() > 0; }},
      {"no AC scans", [](const ScanHeader& scan) { return scan.first() > 0; }},
  };
  const host::Picture picture = cells({48, 32});
  const Bytes whole = encoded(picture, Encoding::kProgressiveJpeg);
  const std::string path = (std::filesystem::temp_directory_path() / "kelvarn-uncoded").string();
  writeStart(whole, 100, path);
  const host::Picture coded = host::readPicture(path, kAnySize);
  for (const Uncoded& uncoded : cases) {
    SCOPED_TRACE(uncoded.name);
    const Bytes jpeg = withoutScans(whole, uncoded.taken);
    ASSERT_LT(jpeg.size(), whole.size());
    writeStart(jpeg, 100, path);
    EXPECT_EQ(host::readPicture(path, kAnySize).bytes, coded.bytes);
  }
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace kelvarn::test
