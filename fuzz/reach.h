// Buffers for the fuzz targets, each exactly as large as a kernel's reach and against a page that
// cannot be read or written, so that a step beyond the reach crashes the run.
//
// With KELVARN_FUZZ_SHORT set to a buffer's name, that buffer loses the sample at its guarded end.
// A kernel that really uses its whole reach then crashes on the guard, which shows both that the
// reach is not larger than the kernel needs and that the guard sits where the promise ends.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>

#include "support/guarded.h"

namespace fuzz {

using kelvarn::test::Guard;

// Bit n of an input's choices puts a buffer's guard before it.
constexpr Guard guardOf(unsigned choices, int n) {
  return choices >> n & 1 ? Guard::kBefore : Guard::kAfter;
}

// Whether the buffer of this name is the one to shorten.
bool isShortened(const char* name);

template <class T>
class Reach : private kelvarn::test::GuardedRegions {
 public:
  // `count` samples, the first at data().
  Reach(const char* name, std::size_t count, Guard guard)
      : Reach(count, guard, count > 0 && isShortened(name)) {}

  T* data() const { return first_; }
  std::size_t size() const { return count_; }

  // The samples that can be touched: all of them, or all but the one in the guard page.
  std::span<T> readable() const { return {first_ + firstReadable(), count_ - short_}; }

  // Sets each readable sample i to valueOf(i).
  template <class ValueOf>
  void fill(ValueOf valueOf) const {
    for (std::size_t i = firstReadable(); i < firstReadable() + readable().size(); ++i) {
      first_[i] = valueOf(i);
    }
  }

  // Whether test(i, sample) holds for each readable sample i.
  template <class Test>
  bool all(Test test) const {
    for (std::size_t i = firstReadable(); i < firstReadable() + readable().size(); ++i) {
      if (!test(i, first_[i])) return false;
    }
    return true;
  }

  // Whether the readable samples equal those of `expected`, which has a sample for each of size().
  bool holds(std::span<const T> expected) const {
    return std::ranges::equal(readable(), expected.subspan(firstReadable(), readable().size()));
  }

 private:
  Reach(std::size_t count, Guard guard, bool shortened)
      : GuardedRegions({(count - shortened) * sizeof(T)}, guard),
        first_(reinterpret_cast<T*>(region(0)) - (shortened && guard == Guard::kBefore)),
        count_(count),
        guard_(guard),
        short_(shortened) {}

  std::size_t firstReadable() const { return short_ && guard_ == Guard::kBefore; }

  T* first_;
  std::size_t count_;
  Guard guard_;
  bool short_;
};

}  // namespace fuzz
