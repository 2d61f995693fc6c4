// Names are kept as WTF-8 of what Windows gives, and come back to it whole.
#include "system/file_names.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvarn::test {
namespace {

struct Name {
  std::u16string wide;
  std::string kept;
};

// Each length of sequence at both of its ends, and the surrogates: a pair makes one character of
// four bytes, and one alone, which Windows allows in a name, three of its own.
const Name kNames[] = {
    {u"demo.png", "demo.png"},
    {u"\u007F\u0080\u07FF\u0800\uFFFF", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
    {u"caf\u00E9 \u20AC\u65E5\u672C.png", "caf\xC3\xA9 \xE2\x82\xAC\xE6\x97\xA5\xE6\x9C\xAC.png"},
    {u"\U00010000\U0010FFFF", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
    {u"a\xD800.png", "a\xED\xA0\x80.png"},
    {u"\xDFFF\xD800", "\xED\xBF\xBF\xED\xA0\x80"},
    {u"\xDBFF", "\xED\xAF\xBF"},
};

TEST(FileNames, AreKeptAsWtf8AndComeBackWhole) {
  for (const Name& name : kNames) {
    EXPECT_EQ(host::wtf8Of(name.wide), name.kept);
    EXPECT_EQ(host::utf16Of(name.kept), name.wide);
#ifdef _WIN32
    const std::filesystem::path path = host::pathOf(name.kept);
    EXPECT_EQ(path.native(), std::wstring(name.wide.begin(), name.wide.end()));
    EXPECT_EQ(host::nameOf(path), name.kept);
#else
    EXPECT_EQ(host::pathOf(name.kept).native(), name.kept);
#endif
  }
}

// Bytes that no name of Windows' makes: a stray continuation, a cut sequence, the overlong forms
// of '/' and of U+07FF, and past U+10FFFF.
TEST(FileNames, ReadEachByteOfABrokenSequenceAsAReplacement) {
  const std::pair<std::string, std::u16string> kBroken[] = {
      {"a\x80z", u"a\uFFFDz"},
      {"\xE2\x82", u"\uFFFD\uFFFD"},
      {"\xC0\xAF", u"\uFFFD\uFFFD"},
      {"\xE0\x9F\xBF", u"\uFFFD\uFFFD\uFFFD"},
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"\xFF", u"\uFFFD"},
  };
  for (const auto& [bytes, read] : kBroken) EXPECT_EQ(host::utf16Of(bytes), read) << bytes;
}

// Each control character, C0, DEL and C1, at the ends of its range, is escaped so that a line that
// names a file stays one line; the characters beside them, and bytes that are no UTF-8, are not.
TEST(FileNames, AreShownWithTheirControlCharactersEscaped) {
  const std::pair<std::string, std::string> kShown[] = {
      {"a\nb.png", "a\\nb.png"},
      {"\r\t", "\\r\\t"},
      {std::string("\0\x1F", 2), "\\u0000\\u001F"},
      {"\x1B[2J\x7F", "\\u001B[2J\\u007F"},
      {"\xC2\x80\xC2\x9F", "\\u0080\\u009F"},
      {" ~\xC2\xA0\xC3\x80", " ~\xC2\xA0\xC3\x80"},
      {"caf\xC3\xA9 \xE2\x82\xAC\xED\xA0\x80", "caf\xC3\xA9 \xE2\x82\xAC\xED\xA0\x80"},
      {"\x80\x9F\xC2", "\x80\x9F\xC2"},
  };
  for (const auto& [name, shown] : kShown) EXPECT_EQ(host::shown(name), shown) << shown;
}

}  // namespace
}  // namespace kelvarn::test
