#include "decoding/library.h"

#include <cpuid.h>

#include <cwctype>
#include <filesystem>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

#include "system/file_names.h"
#include "system/files.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace host {
namespace {

bool processorIsSuitable() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  const bool f16c = __get_cpuid(1, &eax, &ebx, &ecx, &edx) && (ecx & bit_F16C) != 0;
  return f16c && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") &&
         __builtin_cpu_supports("bmi2");
}

#ifdef _WIN32
// The name as given, so that one without a folder is searched for as Windows does. LoadLibraryW
// adds ".dll" to a name without an extension, but not to one that ends in a dot, which names the
// same file.
void* openLibrary(const std::string& name) {
  std::filesystem::path path = pathOf(name).make_preferred();
  if (!path.has_extension()) path += L".";
  return LoadLibraryW(path.c_str());
}

void* entryPoint(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

// Some of the system's messages have an insert %1 for the module, which FormatMessage cannot fill
// from a message of its own. The line names the module already, so it is filled with "it".
std::string loaderError(const std::string&) {
  const DWORD error = GetLastError();
  wchar_t text[512];
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                error, 0, text, std::size(text), nullptr);
  while (length > 0 && std::iswspace(text[length - 1])) --length;
  if (length == 0) return "error " + std::to_string(error);
  std::string message = wtf8Of(std::u16string(text, text + length));
  for (std::size_t at = message.find("%1"); at != message.npos; at = message.find("%1", at))
    message.replace(at, 2, "it");
  return message;
}
#else
void* openLibrary(const std::string& name) {
  return dlopen(pathOf(name).c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* entryPoint(void* library, const char* name) { return dlsym(library, name); }

// dlerror begins with the name, which the line gives already.
std::string loaderError(const std::string& name) {
  const char* const error = dlerror();
  if (error == nullptr) return "no reason given";
  const std::string_view words = error;
  const std::string start = name + ": ";
  return std::string(words.starts_with(start) ? words.substr(start.size()) : words);
}
#endif

}  // namespace

// The loader opens and reads the file as it comes, and would wait for ever on a pipe, so a file
// named with its folder is looked at first. One without is searched for by the loader.
const kelvarn::KelvarnServices& loadKelvarn(const std::string& name) {
  const auto refuse = [&](const std::string& why) {
    throw std::runtime_error("cannot load the Kelvarn library " + name + ": " + why);
  };
  if (pathOf(name).has_parent_path()) {
    try {
      OpenFile(pathOf(name), OpenFile::Use::kLoad);
    } catch (const std::runtime_error& error) {
      refuse(error.what());
    }
  }
  void* const library = openLibrary(name);
  if (library == nullptr) refuse(loaderError(name));
  void* const entry = entryPoint(library, "GetKelvarn");
  if (entry == nullptr) {
    throw std::runtime_error(name +
                             " is not the Kelvarn library: it has no entry point GetKelvarn");
  }
  if (!processorIsSuitable()) {
    throw std::runtime_error("this processor lacks AVX2, FMA, BMI2 or F16C");
  }
  return *reinterpret_cast<decltype(&GetKelvarn)>(entry)();
}

}  // namespace host
