// Looking every channel of a run up in lutTable. The result replaces the channel.
#pragma once

#include <cstdint>

#include "colour/pixel_block.h"

namespace kelvarn {

// The float entry at or below position channel * indexScale.
void lookUpNearest(PixelRun run, const std::uint32_t* table, float indexScale);

// Between the float entries on either side of that position.
void lookUpInterpolated(PixelRun run, const std::uint32_t* table, float indexScale);

// The bits of the entry at channel >> shift.
void lookUpCodes(PixelRun run, const std::uint32_t* table, std::uint32_t shift);

}  // namespace kelvarn
