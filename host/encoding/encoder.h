// Making a frame out of a picture, in place of the camera and the file that a real host has.
//
// Plane 0 is (R + 2G + B) / 4 on a 12-bit scale, plane 1 is (B - G) / 2 and plane 2 is (R - G) / 2.
#pragma once

#include <cstdint>
#include <vector>

#include "kelvarn/kelvarn.h"
#include "pictures/picture.h"

namespace host {

struct Tile {
  int firstUnit, firstUnitRow, unitsPerRow, unitRows;
  std::uint32_t substreamOffset[kelvarn::kMaxSubstreams];
  std::uint32_t substreamSize[kelvarn::kMaxSubstreams];
  std::vector<std::uint8_t> data;  // the substreams, then the readable margin
};

struct Frame {
  kelvarn::FrameHeader header;
  kelvarn::ImageSize size;  // of the picture; the units may reach further
  int unitsPerRow, unitRows;
  std::vector<Tile> tiles;
};

struct EncodeOptions {
  int layout = 2;
  int quantScale = 28;  // 0 to 255; higher is coarser
  int coarseness = 0;   // which matrices, 0 to 3
};

Frame encodeFrame(const kelvarn::KelvarnServices& library, const Picture& picture,
                  const EncodeOptions& options, int threads);

}  // namespace host
