// Text for the user, in which names are kept as system/file_names.h says.
#pragma once

#include <cstdio>
#include <string>

namespace host {

// A Windows console is written in UTF-16, which shows every name whatever its code page. Any other
// stream, and a console on Linux, takes the text's own bytes: UTF-8 where the names are.
void writeText(std::FILE* stream, const std::string& text);

// Throws where what went to the standard output could not all be written, as to a full disk,
// saying why; what is held for it is written first.
void finishStandardOutput();

}  // namespace host
