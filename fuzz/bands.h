// Dividing the rows of one call into bands.
#pragma once

#include <cstdint>
#include <vector>

namespace fuzz {

struct Band {
  int first, count;
};

// Rows [first, end) in bands that start a whole number of steps after `first`: one more at each
// step k + 1 whose bit k is set in `cuts`.
inline std::vector<Band> bandsOf(int first, int end, int step, std::uint8_t cuts) {
  std::vector<Band> bands;
  int start = first;
  for (int k = 0; k < 8 && first + (k + 1) * step < end; ++k) {
    if (cuts >> k & 1) {
      const int cut = first + (k + 1) * step;
      bands.push_back({start, cut - start});
      start = cut;
    }
  }
  bands.push_back({start, end - start});
  return bands;
}

}  // namespace fuzz
