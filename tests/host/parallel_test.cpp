// The host's threads: what an item throws reaches the caller, whichever thread ran it.
#include "system/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>

namespace kelvarn::test {
namespace {

TEST(Parallel, ThrowsWhatAnItemThrowsOnAnyThreadAndLeavesTheRest) {
  for (const int threads : {1, 4}) {
    for (const int failing : {0, 37, 63}) {
      SCOPED_TRACE(testing::Message() << threads << " threads, item " << failing);
      std::atomic<int> done = 0;
      EXPECT_THROW(host::parallelFor(threads, 64,
                                     [&](int i) {
                                       if (i == failing) throw std::bad_alloc();
                                       ++done;
                                     }),
                   std::bad_alloc);
      if (threads == 1) {
        EXPECT_EQ(done, failing);
      }
    }
  }
}

}  // namespace
}  // namespace kelvarn::test
