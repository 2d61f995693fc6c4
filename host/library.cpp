/*
 * Loads the library, finds its one entry point, checks the processor and returns the services that
 * the entry point gives.
 */
#include "library.h"

#include <cpuid.h>

#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace host {
namespace {

bool processorIsSuitable() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  // F16C is read from CPUID leaf 1; if that leaf is not available, the answer is false.
  const bool f16c = __get_cpuid(1, &eax, &ebx, &ecx, &edx) && (ecx & bit_F16C) != 0;
  return f16c && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") &&
         __builtin_cpu_supports("bmi2");
}

// Null if the library or the symbol is missing.
void* findSymbol(const std::string& path, const char* name) {
#ifdef _WIN32
  const HMODULE library = LoadLibraryA(path.c_str());
  return library ? reinterpret_cast<void*>(GetProcAddress(library, name)) : nullptr;
#else
  // RTLD_NOW resolves symbols at once, so an unresolved one fails here, not in a later call. The
  // handle is not closed, so the services stay usable.
  void* const library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  return library ? dlsym(library, name) : nullptr;
#endif
}

}  // namespace

const kelvarn::KelvarnServices& loadKelvarn(const std::string& path) {
  void* const entry = findSymbol(path, "GetKelvarn");
  if (entry == nullptr) throw std::runtime_error("cannot load the Kelvarn library " + path);
  // Checked before the first call through the entry point.
  if (!processorIsSuitable()) {
    throw std::runtime_error("this processor lacks AVX2, FMA, BMI2 or F16C");
  }
  return *reinterpret_cast<decltype(&GetKelvarn)>(entry)();
}

}  // namespace host
