/*
 * Reserves one inaccessible stretch of address space and opens just the pages that the regions
 * need, so a closed page stands before the first region and after each one. The constructor adds
 * up the sizes and then walks them in the same steps; the destructor gives the whole stretch back
 * at once.
 */
#include "support/guarded.h"

#include <new>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace kelvarn::test {
namespace {

constexpr std::size_t kPage = 4096;

// Each gives false, or null, on failure.
#ifdef _WIN32
void* reserve(std::size_t size) { return VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS); }
bool permit(void* at, std::size_t size) {
  return VirtualAlloc(at, size, MEM_COMMIT, PAGE_READWRITE);
}
void release(void* at, std::size_t) { VirtualFree(at, 0, MEM_RELEASE); }
#else
void* reserve(std::size_t size) {
  void* const at = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return at == MAP_FAILED ? nullptr : at;
}
bool permit(void* at, std::size_t size) { return mprotect(at, size, PROT_READ | PROT_WRITE) == 0; }
void release(void* at, std::size_t size) { munmap(at, size); }
#endif

// Rounds up: 1 becomes 4096, 4097 becomes 8192, and 0 stays 0.
std::size_t wholePages(std::size_t size) { return (size + kPage - 1) / kPage * kPage; }

}  // namespace

GuardedRegions::GuardedRegions(const std::vector<std::size_t>& sizes, Guard guard)
    : length_(kPage) {
  for (const std::size_t size : sizes) length_ += wholePages(size) + kPage;
  base_ = static_cast<std::uint8_t*>(reserve(length_));
  if (base_ == nullptr) throw std::bad_alloc();

  std::uint8_t* next = base_ + kPage;
  for (const std::size_t size : sizes) {
    const std::size_t pages = wholePages(size);
    // An empty region opens nothing, and its pointer then stands on a guard page.
    if (pages > 0 && !permit(next, pages)) throw std::bad_alloc();
    std::memset(next, kUntouched, pages);
    // With kAfter the region ends where its pages end: 100 bytes start at offset 3996.
    regions_.push_back(guard == Guard::kAfter ? next + pages - size : next);
    next += pages + kPage;
  }
}

GuardedRegions::~GuardedRegions() { release(base_, length_); }

}  // namespace kelvarn::test
