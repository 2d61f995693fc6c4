// The formats that the seeds start from: all fourteen and one code that is none of them.
#pragma once

#include <array>

#include "support/common.h"

namespace fuzz {

inline constexpr auto kSeedFormats = [] {
  std::array<kelvarn::ResourceFormat, kelvarn::test::kAllFormats.size() + 1> formats{};
  std::ranges::copy(kelvarn::test::kAllFormats, formats.begin());
  formats.back() = kelvarn::test::kUnknownFormat;
  return formats;
}();

}  // namespace fuzz
