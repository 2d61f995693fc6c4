/*
 * Converts names between the UTF-16 that Windows uses and the byte strings kept here, and makes
 * text fit to print on one line. On Windows pathOf goes through utf16Of and nameOf through wtf8Of,
 * while elsewhere both pass the bytes on unchanged. No function here reports bad input: utf16Of
 * puts U+FFFD in its place, and shown copies it. They share no state, so calls may come in any
 * order.
 */
#include "system/file_names.h"

namespace host {
namespace {

constexpr bool isLead(char32_t unit) { return unit >= 0xD800 && unit < 0xDC00; }
constexpr bool isTrail(char32_t unit) { return unit >= 0xDC00 && unit < 0xE000; }

// Surrogates are not refused: a lone 0xD800 falls in the three-byte range and becomes ED A0 80,
// which utf16Of turns back into the same unit.
void appendWtf8(std::string& text, char32_t code) {
  const auto byte = [&](char32_t bits) { text += static_cast<char>(bits); };
  if (code < 0x80) {
    byte(code);
  } else if (code < 0x800) {
    byte(0xC0 | code >> 6);
    byte(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    byte(0xE0 | code >> 12);
    byte(0x80 | (code >> 6 & 0x3F));
    byte(0x80 | (code & 0x3F));
  } else {
    byte(0xF0 | code >> 18);
    byte(0x80 | (code >> 12 & 0x3F));
    byte(0x80 | (code >> 6 & 0x3F));
    byte(0x80 | (code & 0x3F));
  }
}

// The length of the sequence that a byte starts, or 0 if it starts none.
int sequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xC2) return 0;  // a continuation, or the start of an overlong pair
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  if (lead < 0xF5) return 4;
  return 0;
}

// The length in bytes of the control character that starts at text[at], or 0. They are U+0000 to
// U+001F, U+007F, and U+0080 to U+009F, which UTF-8 writes as C2 80 to C2 9F.
int controlLength(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  if (byte(at) < 0x20 || byte(at) == 0x7F) return 1;
  const bool c1 =
      byte(at) == 0xC2 && at + 1 < text.size() && byte(at + 1) >= 0x80 && byte(at + 1) < 0xA0;
  return c1 ? 2 : 0;
}

std::string escaped(unsigned char code) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  switch (code) {
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    default: return {'\\', 'u', '0', '0', kDigits[code >> 4], kDigits[code & 15]};
  }
}

}  // namespace

std::string shown(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const int length = controlLength(text, i);
    if (length == 0) {
      // Going on by single bytes is enough, since neither C2 nor a byte below 0x80 occurs inside a
      // longer UTF-8 character.
      result += text[i++];
      continue;
    }
    result += escaped(static_cast<unsigned char>(text[i + length - 1]));
    i += length;
  }
  return result;
}

#ifdef _WIN32
std::filesystem::path pathOf(const std::string& name) {
  const std::u16string wide = utf16Of(name);
  return std::wstring(wide.begin(), wide.end());
}

std::string nameOf(const std::filesystem::path& path) {
  const std::wstring& wide = path.native();
  return wtf8Of(std::u16string(wide.begin(), wide.end()));
}
#else
std::filesystem::path pathOf(const std::string& name) { return name; }

std::string nameOf(const std::filesystem::path& path) { return path.native(); }
#endif

// A pair of surrogates is one character of four bytes; one alone has three bytes of its own.
std::string wtf8Of(std::u16string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t code = text[i];
    if (isLead(code) && i + 1 < text.size() && isTrail(text[i + 1])) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The increment takes the trail unit, so
      // the loop does not see it again.
      code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    appendWtf8(result, code);
  }
  return result;
}

std::u16string utf16Of(std::string_view text) {
  // The least code that each length may carry, indexed by length; a smaller one is overlong.
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  std::u16string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int length = sequenceLength(lead);
    bool whole = length > 0 && i + length <= text.size();
    // The mask drops the length bits of the lead byte, leaving five, four or three bits for
    // lengths 2, 3 and 4.
    char32_t code = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (int k = 1; whole && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      whole = (next & 0xC0) == 0x80;
      code = code << 6 | (next & 0x3F);
    }
    if (!whole || code < kLeast[length] || code > 0x10FFFF) {
      result += u'\uFFFD';
      // Only one byte is passed over, so a good character right after a broken start is still
      // read. E0 80 80, overlong, gives three U+FFFD.
      ++i;
      continue;
    }
    if (code >= 0x10000) {
      result += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
      result += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      result += static_cast<char16_t>(code);
    }
    i += length;
  }
  return result;
}

}  // namespace host
