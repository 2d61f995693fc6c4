/*
 * Matches a name, whole and case-sensitive, against one environment variable.
 */
#include "reach.h"

#include <cstdlib>
#include <cstring>

namespace fuzz {

bool isShortened(const char* name) {
  // Looked up only on the first call.
  static const char* const shortened = std::getenv("KELVARN_FUZZ_SHORT");
  return shortened != nullptr && std::strcmp(shortened, name) == 0;
}

}  // namespace fuzz
