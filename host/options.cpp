/*
 * Turns the command line into Options, starting from defaults and letting each later option
 * overwrite them. parseOptions pairs an option with the word after it, and apply picks the field
 * and has Option check the value. Any bad input throws std::runtime_error, so the caller gets
 * either complete options or none.
 */
#include "options.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <initializer_list>
#include <stdexcept>
#include <string_view>
#include <thread>

namespace host {

const char kUsage[] = R"(Usage: kelvarn-demo [options] [picture.png | picture.jpg]

Encodes a picture (by default a built-in chart) as one frame and decodes it with Kelvarn.

  --layout 0..3                     block layout (2)
  --quant 0..255                    quantiser scale; higher is coarser (28)
  --scale 0..3                      decode scale; 0 is full size (0)
  --kernel direct|decoded|rebuilt   output kernel family (direct)
  --planes 0..3                     plane kernel to run before it; 0 is none (0)
  --turn 0|90|180|270               degrees clockwise (0)
  --size WIDTHxHEIGHT               final size (as decoded)
  --threads 1..256                  (as many as the processor has)
  --output FILE                     the PNG to write (demo.png)
  --library FILE                    (the one beside this program)
)";

namespace {

struct Option {
  std::string name;
  // A view into argv or a literal, both of which outlive the parsing.
  std::string_view value;

  [[noreturn]] void reject() const {
    throw std::runtime_error("bad value for " + name + "; see --help");
  }

  int number(int least, int most) const {
    int result = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), result);
    // The whole value must be used: 12x stops early, and an empty or overflowing value sets the
    // error.
    if (error != std::errc{} || end != value.data() + value.size()) reject();
    if (result < least || result > most) reject();
    return result;
  }

  // The position in the list becomes the enum's value, so the names must stand in the enum's
  // order, counted from 0.
  template <class Enum>
  Enum choice(std::initializer_list<std::string_view> names) const {
    const auto found = std::find(names.begin(), names.end(), value);
    if (found == names.end()) reject();
    return static_cast<Enum>(found - names.begin());
  }

  kelvarn::ImageSize size() const {
    const std::size_t x = value.find('x');
    if (x == value.npos) reject();
    // 640x480 splits at the first x. In 1x2x3 the second part is 2x3, which number rejects, as it
    // does the empty half of 640x.
    return {Option{name, value.substr(0, x)}.number(1, 16384),
            Option{name, value.substr(x + 1)}.number(1, 16384)};
  }
};

void apply(const Option& option, Options& options) {
  const std::string& name = option.name;
  if (name == "--layout") {
    options.encode.layout = option.number(0, 3);
  } else if (name == "--quant") {
    options.encode.quantScale = option.number(0, 255);
  } else if (name == "--scale") {
    options.decode.scale = option.number(0, 3);
  } else if (name == "--kernel") {
    options.decode.family = option.choice<KernelFamily>({"direct", "decoded", "rebuilt"});
  } else if (name == "--planes") {
    options.decode.planeCode = option.number(0, 3);
  } else if (name == "--turn") {
    options.rotation = option.choice<kelvarn::OrvelRotation>({"0", "90", "180", "270"});
  } else if (name == "--size") {
    options.size = option.size();
  } else if (name == "--threads") {
    options.decode.threads = option.number(1, 256);
  } else if (name == "--output") {
    options.output = option.value;
  } else if (name == "--library") {
    options.library = option.value;
  } else {
    throw std::runtime_error("unknown option " + name + "; see --help");
  }
  // Numbers and choices have refused an empty value already; this catches it for the file names.
  // An unknown option is reported as such first.
  if (option.value.empty()) option.reject();
}

}  // namespace

Options parseOptions(int argc, char** argv) {
  Options options;
  // Keeps the folder of the program's path and swaps the file name for the library's. A --library
  // option replaces it later.
  options.library = std::filesystem::absolute(argv[0]).replace_filename(KELVARN_LIBRARY).string();
  // hardware_concurrency may return 0 when the count is unknown, so at least one thread is kept.
  options.decode.threads = std::max(1u, std::thread::hardware_concurrency());
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--help") {
      // Parsing goes on, so a bad option after --help still throws.
      options.help = true;
    } else if (word.starts_with('-')) {
      // The next word is taken as the value even if it begins with a dash. An option that ends the
      // line gets an empty value, which apply refuses.
      apply({word, ++i < argc ? argv[i] : ""}, options);
    } else if (options.input.empty()) {
      options.input = word;
    } else {
      throw std::runtime_error("more than one picture given; see --help");
    }
  }
  return options;
}

}  // namespace host
