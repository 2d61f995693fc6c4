// Planes that hold exactly what a kernel may touch, each in its own guarded buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "output_input.h"
#include "reach.h"

namespace fuzz {

// The samples of a plane from one corner to the other, both included, rows `pitch` apart. With
// bottom above top it holds none.
struct Window {
  std::ptrdiff_t pitch, left, top, right, bottom;

  static constexpr Window none() { return {1, 0, 0, -1, -1}; }

  std::ptrdiff_t first() const { return top * pitch + left; }
  std::size_t count() const { return bottom < top ? 0 : bottom * pitch + right - first() + 1; }

  // Whether the sample at `index` from the plane's origin lies in the rectangle, for a rectangle
  // within the pitch.
  bool holds(std::ptrdiff_t index) const {
    const std::ptrdiff_t row = (index >= 0 ? index : index - pitch + 1) / pitch;
    const std::ptrdiff_t column = index - row * pitch;
    return row >= top && row <= bottom && column >= left && column <= right;
  }
};

template <class Sample>
class PlaneWindow {
 public:
  PlaneWindow(const char* name, const Window& window, Guard guard)
      : first_(window.first()), samples_(name, window.count(), guard) {}

  // Row 0, column 0.
  Sample* plane() const { return samples_.data() - first_; }
  std::span<Sample> readable() const { return samples_.readable(); }

  // Where a readable sample lies from the plane's origin.
  std::ptrdiff_t indexOf(const Sample& sample) const { return &sample - plane(); }

  void fill(Samples& from, std::uint16_t mask = 0xFFFF) const {
    for (Sample& sample : readable()) sample = static_cast<Sample>(from.next() & mask);
  }

 private:
  std::ptrdiff_t first_;
  Reach<Sample> samples_;
};

}  // namespace fuzz
