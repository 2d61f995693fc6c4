// The walk over a tile's units that every decoder shares.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "decode/noise.h"
#include "decode/unit_format.h"
#include "kelvarn/tile.h"

namespace kelvarn {

// Reads the units of one tile, in order.
template <class Format>
class UnitParser {
 public:
  UnitParser(const TileContext& tile, const DequantTables& tables, const std::uint8_t* tileData)
      : reader_(openReader(tile, tileData)), tables_(tables) {}

  // False once a code has passed the end; the blocks after it keep their noise.
  bool parseBlocks(UnitBuffers buffers) {
    for (int block = 0; block < 2; ++block) {
      if (!parseBlock<Format::kPrimary>(buffers.primary + block * Format::kSecondPrimary,
                                        tables_.primaryStepFixed, primaryDc_)) {
        return false;
      }
    }
    if constexpr (Format::kPairBuffer) {
      const std::uint32_t* const steps = tables_.secondaryStepInterleavedFixed;
      return parseBlock<Format::kColour>(buffers.colour, steps, colourDc_[0]) &&
             parseBlock<Format::kSecondOfPair>(buffers.colour, steps, colourDc_[1]);
    } else {
      const std::uint32_t* const steps = tables_.secondaryStepPairFixed;
      return parseBlock<Format::kColour>(buffers.colour, steps, colourDc_[0]) &&
             parseBlock<Format::kColour>(buffers.colour + Format::kSecondColour, steps,
                                         colourDc_[1]);
    }
  }

  // Follows blocks that ended inside their streams, so this load too stays within the margin.
  std::uint32_t parseSideBits(int count) {
    auto& stream = firstStream(reader_);
    stream.refill(count);
    return stream.takeBits(count);
  }

 private:
  static constexpr bool kSingleStream = Format::kLayout == 0;
  using Reader = std::conditional_t<kSingleStream, BitReader, PartitionedBitReader>;

  static BitReader& firstStream(BitReader& reader) { return reader; }
  static SubstreamReader& firstStream(PartitionedBitReader& reader) { return reader[0]; }

  static Reader openReader(const TileContext& tile, const std::uint8_t* tileData) {
    if (tile.unitRows == 0 || tile.unitsPerRow == 0) return {};
    if constexpr (kSingleStream) {
      return BitReader(tileData, tile.substreamOffset[0], tile.substreamSize[0]);
    } else {
      const int count = std::min<int>(tile.header->substreamCount, Format::kSubstreams);
      return initPartitionedBitReader(tileData, count, tile.substreamOffset, tile.substreamSize);
    }
  }

  template <const BlockCoding& Coding>
  bool parseBlock(std::int16_t* coefficients, const std::uint32_t* steps, std::int32_t& dc) {
    if constexpr (kSingleStream) {
      dc = decodeBlockSingle<Coding>(coefficients, steps, reader_, dc);
    } else {
      dc = decodeBlockPartitioned<Coding>(coefficients, steps, reader_, dc);
    }
    return dc != kOverrun;
  }

  Reader reader_;
  const DequantTables& tables_;
  // Each DC is predicted by the one before it on its plane, across the ends of unit rows.
  std::int32_t primaryDc_ = 0;
  std::int32_t colourDc_[2] = {};
};

template <class Format>
void storeEdgeEntry(const TileContext& tile, int row, int unit, std::uint32_t sideBits) {
  if (!usesEdgeMap(Format::kLayout, Format::kScale) || tile.edgeMap == nullptr) return;
  if (Format::kLayout != 0 && tile.edgeBitsPerUnit == 0) return;
  const int bytes = tile.edgeBytesPerEntry;
  std::uint8_t* const entry =
      tile.edgeMap + (std::ptrdiff_t{row} * tile.edgeMapPitch + unit) * bytes;
  for (int i = 0; i < bytes; ++i, sideBits >>= 8) entry[i] = static_cast<std::uint8_t>(sideBits);
}

// A sink names its Format, lends the buffers for a unit and is told when they hold all they will:
//
//   UnitBuffers begin(int row, int unit);
//   void finish(int row, int unit, bool whole);
template <class Sink>
[[gnu::flatten, gnu::noinline]] bool decodeUnits(TileContext& tile, const DequantTables& tables,
                                                 const std::uint8_t* tileData) {
  using Format = typename Sink::Format;
  const NoiseGenerator<Format::kPrimaryNoise> primaryNoise(tables.noiseAmplitudes);
  const NoiseGenerator<Format::kColourNoise> colourNoise(tables.noiseAmplitudes);
  const int sideBitCount = std::min<int>(tile.edgeBitsPerUnit, BitCursor::kMaxBits);
  UnitParser<Format> parser(tile, tables, tileData);
  Sink sink(tile);
  NoiseState noise{tile.noiseState[0], tile.noiseState[1]};
  noise.step();

  bool whole = true;
  for (int row = 0; whole && row < tile.unitRows; ++row) {
    for (int unit = 0; whole && unit < tile.unitsPerRow; ++unit) {
      const UnitBuffers buffers = sink.begin(row, unit);
      primaryNoise.fill(buffers.primary, noise);
      colourNoise.fill(buffers.colour, noise);
      whole = parser.parseBlocks(buffers);
      if (whole) storeEdgeEntry<Format>(tile, row, unit, parser.parseSideBits(sideBitCount));
      sink.finish(row, unit, whole);
    }
  }
  tile.noiseState[0] = noise.s0;
  tile.noiseState[1] = noise.s1;
  return whole;
}

}  // namespace kelvarn
