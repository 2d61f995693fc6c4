// What the demo reads of a JPEG whose segments leave its colours, tables or coefficients to the
// decoder's choice: each row says whether a small stream, made from a valid one by adding, taking
// out or changing segments, reads as a reference does, or is refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "pictures/picture.h"
#include "support/encoded_pictures.h"
#include "support/flat_jpeg.h"
#include "support/jpeg_segments.h"

namespace kelvarn::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A JFIF segment, three components of ids 1, 2 and 3, which both read as YCbCr.
Bytes chart() { return encoded(host::makeChart({64, 48}), Encoding::kBaselineJpeg); }

// Inks as they are stored, under an Adobe segment of colour transform 0.
Bytes inks() {
  return flatJpeg({{16, 16}, {{1, 1, 10}, {1, 1, 20}, {1, 1, 30}, {1, 1, 40}}, false});
}

// Progressive, the DC values of each component in a scan of its own, then its AC coefficients;
// every component takes quantisation table 0, of all 1s.
Bytes progressive() { return flatJpeg({{24, 16}, {{2, 1, 100}, {1, 1, 120}, {1, 1, 140}}, false}); }

// Progressive, as above, but its blocks' DC values in a checkerboard of two, and larger.
Bytes checkered() {
  return flatJpeg({{48, 32}, {{2, 1, 100}, {1, 1, 120}, {1, 1, 140}}, false, 40});
}

// Without the fifth scan, the AC coefficients of Cb: they are 0 all the same, and libjpeg-turbo
// would by default estimate them from the DC values of the blocks around.
Bytes checkeredWithoutAcOfCb() {
  Scans jpeg(checkered());
  jpeg.scans.erase(jpeg.scans.begin() + 4);
  return jpeg.joined();
}

