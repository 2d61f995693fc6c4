// The library starts no threads: the host shares each stage's calls out among its own.
#pragma once

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace host {

// Calls work(0) to work(count - 1) and returns when all are done. Each thread starts on a stretch
// of its own, as neighbouring items tend to share cache lines, and then helps with the others'.
// What the first failing item throws, std::bad_alloc above all, is thrown here once every thread
// has stopped, and the items not yet started are left. Threads that the system cannot start leave
// the work to the others.
template <class Work>
void parallelFor(int threads, int count, Work work) {
  threads = std::clamp(count, 1, threads);
  const int stretch = (count + threads - 1) / threads;
  std::vector<std::atomic<int>> taken(threads);
  std::atomic<bool> failed = false;
  std::exception_ptr failure;  // set by the one thread that sets `failed`
  const auto drain = [&](int own) {
    for (int turn = 0; turn < threads && !failed; ++turn) {
      const int first = (own + turn) % threads * stretch;
      std::atomic<int>& next = taken[(own + turn) % threads];
      for (int i = next++; i < std::min(stretch, count - first) && !failed; i = next++) {
        try {
          work(first + i);
        } catch (...) {
          if (!failed.exchange(true)) failure = std::current_exception();
        }
      }
    }
  };
  {
    std::vector<std::jthread> helpers;
    helpers.reserve(threads - 1);
    try {
      for (int i = 1; i < threads; ++i) helpers.emplace_back(drain, i);
    } catch (const std::system_error&) {
    }
    drain(0);
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace host
