#include "decoding/library.h"

#include <cpuid.h>

#include <cctype>
#include <stdexcept>
#include <string>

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
void* openLibrary(const std::string& path) { return LoadLibraryA(path.c_str()); }

void* entryPoint(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

std::string loaderError() {
  const DWORD error = GetLastError();
  char text[512];
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                error, 0, text, sizeof text, nullptr);
  while (length > 0 && std::isspace(static_cast<unsigned char>(text[length - 1]))) --length;
  return length > 0 ? std::string(text, length) : "error " + std::to_string(error);
}
#else
void* openLibrary(const std::string& path) { return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }

void* entryPoint(void* library, const char* name) { return dlsym(library, name); }

std::string loaderError() { return dlerror(); }
#endif

}  // namespace

const kelvarn::KelvarnServices& loadKelvarn(const std::string& path) {
  void* const library = openLibrary(path);
  if (library == nullptr) {
    throw std::runtime_error("cannot load the Kelvarn library " + path + ": " + loaderError());
  }
  void* const entry = entryPoint(library, "GetKelvarn");
  if (entry == nullptr) {
    throw std::runtime_error(path +
                             " is not the Kelvarn library: it has no entry point GetKelvarn");
  }
  if (!processorIsSuitable()) {
    throw std::runtime_error("this processor lacks AVX2, FMA, BMI2 or F16C");
  }
  return *reinterpret_cast<decltype(&GetKelvarn)>(entry)();
}

}  // namespace host
