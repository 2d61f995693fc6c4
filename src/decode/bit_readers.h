// Reading a tile's bits, most significant first.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "kelvarn/frame.h"

namespace kelvarn {

// A position in one stream.
//
// Each consume() loads eight bytes at the position it starts from. That gives at least 57 bits: up
// to 32 to consume and 25 more, enough to look the next code up (18 at most) without waiting for
// the next load. So the load is never on the path from one code to the next, and needs no branch.
//
// Callers consume only while passedEnd() is false. The load then starts at or before the byte
// after the stream's last, and reaches at most 8 bytes beyond the stream.
class BitCursor {
 public:
  static constexpr int kMaxBits = 32;

  // An empty stream: its first code passes the end, and nothing of the host's is read.
  BitCursor() = default;

  BitCursor(const std::uint8_t* tileData, std::uint32_t offset, std::uint32_t size) {
    if (size == 0) return;
    data_ = tileData + offset;
    end_ = std::uint64_t{8} * size;
    cache_ = load();
  }

  // The next bits, from the top bit down; 25 or more are valid.
  std::uint64_t peek() const { return cache_; }

  // Returns a word whose low `count` bits are the ones consumed.
  std::uint64_t consume(int count) {
    cache_ = std::rotl(load(), count);
    position_ += static_cast<unsigned>(count);
    return cache_;
  }

  std::uint32_t takeBits(int count) {
    return static_cast<std::uint32_t>(consume(count) & ((std::uint64_t{1} << count) - 1));
  }

  // Whether the bits consumed, but for the last `excused`, are more than the stream has.
  bool passedEnd(unsigned excused = 0) const { return position_ - excused > end_; }

 protected:
  std::uint64_t position() const { return position_; }

  void seek(std::uint64_t position) {
    position_ = position;
    if (!passedEnd()) cache_ = load();
  }

 private:
  static constexpr std::uint8_t kNoData[8] = {};

  std::uint64_t load() const {
    std::uint64_t bytes;
    std::memcpy(&bytes, data_ + position_ / 8, sizeof bytes);
    return __builtin_bswap64(bytes) << position_ % 8;
  }

  const std::uint8_t* data_ = kNoData;
  std::uint64_t position_ = 0;
  std::uint64_t end_ = 0;
  std::uint64_t cache_ = 0;
};

// The one stream of block layout 0.
//
// The format has an invalid code swallow all that a 64-bit cache holds, the cache being topped up
// whenever it runs low. What follows a damaged spot thus depends on when that happened, so
// refill() keeps count of such a cache although no bit is read through it.
class BitReader : public BitCursor {
 public:
  using BitCursor::BitCursor;

  void refill(unsigned atLeast = kMaxBits) {
    // A mask, since a branch here would be mispredicted every few codes.
    const std::uint64_t available = nextLoadBit_ - position();
    const std::uint64_t low = -std::uint64_t{available < atLeast};
    nextLoadBit_ += (64 - nextLoadBit_ % 8 - available) & low;
  }

  void skipInvalidCode() { seek(nextLoadBit_); }

 private:
  std::uint64_t nextLoadBit_ = 0;
};

// One substream of block layouts 1 to 3, where an invalid code has a fixed length.
class SubstreamReader : public BitCursor {
 public:
  using BitCursor::BitCursor;

  void refill(unsigned = kMaxBits) {}
  void skipInvalidCode() { seek(position() + 255); }
};

// A reader for each frequency band. Each keeps its own cache, so changing bands costs nothing.
using PartitionedBitReader = std::array<SubstreamReader, kMaxSubstreams>;

// Substreams from `substreamCount` on are empty; a count above 4 acts as 4.
inline PartitionedBitReader initPartitionedBitReader(const std::uint8_t* tileData,
                                                     int substreamCount,
                                                     const std::uint32_t* substreamOffset,
                                                     const std::uint32_t* substreamSize) {
  const auto open = [&](int i) {
    return i < substreamCount ? SubstreamReader(tileData, substreamOffset[i], substreamSize[i])
                              : SubstreamReader();
  };
  return {open(0), open(1), open(2), open(3)};
}

}  // namespace kelvarn
