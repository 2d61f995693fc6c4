// The one translation unit that compiles stb_image_resize2.

// Beyond a reduction of 8 to 1, version 2.12 scatters input rows to the output and gets some
// weights wrong: rows come out 4 % too bright. Gathering needs more memory there, but is right.
#define STBIR_FORCE_GATHER_FILTER_SCANLINES_AMOUNT 0x7FFFFFFF

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb_image_resize2.h>
