// What the output and plane kernels promise beyond staying in their reach.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>

#include "support/guarded.h"

namespace fuzz {

inline void expect(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "kelvarn: %s\n", what);
  std::abort();
}

// A buffer filled band by band must hold what the same rows as one band left in another, whose
// samples lie at the same places from `oneBand` as those of `pieces` from `origin`.
template <class Sample>
void expectSameAsOneBand(std::span<const Sample> pieces, const Sample* origin,
                         const Sample* oneBand) {
  expect(std::memcmp(pieces.data(), oneBand + (pieces.data() - origin), pieces.size_bytes()) == 0,
         "bands in pieces wrote other values than one band");
}

// The part of [from, to) that can be read.
template <class Sample>
std::span<const Sample> within(std::span<Sample> readable, const Sample* from, const Sample* to) {
  const Sample* const begin = std::max<const Sample*>(from, readable.data());
  const Sample* const end = std::min<const Sample*>(to, readable.data() + readable.size());
  return {begin, static_cast<std::size_t>(std::max<std::ptrdiff_t>(end - begin, 0))};
}

// Every byte still holds what the buffer started with: the first does, and each equals the next.
template <class Sample>
void expectUntouched(std::span<const Sample> samples, const char* what) {
  const auto* const bytes = reinterpret_cast<const std::uint8_t*>(samples.data());
  const std::size_t size = samples.size_bytes();
  expect(size == 0 || (bytes[0] == kelvarn::test::kUntouched &&
                       std::memcmp(bytes, bytes + 1, size - 1) == 0),
         what);
}

}  // namespace fuzz
