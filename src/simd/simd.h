// The vector layer that every kernel is written in. Intrinsics appear nowhere else.
#pragma once

#include "simd/arithmetic.h"
#include "simd/compose.h"
#include "simd/constants.h"
#include "simd/convert.h"
#include "simd/lookup.h"
#include "simd/shuffle.h"
#include "simd/vector.h"

namespace kelvarn {
using namespace simd;
}
