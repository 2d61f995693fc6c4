/*
 * Gives the command line's words without the program's name, and the path of the running
 * executable, by separate means on Windows and elsewhere.
 */
#include "system/program.h"

#include <memory>
#include <stdexcept>

#include "system/file_names.h"

#ifdef _WIN32
#include <windows.h>
// windows.h first.
#include <shellapi.h>
#endif

namespace host {

#ifdef _WIN32
// The parameters are ignored, as main's narrow strings can lose characters outside the code page;
// the UTF-16 command line is split instead.
std::vector<std::string> commandWords(int, char**) {
  int count = 0;
  const std::unique_ptr<LPWSTR, decltype(&LocalFree)> words(
      CommandLineToArgvW(GetCommandLineW(), &count), &LocalFree);
  if (words == nullptr) throw std::runtime_error("cannot read the command line");
  std::vector<std::string> result;
  for (int i = 1; i < count; ++i) {
    const std::wstring_view word = words.get()[i];
    result.push_back(wtf8Of(std::u16string(word.begin(), word.end())));
  }
  return result;
}

// The name may be longer than MAX_PATH; GetModuleFileNameW fills the whole buffer when it is cut.
std::filesystem::path programFile() {
  std::wstring name(MAX_PATH, L'\0');
  while (name.size() <= 65536) {
    const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) break;
    if (length < name.size()) {
      name.resize(length);
      return name;
    }
    // MAX_PATH is 260, so the sizes tried are 260, 520 and so on to 33280; the next, 66560, ends
    // the loop and throws.
    name.resize(2 * name.size());
  }
  throw std::runtime_error("cannot find the program's own file");
}
#else
std::vector<std::string> commandWords(int argc, char** argv) { return {argv + 1, argv + argc}; }

std::filesystem::path programFile() { return std::filesystem::read_symlink("/proc/self/exe"); }
#endif

}  // namespace host
