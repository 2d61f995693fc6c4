/*
 * Codes quantised levels as prefix codes followed by value bits, spread over up to four bit
 * streams. DC differences and side bits go to the first, and each AC code goes to the stream of
 * its band.
 */
#include "encoding/tile_writer.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "decode/code_sets.h"
#include "decode/scans.h"

namespace host {
namespace {

using namespace kelvarn;

// By run + 1 and size.
constexpr auto kAcCodeOf = [] {
  // The shift by one leaves room for runs from -1 to kMaxRun.
  std::array<std::array<PrefixCode, kMaxAcSize + 1>, kMaxRun + 2> codes{};
  for (const PrefixCode& code : kAcCodes) codes[code.run + 1][code.size] = code;
  return codes;
}();

constexpr ScanTable kScans[kBlockLayouts][2] = {{primaryScan(0, 0), colourScan(0, 0)},
                                                {primaryScan(1, 0), colourScan(1, 0)},
                                                {primaryScan(2, 0), colourScan(2, 0)},
                                                {primaryScan(3, 0), colourScan(3, 0)}};

// The bits in the magnitude: 0 needs none, and 5 and -5 need 3.
int sizeOf(int value) { return std::bit_width(static_cast<unsigned>(std::abs(value))); }

// A negative value is written as its ones' complement.
void putCode(BitWriter& stream, const PrefixCode& code, int value) {
  stream.put(code.bits, code.length);
  // For -5 in 3 bits, -6 ends in 010, the complement of 101; put masks off the higher bits.
  stream.put(static_cast<std::uint32_t>(value < 0 ? value - 1 : value), code.size);
}

}  // namespace

void BitWriter::put(std::uint32_t bits, int count) {
  while (count > 0) {
    if (freeBits_ == 0) {
      bytes_.push_back(0);
      freeBits_ = 8;
    }
    const int taken = std::min(count, freeBits_);
    count -= taken;
    freeBits_ -= taken;
    // Five bits 10110 with 3 free put 101 at the end of this byte and 10 at the top of the next.
    bytes_.back() |= (bits >> count & ((1u << taken) - 1)) << freeBits_;
  }
}

void TileWriter::writeBlock(const int* levels, int plane) {
  // The prediction starts at 0 in each writer and is kept per plane, so blocks must come in
  // decoding order.
  const int difference = levels[0] - lastDc_[plane];
  putCode(streams_[0], kDcCodes.at(sizeOf(difference)), difference);
  lastDc_[plane] = levels[0];

  const ScanTable& scan = kScans[layout_][plane != 0];
  const PartitionMap map = plane == 0 ? primaryPartitionMap(layout_) : colourPartitionMap(layout_);
  unsigned index = 0;
  // The band is chosen from the index before the run is added. Layout 0 stays in stream 0.
  const auto putAc = [&](int run, int value) {
    int band = 0;
    while (layout_ != 0 && map.reachesBeyond(band, index)) ++band;
    putCode(streams_[band], kAcCodeOf[run + 1].at(sizeOf(value)), value);
    index += run + 1;
  };
  // index is the last scan position coded: from 0, a level at 4 has run 3. Longer runs are first
  // cut by codes of value 0, each covering kMaxRun + 1 positions.
  for (unsigned next = 1; next < scan.size; ++next) {
    const int level = levels[scan.position[next]];
    if (level == 0) continue;
    while (next - index - 1 > kMaxRun) putAc(kMaxRun, 0);
    putAc(static_cast<int>(next - index - 1), level);
  }
  putAc(kEndOfBlockRun, 0);
}

void TileWriter::writeUnit(const UnitLevels& unit) {
  for (int block = 0; block < 4; ++block) {
    // Blocks 0 and 1 both map to plane 0, then 2 to plane 1 and 3 to plane 2.
    writeBlock(unit.blocks[block].data(), std::max(block - 1, 0));
  }
  streams_[0].put(unit.sideBits, sideBitCount_);
}

Substreams TileWriter::substreams() const {
  return {streams_[0].bytes(), streams_[1].bytes(), streams_[2].bytes(), streams_[3].bytes()};
}

}  // namespace host
