// The deblocking in worked values: which code of a map entry governs which samples, and what the
// fixed weights give. The model of the tile tests reads the entries the same way as the library,
// so only these tests would notice if both read them wrongly.
#include <gtest/gtest.h>

#include <algorithm>
#include <span>

#include "support/tile_fixture.h"

namespace kelvarn::test {
namespace {

constexpr int kRows = 3, kUnits = 2;
constexpr int kDark = 2048, kBright = 2112;

// The DC level that makes a primary block kBright, with steps of 1.
int brightLevel(int layout) { return layout == 1 ? 512 : layout == 2 ? 768 : 543; }

// A tile of two unit rows around a brighter one, in which P1 stays dark.
struct EdgeTile {
  EdgeTile(int layout, int sideBits) : tile(layout, 0, kUnits, kRows) {
    tile.setSideBits(sideBits);
    std::ranges::fill(tables.primaryStepFixed, 0x10000);
    std::ranges::fill(tables.secondaryStepPairFixed, 0x10000);
  }

  int blockWidth() const { return tile.unit().width / 2; }
  int blockHeight() const { return tile.unit().height; }
  int before(int y, int x) const {
    return y / blockHeight() == 1 && x / blockWidth() % 2 == 0 ? kBright : kDark;
  }

  // The tile's samples, row by row, after decoding the units with these side bits.
  std::vector<int> decode(const std::vector<std::uint32_t>& sideBits) {
    std::vector<host::UnitLevels> units(kRows * kUnits);
    for (int i = 0; i < std::ssize(units); ++i) {
      if (i / kUnits == 1) units[i].blocks[0][0] = brightLevel(tile.layout());
      units[i].sideBits = sideBits[i];
    }
    tile.write(units);
    const TileResult result = decodeTile(tile, kDecodeToSamples, tables);
    EXPECT_TRUE(result.whole);
    const int width = 2 * blockWidth() * kUnits, stride = tile.pitch() * 2 * blockWidth();
    std::vector<int> samples;
    for (int y = 0; y < kRows * blockHeight(); ++y) {
      for (int x = 0; x < width; ++x) samples.push_back(result.planes[0][y * stride + x]);
    }
    return samples;
  }

  TileCase tile;
  DequantTables tables{};  // and so no noise
};

// Where a code lies in the side bits of a unit, and the edge it governs: the top edge or the right
// edge of block P0 or P1, whole or in one half (of its columns or of its rows).
struct Field {
  int shift;
  bool right;
  int block, half;  // half 0: the whole edge
};

constexpr Field kByteFields[] = {
    {6, false, 0, 0}, {4, true, 0, 0}, {2, false, 1, 0}, {0, true, 1, 0}};
// The first eight side bits read are the second byte of the entry, which governs P1.
constexpr Field kWordFields[] = {{6, false, 0, 1}, {4, false, 0, 2},  {2, true, 0, 1},
                                 {0, true, 0, 2},  {14, false, 1, 1}, {12, false, 1, 2},
                                 {10, true, 1, 1}, {8, true, 1, 2}};

// Code 1 sets both samples next to an edge to 0; the other codes leave them as they are. Every
// code of map row 0, and the right-edge codes of the last unit row and of each row's last unit,
// is 1 and changes nothing.
TEST(Deblocking, EachCodeOfAnEntryGovernsItsEdge) {
  for (const int layout : {1, 2, 3}) {
    for (const int sideBits : {8, layout == 2 ? 16 : 12}) {
      SCOPED_TRACE(testing::Message() << "layout " << layout << ", " << sideBits << " side bits");
      EdgeTile edges(layout, sideBits);
      std::ranges::fill(edges.tile.header.edgeWeights, 16 << 8);
      edges.tile.header.edgeWeights[1] = 0;
      const int w = edges.blockWidth(), h = edges.blockHeight();
      const bool word = sideBits > 8;

      const std::span<const Field> fields =
          word ? std::span<const Field>(kWordFields) : kByteFields;
      std::uint32_t rightCodes = 0;
      for (const Field& field : fields) {
        if (field.right) rightCodes |= 1u << field.shift;
      }
      for (const Field& field : fields) {
        if (field.shift >= sideBits) continue;
        SCOPED_TRACE(field.shift);
        std::vector<std::uint32_t> sideBitsOf = {0x5555,     0x5555,     1u << field.shift,
                                                 rightCodes, rightCodes, rightCodes};
        for (std::uint32_t& bits : sideBitsOf) bits &= (1u << sideBits) - 1;
        const std::vector<int> samples = edges.decode(sideBitsOf);

        const int length = field.right ? h : w;
        const int first = field.half == 2 ? length / 2 : 0;
        const int last = field.half == 1 ? length / 2 : length;
        for (int i = 0; i < std::ssize(samples); ++i) {
          const int y = i / (2 * w * kUnits), x = i % (2 * w * kUnits);
          const int across = field.right ? x - (field.block + 1) * w : y - h;
          const int along = field.right ? y - h : x - field.block * w;
          const bool zeroed = (across == -1 || across == 0) && along >= first && along < last;
          ASSERT_EQ(samples[i], zeroed ? 0 : edges.before(y, x)) << "row " << y << ", column " << x;
        }
      }
    }
  }
}

// (p' + 2p + q) >> 2 and (p + 2q + q') >> 2 at every edge inside the tile, the horizontal ones
// first. The last unit's P0|P1 edge is left.
TEST(Deblocking, FixedWeights) {
  for (const int layout : {1, 2, 3}) {
    SCOPED_TRACE(layout);
    EdgeTile edges(layout, 0);
    const int w = edges.blockWidth(), h = edges.blockHeight(), m = h + 2;
    const std::vector<int> samples = edges.decode(std::vector<std::uint32_t>(6));
    const struct {
      int y, x, value;
    } kProbes[] = {{h - 2, 0, 2048},     {h - 1, 0, 2064}, {h, 0, 2096},     {h + 1, 0, 2112},
                   {2 * h - 1, 0, 2096}, {2 * h, 0, 2064}, {h - 1, w, 2048}, {h, w + 1, 2048},
                   {m, w - 2, 2112},     {m, w - 1, 2096}, {m, w, 2064},     {m, w + 1, 2048},
                   {m, 2 * w - 1, 2064}, {m, 2 * w, 2096}, {h, w - 1, 2084}, {h, w, 2060},
                   {m, 3 * w - 1, 2112}, {m, 3 * w, 2048}};
    for (const auto& probe : kProbes) {
      EXPECT_EQ(samples[probe.y * 4 * w + probe.x], probe.value) << probe.y << ", " << probe.x;
    }
  }
}

}  // namespace
}  // namespace kelvarn::test
