// The tables of output kernels and plane kernels. Each gives null for what it does not have.
#pragma once

#include <cstdint>

#include "kelvarn/formats.h"
#include "kelvarn/output.h"

namespace kelvarn {

enum class OutputFamily { kDirect, kDecoded, kRebuilt };

OutputKernel bandKernel(OutputFamily family, ResourceFormat format);
PlaneReconstructKernel planeKernel(std::uint8_t code);

}  // namespace kelvarn
