/*
 * Turns the words of the command line into an Options value and builds the help text.
 * parseOptions() walks the words: optionAt() splits off a name and its value, apply() passes the
 * value through the Option method that checks it, and takePicture() takes the other words. Values
 * are checked one at a time; combinations of layout, scale, kernel family and plane kernel are
 * left to the FrameDecoder constructor. usage() works out its table of sizes with
 * largestPicture(), which the decoder's own check uses too.
 */
#include "command_line/options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "command_line/memory_need.h"
#include "system/file_names.h"
#include "system/memory.h"
#include "system/processors.h"
#include "system/program.h"

namespace host {

using namespace std::string_view_literals;

namespace {

// A row for each run of layouts that agree at every scale, as layouts 0 and 1 do, with a cell of
// cellOf(layout, scale) for each scale.
template <class Cell>
std::vector<std::vector<std::string>> layoutRows(Cell cellOf) {
  // The header goes in first, so that rows.back() exists when layout 0 is compared. Its cells read
  // "scale 0" and so on, which no size or byte count equals, so layout 0 gets its own row.
  std::vector<std::vector<std::string>> rows = {{"layout"}};
  for (int scale = 0; scale < kelvarn::kDecodeScales; ++scale) {
    rows[0].push_back("scale " + std::to_string(scale));
  }
  for (int layout = 0; layout < kelvarn::kBlockLayouts; ++layout) {
    std::vector<std::string> row = {std::to_string(layout)};
    for (int scale = 0; scale < kelvarn::kDecodeScales; ++scale) {
      row.push_back(cellOf(layout, scale));
    }
    // Compares with the last row alone, so just neighbouring layouts merge: a layout 2 that
    // equalled 0 but not 1 would start a new row. std::equal takes no end for the second row,
    // which works because all rows have kDecodeScales cells after the label.
    if (std::equal(row.begin() + 1, row.end(), rows.back().begin() + 1)) {
      rows.back()[0] += ", " + row[0];
    } else {
      rows.push_back(row);
    }
  }
  return rows;
}

// Columns two spaces in from the margin, the first two spaces from the next and the rest four.
std::string tableText(const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::size_t> widths(rows[0].size());
  for (const std::vector<std::string>& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
  }
  std::string text;
  for (const std::vector<std::string>& row : rows) {
    text += "  ";
    for (std::size_t i = 0; i + 1 < row.size(); ++i) {
      // A width is the maximum of its column, so the subtraction cannot wrap below zero. In a
      // first column 6 wide, as "layout" makes it, "0, 1" is followed by 6 + 2 - 4 = 4 spaces. The
      // last cell is not padded, so lines end without blanks.
      text += row[i] + std::string(widths[i] + (i == 0 ? 2 : 4) - row[i].size(), ' ');
    }
    text += row.back() + "\n";
  }
  return text;
}

}  // namespace

// The raw strings are printed as they stand, so a range or default changed in apply() or in
// Options has to be changed by hand here as well.
std::string usage() {
  return R"(Usage: kelvarn-demo [options] [--] [picture.png | picture.jpg]

Encodes a picture (by default a built-in chart) as one frame and decodes it with Kelvarn: tables,
tiles and output always; the plane kernel, the turn and the resize when the options ask for them.

  --layout 0..3                     block layout (2)
  --quant 0..255                    quantiser scale; higher is coarser (28)
  --scale 0..3                      decode scale; 0 is full size (0). Scales 1, 2 and 3 give 1/2,
                                    1/4 and 1/8 of the size in layouts 0 and 1, and 2/3, 1/3 and
                                    1/6 in layouts 2 and 3
  --kernel direct|decoded|rebuilt   output kernel family (direct)
  --planes 0..3                     plane kernel to run before it; 0 is none (0)
  --turn 0|90|180|270               degrees clockwise (0)
  --size WIDTHxHEIGHT               final size (that of the picture at the decode scale; layout
                                    3 decodes twice as tall at scales 1 to 3 and is resized to it).
                                    Each side 1 to 16384, shrunk no more than )" +
         std::to_string(kelvarn::kSteepestReduction) + R"( to 1 from
                                    the size decoded, with at most 2 GiB of rows a thread
  --threads 1..256                  (as many as the processors this process may run on)
  --output FILE.png                 the PNG to write (demo.png)
  --library FILE                    (the one beside this program)

An option's value follows it, as in --layout 1 or --layout=1. The options end at --, after which
a word is the picture's name even where it begins with -, as in -- -photo.jpg.

The output is written whole: to a new file beside it, which replaces it once written, and which
INT, TERM or HUP removes. A link is followed to its target, there or not yet. Where a new file
cannot replace the output (a file mounted on its own, another's file in a sticky folder such as
/tmp, a file in a folder where no new file can be made), it is written in place. An output that
can be written neither way is refused before any stage runs.

The largest picture, width x height, by layout and scale (a JPEG has at most 65535 a side, and
both builds read at most 65500; in layout 3 at scales 1 to 3 the planes are twice as tall as the
picture at that scale):

)" + tableText(layoutRows([](int layout, int scale) {
           return sizeText(largestPicture(layout, scale));
         })) +
         R"(
