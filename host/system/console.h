// Text for the user, in which names are kept as system/file_names.h says.
#pragma once

#include <cstdio>
#include <string>

namespace host {

// A Windows console is written in UTF-16, which shows every name whatever its code page. Any other
// stream, and a console on Linux, takes the text's own bytes: UTF-8 where the names are.
void writeText(std::FILE* stream, const std::string& text);

// Writes to the standard output as printf does, at once, and throws where it cannot, saying why,
// so that a run does not go on to its end with no one to tell.
[[gnu::format(printf, 1, 2)]] void print(const char* format, ...);
// Writes what is held for the standard output, and throws as print does.
void flushStandardOutput();

}  // namespace host
