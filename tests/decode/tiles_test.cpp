// Every decoder against the models, on random tiles, whole and damaged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "support/guarded.h"
#include "support/sample_model.h"
#include "support/stream_model.h"

namespace kelvarn::test {
namespace {

// Of these, 60 are whole (i = 0, 4, 8 ...) and 180 damaged, enough that every layout and scale
// meets both kinds of damage that forRandomTiles() counts.
constexpr int kTiles = 240;

// The parameter runs from 0 to 15 and packs layout and scale: 13 is layout 3, scale 1. It also
// seeds the generator, so a failing case draws the same tiles when run again alone.
class Tiles : public testing::TestWithParam<int> {
 protected:
  const int layout = GetParam() / 4, scale = GetParam() % 4;
  Random random{static_cast<unsigned>(GetParam())};

  // Runs check(tile, model, result) on many tiles, having compared what both families share.
  void forRandomTiles(std::uint8_t flags, auto check) {
    int failed = 0, survivedInvalidCodes = 0;
    // Stops after the first tile with a failed expectation, so that the log names one tile and not
    // hundreds that fail for the same reason.
    for (int i = 0; i < kTiles && !HasFailure(); ++i) {
      SCOPED_TRACE(i);
      const bool damaged = i % 4 != 0;
      const TileCase tile = randomTile(random, layout, scale, damaged);
      const ParsedTile model = parseTile(tile, flags);
      const TileResult result = decodeTile(tile, flags);
      // An undamaged tile has to decode whole. A damaged one may go either way, and then the model
      // decides which is right.
      EXPECT_TRUE(damaged || result.whole);
      EXPECT_EQ(result.whole, model.whole);
      // Compared for failed tiles too: where a decoder stops, and what it leaves behind, is part
      // of what it must get right.
      EXPECT_EQ(result.noiseState, model.noiseState);
      EXPECT_EQ(result.edgeMap, model.edgeMap);
      check(tile, model, result);
      failed += !model.whole;
      survivedInvalidCodes += model.whole && model.invalidCodes > 0;
    }
    // Keeps the test from passing emptily: some tiles must have failed, and some must have come
    // through whole in spite of invalid codes.
    EXPECT_GT(failed, 0);
    EXPECT_GT(survivedInvalidCodes, 0);
  }

  // Gives a unit's coefficients in the order in which a decoder writes them: block after block,
  // except for layout 0 at scale 3, where a unit comes to just 2 + 2 x 5 = 12 values.
  std::vector<std::int16_t> handedOut(const ParsedTile& model, int unit) const {
    const UnitCoefficients& blocks = model.units[unit];
    std::vector<std::int16_t> values;
    if (layout != 0 || scale != 3) {
      for (const auto& block : blocks) values.insert(values.end(), block.begin(), block.end());
      return values;
    }
    values = {blocks[0][0], blocks[1][0]};
    // The unit in which a failed tile stopped has only the DCs read by then, at most two. The
    // shorter result leaves the rest of the unit's entry untouched in the caller's expectation.
    if (!model.whole && unit + 1 == std::ssize(model.units)) {
      values.resize(std::min(model.lastUnitDcs, 2));
      return values;
    }
    for (const int block : {2, 3}) {
      for (const int position : {0, 4, 12, 20, 28}) values.push_back(blocks[block][position]);
    }
    return values;
  }

