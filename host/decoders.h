// The decoders behind readPicture. Each throws std::runtime_error, saying what is wrong.
#pragma once

#include <cstdint>
#include <span>

#include "picture.h"

namespace host {

// Any sign of damage fails, a stream cut short above all.
Picture decodeJpeg(std::span<const std::uint8_t> bytes);

// PNG, whose damage it reports, and JPEG, whose damage it does not.
Picture decodeWithStb(std::span<const std::uint8_t> bytes);

}  // namespace host
