// The memory that a run of the demo needs, worked out from what it holds at each of its steps.
#pragma once

#include <cstdint>

#include "kelvarn/kelvarn.h"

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

// Address space that each thread past the first takes: a stack of 8 MiB, and on Linux an arena of
// 64 MiB that malloc keeps for it.
inline constexpr std::uint64_t kBytesPerThread = std::uint64_t{72} << 20;

// As address space, so that the run goes through under a limit of that much: never less than the
// most that the run holds at once.
std::uint64_t memoryNeed(const Run& run);

// The need of a picture at this layout and scale, in one thread with no plane kernel, turn or
// size, for each pixel of the picture and besides the program: what --help gives.
int bytesPerPixel(int layout, int scale);

}  // namespace host
