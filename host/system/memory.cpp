#include "system/memory.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <sys/sysinfo.h>
#endif

namespace host {
namespace {

std::uint64_t sum(std::uint64_t a, std::uint64_t b) { return a > kNoLimit - b ? kNoLimit : a + b; }

// A control group's file holds one number of bytes, or "max" for none.
std::uint64_t limitIn(const std::filesystem::path& file) {
  std::ifstream stream(file);
  std::string word;
  if (!(stream >> word)) return kNoLimit;
  std::uint64_t bytes = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), bytes);
  return error == std::errc() && end == word.data() + word.size() ? bytes : kNoLimit;
}

// What each version names the limits in a group's folder: memory, swap, and both.
struct LimitFiles {
  const char *memory, *swap, *both;
};
constexpr LimitFiles kVersion2 = {"memory.max", "memory.swap.max", nullptr};
constexpr LimitFiles kVersion1 = {"memory.limit_in_bytes", nullptr, "memory.memsw.limit_in_bytes"};

void lowerTo(std::uint64_t& limit, const std::filesystem::path& folder, const char* name) {
  if (name != nullptr) limit = std::min(limit, limitIn(folder / name));
}

// A group limits what its descendants hold, so the group and each of its ancestors count.
void lowerToGroup(MemoryLimits& limits, std::filesystem::path folder,
                  const std::filesystem::path& group, const LimitFiles& files) {
  const auto lower = [&] {
    lowerTo(limits.memory, folder, files.memory);
    lowerTo(limits.swap, folder, files.swap);
    lowerTo(limits.both, folder, files.both);
  };
  lower();
  for (const std::filesystem::path& part : group.relative_path()) {
    folder /= part;
    lower();
  }
}

// A line of proc/self/cgroup is "ID:CONTROLLERS:PATH": ID 0, with no controllers, for v2, and in
// v1 a list of controllers split by commas, of which only memory limits memory.
void lowerToLine(MemoryLimits& limits, const std::filesystem::path& root, std::string_view line) {
  const std::size_t first = line.find(':'), second = line.find(':', first + 1);
  if (second == line.npos) return;
  const std::string_view controllers = line.substr(first + 1, second - first - 1);
  const std::filesystem::path group(line.substr(second + 1));
  if (line.substr(0, first) == "0" && controllers.empty()) {
    for (const char* mount : {"sys/fs/cgroup", "sys/fs/cgroup/unified"})
      lowerToGroup(limits, root / mount, group, kVersion2);
    return;
  }
  for (std::size_t at = 0; at <= controllers.size();) {
    const std::size_t end = std::min(controllers.find(',', at), controllers.size());
    if (controllers.substr(at, end - at) == "memory")
      lowerToGroup(limits, root / "sys/fs/cgroup/memory", group, kVersion1);
    at = end + 1;
  }
}

}  // namespace

MemoryLimits controlGroupLimits(const std::filesystem::path& root) {
  MemoryLimits limits;
  std::ifstream groups(root / "proc/self/cgroup");
  for (std::string line; std::getline(groups, line);) lowerToLine(limits, root, line);
  return limits;
}

std::uint64_t allowedMemory(std::uint64_t physical, std::uint64_t swap,
                            const MemoryLimits& limits) {
  return std::min(sum(std::min(physical, limits.memory), std::min(swap, limits.swap)), limits.both);
}

#ifdef _WIN32
// The commit limit is the machine's memory and page files together. A job may limit each of its
// processes, and all of them together.
ProcessMemory processMemory() {
  ProcessMemory most = {kNoLimit, kNoLimit};
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (GlobalMemoryStatusEx(&status)) most = {status.ullTotalPageFile, status.ullTotalVirtual};
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION job{};
  if (QueryInformationJobObject(nullptr, JobObjectExtendedLimitInformation, &job, sizeof job,
                                nullptr)) {
    const DWORD flags = job.BasicLimitInformation.LimitFlags;
    if (flags & JOB_OBJECT_LIMIT_PROCESS_MEMORY)
      most.memory = std::min<std::uint64_t>(most.memory, job.ProcessMemoryLimit);
    if (flags & JOB_OBJECT_LIMIT_JOB_MEMORY)
      most.memory = std::min<std::uint64_t>(most.memory, job.JobMemoryLimit);
  }
  return most;
}
#else
// The address space and the data segment, as ulimit -v and -d set them, bound what the process
// maps, a thread's stack and its allocator's arena whole, though it touches little of them.
ProcessMemory processMemory() {
  struct sysinfo machine {};
  const bool known = sysinfo(&machine) == 0;
  ProcessMemory most = {
      allowedMemory(known ? std::uint64_t{machine.totalram} * machine.mem_unit : kNoLimit,
                    known ? std::uint64_t{machine.totalswap} * machine.mem_unit : kNoLimit,
                    controlGroupLimits("/")),
      kNoLimit};
  for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
    rlimit limit{};
    if (getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
      most.addressSpace = std::min<std::uint64_t>(most.addressSpace, limit.rlim_cur);
  }
  return most;
}
#endif

std::string bytesText(std::uint64_t bytes) {
  constexpr const char* kUnits[] = {"bytes", "kB", "MB", "GB", "TB", "PB", "EB"};
  double value = static_cast<double>(bytes);
  std::size_t unit = 0;
  // What would round to 1000 is given in the next unit.
  for (; value >= 999.5 && unit + 1 < std::size(kUnits); ++unit) value /= 1000;
  char text[32];
  std::snprintf(text, sizeof text, "%.3g %s", value, kUnits[unit]);
  return text;
}

}  // namespace host
