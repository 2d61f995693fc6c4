// A JPEG's markers are walked to its frame header a few bytes at a time, and may have any number
// of fill bytes and segments before it; the file is still read in large blocks. Linux counts the
// reads that a process makes.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "checking/psnr.h"
#include "pictures/picture.h"
#include "support/encoded_pictures.h"

namespace kelvarn::test {
namespace {

#ifndef _WIN32
std::uint64_t readsSoFar() {
  std::ifstream counts("/proc/self/io");
  for (std::string name; counts >> name;) {
    std::uint64_t count = 0;
    counts >> count;
    if (name == "syscr:") return count;
  }
  ADD_FAILURE() << "the system keeps no count of reads";
  return 0;
}

struct Padding {
  const char* name;
  std::vector<std::uint8_t> bytes;  // after the start-of-image marker
};

TEST(FileReads, WalkToTheFrameHeaderInBlocks) {
  const host::Picture chart = host::makeChart({320, 180});
  const std::vector<std::uint8_t> jpeg = encoded(chart, Encoding::kBaselineJpeg);
  std::vector<std::uint8_t> comments;
  for (int i = 0; i < 1 << 18; ++i) comments.insert(comments.end(), {0xFF, 0xFE, 0, 2});
  const Padding kPaddings[] = {{"fill bytes", std::vector<std::uint8_t>(1 << 20, 0xFF)},
                               {"empty comments", comments}};
  const std::string path = (std::filesystem::temp_directory_path() / "kelvarn-padded.jpg").string();
  for (const Padding& padding : kPaddings) {
    SCOPED_TRACE(padding.name);
    std::vector<std::uint8_t> padded(jpeg.begin(), jpeg.begin() + 2);
    padded.insert(padded.end(), padding.bytes.begin(), padding.bytes.end());
    padded.insert(padded.end(), jpeg.begin() + 2, jpeg.end());
    writeStart(padded, 100, path);
    const std::uint64_t before = readsSoFar();
    const host::Picture read = host::readPicture(path, [](ImageSize) {});
    EXPECT_LT(readsSoFar() - before, 100u);
    EXPECT_GE(host::psnr(read, chart), 30);
  }
  std::filesystem::remove(path);
}
#endif

}  // namespace
}  // namespace kelvarn::test
