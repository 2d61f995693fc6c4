/*
 * Parses the substreams of a tile into coefficients, one bit at a time. For each unit, Parser
 * first fills the blocks with noise, then lets the codes of four blocks overwrite parts of it, and
 * last takes the side bits from substream 0. The noise state, the DC values and the stream
 * positions carry over from unit to unit, so units must be parsed in order. An Overrun ends the
 * parse with whole set to false and leaves in the result what had been stored by then.
 */
#include "support/stream_model.h"

#include <bit>
#include <optional>
#include <span>

#include "decode/code_sets.h"
#include "decode/noise_maps.h"
#include "decode/scans.h"
#include "support/guarded.h"

namespace kelvarn::test {
namespace {

struct Overrun {};

// position counts the bits consumed, loaded the bits brought into the modelled cache; both count
// from the start of the stream.
struct Stream {
  std::vector<std::uint8_t> bytes;
  bool cached = false;  // layout 0, where an invalid code takes whatever is in the cache
  std::size_t position = 0, loaded = 0;

  std::uint32_t peek(int count) const {
    std::uint32_t bits = 0;
    for (std::size_t p = position; p < position + count; ++p) {
      // Beyond the last byte the bits come from kUntouched; testEnd reports the overrun later.
      bits = bits << 1 | ((p / 8 < bytes.size() ? bytes[p / 8] : kUntouched) >> (7 - p % 8) & 1);
    }
    return bits;
  }

  std::uint32_t take(int count) {
    const std::uint32_t bits = peek(count);
    position += count;
    return bits;
  }

  int takeValue(int size) {
    const int bits = static_cast<int>(take(size));
    // A leading 1 means a positive value, a leading 0 a negative one: of size 3, 101 is 5 and 010
    // is 2 - 7 = -5. Size 0 gives 0 and must be tested before the shift.
    return size == 0 || bits >> (size - 1) ? bits : bits - ((1 << size) - 1);
  }

  void refill(std::size_t atLeast) {
    // At position 37 with 64 loaded, 27 bits are left, so a demand for 32 sets loaded to 101. That
    // figure decides where a cached stream lands after an invalid code.
    if (loaded - position < atLeast) loaded = position + 64 - loaded % 8;
  }

  std::optional<PrefixCode> takeCode(std::span<const PrefixCode> codes) {
    refill(32);
    const std::uint32_t bits = peek(18);
    for (const PrefixCode& code : codes) {
      // Compares the leading bits of the window with the right-aligned code, so codes may be at
      // most 18 bits long.
      if (bits >> (18 - code.length) != code.bits) continue;
      position += code.length;
      return code;
    }
    position = cached ? loaded : position + 255;
    return std::nullopt;
  }

  void testEnd() const {
    if (position > 8 * bytes.size()) throw Overrun{};
  }
};

std::uint64_t noiseStep(NoiseWords& s) {
  const std::uint64_t output = s[0] + s[1], t = s[0] ^ s[1];
  s = {std::rotl(s[0], 55) ^ t ^ t << 14, std::rotl(t, 36)};
  return output;
}

int noiseValue(int byte) {
  int y = byte & 63;
  // Folds 0 to 63 into magnitudes 0 to 26: 60 becomes 3, 50 becomes 5 and 30 becomes 3. Bit 7 is
  // the sign, and bit 6 has no effect.
  if (y > 57) y -= 57;
  if (y > 45) y -= 45;
  if (y > 26) y -= 27;
  return byte & 0x80 ? -y : y;
}

void fillNoise(std::int16_t* values, const NoiseMap& map, NoiseWords& state,
               const DequantTables& tables) {
  // All steps of the map are drawn first, so the state moves on by map.steps however many places
  // are noisy.
  std::vector<std::uint64_t> outputs(map.steps);
  for (std::uint64_t& output : outputs) output = noiseStep(state);
  for (int i = 0; i < map.size; ++i) {
    const auto [noisy, lane, entry] = map.places[i];
    if (!noisy) continue;
    // A lane is one byte of the outputs: lane 11 is byte 3 of output 1.
    const int v = noiseValue(outputs[lane / 8] >> lane % 8 * 8 & 0xFF);
    values[i] = (v * (1 << map.shift) * tables.noiseAmplitudes[entry] + 16384) >> 15;
  }
}

class Parser {
 public:
  Parser(const TileCase& tile, std::uint8_t flags)
      : tile_(tile),
        tables_(tile.tables()),
        layout_(tile.layout()),
        paired_(flags == kDecodeToSamples && layout_ == 0 && tile.scale <= 1),
        dcOnly_(layout_ <= 1 && tile.scale == 3) {
    // Outside layout 0, substreams beyond the header's count stay empty, and reading a code from
    // one throws Overrun.
    for (int i = 0; i < kMaxSubstreams; ++i) {
      if (layout_ == 0 || i < tile.header.substreamCount)
        streams_[i] = {tile.streams[i], layout_ == 0};
    }
    result_.noiseState = tile.noiseState;
    result_.edgeMap = untouched<std::uint8_t>(tile.entries() * tile.entryBytes());
  }

