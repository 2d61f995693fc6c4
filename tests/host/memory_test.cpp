// The memory that the demo needs, and what a process may have of the machine's.
#include "system/memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "command_line/memory_need.h"
#include "decoding/frame_decoder.h"

namespace kelvarn::test {
namespace {

using host::kNoLimit;
using host::MemoryLimits;

// Runs of the demo on a chart, measured on Linux: the peak of resident memory, and the least
// address space that each went through in, found by halving (not sought for the largest). The need
// is never below either, and at most 1.3 times the peak and 80 MB a thread.
TEST(Memory, NeedOfMeasuredRuns) {
  struct Case {
    int side, layout, scale, threads;
    std::uint64_t peak, addressSpace;
  };
  const Case kCases[] = {
      {4096, 2, 0, 1, 1'937'600'000, 1'940'800'000}, {4096, 2, 0, 4, 1'937'700'000, 2'165'400'000},
      {4096, 2, 1, 4, 1'357'400'000, 1'586'700'000}, {4096, 2, 2, 4, 938'200'000, 1'106'800'000},
      {4096, 2, 3, 4, 788'100'000, 1'002'000'000},   {4096, 2, 3, 1, 787'800'000, 791'500'000},
      {4096, 2, 3, 15, 787'600'000, 1'748'500'000},  {16384, 2, 3, 1, 12'519'874'560, 0},
  };
  for (const Case& c : kCases) {
    const kelvarn::ImageSize picture = {c.side, c.side};
    const host::Run run = {picture,
                           c.layout,
                           c.scale,
                           false,
                           OrvelRotation::kNone,
                           host::naturalSize(picture, c.layout, c.scale),
                           c.threads};
    const host::MemoryNeed need = host::memoryNeed(run);
    const auto name = testing::Message() << c.side << " a side, layout " << c.layout << ", scale "
                                         << c.scale << ", " << c.threads << " threads";
    EXPECT_GE(need.memory, c.peak) << name;
    EXPECT_GE(need.addressSpace, std::max(c.peak, c.addressSpace)) << name;
    EXPECT_LE(need.addressSpace, 1.3 * c.peak + 80'000'000.0 * c.threads) << name;
  }
}

// What a thread maps whole counts only against a limit on address space: a control group or the
// machine counts the memory that a process touches.
TEST(Memory, ShortfallOfEachLimit) {
  constexpr std::uint64_t kGB = 1'000'000'000;
  const host::MemoryNeed need = {1 * kGB, 5 * kGB};
  struct Case {
    host::ProcessMemory allowed;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> shortfall;
  };
  const Case kCases[] = {
      {{2 * kGB, kNoLimit}, std::nullopt},
      {{1 * kGB, 5 * kGB}, std::nullopt},
      {{kGB - 1, kNoLimit}, std::pair{1 * kGB, kGB - 1}},
      {{2 * kGB, 4 * kGB}, std::pair{5 * kGB, 4 * kGB}},
      {{kGB / 2, 4 * kGB}, std::pair{5 * kGB, 4 * kGB}},
  };
  for (const Case& c : kCases) {
    const auto shortfall = host::shortfallOf(need, c.allowed);
    SCOPED_TRACE(testing::Message() << c.allowed.memory << " of memory, " << c.allowed.addressSpace
                                    << " of address space");
    ASSERT_EQ(shortfall.has_value(), c.shortfall.has_value());
    if (shortfall) {
      EXPECT_EQ(shortfall->need, c.shortfall->first);
      EXPECT_EQ(shortfall->allowed, c.shortfall->second);
    }
  }
}

struct File {
  std::string path, text;
};

// The limits read from a root folder that holds these files.
MemoryLimits limitsFrom(const std::vector<File>& files) {
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / "kelvarn-control-groups";
  std::filesystem::remove_all(root);
  for (const File& file : files) {
    const std::filesystem::path path = root / file.path;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << file.text;
  }
  const MemoryLimits limits = host::controlGroupLimits(root);
  std::filesystem::remove_all(root);
  return limits;
}

// The group's own limits and its ancestors' count, each the least of them; a group that is not
// the process's does not.
TEST(Memory, LimitsOfTheControlGroups) {
  constexpr const char* kNone = "9223372036854771712\n";  // cgroup v1's "no limit"
  struct Case {
    const char* name;
    std::vector<File> files;
    MemoryLimits limits;
  };
  const Case kCases[] = {
      {"no cgroup file", {}, {}},
      {"v2 at the root, none set",
       {{"proc/self/cgroup", "0::/\n"}, {"sys/fs/cgroup/cgroup.procs", "1\n"}},
       {}},
      {"v2, the group and its parent",
       {{"proc/self/cgroup", "0::/user/job\n"},
        {"sys/fs/cgroup/user/memory.max", "4000000\n"},
        {"sys/fs/cgroup/user/memory.swap.max", "max\n"},
        {"sys/fs/cgroup/user/job/memory.max", "max\n"},
        {"sys/fs/cgroup/user/job/memory.swap.max", "1000\n"},
        {"sys/fs/cgroup/other/memory.max", "5\n"}},
       {4000000, 1000, kNoLimit}},
      {"v2 beside v1",
       {{"proc/self/cgroup", "4:memory:/\n0::/a\n"},
        {"sys/fs/cgroup/unified/a/memory.max", "3000\n"}},
       {3000, kNoLimit, kNoLimit}},
      {"v1, with memory and swap together",
       {{"proc/self/cgroup", "5:cpu,cpuacct:/b\n4:memory:/b/c\n0::/\n"},
        {"sys/fs/cgroup/memory/memory.limit_in_bytes", kNone},
        {"sys/fs/cgroup/memory/b/memory.limit_in_bytes", "2000\n"},
        {"sys/fs/cgroup/memory/b/c/memory.limit_in_bytes", kNone},
        {"sys/fs/cgroup/memory/b/c/memory.memsw.limit_in_bytes", "5000\n"},
        {"sys/fs/cgroup/cpu/b/memory.limit_in_bytes", "1\n"}},
       {2000, kNoLimit, 5000}},
      {"v1, memory mounted with another controller",
       {{"proc/self/cgroup", "3:cpu,memory:/d\n"},
        {"sys/fs/cgroup/memory/d/memory.limit_in_bytes", "7000\n"}},
       {7000, kNoLimit, kNoLimit}},
      {"a file that holds no number",
       {{"proc/self/cgroup", "0::/e\n"},
        {"sys/fs/cgroup/e/memory.max", "lots\n"},
        {"sys/fs/cgroup/e/memory.swap.max", "12abc\n"}},
       {}},
  };
  for (const Case& c : kCases) {
    const MemoryLimits limits = limitsFrom(c.files);
    EXPECT_EQ(limits.memory, c.limits.memory) << c.name;
    EXPECT_EQ(limits.swap, c.limits.swap) << c.name;
    EXPECT_EQ(limits.both, c.limits.both) << c.name;
  }
}

TEST(Memory, AllowedOfTheMachine) {
  struct Case {
    std::uint64_t physical, swap;
    MemoryLimits limits;
    std::uint64_t allowed;
  };
  const Case kCases[] = {
      {16000, 4000, {}, 20000},
      {16000, 4000, {6000, kNoLimit, kNoLimit}, 10000},
      {16000, 4000, {6000, 1000, kNoLimit}, 7000},
      {16000, 0, {kNoLimit, 1000, kNoLimit}, 16000},
      {16000, 4000, {6000, kNoLimit, 8000}, 8000},
      {16000, 4000, {kNoLimit, kNoLimit, 30000}, 20000},
      {kNoLimit, kNoLimit, {}, kNoLimit},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(host::allowedMemory(c.physical, c.swap, c.limits), c.allowed)
        << c.physical << " and " << c.swap;
  }
}

TEST(Memory, BytesInWords) {
  const std::pair<std::uint64_t, const char*> kCases[] = {
      {0, "0 bytes"},
      {999, "999 bytes"},
      {1000, "1 kB"},
      {999'499, "999 kB"},
      {999'500, "1 MB"},
      {256'000'000, "256 MB"},
      {1'000'000'000, "1 GB"},
      {2'746'562'560, "2.75 GB"},
      {25'269'657'600, "25.3 GB"},
      {108'000'000'000, "108 GB"},
      {kNoLimit, "18.4 EB"},
  };
  for (const auto& [bytes, text] : kCases) EXPECT_EQ(host::bytesText(bytes), text) << bytes;
}

}  // namespace
}  // namespace kelvarn::test
