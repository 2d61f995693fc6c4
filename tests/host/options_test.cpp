// The demo's command line: the options end at "--", and every word after it names the picture.
#include "command_line/options.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace kelvarn::test {
namespace {

using Words = std::vector<std::string>;

struct Taken {
  Words words;
  bool help;
  // Empty in the row that asks for help, although a picture is named there after "--".
  std::string input;
  // 2 where the words give no --layout, so those rows also pin the default.
  int layout;
};

// A --help after "--" is a picture's name, but one before it asks for help.
const Taken kTaken[] = {
    {{"--", "-photo.jpg"}, false, "-photo.jpg", 2},
    {{"--layout", "1", "--", "--help"}, false, "--help", 1},
    {{"--", "--"}, false, "--", 2},
    {{"photo.jpg", "--"}, false, "photo.jpg", 2},
    {{"--layout=3", "--", "-"}, false, "-", 3},
    {{"--scale", "9", "--help", "--", "photo.jpg"}, true, "", 2},
};

TEST(CommandLine, TakesEveryWordAfterTheEndOfTheOptionsAsAName) {
  for (const Taken& taken : kTaken) {
    SCOPED_TRACE(testing::PrintToString(taken.words));
    const host::Options options = host::parseOptions(taken.words);
    EXPECT_EQ(options.help, taken.help);
    EXPECT_EQ(options.input, taken.input);
    EXPECT_EQ(options.encode.layout, taken.layout);
  }
}

// The whole message must match, so a change to its wording in the parser has to be made here too.
struct Refused {
  Words words;
  std::string message;
};

// Names before and after "--" count together towards the one picture allowed. An option that still
// lacks its value does not take "--" for it, and "---" is read as an option, not as the end of
// them.
const Refused kRefused[] = {
    {{"--", "a.jpg", "b.jpg"}, "more than one picture given; see --help"},
    {{"a.jpg", "--", "b.jpg"}, "more than one picture given; see --help"},
    {{"--", ""}, "the picture's name is empty; see --help"},
    {{"--layout", "--", "a.jpg"}, "--layout needs a value; see --help"},
    {{"---", "a.jpg"}, "unknown option ---; see --help"},
};

TEST(CommandLine, RefusesWhatTheEndOfTheOptionsDoesNotMend) {
  for (const Refused& refused : kRefused) {
    SCOPED_TRACE(testing::PrintToString(refused.words));
    try {
      host::parseOptions(refused.words);
      // Reached only when parseOptions returns; the failure is recorded and the loop goes on to
      // the next row.
      ADD_FAILURE() << "not refused";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(error.what(), refused.message);
    }
  }
}

}  // namespace
}  // namespace kelvarn::test