  ParsedTile parse() {
    // One output is dropped before the first unit; without this step all later noise would shift.
    noiseStep(result_.noiseState);
    for (int unit = 0; result_.whole && unit < tile_.units(); ++unit) {
      startUnit();
      try {
        for (int block = 0; block < 4; ++block) parseBlock(block);
        parseSideBits(unit);
      } catch (Overrun) {
        result_.whole = false;
      }
    }
    return result_;
  }

 private:
  void startUnit() {
    const BlockGeometry geometry = blockGeometry(tile_.scale, layout_);
    const UnitNoise noise = unitNoise(layout_, tile_.scale, false);
    const int primary = geometry.primary().size(), colour = geometry.secondary().size();
    std::vector<std::int16_t> values(2 * primary + 2 * colour);
    // The primary pair draws from the shared noise state before the colour pair, so these two
    // calls must keep their order.
    fillNoise(values.data(), noise.primary, result_.noiseState, tables_);
    fillNoise(values.data() + 2 * primary, noise.colour, result_.noiseState, tables_);
    auto next = values.begin();
    UnitCoefficients& unit = result_.units.emplace_back();
    for (int block = 0; block < 4; ++block) {
      unit[block].assign(next, next + (block < 2 ? primary : colour));
      next += unit[block].size();
    }
    result_.lastUnitDcs = 0;
  }

  void store(int block, int position, std::int64_t level) {
    const std::uint32_t* steps =
        block < 2 ? tables_.primaryStepFixed : tables_.secondaryStepPairFixed;
    // Replaces any noise at this position. The steps have 16 fraction bits and halves round up: a
    // step of 98304 is 1.5, and level 3 gives 4.5, stored as 5.
    result_.units.back()[block][position] = (steps[position] * level + 32768) >> 16;
  }

  std::optional<PrefixCode> takeCode(Stream& stream, std::span<const PrefixCode> codes) {
    const std::optional<PrefixCode> code = stream.takeCode(codes);
    result_.invalidCodes += !code;
    return code;
  }

  void parseBlock(int block) {
    const std::optional<PrefixCode> code = takeCode(streams_[0], kDcCodes);
    streams_[0].testEnd();
    // Blocks 0 and 1 share one running DC, while blocks 2 and 3 have their own. An invalid code
    // leaves it unchanged, yet it is still stored and counted.
    int& dc = lastDc_[std::max(block - 1, 0)];
    if (code) dc += streams_[0].takeValue(code->size);
    store(block, 0, dc);
    ++result_.lastUnitDcs;
    parseAcCodes(block);
  }

  int substreamAfter(int block, int index) const {
    const int last = (layout_ == 1 ? 32 : 64) / (block < 2 ? 1 : 2);
    // The substream changes as soon as the next position reaches a boundary: in a primary block,
    // index 2 stays in substream 0 and index 3 moves to substream 1.
    const std::array boundaries = block < 2 ? std::array{4, 16, last} : std::array{2, 8, last};
    return std::ranges::count_if(boundaries, [&](int boundary) { return boundary <= index + 1; });
  }

  void parseAcCodes(int block) {
    const ScanTable scan = (block < 2 ? primaryScan : colourScan)(layout_, tile_.scale);
    const int size = scan.size;
    for (int index = 0, substream = 0; substream < 4 - tile_.scale;) {
      const std::optional<PrefixCode> code = takeCode(streams_[substream], kAcCodes);
      const int level = code ? streams_[substream].takeValue(code->size) : 0;
      streams_[substream].testEnd();
      if (!code || code->run == kEndOfBlockRun) return;
      index += code->run + 1;
      if (layout_ != 0) substream = substreamAfter(block, index);
      // The codes must still be consumed to keep the stream in step, though nothing is stored.
      if (dcOnly_ && block < 2) continue;
      if (layout_ != 0 && index >= size) return;
      // In the pair buffer, every other lap of the scan lies in the other colour block.
      const int target = paired_ && block >= 2 ? block ^ (index / size % 2) : block;
      // A zero level leaves the noise in place. In layout 0 the index may run past the scan and
      // wraps: with size 32, index 40 is position 8 of the second lap.
      if (level != 0) store(target, scan.position[index % size], level);
    }
  }

  void parseSideBits(int unit) {
    streams_[0].refill(tile_.sideBits);
    // Taken even when nothing is stored below, because the next unit starts right after these
    // bits.
    const std::uint32_t bits = streams_[0].take(tile_.sideBits);
    const bool stores = tile_.scale == 0 || (tile_.scale == 1 && layout_ >= 2);
    if (!stores || !tile_.withMap || (layout_ != 0 && tile_.sideBits == 0)) return;
    for (int i = 0; i < tile_.entryBytes(); ++i) {
      // The lowest byte goes first. Layout 0 writes its entry even without side bits, and the
      // entry is then 0.
      result_.edgeMap[tile_.entryOf(unit) * tile_.entryBytes() + i] = bits >> 8 * i;
    }
  }

  const TileCase& tile_;
  DequantTables tables_;
  int layout_;
  bool paired_, dcOnly_;
  std::array<Stream, kMaxSubstreams> streams_;
  std::array<int, 3> lastDc_{};
  ParsedTile result_;
};

}  // namespace

ParsedTile parseTile(const TileCase& tile, std::uint8_t flags) {
  return Parser(tile, flags).parse();
}

}  // namespace kelvarn::test
