// The library starts no threads: the host shares each stage's calls out among its own.
#pragma once

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace host {

// Calls work(0) to work(count - 1) and returns when all are done. Each thread starts on a stretch
// of its own, as neighbouring items tend to share cache lines, and then helps with the others'.
template <class Work>
void parallelFor(int threads, int count, Work work) {
  threads = std::clamp(count, 1, threads);
  const int stretch = (count + threads - 1) / threads;
  std::vector<std::atomic<int>> taken(threads);
  const auto drain = [&](int own) {
    for (int turn = 0; turn < threads; ++turn) {
      const int first = (own + turn) % threads * stretch;
      std::atomic<int>& next = taken[(own + turn) % threads];
      for (int i = next++; i < std::min(stretch, count - first); i = next++) work(first + i);
    }
  };
  std::vector<std::jthread> helpers;
  for (int i = 1; i < threads; ++i) helpers.emplace_back(drain, i);
  drain(0);
}

}  // namespace host
