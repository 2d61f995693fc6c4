// Turns and resizes in plain scalar code of the host's own, which the demo and the tests hold the
// library's stage 5 against.
#pragma once

#include "pictures/picture.h"

namespace host {

Picture plainTurned(const Picture& picture, kelvarn::OrvelRotation rotation);

// Catmull-Rom with clamped edges, on the four channels alike.
Picture plainResized(const Picture& picture, kelvarn::ImageSize size);

}  // namespace host
