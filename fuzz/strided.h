// The reach of a kernel that writes rows of `width` samples, one row every `pitch` samples: it ends
// with the last sample of the last row.
#pragma once

#include <cstring>

#include "reach.h"

namespace fuzz {

template <class T>
class StridedReach : public Reach<T> {
 public:
  // The rows start as zero, the samples between them as kUntouched.
  StridedReach(const char* name, std::size_t rows, std::size_t width, std::size_t pitch,
               Guard guard)
      : Reach<T>(name, rows > 0 && width > 0 ? (rows - 1) * pitch + width : 0, guard),
        width_(width),
        pitch_(pitch) {
    std::memset(&untouched_, kelvarn::test::kUntouched, sizeof untouched_);
    this->fill([&](std::size_t i) { return inRow(i) ? T{} : untouched_; });
  }

  // Whether every sample of the rows passes `test` and every other is untouched.
  template <class Test>
  bool rowsPass(Test test) const {
    return this->all(
        [&](std::size_t i, T sample) { return inRow(i) ? test(sample) : sample == untouched_; });
  }

 private:
  bool inRow(std::size_t i) const { return i % pitch_ < width_; }

  std::size_t width_, pitch_;
  T untouched_;
};

}  // namespace fuzz
