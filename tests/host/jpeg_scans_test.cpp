// The scans of a JPEG stream, which the reader checks before it decodes: the tables that
// each needs, the order of a progression, how many there are, and that each component's DC
// values are in when the stream ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "pictures/jpeg_markers.h"
#include "pictures/picture.h"
#include "support/encoded_pictures.h"
#include "support/flat_jpeg.h"
#include "support/jpeg_segments.h"

namespace kelvarn::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The scan header's last three bytes: Ss, Se, and Ah and Al.
Bytes withBand(Bytes scan, int first, int last, int high, int low) {
  const std::size_t at = 4 + 2 * scan[4];
  scan[at + 1] = static_cast<std::uint8_t>(first);
  scan[at + 2] = static_cast<std::uint8_t>(last);
  scan[at + 3] = static_cast<std::uint8_t>(high << 4 | low);
  return scan;
}

// Progressive, with the DC values of each component in a scan of its own, then the AC
// coefficients 1 to 63 of each.
Bytes progressive() { return flatJpeg({{24, 16}, {{2, 1, 100}, {1, 1, 120}, {1, 1, 140}}, false}); }

Bytes baseline() { return encoded(host::makeChart({64, 48}), Encoding::kBaselineJpeg); }

Bytes withoutQuantisationTables() { return withoutSegments(baseline(), 0xDB); }

Bytes progressiveWithoutHuffmanTables() { return withoutSegments(progressive(), 0xC4); }

// Its scan's DC table of the first component 2, which no segment defines.
Bytes withDcTable2() {
  Bytes jpeg = baseline();
  jpeg[findMarker(jpeg, 0xDA) + 6] = 0x20;
  return jpeg;
}

// Its first DC scan naming AC table 15, which a DC scan does not use.
Bytes withAcTable15() {
  Bytes jpeg = progressive();
  jpeg[findMarker(jpeg, 0xDA) + 6] = 0x0F;
  return jpeg;
}

Bytes sequentialWithBand() {
  Scans jpeg(baseline());
  jpeg.scans[0] = withBand(jpeg.scans[0], 1, 63, 0, 0);
  return jpeg.joined();
}

// DC table 0 defined again before the scan, with one code, for 32: no size of a difference.
Bytes withDcTableOfNoSizes() {
  Bytes jpeg = baseline();
  const Bytes table = {0xFF, 0xC4, 0, 20, 0x00, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 32};
  jpeg.insert(jpeg.begin() + findMarker(jpeg, 0xDA), table.begin(), table.end());
  return jpeg;
}

// RST0 and then RST2 in its scan's data.
Bytes restartsOutOfOrder() {
  Bytes jpeg = baseline();
  std::size_t at = findMarker(jpeg, 0xDA) + 20;
  while (jpeg[at - 1] == 0xFF) ++at;
  jpeg.insert(jpeg.begin() + at, {0xFF, 0xD0, 0x12, 0xFF, 0xD2});
  return jpeg;
}

// Inks, whose Adobe segment gives colour transform 7: 0 is inks as they are and 2 YCCK.
Bytes inksOfAnUnknownTransform() {
  Bytes jpeg = flatJpeg({{16, 16}, {{1, 1, 10}, {1, 1, 20}, {1, 1, 30}, {1, 1, 40}}, false});
  jpeg[findMarker(jpeg, 0xEE) + 15] = 7;
  return jpeg;
}

Bytes sequentialOutOfOrder() {
  Bytes jpeg = baseline();
  std::swap(jpeg[findMarker(jpeg, 0xDA) + 5], jpeg[findMarker(jpeg, 0xDA) + 7]);
  return jpeg;
}

Bytes sequentialTwice() {
  Scans jpeg(baseline());
  jpeg.scans.push_back(jpeg.scans[0]);
  return jpeg.joined();
}

Bytes acScanAgain() {
  Scans jpeg(progressive());
  jpeg.scans.push_back(jpeg.scans[3]);
  return jpeg.joined();
}

Bytes dcRefinedFirst() {
  Scans jpeg(progressive());
  jpeg.scans[0] = withBand(jpeg.scans[0], 0, 0, 2, 1);
  return jpeg.joined();
}

Bytes acBeforeDc() {
  Scans jpeg(progressive());
  std::swap(jpeg.scans[0], jpeg.scans[3]);
  return jpeg.joined();
}

// Its first scan, of the DC values of all three components, made one of their AC coefficients.
Bytes acOfThreeComponents() {
  Scans jpeg(flatJpeg({{24, 16}, {{2, 1, 100}, {1, 1, 120}, {1, 1, 140}}, true}));
  jpeg.scans[0] = withBand(jpeg.scans[0], 1, 63, 0, 0);
  return jpeg.joined();
}

Bytes endsAfterFirstDc() {
  Scans jpeg(progressive());
  jpeg.scans.resize(1);
  return jpeg.joined();
}

// The first `count` scans of a flat picture of inks, whose AC coefficients are all 0, so that a
// scan of any band of them, from any bit, codes every block as empty: the DC values of each
// component, then its AC coefficients each in scans of its own, down to bit 3 and then a bit a
// scan down to bit 0.
Bytes withScans(std::size_t count) {
  Scans jpeg(flatJpeg({{8, 8}, {{1, 1, 10}, {1, 1, 20}, {1, 1, 30}, {1, 1, 40}}, false}));
  std::vector<Bytes> scans(jpeg.scans.begin(), jpeg.scans.begin() + 4);
  for (int c = 0; c < 4; ++c) {
    for (int k = 1; k <= 63; ++k) {
      for (int bit = 3; bit >= 0; --bit)
        scans.push_back(withBand(jpeg.scans[4 + c], k, k, bit == 3 ? 0 : bit + 1, bit));
    }
  }
  scans.resize(count);
  jpeg.scans = scans;
  return jpeg.joined();
}

