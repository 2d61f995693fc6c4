/*
 * Counts the processors set in the process's affinity mask and, where that yields none, falls back
 * on the standard library's count.
 */
#include "system/processors.h"

#include <algorithm>
#include <bit>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <sched.h>
#endif

namespace host {
namespace {

// 0 where the system cannot tell.
int processorsInMask() {
#ifdef _WIN32
  DWORD_PTR process = 0, system = 0;
  return GetProcessAffinityMask(GetCurrentProcess(), &process, &system) ? std::popcount(process)
                                                                        : 0;
#else
  cpu_set_t set;
  return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
#endif
}

}  // namespace

int usableProcessors() {
  const int inMask = processorsInMask();
  // hardware_concurrency may itself return 0 where it cannot tell, hence the floor of 1.
  return inMask > 0 ? inMask : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace host
