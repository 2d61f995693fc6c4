// JPEG files of one colour, or of blocks of two in a checkerboard, written here bit by bit, so
// that a test can have any sampling, and files as short as their blocks allow.
#pragma once

#include <cstdint>
#include <vector>

#include "kelvarn/orient.h"

namespace kelvarn::test {

struct FlatComponent {
  int across, down;  // sampling factors, 1 to 4
  int sample;        // its value everywhere
};

// Progressive, with a 1-bit code for a block whose DC is that of the block before, and AC scans
// of nothing but runs of empty blocks. Three components are YCbCr; four are inks, stored as they
// are.
struct FlatJpeg {
  ImageSize size;
  std::vector<FlatComponent> components;
  bool interleaved;  // the DC of all components in one scan, or each in a scan of its own
  // Where the DC of each component is in a scan of its own, its every other block, in a
  // checkerboard, has a sample this much larger.
  int checker = 0;
};

std::vector<std::uint8_t> flatJpeg(const FlatJpeg& jpeg);

}  // namespace kelvarn::test