struct ScanDamage {
  const char* name;
  Bytes (*make)();
  const char* reason;
};

std::string failureOf(const Bytes& jpeg, const std::string& path) {
  writeStart(jpeg, 100, path);
  return test::failureOf(path);
}

TEST(JpegScans, AreRefusedWhereTheirTablesOrOrderAreWrong) {
  const ScanDamage damages[] = {
      {"no quantisation tables", withoutQuantisationTables,
       "a scan needs quantisation table 0, which no segment before it defines"},
      {"progressive, no Huffman tables", progressiveWithoutHuffmanTables,
       "a scan needs DC Huffman table 0, which no segment before it defines"},
      {"a DC Huffman table 2", withDcTable2, "a scan needs DC Huffman table 2"},
      {"an AC Huffman table 15 in a DC scan", withAcTable15,
       "a scan header names an entropy-coding table past 3"},
      {"a sequential scan of coefficients 1 to 63", sequentialWithBand,
       "a band or successive approximation, as only a progressive one may"},
      {"a DC Huffman table of no sizes", withDcTableOfNoSizes,
       "a scan needs DC Huffman table 0, some of whose values are no sizes of a DC difference"},
      {"restart markers out of their order", restartsOutOfOrder,
       "a restart marker of a scan is out of its order"},
      {"inks of an unknown colour transform", inksOfAnUnknownTransform,
       "its Adobe segment gives colour transform 7, which four components have not"},
      {"components out of the frame's order", sequentialOutOfOrder, "not in the frame's order"},
      {"a sequential scan twice", sequentialTwice, "code a component of a sequential frame twice"},
      {"an AC scan twice", acScanAgain, "code a coefficient again that is already whole"},
      {"a DC scan that refines first", dcRefinedFirst, "from another bit than the scans before"},
      {"an AC scan before the DC", acBeforeDc, "AC coefficients of a component before its DC"},
      {"an AC scan of three components", acOfThreeComponents,
       "AC coefficients holds more than one"},
      {"the first of its DC scans alone", endsAfterFirstDc,
       "it ends before the DC values of each component are in"},
      {"one scan more than the most", [] { return withScans(host::kMostJpegScans + 1); },
       "it holds more than 100 scans"},
  };
  const std::string path = (std::filesystem::temp_directory_path() / "kelvarn-jpeg-scans").string();
  for (const ScanDamage& damage : damages) {
    SCOPED_TRACE(damage.name);
    const std::string failure = failureOf(damage.make(), path);
    EXPECT_EQ(failure.find("cannot read " + path + ": "), 0u) << failure;
    EXPECT_NE(failure.find(damage.reason), std::string::npos) << failure;
  }
  std::filesystem::remove(path);
}

// The restart markers of a scan count from RST0 to RST7 and round again, from RST0 in each scan;
// any may have fill bytes before it. The frame is of one component, 8 x 8 pixels.
TEST(JpegScans, RestartMarkersCountRoundInEachScan) {
  const Bytes head = {0xFF, 0xD8, 0xFF, 0xC0, 0, 11,   8,    0, 8,  0,
                      8,    1,    1,    0x11, 0, 0xFF, 0xDB, 0, 67, 0};
  const Bytes scan = {0xFF, 0xDA, 0, 8, 1, 1, 0, 0, 0x3F, 0};
  const auto stream = [&](const std::vector<Bytes>& scansData) {
    Bytes bytes = head;
    bytes.resize(head.size() + 64, 1);
    for (const Bytes& data : scansData) {
      bytes.insert(bytes.end(), scan.begin(), scan.end());
      bytes.insert(bytes.end(), data.begin(), data.end());
    }
    bytes.insert(bytes.end(), {0xFF, 0xD9});
    return bytes;
  };
  Bytes round;
  for (int n = 0; n < 10; ++n)
    round.insert(round.end(), {0x12, 0xFF, 0xFF, static_cast<std::uint8_t>(0xD0 + n % 8)});
  EXPECT_NO_THROW(host::walkJpegStream(stream({round})));
  EXPECT_THROW(host::walkJpegStream(stream({{0x12, 0xFF, 0xD1, 0x34}})), std::runtime_error);
  EXPECT_THROW(host::walkJpegStream(stream({{0x12, 0xFF, 0xD0, 0x34, 0xFF, 0xD0}})),
               std::runtime_error);
}

TEST(JpegScans, AsManyAsTheBoundAreRead) {
  const Bytes jpeg = withScans(host::kMostJpegScans);
  const std::string path = (std::filesystem::temp_directory_path() / "kelvarn-many-scans").string();
  EXPECT_EQ(failureOf(jpeg, path), "");
  std::filesystem::remove(path);
}

// Without them, as Motion-JPEG frames are stored, a sequential stream is decoded with the
// standard Huffman tables, with which this one was written.
TEST(JpegScans, SequentialWithoutHuffmanTablesReadsWithTheStandardOnes) {
  const Bytes whole = baseline();
  const std::string path =
      (std::filesystem::temp_directory_path() / "kelvarn-standard-tables").string();
  writeStart(whole, 100, path);
  const host::Picture withTables = host::readPicture(path, [](ImageSize) {});
  writeStart(withoutSegments(whole, 0xC4), 100, path);
  EXPECT_EQ(host::readPicture(path, [](ImageSize) {}).bytes, withTables.bytes);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace kelvarn::test
