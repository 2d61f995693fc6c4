// Buffers next to pages that cannot be read or written, so that a stray access crashes the test.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace kelvarn::test {

// What untouched output holds.
inline constexpr std::uint8_t kUntouched = 0xA5;

enum class Guard { kAfter, kBefore };

// Regions of the given sizes in one mapping, each against a guard page and filled with kUntouched.
class GuardedRegions {
 public:
  GuardedRegions(const std::vector<std::size_t>& sizes, Guard guard);
  GuardedRegions(const GuardedRegions&) = delete;
  GuardedRegions& operator=(const GuardedRegions&) = delete;
  ~GuardedRegions();

  // A guard page itself.
  const std::uint8_t* base() const { return base_; }
  std::uint8_t* region(int i) const { return regions_[i]; }

 private:
  std::uint8_t* base_;
  std::size_t length_;
  std::vector<std::uint8_t*> regions_;
};

template <class T>
class Guarded : private GuardedRegions, public std::span<T> {
 public:
  explicit Guarded(std::size_t count, Guard guard = Guard::kAfter)
      : GuardedRegions({count * sizeof(T)}, guard),
        std::span<T>(reinterpret_cast<T*>(region(0)), count) {}

  std::vector<T> contents() const { return {this->begin(), this->end()}; }
};

template <class T>
std::vector<T> untouched(std::size_t count) {
  T value;
  std::memset(&value, kUntouched, sizeof value);
  return std::vector<T>(count, value);
}

}  // namespace kelvarn::test