  // Takes the block's samples out of the plane, leaving it as if untouched.
  void checkBlock(std::vector<std::int16_t>& plane, const TileCase& tile, int unit, int block,
                  const std::vector<std::int16_t>& coefficients) const {
    // Blocks 0 and 1 lie side by side and share the unit's width in plane 0; blocks 2 and 3 each
    // fill the unit's width in a plane of their own.
    const bool primary = block < 2;
    const int unitWidth = primary ? tile.unit().width : tile.unit().chromaWidth;
    const int width = primary ? unitWidth / 2 : unitWidth, stride = tile.pitch() * unitWidth;
    const std::vector<double> exact = exactSamples(coefficients, primary, layout, scale);
    const int height = static_cast<int>(exact.size()) / width;
    // Rows of units above, then units to the left, then one block width for block 1. With 3 units
    // a row, a pitch of 4, and 8 x 8 blocks in units 16 wide, block 1 of unit 4 starts at 1 * 8 *
    // 64 + 1 * 16 + 8 = 536.
    const int first = unit / tile.unitsPerRow * height * stride +
                      unit % tile.unitsPerRow * unitWidth + (block == 1 ? width : 0);

    double tipping = 0.0005;  // what single precision can add to the rounding's half
    // The allowance grows with the coefficients: one of 4000 adds 0.0008.
    for (const int c : coefficients) tipping += std::abs(c) * 2e-7;
    const double lowest = !primary && layout == 0 && scale <= 1 ? -2047 : -2048;
    for (int i = 0; i < std::ssize(exact); ++i) {
      std::int16_t& sample = plane[first + i / width * stride + i % width];
      // Primary samples are stored 2048 higher, as 0 to 4095. The exact value is clamped before
      // the comparison, so a saturated sample is held against the limit.
      ASSERT_NEAR(sample - (primary ? 2048 : 0), std::clamp(exact[i], lowest, 2047.0),
                  0.5 + tipping)
          << "unit " << unit << ", block " << block << ", sample " << i;
      sample = untouched<std::int16_t>(1)[0];
    }
  }
};

TEST_P(Tiles, CoefficientsAreExact) {
  forRandomTiles(kDecodeToCoefficients, [&](const TileCase& tile, const ParsedTile& model,
                                            const TileResult& result) {
    const int perUnit = tile.unit().coefficients;
    // Starts as all untouched, so a write outside the entries of the decoded units shows up as a
    // difference.
    auto expected = untouched<std::int16_t>(tile.entries() * perUnit);
    for (int unit = 0; unit < std::ssize(model.units); ++unit) {
      std::ranges::copy(handedOut(model, unit), expected.begin() + tile.entryOf(unit) * perUnit);
    }
    EXPECT_EQ(result.planes[0], expected);
  });
}

TEST_P(Tiles, SamplesAreTheInverseDctThenDeblocked) {
  forRandomTiles(kDecodeToSamples, [&](const TileCase& tile, const ParsedTile& model,
                                       const TileResult& result) {
    // A map-driven decoder that is given no map shows the samples before the deblocking.
    TileCase mapless = tile;
    mapless.withMap = false;
    if (tile.sideBits == 0) mapless.header.codingFlags |= 1 << kEdgeBitsCodeShift;
    auto planes = decodeTile(mapless, kDecodeToSamples).planes;
    // Scale 0 deblocks in every layout, scale 1 in layouts 2 and 3 only. A tile that fails keeps
    // its samples as they were before deblocking.
    const bool deblocks = model.whole && (scale == 0 || (scale == 1 && layout >= 2));
    EXPECT_EQ(result.planes[0], deblocks ? deblocked(planes[0], tile, model.edgeMap) : planes[0]);
    EXPECT_EQ(result.planes[1], planes[1]);
    EXPECT_EQ(result.planes[2], planes[2]);

    // Layout 1 at scale 3 writes nothing of the unit in which a tile fails: of 5 units in the
    // model, 4 are checked here and the fifth must be untouched below.
    const int written = std::ssize(model.units) - (!model.whole && layout == 1 && scale == 3);
    for (int i = 0; i < 4 * written; ++i) {
      // Blocks 0 and 1 map to plane 0, block 2 to plane 1, block 3 to plane 2.
      checkBlock(planes[std::max(i % 4 - 1, 0)], tile, i / 4, i % 4, model.units[i / 4][i % 4]);
    }
    // checkBlock() has put back each sample it accepted, so whatever still differs was written
    // where no block belongs.
    for (const auto& rest : planes) EXPECT_EQ(rest, untouched<std::int16_t>(rest.size()));
  });
}

// The reads that go furthest are those of a stream that stops just short, so try every length.
TEST_P(Tiles, NoCutMakesADecoderReadBeyondTheMargin) {
  TileCase tile(layout, scale, 3, 1);
  tile.setSideBits(layout == 2 ? 24 : 12);
  std::vector<host::UnitLevels> levels(3);
  for (auto& block : levels[1].blocks) block = {4095, 4095, -4095};
  levels[2].sideBits = 0xABCDEF;
  tile.write(levels);
  // Begins with the uncut stream and drops one element from its end on each pass; the empty stream
  // ends the loop undecoded.
  for (auto& stream = tile.streams[0]; !stream.empty(); stream.pop_back()) {
    const TileResult result = decodeTile(tile, kDecodeToCoefficients);
    const ParsedTile model = parseTile(tile, kDecodeToCoefficients);
    EXPECT_EQ(result.whole, model.whole) << stream.size();
    EXPECT_EQ(result.edgeMap, model.edgeMap) << stream.size();
  }
}

// Layout 3 codes its 12 x 6 blocks so that each smaller scale finds its corner of them first in
// the scan: one stream gives every scale the same coefficients there.
TEST(LayoutThree, EveryScaleKeepsTheCornerOfTheFullBlocks) {
  DequantTables tables{};  // no noise, and steps of 1
  std::ranges::fill(tables.primaryStepFixed, 0x10000);
  std::ranges::fill(tables.secondaryStepPairFixed, 0x10000);
  Random random(3);
  for (int i = 0; i < 20; ++i) {
    TileCase tile = randomTile(random, 3, 0, false);
    const std::vector<std::int16_t> full =
        decodeTile(tile, kDecodeToCoefficients, tables).planes[0];
    // The tile's own scale is the counter: the stream stays the same while tile.unit() gives the
    // sizes of the new scale.
    for (tile.scale = 1; tile.scale < kDecodeScales; ++tile.scale) {
      const TileResult kept = decodeTile(tile, kDecodeToCoefficients, tables);
      const UnitSize size = tile.unit();
      for (int unit = 0; unit < tile.units(); ++unit) {
        // A full unit has 4 blocks of 12 x 6 = 72 coefficients, 288 in all.
        const std::int16_t* from = &full[tile.entryOf(unit) * 288];
        const std::int16_t* to = &kept.planes[0][tile.entryOf(unit) * size.coefficients];
        for (int block = 0; block < 4; ++block) {
          const int width = block < 2 ? size.width / 2 : size.chromaWidth;
          const int height = block < 2 ? size.height : size.chromaHeight;
          for (int h = 0; h < width; ++h) {
            // Blocks are stored column by column, so the two indices differ by the column height:
            // h 2, v 1 is 13 in the full block and 7 in one 3 high. Rows past the sixth have no
            // counterpart in the full block.
            for (int v = 0; v < std::min(height, 6); ++v) {
              ASSERT_EQ(to[h * height + v], from[h * 6 + v])
                  << "tile " << i << ", scale " << tile.scale << ", unit " << unit << ", block "
                  << block << ", h " << h << ", v " << v;
            }
          }
          from += 72;
          to += width * height;
        }
      }
    }
  }
}

// Splits the parameter just as the fixture does, so that 13 is named L3S1.
INSTANTIATE_TEST_SUITE_P(, Tiles, testing::Range(0, 16), [](const auto& info) {
  return (testing::Message() << "L" << info.param / 4 << "S" << info.param % 4).GetString();
});

}  // namespace
}  // namespace kelvarn::test