Bytes adobeSegment(std::uint8_t transform) {
  return segment(0xEE, {'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, transform});
}

Bytes beforeEnd(Bytes jpeg, const Bytes& segment) {
  jpeg.insert(jpeg.end() - 2, segment.begin(), segment.end());
  return jpeg;
}

// The ids of the frame's components, and the selectors of its scans, of ids 1, 2 and 3.
Bytes withIds(Bytes jpeg, const Bytes& ids) {
  const std::size_t frame = findMarker(jpeg, 0xC0);
  for (std::size_t c = 0; c < ids.size(); ++c) jpeg[frame + 10 + 3 * c] = ids[c];
  const std::size_t scan = findMarker(jpeg, 0xDA);
  for (std::size_t c = 0; c < jpeg[scan + 4]; ++c)
    jpeg[scan + 5 + 2 * c] = ids[jpeg[scan + 5 + 2 * c] - 1];
  return jpeg;
}

Bytes inksWithoutAdobe() { return withoutSegments(inks(), 0xEE); }

// libjpeg-turbo takes the colour space from the segments before the first scan.
Bytes inksUnderYcckAfterTheScans() { return beforeEnd(inks(), adobeSegment(2)); }

Bytes jfifOverIdsRgb() { return withIds(chart(), {'R', 'G', 'B'}); }

Bytes adobeRgbAfterTheScan() { return beforeEnd(withoutSegments(chart(), 0xE0), adobeSegment(0)); }

Bytes idsOneOneTwo() { return withIds(chart(), {1, 1, 2}); }

// Quantisation table `id`, of 8-bit values all `value`.
Bytes quantisation(std::uint8_t id, std::uint8_t value) {
  Bytes table(65, value);
  table[0] = id;
  return segment(0xDB, table);
}

// Table 0 defined again, all `value`, before scan `scan` of the progression.
Bytes definedAgainBeforeScan(std::size_t scan, std::uint8_t value) {
  Scans jpeg(progressive());
  const Bytes table = quantisation(0, value);
  jpeg.scans[scan].insert(jpeg.scans[scan].begin(), table.begin(), table.end());
  return jpeg.joined();
}

// Before the third, the DC scan of the third component; before the fourth, after all DC scans.
Bytes doubledBeforeThirdScan() { return definedAgainBeforeScan(2, 2); }
Bytes doubledAfterTheDcScans() { return definedAgainBeforeScan(3, 2); }
Bytes sameAfterTheDcScans() { return definedAgainBeforeScan(3, 1); }

// What libjpeg-turbo reads of the first: the third component on a table 1 of all 2s.
Bytes thirdComponentOnDoubledTable() {
  Bytes jpeg = progressive();
  jpeg[findMarker(jpeg, 0xC2) + 18] = 1;
  const Bytes table = quantisation(1, 2);
  jpeg.insert(jpeg.begin() + findMarker(jpeg, 0xC2), table.begin(), table.end());
  return jpeg;
}

// AC table `id` defined before the first scan with 16 codes of 4 bits: the runs of empty blocks
// that the scans code with table 0, and one more, whose code is 1111.
Bytes acCodesFillingTheirSpace(std::uint8_t id) {
  Scans jpeg(progressive());
  Bytes table = {
      static_cast<std::uint8_t>(0x10 | id), 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (std::uint8_t r = 0; r <= 14; ++r) table.push_back(static_cast<std::uint8_t>(r << 4));
  table.push_back(0xF0);
  const Bytes tables = segment(0xC4, table);
  jpeg.head.insert(jpeg.head.end(), tables.begin(), tables.end());
  return jpeg.joined();
}

Bytes usedAcCodesFillingTheirSpace() { return acCodesFillingTheirSpace(0); }
Bytes unusedAcCodesFillingTheirSpace() { return acCodesFillingTheirSpace(1); }

// The fixture reads with the pixels of `reference`, or is refused in words that hold `refusal`.
struct Outcome {
  Bytes (*reference)();
  const char* refusal;
};

constexpr Outcome readsAs(Bytes (*reference)()) { return {reference, nullptr}; }
constexpr Outcome refuses(const char* words) { return {nullptr, words}; }

struct Fixture {
  const char* name;
  Bytes (*make)();
  Outcome outcome;
};

void checkFixtures(std::span<const Fixture> fixtures) {
  // A name of each test's own, as the tests may run at once.
  const std::string path =
      (std::filesystem::temp_directory_path() /
       ("kelvarn-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())))
          .string();
  for (const Fixture& fixture : fixtures) {
    SCOPED_TRACE(fixture.name);
    const Outcome& outcome = fixture.outcome;
    writeStart(fixture.make(), 100, path);
    const std::string failure = failureOf(path);
    if (outcome.refusal) {
      EXPECT_EQ(failure.find("cannot read " + path + ": "), 0u) << failure;
      EXPECT_NE(failure.find(outcome.refusal), std::string::npos) << failure;
      continue;
    }
    EXPECT_EQ(failure, "");
    if (!failure.empty()) continue;
    const host::Picture read = host::readPicture(path, kAnySize);
    writeStart(outcome.reference(), 100, path);
    EXPECT_EQ(read.bytes, host::readPicture(path, kAnySize).bytes);
  }
  std::filesystem::remove(path);
}

constexpr char kSameIds[] = "its frame header gives two components the same id";
constexpr char kFullCodes[] =
    "a scan needs AC Huffman table 0, whose codes fill the code space, where JPEG keeps a code "
    "of all 1 bits free";

TEST(JpegBuilds, ReadOneFixtureAlikeOrRefuseIt) {
  const Fixture fixtures[] = {
      {"inks without their Adobe segment", inksWithoutAdobe, readsAs(inks)},
      {"inks under an Adobe segment of YCCK after the scans", inksUnderYcckAfterTheScans,
       readsAs(inks)},
      {"a JFIF segment over ids R, G and B", jfifOverIdsRgb, readsAs(chart)},
      {"an Adobe segment of RGB after the scan", adobeRgbAfterTheScan, readsAs(chart)},
      {"two components of one id", idsOneOneTwo, refuses(kSameIds)},
      {"a quantisation table doubled before a component's first scan", doubledBeforeThirdScan,
       readsAs(thirdComponentOnDoubledTable)},
      {"a quantisation table doubled after the first scan of each component",
       doubledAfterTheDcScans, readsAs(progressive)},
      {"an AC Huffman table whose codes fill the code space", usedAcCodesFillingTheirSpace,
       refuses(kFullCodes)},
      {"a progression that codes no AC coefficient of Cb", checkeredWithoutAcOfCb,
       readsAs(checkered)},
  };
  checkFixtures(fixtures);
}

// What reads as the standard has it is read: a table that no scan needs, and one defined again as
// it was.
TEST(JpegBuilds, ReadTablesThatNoScanNeedsOrThatStayAsTheyWere) {
  const Fixture fixtures[] = {
      {"an unused AC Huffman table whose codes fill the code space", unusedAcCodesFillingTheirSpace,
       readsAs(progressive)},
      {"a quantisation table defined again as it was", sameAfterTheDcScans, readsAs(progressive)},
  };
  checkFixtures(fixtures);
}

}  // namespace
}  // namespace kelvarn::test
