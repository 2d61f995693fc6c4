// The decoders behind readPicture. Each throws std::runtime_error, saying what is wrong.
#pragma once

#include <cstdint>
#include <span>

#include "pictures/picture.h"

namespace host {

// Any sign of damage fails, a stream cut short above all.
Picture decodeJpeg(std::span<const std::uint8_t> bytes);

// Refuses a PNG file cut short, or any of whose chunks fails its CRC check.
void walkPngChunks(std::span<const std::uint8_t> bytes);

// A PNG file whose chunks are whole.
Picture decodePng(std::span<const std::uint8_t> bytes);

// Either kind, where neither of the others is built: it reports damage that stops its decoding.
Picture decodeWithStb(std::span<const std::uint8_t> bytes);

}  // namespace host