The memory that the demo needs, in bytes for each pixel of the picture, by layout and scale in
one thread, with no --planes, --turn or --size:

)" + tableText(layoutRows([](int layout, int scale) {
           return std::to_string(bytesPerPixel(layout, scale));
         })) +
         "\nBesides: " + bytesText(kProgramBytes) + " for the program; " +
         bytesText(kTouchedPerThread) + " for each thread past the first, and " +
         bytesText(kMappedPerThread) + R"( under a limit
on address space, for its stack and its allocator's arena; 6 bytes for each pixel decoded with
--planes 1..3; and where --size is not the size decoded, its pixels at about 40 bytes each in
place of the decoded ones, and 32 bytes for each pixel of the picture's turned height by the
width of --size.

A larger picture, a --size that the resizer refuses, and a picture or --size that needs more
memory than this process may have, are refused from the picture's header.

Refused: --kernel rebuilt and --planes 1..3 in layout 0 at scales 1 to 3 and in layout 1 at
scale 3, which decode no half-size colour planes; and --kernel decoded or rebuilt with
--planes 1..3, since a plane kernel makes the planes that the direct kernels read.
)";
}

namespace {

// Whole: nothing before or after the digits.
std::optional<int> parsed(std::string_view text) {
  // from_chars takes a leading minus but no plus sign or blank, and reports an empty text or a
  // number beyond int as an error. It stops at the first character that is no digit, so the test
  // of end is what refuses "12px".
  int result = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return result;
}

// An option's value follows it as the next word, or after an equals sign: --layout 1, --layout=1.
struct Option {
  std::string name;
  // Holds nothing where no value was given, which differs from an empty value: --output= is
  // refused by pngName(), --output as the last word by value(). It is a view into the caller's
  // words, which must outlive the Option.
  std::optional<std::string_view> given;

  std::string_view value() const {
    if (!given) throw std::runtime_error(name + " needs a value; see --help");
    return *given;
  }

  [[noreturn]] void reject(const std::string& allowed) const {
    throw std::runtime_error("bad value \"" + std::string(value()) + "\" for " + name +
                             ": it takes " + allowed);
  }

  int number(int least, int most) const {
    const std::optional<int> result = parsed(value());
    if (!result || *result < least || *result > most) {
      reject(std::to_string(least) + " to " + std::to_string(most));
    }
    return *result;
  }

  // One of `allowed`, written as any number is: its place among them.
  int numberAmong(std::initializer_list<int> allowed) const {
    // Numbers are compared, not their text, so 090 counts as 90. A word that is no number goes
    // through end() like a number not in the list.
    const std::optional<int> result = parsed(value());
    const auto found = result ? std::ranges::find(allowed, *result) : allowed.end();
    if (found == allowed.end()) {
      std::string text;
      for (const int each : allowed)
        text.append(text.empty() ? "" : "|").append(std::to_string(each));
      reject(text);
    }
    return static_cast<int>(found - allowed.begin());
  }

  // The place of the name becomes the enumerator, so the names must stand in the order of Enum's
  // values, counted from 0: "rebuilt" is third for --kernel and gives 2. Case matters here, unlike
  // in pngName().
  template <class Enum>
  Enum choice(std::initializer_list<std::string_view> names) const {
    const auto found = std::find(names.begin(), names.end(), value());
    if (found == names.end()) {
      std::string allowed;
      for (const std::string_view each : names)
        allowed.append(allowed.empty() ? "" : "|").append(each);
      reject(allowed);
    }
    return static_cast<Enum>(found - names.begin());
  }

