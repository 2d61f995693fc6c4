// What the output and plane kernels promise beyond staying in their reach.
#pragma once

#include <cstddef>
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

// Every sample that `written(sample)` does not claim still holds what the buffer started with.
template <class Sample, class Written>
void expectUntouchedOutside(std::span<const Sample> samples, Written written, const char* what) {
  const Sample before = kelvarn::test::untouched<Sample>(1)[0];
  for (const Sample& sample : samples) {
    if (!written(sample)) expect(std::memcmp(&sample, &before, sizeof before) == 0, what);
  }
}

}  // namespace fuzz
