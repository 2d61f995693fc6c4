// How near the library's result comes to the plain code's.
#pragma once

#include "pictures/picture.h"

namespace host {

// In decibels, over red, green and blue of two pictures of one size.
double psnr(const Picture& a, const Picture& b);

}  // namespace host
