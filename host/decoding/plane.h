// A plane of samples with a border, which the reconstructing kernels read into.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "kelvarn/orient.h"

namespace host {

template <class Sample>
class Plane {
 public:
  Plane() = default;
  Plane(kelvarn::ImageSize size, int border)
      : size_(size), border_(border), samples_(samplesOf(size, border)) {}

  // What a plane of this size and border holds.
  static std::size_t samplesOf(kelvarn::ImageSize size, int border) {
    return std::size_t{1} * (size.width + 2 * border) * (size.height + 2 * border);
  }

  std::ptrdiff_t pitch() const { return size_.width + 2 * border_; }

  // The corner of the border, which is what the kernels are given.
  Sample* data() { return samples_.data(); }

  Sample* at(int x, int y) { return data() + (y + border_) * pitch() + x + border_; }

  // Repeats the edges of the top-left `filled` samples over all the rest.
  void extend(kelvarn::ImageSize filled) {
    for (int y = 0; y < filled.height; ++y) {
      std::fill(at(-border_, y), at(0, y), *at(0, y));
      std::fill(at(filled.width, y), at(size_.width + border_, y), *at(filled.width - 1, y));
    }
    for (int y = -border_; y < size_.height + border_; ++y) {
      const int nearest = std::clamp(y, 0, filled.height - 1);
      if (y != nearest) std::copy_n(at(-border_, nearest), pitch(), at(-border_, y));
    }
  }

  // Averages pairs of rows into the upper half.
  void halveRows(kelvarn::ImageSize filled) {
    for (int y = 0; y < filled.height / 2; ++y) {
      std::transform(at(0, 2 * y), at(filled.width, 2 * y), at(0, 2 * y + 1), at(0, y),
                     [](int a, int b) { return static_cast<Sample>((a + b) / 2); });
    }
  }

 private:
  kelvarn::ImageSize size_{};
  int border_ = 0;
  std::vector<Sample> samples_;
};

}  // namespace host
