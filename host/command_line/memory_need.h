// The memory that a run of the demo needs, worked out from what it holds at each of its steps.
#pragma once

#include <cstdint>
#include <optional>

#include "kelvarn/kelvarn.h"
#include "system/memory.h"

namespace host {

// What the memory of a run depends on: the picture, its block layout and decode scale, whether a
// plane kernel runs, the turn, the final size and the threads. The output kernels hold nothing of
// their own, so the kernel family takes no more.
struct Run {
  kelvarn::ImageSize picture;
  int layout, scale;
  bool planes;
  kelvarn::OrvelRotation rotation;
  kelvarn::ImageSize size;
  int threads;
};

// The program and its libraries, mapped, with their small allocations.
inline constexpr std::uint64_t kProgramBytes = 16'000'000;

// What each thread past the first maps: a stack of 8 MiB, and on Linux an arena of 64 MiB that
// malloc keeps for it. It touches little of them: the chart's peak resident memory was the same
// within 0.3 MB in 1 to 256 threads, and 1 MiB a thread is allowed for it.
inline constexpr std::uint64_t kMappedPerThread = std::uint64_t{72} << 20;
inline constexpr std::uint64_t kTouchedPerThread = std::uint64_t{1} << 20;

// What a run needs at its most: of memory, never less than it holds at once, and of address
// space, that and all that its threads map besides, so that it goes through under a limit of that
// much.
struct MemoryNeed {
  std::uint64_t memory, addressSpace;
};
MemoryNeed memoryNeed(const Run& run);

// Where a run needs more than the process may have, the need and what the process may have, of
// address space where that falls short, or else of memory.
struct Shortfall {
  std::uint64_t need, allowed;
};
std::optional<Shortfall> shortfallOf(const MemoryNeed& need, const ProcessMemory& allowed);

// The need of a picture at this layout and scale, in one thread with no plane kernel, turn or
// size, for each pixel of the picture and besides the program: what --help gives.
int bytesPerPixel(int layout, int scale);

}  // namespace host
