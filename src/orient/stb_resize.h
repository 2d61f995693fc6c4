// What the resizer asks of stb_image_resize2 beyond its plain interface.
#pragma once

#include <stb_image_resize2.h>

namespace kelvarn {

// Catmull-Rom on both axes, with the weights of version 2.12's own filter.
void useCatmullRom(STBIR_RESIZE* resize);

}  // namespace kelvarn
