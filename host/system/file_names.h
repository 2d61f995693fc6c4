// File names as the demo keeps them: in a std::string, as the bytes that Linux gives, and on
// Windows as WTF-8 of the UTF-16 names that it gives. WTF-8 is UTF-8 that also carries the
// unpaired surrogates that Windows allows in a name, so that every name comes back as it was
// given; in a name of whole characters it is plain UTF-8. Files are reached only through pathOf.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace host {

std::filesystem::path pathOf(const std::string& name);
// A path as the demo keeps and prints it.
std::string nameOf(const std::filesystem::path& path);

// Text as a line shows it, whatever names it holds: each control character, which would break
// the line or steer the terminal, as an escape such as \n or \u001B. All else is left as it is,
// bytes that are no UTF-8 too.
std::string shown(std::string_view text);

// Between UTF-16 and WTF-8, both ways on either system. A byte that starts no whole, shortest
// sequence of at most U+10FFFF is read as U+FFFD.
std::string wtf8Of(std::u16string_view text);
std::u16string utf16Of(std::string_view text);

}  // namespace host
