// File names as the demo keeps them: in a std::string, as the bytes that Linux gives, and on
// Windows as UTF-8 of the UTF-16 names that it gives. Files are reached only through pathOf.
#pragma once

#include <filesystem>
#include <string>

namespace host {

std::filesystem::path pathOf(const std::string& name);

}  // namespace host
