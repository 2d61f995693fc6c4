#include "pictures/picture.h"

#include <algorithm>

namespace host {

Picture cropped(const Picture& picture, kelvarn::ImageSize size) {
  Picture corner(size);
  for (int y = 0; y < size.height; ++y)
    std::copy_n(picture.at(0, y), 4 * size.width, corner.at(0, y));
  return corner;
}

}  // namespace host
