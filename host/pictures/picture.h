// 8-bit pictures: what the demo starts from and ends with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "kelvarn/orient.h"

namespace host {

// Memory that reads as zeros, taken with calloc, whose large blocks come as fresh pages of zeros
// that the system maps only once they are written. So a picture costs memory for the rows that a
// reader has decoded, not for all that its file's header claims, until they are written; and
// elements are not written on construction.
template <class T>
struct ZeroedPages {
  using value_type = T;
  ZeroedPages() = default;
  template <class U>
  explicit ZeroedPages(const ZeroedPages<U>&) {}

  T* allocate(std::size_t count) {
    if (void* memory = std::calloc(count, sizeof(T))) return static_cast<T*>(memory);
    throw std::bad_alloc();
  }
  void deallocate(T* memory, std::size_t) { std::free(memory); }
  // Zero already, from calloc.
  template <class U>
  void construct(U* element) {
    ::new (static_cast<void*>(element)) U;
  }
  template <class U, class... Values>
  void construct(U* element, Values&&... values) {
    ::new (static_cast<void*>(element)) U(std::forward<Values>(values)...);
  }

  friend bool operator==(ZeroedPages, ZeroedPages) { return true; }
};

// Tightly packed 'rgba', zero until written.
struct Picture {
  explicit Picture(kelvarn::ImageSize size = {})
      : size(size), bytes(std::size_t{4} * size.width * size.height) {}

  std::uint8_t* at(int x, int y) { return &bytes[offset(x, y)]; }
  const std::uint8_t* at(int x, int y) const { return &bytes[offset(x, y)]; }
  std::size_t offset(int x, int y) const {
    return (static_cast<std::size_t>(y) * size.width + x) * 4;
  }

  kelvarn::ImageSize size;
  std::vector<std::uint8_t, ZeroedPages<std::uint8_t>> bytes;
};

// "W x H", as the demo's lines give a size.
std::string sizeText(kelvarn::ImageSize size);

// Colour patches, ramps and fine detail.
Picture makeChart(kelvarn::ImageSize size);

// Is given the picture's size as its file's header gives it, before anything of that size is
// made or read, and throws to refuse it.
using SizeCheck = std::function<void(kelvarn::ImageSize)>;

// These throw std::runtime_error with one line that names the file and what is wrong, but for
// what `check` throws, and std::bad_alloc when memory runs out.
// A PNG or JPEG, refused if cut short or damaged, or if it holds more bytes than any picture of
// its size would.
Picture readPicture(const std::string& path, const SizeCheck& check);
// Whether the file can be written, found out without changing it or leaving a new one.
void checkWritable(const std::string& path);
void writePng(const Picture& picture, const std::string& path);

// The top-left corner.
Picture cropped(const Picture& picture, kelvarn::ImageSize size);

}  // namespace host