  kelvarn::ImageSize size() const {
    const std::string_view value = this->value();
    const std::size_t x = value.find('x');
    const std::optional<int> width = parsed(value.substr(0, x));
    // Without an x, npos + 1 would wrap to 0 and the whole word would be read as the height too,
    // making "640" a square. A second x stays in the height, which then fails to parse.
    const std::optional<int> height = x == value.npos ? std::nullopt : parsed(value.substr(x + 1));
    if (!width || !height || std::min(*width, *height) < 1 || std::max(*width, *height) > 16384) {
      reject("WIDTHxHEIGHT, each of 1 to 16384");
    }
    return {*width, *height};
  }

  // In any case, as Windows takes names.
  std::string pngName() const {
    const std::string_view name = value();
    const auto sameLetter = [](char given, char lower) {
      return std::tolower(static_cast<unsigned char>(given)) == lower;
    };
    // The length is tested first: below 4 characters size() - 4 would wrap, and substr() would
    // throw std::out_of_range in place of this message.
    if (name.size() < 4 || !std::ranges::equal(name.substr(name.size() - 4), ".png"sv, sameLetter))
      reject("the name of a PNG file, which ends in .png");
    return std::string(name);
  }

  std::string path() const {
    // parseOptions() reads an empty library as none given, so an empty path would otherwise fall
    // back silently to the default.
    if (value().empty()) reject("the path of a file");
    return std::string(value());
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
    // The place in the list becomes the rotation: 90 gives 1 and 270 gives 3, the odd values that
    // turnedSize() takes for quarter turns.
    options.rotation = static_cast<kelvarn::OrvelRotation>(option.numberAmong({0, 90, 180, 270}));
  } else if (name == "--size") {
    options.size = option.size();
  } else if (name == "--threads") {
    options.decode.threads = option.number(1, 256);
  } else if (name == "--output") {
    options.output = option.pngName();
  } else if (name == "--library") {
    options.library = option.path();
  } else if (name == "--help") {
    // Plain --help is answered in parseOptions() before this runs, so a form such as --help=1 is
    // what gets here.
    throw std::runtime_error("--help takes no value");
  } else {
    throw std::runtime_error("unknown option " + name + "; see --help");
  }
}

// The word after an option is its value unless it is another option.
Option optionAt(const std::vector<std::string>& words, std::size_t& i) {
  const std::string_view word = words[i];
  const std::size_t equals = word.find('=');
  // The first equals sign splits the word, so --output=a=b.png names the file a=b.png.
  if (equals != word.npos) return {std::string(word.substr(0, equals)), word.substr(equals + 1)};
  // A value may begin with one dash, so --threads -1 reaches the range check; one that begins with
  // two has to be joined by an equals sign. The word "--" is not taken either, so the end of the
  // options cannot be swallowed as a value. Taking a word moves i on, so that the caller's loop
  // does not see it again.
  if (i + 1 < words.size() && !words[i + 1].starts_with("--")) {
    return {std::string(word), words[++i]};
  }
  return {std::string(word), std::nullopt};
}

void takePicture(std::string_view word, Options& options) {
  // An empty input stands for the built-in chart, so an empty name would silently decode that
  // instead. The next check relies on the same rule to tell whether a picture was already given.
  if (word.empty()) throw std::runtime_error("the picture's name is empty; see --help");
  if (!options.input.empty()) throw std::runtime_error("more than one picture given; see --help");
  options.input = word;
}

}  // namespace

// The options end at the first "--", which is no option itself: every word after it is a picture's
// name, so that a name may begin with '-'.
Options parseOptions(const std::vector<std::string>& words) {
  Options options;
  options.decode.threads = usableProcessors();
  const auto optionsEnd = std::ranges::find(words, "--");
  // Returns before the other words are checked, so a bad option beside --help raises no error.
  // After "--" the same word is a picture's name.
  if (std::find(words.begin(), optionsEnd, "--help") != optionsEnd) {
    options.help = true;
    return options;
  }
  const std::size_t end = optionsEnd - words.begin();
  for (std::size_t i = 0; i < words.size(); ++i) {
    // With "--" at index 1, word 0 may be an option, word 1 is skipped, and a second "--" at index
    // 2 is taken as a picture's name.
    if (i < end && words[i].starts_with('-')) {
      apply(optionAt(words, i), options);
    } else if (i != end) {
      takePicture(words[i], options);
    }
  }
  // Beside the program's own file: the name it was started by may have been found on the PATH.
  if (options.library.empty()) {
    options.library = nameOf(programFile().replace_filename(KELVARN_LIBRARY));
  }
  return options;
}

}  // namespace host
