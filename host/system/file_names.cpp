#include "system/file_names.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace host {

#ifdef _WIN32
std::filesystem::path pathOf(const std::string& name) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()),
                                         nullptr, 0);
  std::wstring wide(length, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), wide.data(), length);
  return wide;
}
#else
std::filesystem::path pathOf(const std::string& name) { return name; }
#endif

}  // namespace host
