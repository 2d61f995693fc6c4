// The sizes that stb_image_resize2 can resample.
#pragma once

#include "kelvarn/orient.h"
#include "orient/stb_resize.h"

namespace kelvarn {

// Whether version 2.12 can resize between these sizes, of pixels of this layout, in this many
// splits (at least 1) with every size, count and byte count that it keeps as an int in range, and
// with no axis shrinking so steeply that its float rounding shows in the pixels.
bool stbCanResize(ImageSize input, ImageSize output, stbir_pixel_layout pixels, int splits);

}  // namespace kelvarn
