// The tables that decode the two prefix codes and their value bits.
#pragma once

#include <array>
#include <cstdint>

#include "decode/code_sets.h"

namespace kelvarn {

struct CodeEntry {
  static constexpr int kLink = 0;
  static constexpr int kInvalid = -1;

  int length;        // of the code with its value bits, or one of the two above
  unsigned symbol;   // DC: the category; AC: how far the scan index moves
  unsigned operand;  // DC: the ExtendBase column; AC: 2^size - 1; link: the page's start
};

// The step of an end-of-block code. It carries any scan index past every coefficient limit.
inline constexpr int kEndOfBlock = 255;

// A root page indexed by the first bits of a code, then small pages for the bits of longer codes.
template <int RootBits, int Pages>
class PagedCodeTable {
 public:
  static constexpr int kRootBits = RootBits;
  static constexpr int kPageBits = 4;

  template <class Codes>
  constexpr PagedCodeTable(const Codes& codes, CodeEntry (*entryOf)(const PrefixCode&)) {
    lengths_.fill(CodeEntry::kInvalid);
    int used = 1 << RootBits;
    for (const PrefixCode& code : codes) insert(code, entryOf(code), used);
  }

  // `bits` holds the code from its top bit down.
  CodeEntry root(std::uint64_t bits) const { return at(bits >> (64 - RootBits)); }

  CodeEntry follow(CodeEntry link, std::uint64_t bits, int seen) const {
    return at(link.operand + (bits << seen >> (64 - kPageBits)));
  }

 private:
  static constexpr int kEntries = (1 << RootBits) + (Pages << kPageBits);

  CodeEntry at(std::size_t i) const { return {lengths_[i], symbols_[i], operands_[i]}; }

  constexpr void set(std::size_t i, CodeEntry entry) {
    lengths_[i] = static_cast<std::int8_t>(entry.length);
    symbols_[i] = static_cast<std::uint8_t>(entry.symbol);
    operands_[i] = static_cast<std::uint16_t>(entry.operand);
  }

  constexpr void insert(const PrefixCode& code, CodeEntry entry, int& used) {
    std::uint32_t rest = code.bits << (32 - code.length);
    int length = code.length;
    int page = 0;
    int width = RootBits;
    for (; length > width; rest <<= width, length -= width, width = kPageBits) {
      const int link = page + (rest >> (32 - width));
      if (lengths_[link] != CodeEntry::kLink) {
        set(link, {CodeEntry::kLink, 0, static_cast<unsigned>(used)});
        used += 1 << kPageBits;
      }
      page = operands_[link];
    }
    for (int i = 0; i < 1 << (width - length); ++i) set(page + (rest >> (32 - width)) + i, entry);
  }

  // Field by field: the next code waits for the length, and a byte array is the quickest to index.
  std::array<std::int8_t, kEntries> lengths_{};
  std::array<std::uint8_t, kEntries> symbols_{};
  std::array<std::uint16_t, kEntries> operands_{};
};

// The value of the k + 1 bits v is (v & LowBitMask[k]) + ExtendBase[v >> k][k]. The last column
// serves category 0.
inline constexpr int kZeroColumn = 15;

inline constexpr auto LowBitMask = [] {
  std::array<std::uint16_t, 16> masks{};
  for (int k = 0; k < 16; ++k) masks[k] = static_cast<std::uint16_t>((1 << k) - 1);
  return masks;
}();

inline constexpr auto ExtendBase = [] {
  std::array<std::array<std::int16_t, 16>, 2> bases{};
  for (int k = 0; k < kZeroColumn; ++k) {
    bases[0][k] = static_cast<std::int16_t>(1 - (2 << k));
    bases[1][k] = static_cast<std::int16_t>(1 << k);
  }
  return bases;
}();

constexpr int extend(std::uint32_t bits, int column) {
  return static_cast<int>(bits & LowBitMask[column]) + ExtendBase[bits >> column][column];
}

// The same values ready made: that of the s bits v is entry 2^s - 1 + v.
inline constexpr auto AcValueTable = [] {
  std::array<std::int16_t, 2 << kMaxAcSize> values{};
  for (int size = 1; size <= kMaxAcSize; ++size) {
    for (int bits = 0; bits < 1 << size; ++bits) {
      values[LowBitMask[size] + bits] = static_cast<std::int16_t>(extend(bits, size - 1));
    }
  }
  return values;
}();

constexpr CodeEntry dcEntry(const PrefixCode& code) {
  return {code.length + code.size, static_cast<unsigned>(code.size),
          static_cast<unsigned>(code.size == 0 ? kZeroColumn : code.size - 1)};
}

constexpr CodeEntry acEntry(const PrefixCode& code) {
  return {code.length + code.size,
          static_cast<unsigned>(code.run == kEndOfBlockRun ? kEndOfBlock : code.run + 1),
          LowBitMask[code.size]};
}

inline constexpr PagedCodeTable<8, 2> DcCodeTable(kDcCodes, dcEntry);

// Every code that the root page leaves to a link costs a mispredicted branch, so it is a large one.
inline constexpr PagedCodeTable<11, 72> AcCodeTable(kAcCodes, acEntry);

template <class Table>
CodeEntry vlcLookupTwoLevel(std::uint64_t bits, const Table& table) {
  const CodeEntry entry = table.root(bits);
  return entry.length == CodeEntry::kLink ? table.follow(entry, bits, Table::kRootBits) : entry;
}

template <class Table>
CodeEntry vlcLookupMultiLevel(std::uint64_t bits, const Table& table) {
  CodeEntry entry = table.root(bits);
  if (entry.length > 0) [[likely]] {
    return entry;
  }
  for (int seen = Table::kRootBits; entry.length == CodeEntry::kLink; seen += Table::kPageBits) {
    entry = table.follow(entry, bits, seen);
  }
  return entry;
}

}  // namespace kelvarn
