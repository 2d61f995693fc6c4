// Output settings that undo the encoder's colour mix and do nothing else.
#pragma once

#include <memory>

#include "kelvarn/output_params.h"

namespace host {

// For 'rgba', with no flags and no plane geometry. The decode curve is the identity.
std::unique_ptr<kelvarn::OutputParams> makePlainParams();

}  // namespace host
