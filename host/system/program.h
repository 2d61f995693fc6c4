// The program as the system started it: its words and its own file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace host {

// The words after the program's name, as names are kept (system/file_names.h). Windows gives
// main() the command line in its ANSI code page, which has no place for most names, so there it
// is read again from the system as UTF-16.
std::vector<std::string> commandWords(int argc, char** argv);

// The program's own file, wherever it was started from and by whatever name.
std::filesystem::path programFile();

}  // namespace host
