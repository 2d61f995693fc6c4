// The library starts no threads: the host shares each stage's calls out among its own.
#pragma once

#include <atomic>
#include <thread>
#include <vector>

namespace host {

// Calls work(0) to work(count - 1) and returns when all are done.
template <class Work>
void parallelFor(int threads, int count, Work work) {
  std::atomic<int> next = 0;
  const auto drain = [&] {
    for (int i = next++; i < count; i = next++) work(i);
  };
  std::vector<std::jthread> helpers;
  for (int i = 1; i < threads && i < count; ++i) helpers.emplace_back(drain);
  drain();
}

}  // namespace host
