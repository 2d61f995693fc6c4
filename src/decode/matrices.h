// The quantisation matrices that a header names: its own in block layout 0, else built-in ones.
#pragma once

#include <cstdint>

#include "decode/geometry.h"
#include "kelvarn/frame.h"

namespace kelvarn {

// Row-major, a row per vertical frequency. Null if the header names a matrix that does not exist.
const std::int16_t* primaryMatrix(const FrameHeader& header);
const std::int16_t* secondaryMatrix(const FrameHeader& header);

// The width is the row stride. Empty for a family that does not exist.
BlockShape primaryMatrixShape(const FrameHeader& header);
BlockShape secondaryMatrixShape(const FrameHeader& header);

}  // namespace kelvarn
