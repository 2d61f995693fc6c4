// Turning and mirroring finished images.
#pragma once

#include "kelvarn/formats.h"
#include "kelvarn/orient.h"

namespace kelvarn {

// Empty for the orientations that the 8-bit formats have no converter for.
ConvertFunction converterFor(ResourceFormat format, OrvelRotation rotation, OrvelFlip flip);

}  // namespace kelvarn
