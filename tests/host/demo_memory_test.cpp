// The memory that the demo's check gives a run, held against real runs of the demo: never below
// their peak resident memory, at most 1.3 times it and 80 MB a thread, and enough for the run to
// go through under a limit on its address space of just that much.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "command_line/memory_need.h"
#include "decoding/frame_decoder.h"
#include "pictures/picture.h"
#include "support/encoded_pictures.h"

namespace kelvarn::test {
namespace {

// Large enough that the bytes of each pixel count for more than the program.
constexpr ImageSize kPicture = {1536, 1536};
constexpr std::uint64_t kSlackPerThread = 80'000'000;

struct Case {
  int layout, scale, planes;
  int turn;        // degrees
  ImageSize size;  // none where 0 x 0
  int threads;
};

std::string sizeOption(ImageSize size) {
  return std::to_string(size.width) + "x" + std::to_string(size.height);
}

host::Run runOf(const Case& c) {
  const auto rotation = static_cast<OrvelRotation>(c.turn / 90);
  const ImageSize natural =
      host::turnedSize(host::naturalSize(kPicture, c.layout, c.scale), rotation);
  return {kPicture,      c.layout, c.scale,
          c.planes != 0, rotation, c.size.width == 0 ? natural : c.size,
          c.threads};
}

std::vector<std::string> argumentsOf(const Case& c, const std::string& picture,
                                     const std::string& output) {
  std::vector<std::string> words = {KELVARN_DEMO,
                                    "--layout",
                                    std::to_string(c.layout),
                                    "--scale",
                                    std::to_string(c.scale),
                                    "--planes",
                                    std::to_string(c.planes),
                                    "--turn",
                                    std::to_string(c.turn),
                                    "--threads",
                                    std::to_string(c.threads),
                                    "--output",
                                    output,
                                    picture};
  if (c.size.width != 0) words.insert(words.end() - 1, {"--size", sizeOption(c.size)});
  return words;
}

struct Outcome {
  bool succeeded;
  std::uint64_t peak;  // resident bytes
};

// The demo in a process of its own, under a limit on its address space.
Outcome runDemo(const std::vector<std::string>& words, std::uint64_t limit) {
  std::vector<char*> argv;
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    const rlimit cap = {limit, limit};
    if (setrlimit(RLIMIT_AS, &cap) != 0) _exit(126);
    if (!freopen("/dev/null", "w", stdout)) _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return {false, 0};
  const bool succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return {succeeded, static_cast<std::uint64_t>(usage.ru_maxrss) * 1024};
}

class DemoMemory : public testing::TestWithParam<Case> {
 protected:
  static void SetUpTestSuite() {
    const std::vector<std::uint8_t> jpeg =
        encoded(host::makeChart(kPicture), Encoding::kBaselineJpeg);
    std::ofstream(picture_, std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()), std::ssize(jpeg));
  }
  static void TearDownTestSuite() {
    std::filesystem::remove(picture_);
    std::filesystem::remove(output_);
  }

  static inline const std::string tag_ = std::to_string(getpid());
  static inline const std::string picture_ =
      (std::filesystem::temp_directory_path() / ("kelvarn-memory-" + tag_ + ".jpg")).string();
  static inline const std::string output_ =
      (std::filesystem::temp_directory_path() / ("kelvarn-memory-" + tag_ + ".png")).string();
};

TEST_P(DemoMemory, NeedHoldsTheRun) {
  const Case& c = GetParam();
  const host::MemoryNeed need = host::memoryNeed(runOf(c));
  const Outcome outcome = runDemo(argumentsOf(c, picture_, output_), need.addressSpace);
  ASSERT_TRUE(outcome.succeeded) << "under a limit of " << need.addressSpace << " bytes";
  EXPECT_GE(need.memory, outcome.peak);
  EXPECT_LE(need.addressSpace, 1.3 * outcome.peak + kSlackPerThread * c.threads)
      << "peak " << outcome.peak;
}

std::vector<Case> cases() {
  std::vector<Case> all;
  for (int layout = 0; layout < kBlockLayouts; ++layout) {
    for (int scale = 0; scale < kDecodeScales; ++scale) {
      for (const int threads : {1, 4}) all.push_back({layout, scale, 0, 0, {}, threads});
    }
  }
  // A plane kernel's planes, turns, sizes larger and smaller, and many threads.
  const Case kOthers[] = {
      {2, 0, 3, 0, {}, 1},           {3, 1, 1, 90, {}, 4},         {0, 2, 0, 270, {}, 1},
      {2, 3, 0, 0, {3000, 2000}, 1}, {1, 0, 0, 0, {300, 200}, 15}, {2, 1, 2, 180, {2000, 900}, 4},
      {2, 3, 0, 0, {}, 15},
  };
  all.insert(all.end(), std::begin(kOthers), std::end(kOthers));
  return all;
}

std::string nameOf(const testing::TestParamInfo<Case>& info) {
  const Case& c = info.param;
  std::string name = "Layout" + std::to_string(c.layout) + "Scale" + std::to_string(c.scale);
  if (c.planes != 0) name += "Planes" + std::to_string(c.planes);
  if (c.turn != 0) name += "Turn" + std::to_string(c.turn);
  if (c.size.width != 0) name += "Size" + sizeOption(c.size);
  return name + "Threads" + std::to_string(c.threads);
}

INSTANTIATE_TEST_SUITE_P(Runs, DemoMemory, testing::ValuesIn(cases()), nameOf);

// A control group of this process's own, made in the group that it is in, with a limit on the
// memory of its processes; removed when this goes. Where cgroup v1's memory controller is not
// mounted, or the group cannot be made, `made` is false.
class MemoryGroup {
 public:
  explicit MemoryGroup(std::uint64_t limit) {
    std::ifstream groups("/proc/self/cgroup");
    for (std::string line; std::getline(groups, line);) {
      const std::size_t colon = line.find(':'), second = line.find(':', colon + 1);
      if (second == line.npos || line.substr(colon + 1, second - colon - 1) != "memory") continue;
      folder_ = "/sys/fs/cgroup/memory" + line.substr(second + 1) + "/kelvarn-" +
                std::to_string(getpid());
    }
    std::error_code failed;
    made_ = !folder_.empty() && std::filesystem::create_directory(folder_, failed) &&
            std::ofstream(folder_ / "memory.limit_in_bytes") << limit;
  }
  MemoryGroup(const MemoryGroup&) = delete;
  MemoryGroup& operator=(const MemoryGroup&) = delete;
  ~MemoryGroup() {
    std::error_code failed;
    if (!folder_.empty()) std::filesystem::remove(folder_, failed);
  }

  bool made() const { return made_; }
  // Puts the calling process in the group.
  bool enter() const {
    return static_cast<bool>(std::ofstream(folder_ / "cgroup.procs") << getpid());
  }

 private:
  std::filesystem::path folder_;
  bool made_ = false;
};

// A control group limits the memory that a process touches, not what its threads map: the chart
// in 64 threads, which map 4.8 GB, goes through in a group of 300 MB.
TEST_F(DemoMemory, ManyThreadsGoThroughInALittleControlGroup) {
  const MemoryGroup group(300'000'000);
  if (!group.made())
    GTEST_SKIP() << "no control group of cgroup v1's memory controller can be made";
  const std::vector<std::string> words = {KELVARN_DEMO, "--threads", "64", "--output", output_};
  std::vector<char*> argv;
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    if (!group.enter() || !freopen("/dev/null", "w", stdout)) _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

}  // namespace
}  // namespace kelvarn::test
