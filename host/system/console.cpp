#include "system/console.h"

#include "system/file_names.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#endif

namespace host {

#ifdef _WIN32
void writeText(std::FILE* stream, const std::string& text) {
  const auto console = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  if (console == INVALID_HANDLE_VALUE || !GetConsoleMode(console, &mode)) {
    std::fwrite(text.data(), 1, text.size(), stream);
    return;
  }
  // What the stream holds comes first.
  std::fflush(stream);
  const std::u16string wide = utf16Of(text);
  DWORD written = 0;
  WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}
#else
void writeText(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}
#endif

}  // namespace host
