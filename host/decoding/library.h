// Loading Kelvarn at run time.
#pragma once

#include <string>

#include "kelvarn/kelvarn.h"

namespace host {

// The library stays loaded for the rest of the process. A name without a folder is searched for
// as the system searches for libraries. Throws std::runtime_error if it cannot be loaded or if
// the processor cannot run it.
const kelvarn::KelvarnServices& loadKelvarn(const std::string& name);

}  // namespace host
