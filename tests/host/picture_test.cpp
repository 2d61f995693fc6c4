// The host's picture files: whole ones read, and ones cut short are refused in a line that names
// them, at any cut.
#include "picture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "support/encoded_pictures.h"

namespace kelvarn::test {
namespace {

std::string failureOf(const std::string& path) {
  try {
    host::readPicture(path);
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "";
}

TEST(Pictures, ReadWholeAndAreRefusedCutShort) {
  const host::Picture chart = host::makeChart({320, 180});
  for (const Encoding encoding : encodingsOfThisBuild()) {
    SCOPED_TRACE(static_cast<int>(encoding));
    const std::vector<std::uint8_t> bytes = encoded(chart, encoding);
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("kelvarn-pictures-" + std::to_string(static_cast<int>(encoding))))
                                 .string();
    writeStart(bytes, 100, path);
    EXPECT_GE(host::psnr(host::readPicture(path), chart), 30);
    for (const int percent : {10, 50, 90, 99}) {
      SCOPED_TRACE(percent);
      writeStart(bytes, percent, path);
      EXPECT_EQ(failureOf(path).find("cannot read " + path + ": "), 0u) << failureOf(path);
    }
    std::filesystem::remove(path);
  }
}

}  // namespace
}  // namespace kelvarn::test
