// How much memory this process may have: the machine's memory and swap, under any limit set on
// the process and, on Linux, on its control groups or, on Windows, on its job.
#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>

namespace host {

// No limit.
inline constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();

// The limits of a Linux control group: on the memory that it holds, on the swap that it may use
// besides, and on both together, as cgroup v1 sets them. kNoLimit where none is set.
struct MemoryLimits {
  std::uint64_t memory = kNoLimit, swap = kNoLimit, both = kNoLimit;
};

// The least limits of the process's own control groups and of their ancestors, in cgroup v2
// (memory.max, memory.swap.max) and v1 (memory.limit_in_bytes, memory.memsw.limit_in_bytes).
// `root` stands for the root folder: proc/self/cgroup under it names the groups, whose folders are
// under sys/fs/cgroup where v2 alone is mounted, and under sys/fs/cgroup/unified and
// sys/fs/cgroup/memory where v1 is too. A file that is missing or unreadable sets no limit.
MemoryLimits controlGroupLimits(const std::filesystem::path& root);

// What a process under these limits may have of a machine's memory and swap.
std::uint64_t allowedMemory(std::uint64_t physical, std::uint64_t swap, const MemoryLimits& limits);

// What this process may have: of memory, which counts the pages that it touches, and of address
// space, which counts all that it maps.
struct ProcessMemory {
  std::uint64_t memory, addressSpace;
};
ProcessMemory processMemory();

// Bytes in decimal units to three figures, as "108 GB", "23.4 GB" or "512 bytes".
std::string bytesText(std::uint64_t bytes);

}  // namespace host
