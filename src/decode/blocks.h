// Decoding one block: a DC difference, then run/value codes, dequantised over the noise that its
// buffer holds. Damaged input gives wrong coefficients, never a position outside the scan.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>

#include "decode/bit_readers.h"
#include "decode/code_tables.h"
#include "decode/scans.h"

namespace kelvarn {

// Returned in place of a DC value when a code passed the end of its stream.
inline constexpr std::int32_t kOverrun = std::numeric_limits<std::int32_t>::max();

// What is constant about one kind of block in one decoder.
struct BlockCoding {
  ScanTable scan;           // its size is the coefficient limit
  bool dcOnly = false;      // the AC codes are read and dropped
  unsigned startIndex = 0;  // layout 0: the scan index of the DC
  PartitionMap map{};       // layouts 1 to 3
  int partitionLimit = 0;   // layouts 1 to 3: how many substreams are read
};

// Only bits 16 to 31 of the sum are kept, so it may wrap.
constexpr std::int16_t dequantize(std::uint32_t step, std::int32_t value) {
  return static_cast<std::int16_t>((step * static_cast<std::uint32_t>(value) + 0x8000) >> 16);
}

// The new DC level, or nothing if its code passed the end. The side bits before the code and the
// value bits after it are taken untested, so the position is tested again before the load that
// follows each: a load that started beyond the end could reach past the margin.
template <class Reader>
std::optional<std::int32_t> readDc(Reader& reader, std::int32_t prediction) {
  if (reader.passedEnd()) return std::nullopt;
  reader.refill();
  const CodeEntry entry = vlcLookupTwoLevel(reader.peek(), DcCodeTable);
  std::uint32_t difference = 0;
  if (entry.length == CodeEntry::kInvalid) [[unlikely]] {
    reader.skipInvalidCode();
  } else {
    difference = extend(reader.consume(entry.length) & LowBitMask[entry.symbol], entry.operand);
  }
  if (reader.passedEnd(entry.symbol)) return std::nullopt;
  return static_cast<std::int32_t>(prediction + difference);
}

struct AcCode {
  unsigned advance;    // of the scan index, or kEndOfBlock
  unsigned valueMask;  // 0 for a code with no value
  std::uint64_t bits;

  void store(std::int16_t* coefficients, const std::uint32_t* steps, unsigned position) const {
    if (valueMask == 0) [[unlikely]] {
      return;
    }
    const std::uint64_t mask = valueMask;
    coefficients[position] = dequantize(steps[position], AcValueTable[mask + (bits & mask)]);
  }
};

// An invalid code ends the block.
template <class Reader>
AcCode readAc(Reader& reader) {
  reader.refill();
  const CodeEntry entry = vlcLookupMultiLevel(reader.peek(), AcCodeTable);
  if (entry.length < 0) [[unlikely]] {
    reader.skipInvalidCode();
    return {kEndOfBlock, 0, 0};
  }
  return {entry.symbol, entry.operand, reader.consume(entry.length)};
}

// Layout 0. Only an end-of-block code ends a block; the index runs around the scan.
template <const BlockCoding& Coding>
std::int32_t decodeBlockSingle(std::int16_t* coefficients, const std::uint32_t* steps,
                               BitReader& reader, std::int32_t prediction) {
  constexpr unsigned kDcPosition = Coding.scan.position[Coding.startIndex];
  const std::optional<std::int32_t> dc = readDc(reader, prediction);
  if (!dc) return kOverrun;
  coefficients[kDcPosition] = dequantize(steps[kDcPosition], *dc);
  if (reader.passedEnd()) return kOverrun;

  for (unsigned index = Coding.startIndex;;) {
    const AcCode code = readAc(reader);
    if (reader.passedEnd()) [[unlikely]] {
      return kOverrun;
    }
    if (code.advance == kEndOfBlock) return *dc;
    index = (index + code.advance) % Coding.scan.size;
    if (!Coding.dcOnly) code.store(coefficients, steps, Coding.scan.position[index]);
  }
}

// The AC codes of a block in substream Band and the later ones. False if one passed the end.
template <const BlockCoding& Coding, int Band>
bool decodeBands(std::int16_t* coefficients, const std::uint32_t* steps,
                 PartitionedBitReader& reader, unsigned index) {
  SubstreamReader& substream = reader[Band];
  while (!Coding.map.reachesBeyond(Band, index)) {
    const AcCode code = readAc(substream);
    if (substream.passedEnd()) [[unlikely]] {
      return false;
    }
    index += code.advance;
    if (index >= Coding.scan.size) return true;
    if (!Coding.dcOnly) code.store(coefficients, steps, Coding.scan.position[index]);
  }
  if constexpr (Band + 1 < Coding.partitionLimit) {
    return decodeBands<Coding, Band + 1>(coefficients, steps, reader, index);
  }
  return true;
}

// Layouts 1 to 3. A block also ends at a code that lands beyond the scan, and where its next code
// lies in a substream that this scale does not read.
template <const BlockCoding& Coding>
std::int32_t decodeBlockPartitioned(std::int16_t* coefficients, const std::uint32_t* steps,
                                    PartitionedBitReader& reader, std::int32_t prediction) {
  const std::optional<std::int32_t> dc = readDc(reader[0], prediction);
  if (!dc) return kOverrun;
  coefficients[0] = dequantize(steps[0], *dc);
  if (reader[0].passedEnd()) return kOverrun;
  return decodeBands<Coding, 0>(coefficients, steps, reader, 0) ? *dc : kOverrun;
}

}  // namespace kelvarn
