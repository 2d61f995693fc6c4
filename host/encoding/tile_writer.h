// Writing tiles: quantised levels and side bits in, substreams out. The library only decodes; this
// is what the demo, the tests, the benchmark and the fuzzer make their input with.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "kelvarn/frame.h"

namespace host {

using Substreams = std::array<std::vector<std::uint8_t>, kelvarn::kMaxSubstreams>;

// Appends bits, most significant first; the last byte is padded with zeros.
class BitWriter {
 public:
  void put(std::uint32_t bits, int count);
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  int freeBits_ = 0;
};

struct UnitLevels {
  // P0, P1, S1 and S2 in their full-size shapes, frequency (h, v) at h * height + v. An AC level
  // must lie within +-4095, and a DC within +-8191 of the one before it on its plane.
  std::array<std::array<int, kelvarn::kMaxBlockCoefficients>, 4> blocks{};
  std::uint32_t sideBits = 0;
};

class TileWriter {
 public:
  TileWriter(int layout, int sideBitCount) : layout_(layout), sideBitCount_(sideBitCount) {}

  void writeUnit(const UnitLevels& unit);

  // Layout 0 uses the first alone.
  Substreams substreams() const;

 private:
  void writeBlock(const int* levels, int plane);

  int layout_;
  int sideBitCount_;
  std::array<int, 3> lastDc_{};
  std::array<BitWriter, kelvarn::kMaxSubstreams> streams_;
};

}  // namespace host
