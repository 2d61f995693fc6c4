// The markers of a JPEG stream, which both builds' readers walk.
#pragma once

#include <cstdint>

namespace host {

constexpr std::uint8_t kStartOfImage = 0xD8, kEndOfImage = 0xD9, kStartOfScan = 0xDA;

bool isRestart(std::uint8_t marker);

// Markers with no length and no data after them.
bool standsAlone(std::uint8_t marker);

}  // namespace host
