// The demo's default thread count follows the processors that the process may run on.
#include "system/processors.h"

#include <gtest/gtest.h>

#ifdef __linux__
#include <sched.h>
#endif

namespace kelvarn::test {
namespace {

#ifdef __linux__
// The mask of the calling thread is the one that a process started under taskset has.
TEST(Processors, AreThoseThatTheMaskAllows) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  cpu_set_t two;
  CPU_ZERO(&two);
  for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&two) < 2; ++cpu) {
    if (CPU_ISSET(cpu, &all)) CPU_SET(cpu, &two);
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
  const int usable = host::usableProcessors();
  ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(usable, CPU_COUNT(&two));
  EXPECT_EQ(host::usableProcessors(), CPU_COUNT(&all));
}
#endif

}  // namespace
}  // namespace kelvarn::test
