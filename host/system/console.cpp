#include "system/console.h"

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <stdexcept>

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

void print(const char* format, ...) {
  std::va_list values;
  va_start(values, format);
  std::vprintf(format, values);
  va_end(values);
  flushStandardOutput();
}

// The error of the write that failed: a C library of Windows writes each call's text at once, so
// its errno is still that of the print before, and glibc keeps the text and tries it again here.
void flushStandardOutput() {
  if (!std::ferror(stdout) && std::fflush(stdout) == 0) return;
  std::string words = errno != 0 ? std::strerror(errno) : "it failed";
  words[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(words[0])));
  throw std::runtime_error("cannot write to the standard output: " + words);
}

}  // namespace host
