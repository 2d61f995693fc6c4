// The demo's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "decoding/frame_decoder.h"
#include "encoding/encoder.h"

namespace host {

// What --help prints. Its table of the largest pictures is worked out with largestPicture().
std::string usage();

struct Options {
  bool help = false;
  std::string library;
  std::string input;  // empty: the built-in chart
  std::string output = "demo.png";
  EncodeOptions encode;
  DecodeOptions decode;
  kelvarn::OrvelRotation rotation = kelvarn::OrvelRotation::kNone;
  std::optional<kelvarn::ImageSize> size;
};

// The words after the program's name, their names kept as system/file_names.h says. Throws
// std::runtime_error for a bad option.
Options parseOptions(const std::vector<std::string>& words);

}  // namespace host
