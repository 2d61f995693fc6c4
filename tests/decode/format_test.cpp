// The format in literal values. The decoder, the tile writer and the model share their lists of
// codes, scans and noise lanes, so only these tests would notice a mistake in one of those.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <map>
#include <string>

#include "decode/code_sets.h"
#include "decode/scans.h"
#include "support/guarded.h"
#include "support/tile_fixture.h"

namespace kelvarn::test {
namespace {

// A space follows the last position too, which is why the expected texts below end in one.
std::string textOf(const ScanTable& scan) {
  std::string text;
  for (unsigned i = 0; i < scan.size; ++i) text += std::to_string(scan.position[i]) + " ";
  return text;
}

// Spaces are skipped, so a test can set prefix, level bits and blocks apart. Anything else that is
// not a 1 goes in as a 0 bit.
std::vector<std::uint8_t> bytesOf(std::string_view bits) {
  host::BitWriter writer;
  for (const char digit : bits) {
    if (digit != ' ') writer.put(digit == '1', 1);
  }
  return writer.bytes();
}

// The order counts: {1, 2} gives 1 * 31 + 2 = 33 and {2, 1} gives 63, so two swapped values change
// the sum. Negative values and long ranges wrap modulo 2^32.
template <class Range>
std::uint32_t checksum(const Range& values) {
  std::uint32_t sum = 0;
  for (const auto value : values) sum = sum * 31 + value;
  return sum;
}

// The values of a one-unit tile that are not 0, by their place.
using Coded = std::map<int, int>;

// Gives both families the same step, in units of 1/65536: 0x10000 is 1, at which the output shows
// the levels themselves. The rest of the tables is zero, so no noise blurs the values.
Coded codedValues(const TileCase& tile, std::uint32_t step) {
  DequantTables tables{};
  std::ranges::fill(tables.primaryStepFixed, step);
  std::ranges::fill(tables.secondaryStepPairFixed, step);
  const TileResult result = decodeTile(tile, kDecodeToCoefficients, tables);
  EXPECT_TRUE(result.whole);
  Coded coded;
  // Places that hold 0 get no key, so comparing the map with an expected one also proves that
  // everything else in the plane is 0.
  for (int i = 0; i < std::ssize(result.planes[0]); ++i) {
    if (result.planes[0][i] != 0) coded[i] = result.planes[0][i];
  }
  return coded;
}

// The arguments are layout and scale, in the order that TileCase takes them.
TEST(Format, Scans) {
  EXPECT_EQ(textOf(primaryScan(0, 0)),
            "0 8 1 2 9 16 24 17 10 3 4 11 18 25 32 40 33 26 19 12 5 6 13 20 27 34 41 48 56 49 42 "
            "35 28 21 14 7 15 22 29 36 43 50 57 58 51 44 37 30 23 31 38 45 52 59 60 53 46 39 47 "
            "54 61 62 55 63 ");
  EXPECT_EQ(textOf(colourScan(0, 0)),
            "0 4 8 12 1 5 2 6 9 13 16 20 24 28 17 21 10 14 3 7 11 15 18 22 25 29 26 30 19 23 27 "
            "31 ");
  EXPECT_EQ(textOf(primaryScan(1, 0)),
            "0 8 1 9 2 16 24 17 10 3 11 18 25 26 19 27 4 32 40 33 12 5 6 13 20 34 41 48 56 49 42 "
            "35 28 21 14 7 15 22 29 36 43 50 57 58 51 44 37 30 23 31 38 45 52 59 60 53 46 39 47 "
            "54 61 62 55 63 ");
  EXPECT_EQ(textOf(primaryScan(2, 2)), "0 4 1 5 2 8 12 9 6 3 7 10 13 14 11 15 ");
  EXPECT_EQ(textOf(primaryScan(3, 3)), "0 2 1 3 ");
  EXPECT_EQ(textOf(colourScan(2, 1)),
            "0 4 8 12 1 5 9 13 2 6 16 20 24 28 17 21 10 14 3 7 11 15 18 22 25 29 26 30 19 23 27 "
            "31 ");
  EXPECT_EQ(textOf(colourScan(1, 1)), "0 2 4 6 1 3 5 7 ");
  EXPECT_EQ(textOf(colourScan(3, 0)),
            "0 6 12 18 1 7 13 19 2 8 24 30 36 42 25 31 14 20 3 9 15 21 26 32 37 43 38 44 27 33 39 "
            "45 4 10 48 54 60 66 49 55 16 22 5 11 17 23 28 34 50 56 61 67 62 68 51 57 40 46 29 35 "
            "41 47 52 58 63 69 64 70 53 59 65 71 ");
  EXPECT_EQ(textOf(primaryScan(3, 1)),
            "0 8 1 9 2 16 24 17 10 3 11 18 25 26 19 27 4 32 40 33 12 5 13 20 34 41 48 56 49 42 35 "
            "28 21 29 36 43 50 57 58 51 44 37 45 52 59 60 53 61 6 14 22 30 38 46 54 62 7 15 23 31 "
            "39 47 55 63 ");
  // Of these 144 positions the first twenty and the last five are pinned. The space before 130
  // keeps the suffix from matching the tail of a longer number.
  const std::string largest = textOf(primaryScan(2, 0));
  EXPECT_TRUE(largest.starts_with("0 12 1 13 2 24 36 25 14 3 15 26 37 38 27 39 4 48 60 49 "));
  EXPECT_TRUE(largest.ends_with(" 130 141 142 131 143 "));
  EXPECT_TRUE(
      textOf(primaryScan(3, 0))
          .ends_with(
              " 47 48 54 49 50 55 60 66 61 56 51 52 57 62 67 68 63 58 53 59 64 69 70 65 71 "));
}

// Sorting by run and size makes the checksum independent of the order in which the list is
// written, so entries may be moved but not altered.
TEST(Format, AllAcCodes) {
  auto codes = kAcCodes;
  std::ranges::sort(codes, {}, [](const PrefixCode& c) { return std::pair(c.run, c.size); });
  std::vector<std::uint32_t> marked;
  // The 1 set just above the code's bits keeps its leading zeros in the value: a two-bit 00
  // becomes 4, while a three-bit 000 would become 8.
  for (const PrefixCode& code : codes) marked.push_back(1u << code.length | code.bits);
  EXPECT_EQ(checksum(marked), 0x027DD473u);
}

// The first group of digits is the prefix, which gives the number of level bits in the second.
// Level bits that start with 0 stand for a negative level, their value less 2^n - 1: 01 is 1 - 3 =
// -2, and 0000 is 0 - 15 = -15.
TEST(Format, DcCodes) {
  const std::pair<const char*, int> kCases[] = {{"010 1", 1},
                                                {"011 01", -2},
                                                {"100 100", 4},
                                                {"101 0000", -15},
                                                {"110 11111", 31},
                                                {"11100 100000", 32},
                                                {"11101 0111111", -64},
                                                {"111110 10000001", 129},
                                                {"111111110100 100000000", 256},
                                                {"111111110101 0000000000", -1023},
                                                {"111111110111 10000000000", 1024},
                                                {"111111101101 111111111111", 4095},
                                                {"11110 0000000000000", -8191}};
  for (const auto& [bits, level] : kCases) {
    TileCase tile(0, 0);
    // After the level, 1010 ends P0. The other three blocks have the DC code 00, a difference of
    // 0, and end at once. P1 starts from P0's DC and so repeats the level at 64, while S1 and S2
    // do not take it over and stay 0.
    tile.streams[0] = bytesOf(std::string(bits) + " 1010  00 1010  00 1010  00 1010");
    EXPECT_EQ(codedValues(tile, 0x10000), (Coded{{0, level}, {64, level}})) << bits;
  }
}

TEST(Format, SingleStream) {
  TileCase tile(0, 0);
  // One string for each block, P0 first. In P0 the levels fall on scan indices 1, 2 and 4, which
  // are positions 8, 1 and 9. In P1 a skip of 16 leads to index 17, position 26. In S1 two skips
  // lead to index 33 of a scan of 32, which wraps to index 1, position 4.
  tile.streams[0] = bytesOf(
      "00  00 1  111111101101 000000000000  111111111010110101 10000000000  1010 "  // 0/12, 1/11
      "00  11111111001  01 00  1010 "                                               // 16 skipped
      "00  11111111001 11111111001  00 0  1010 "  // around the scan of S1
      "011 11  1010");
  EXPECT_EQ(codedValues(tile, 0x10000),
            (Coded{{8, 1}, {1, -4095}, {9, 1024}, {64 + 26, -3}, {128 + 4, -1}, {160, 3}}));
  // Steps of 1.5: halves round up.
  EXPECT_EQ(codedValues(tile, 0x18000),
            (Coded{{8, 2}, {1, -6142}, {9, 1536}, {64 + 26, -4}, {128 + 4, -1}, {160, 5}}));
}

// P0 has levels at scan indices 2, 5, 20 and 40.
TEST(Format, Substreams) {
  TileCase tile(1, 0);
  // P0 runs on through the four streams, and its scan index is carried from one to the next: the
  // second stream's code skips 14 from index 5 and lands on 20, then a skip of 16 and a run of 3
  // lead to 40. The other blocks end within the first stream.
  tile.streams = {bytesOf("00  1100 1  11100 0    00 1010  00 1010  00 1010"),
                  bytesOf("1111111111101011 1"), bytesOf("11111111001"), bytesOf("111010 0  1010")};
  EXPECT_EQ(codedValues(tile, 0x10000), (Coded{{1, 1}, {16, -1}, {12, 1}, {43, -1}}));
  // The same bits at scale 1, where a primary block has 16 coefficients: the levels at indices 20
  // and 40 have no place and vanish, and the tile still counts as whole. Index 5 is now position
  // 8, because the scan differs.
  tile.scale = 1;
  EXPECT_EQ(codedValues(tile, 0x10000), (Coded{{1, 1}, {8, -1}}));
}

// The fixture and the model size the coefficient output as the library does, so only this sees a
// unit or a block in the wrong place: the DCs of a tile of 2 x 2 units, of which the output's rows
// are three units apart.
TEST(Format, CoefficientOutputPlacesEveryBlock) {
  // Row 4 * layout + scale holds the number of values that a unit takes and where its blocks start
  // within them.
  const struct {
    int values;
    std::array<int, 4> offsets;  // of P0, P1, S1 and S2
  } kUnits[16] = {{192, {0, 64, 128, 160}}, {192, {0, 64, 128, 160}}, {192, {0, 64, 128, 160}},
                  {12, {0, 1, 2, 7}},       {192, {0, 64, 128, 160}}, {48, {0, 16, 32, 40}},
                  {12, {0, 4, 8, 10}},      {6, {0, 1, 2, 4}},        {432, {0, 144, 288, 360}},
                  {192, {0, 64, 128, 160}}, {48, {0, 16, 32, 40}},    {12, {0, 4, 8, 10}},
                  {288, {0, 72, 144, 216}}, {192, {0, 64, 128, 160}}, {48, {0, 16, 32, 40}},
                  {12, {0, 4, 8, 10}}};
  for (int row = 0; row < 16; ++row) {
    const auto& [values, offsets] = kUnits[row];
    TileCase tile(row / 4, row % 4, 2, 2);
    std::vector<host::UnitLevels> levels(tile.units());
    Coded expected;
    for (int unit = 0; unit < tile.units(); ++unit) {
      for (int block = 0; block < 4; ++block) {
        // No two blocks of the tile share a level and none is 0: they run from 1 for P0 of unit 0
        // to 16 * 3 + 3 + 1 = 52 for S2 of unit 3. A swapped or misplaced block therefore shows.
        const int level = 16 * unit + block + 1;
        levels[unit].blocks[block][0] = level;
        expected[tile.entryOf(unit) * values + offsets[block]] = level;
      }
    }
    // The third entry is the gap between the two rows of units. Decoding must leave its fill
    // alone, and as that fill is not 0, codedValues reports it.
    for (int i = 2 * values; i < 3 * values; ++i) expected[i] = untouched<std::int16_t>(1)[0];
    tile.write(levels);
    EXPECT_EQ(codedValues(tile, 0x10000), expected) << row;
  }
}

// The units have no levels, so what comes out is noise alone, and the DC at place 0 gets none.
// Cases whose units take equally many steps in NoiseStepsPerUnit end on the same state word, as
// {1, 0}, {1, 1} and {2, 0} do with 20, though their values differ.
TEST(Format, Noise) {
  const struct {
    int layout, scale;
    std::vector<std::int16_t> start;
    std::uint32_t checksum;  // of three units
    std::uint64_t firstWordAfter;
  } kCases[] = {{0, 0, {0, 47, 114, 61, 57, 10}, 0xE65CE037, 0x8B5D5EBD6E2D2215},
                {0, 3, {0, 0, 0, -18, 25, 0}, 0x16DF64BA, 0xD7C141E4044FBAAA},
                {1, 0, {0, -101, -27, -40, -121, -114}, 0xAFA8FA97, 0x20F0E217D929FD7E},
                {1, 1, {0, -101, -27, -40, 13, 0}, 0x69E5A811, 0x20F0E217D929FD7E},
                {1, 2, {0, -101, -27, -40, 0, 0}, 0x3639436B, 0xFD7B2B219216DCCB},
                {2, 0, {0, -101, -27, -40, -121, -114}, 0x620EAB12, 0x20F0E217D929FD7E}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(&c - kCases);
    TileCase tile(c.layout, c.scale, 3, 1);
    tile.header.primaryNoiseLevel = 40 * 256;
    tile.header.secondaryNoiseLevel = 30 * 256;
    tile.write({{}, {}, {}});
    // codedValues would not do here, because its zeroed tables switch the noise off.
    const TileResult result = decodeTile(tile, kDecodeToCoefficients);
    EXPECT_EQ(std::vector(result.planes[0].begin(), result.planes[0].begin() + 6), c.start);
    EXPECT_EQ(checksum(result.planes[0]), c.checksum);
    EXPECT_EQ(result.noiseState[0], c.firstWordAfter);
  }
}

// Two tiles have no units, being 3 by 0 and 0 by 3, and the other two have a layout and scale that
// take 0 steps per unit.
TEST(Format, EmptyTilesAndNoiselessDecodersTakeOneNoiseStep) {
  for (TileCase tile :
       {TileCase(0, 0, 3, 0), TileCase(2, 0, 0, 3), TileCase(1, 3), TileCase(3, 0)}) {
    tile.noiseState = {1, 2};
    tile.write(std::vector<host::UnitLevels>(tile.units()));
    for (const std::uint8_t flags : {kDecodeToCoefficients, kDecodeToSamples}) {
      const TileResult result = decodeTile(tile, flags);
      EXPECT_TRUE(result.whole);
      // One step from {1, 2}: t is 1 ^ 2 = 3, the first word is 1 rotated by 55, ^ 3 ^ 3 << 14,
      // and the second is 3 rotated by 36. The set bits do not overlap, so sums can stand for the
      // exclusive ors.
      EXPECT_EQ(result.noiseState, (NoiseWords{(1ull << 55) + (3 << 14) + 3, 3ull << 36}));
    }
  }
}

// The generators are shared with the model, so their counts of steps are pinned here: one on entry,
// then a fixed number per unit, in both families.
TEST(Format, NoiseStepsPerUnit) {
  // Indexed by 4 * layout + scale.
  constexpr int kStepsPerUnit[16] = {10, 10, 10, 6, 20, 20, 12, 0, 20, 20, 20, 12, 0, 20, 20, 12};
  // Both new words come from the old state, so t is taken before either is replaced.
  const auto step = [](const NoiseWords& s) {
    const std::uint64_t t = s[0] ^ s[1];
    return NoiseWords{std::rotl(s[0], 55) ^ t ^ t << 14, std::rotl(t, 36)};
  };
  for (int row = 0; row < 16; ++row) {
    TileCase tile(row / 4, row % 4, 3, 2);
    tile.write(std::vector<host::UnitLevels>(tile.units()));
    NoiseWords expected = tile.noiseState;
    // The <= adds the step on entry: row 0 with its 6 units takes 1 + 10 * 6 = 61.
    for (int i = 0; i <= kStepsPerUnit[row] * tile.units(); ++i) expected = step(expected);
    for (const std::uint8_t flags : {kDecodeToCoefficients, kDecodeToSamples}) {
      EXPECT_EQ(decodeTile(tile, flags).noiseState, expected) << row << " " << int{flags};
    }
  }
}

}  // namespace
}  // namespace kelvarn::test
