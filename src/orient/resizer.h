// Resizing finished images, through stb_image_resize2.
#pragma once

#include <cstdint>
#include <memory>

#include "kelvarn/formats.h"
#include "kelvarn/orient.h"

namespace kelvarn {

// Throws std::bad_alloc, having freed all that it built.
std::unique_ptr<Resizer> resizerFor(const void* input, ImageSize inputSize, void* output,
                                    ImageSize outputSize, ResourceFormat format,
                                    std::int32_t splits);

}  // namespace kelvarn
