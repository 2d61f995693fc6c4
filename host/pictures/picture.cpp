/*
 * Words a picture's size and copies out its corner.
 */
#include "pictures/picture.h"

#include <algorithm>
#include <string>

namespace host {

std::string sizeText(kelvarn::ImageSize size) {
  return std::to_string(size.width) + " x " + std::to_string(size.height);
}

Picture cropped(const Picture& picture, kelvarn::ImageSize size) {
  Picture corner(size);
  // Goes row by row because the strides differ with the widths; `size` must fit inside the
  // picture.
  for (int y = 0; y < size.height; ++y)
    std::copy_n(picture.at(0, y), 4 * size.width, corner.at(0, y));
  return corner;
}

}  // namespace host
