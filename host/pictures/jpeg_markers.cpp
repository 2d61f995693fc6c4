// A JPEG stream is a start-of-image marker, then segments up to an end-of-image marker. A marker
// is 0xFF and a code; all but a few are followed by a 2-byte length, which counts itself, and
// their data. A scan header is followed by its entropy-coded data, in which 0xFF is stuffed with
// a 0 and restart markers may stand; it ends at the next other marker. The first frame header
// (SOF0 to SOF15 but for DHT, JPG and DAC), or a hierarchical stream's DHP segment before it,
// gives the size: its precision byte, the height and the width, each in 2 bytes, the count of
// components and 3 bytes for each: its id, its horizontal and vertical sampling factors (4 bits
// each, 1 to 4) and its quantisation table.
//
// The walk comes before libjpeg-turbo decodes, for one of two ends, which each check names. Some
// guard time and memory: the frame header is found reading no further than it, so that the size
// is checked before anything of that size is made; a file shorter than a stream of that size can
// be is refused; and so is one of more scans than encoders write. The rest refuse in the demo's
// own words a stream that libjpeg-turbo would refuse in its own, or would read to a picture that
// the stream leaves to a guess.
#include "pictures/jpeg_markers.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "pictures/decoders.h"

namespace host {
namespace {

constexpr std::uint8_t kStartOfImage = 0xD8, kEndOfImage = 0xD9, kStartOfScan = 0xDA,
                       kStartOfFrame = 0xC0, kHuffmanTables = 0xC4, kExtension = 0xC8,
                       kArithmeticTables = 0xCC, kQuantisationTables = 0xDB, kHierarchy = 0xDE,
                       kAdobe = 0xEE;

bool isFrameHeader(std::uint8_t marker) {
  return ((marker & 0xF0) == kStartOfFrame && marker != kHuffmanTables && marker != kExtension &&
          marker != kArithmeticTables) ||
         marker == kHierarchy;
}

bool isRestart(std::uint8_t marker) { return marker >= 0xD0 && marker <= 0xD7; }

// Markers with no length and no data after them.
bool standsAlone(std::uint8_t marker) {
  return marker == kStartOfImage || marker == kEndOfImage || marker == 0x01 || isRestart(marker);
}

int bigEndian16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return bytes[at] << 8 | bytes[at + 1];
}

// Where a segment starts there is a marker, after any fill bytes of 0xFF. A 0 after 0xFF is no
// marker but stuffing, which has no place there. In the demo's words.
void checkMarkerAt(std::span<const std::uint8_t> bytes, std::size_t at) {
  if (bytes[at] != 0xFF || bytes[at + 1] == 0)
    throw std::runtime_error("stray bytes stand where a segment should start");
}

// A quantisation table is a byte of its precision (0 for 8 bits, 1 for 16) and id, then 64
// values; a Huffman table is a byte of its class and id, the counts of its codes of 1 to 16 bits,
// then a byte for each code. A table segment holds whole tables and nothing else, which is checked
// in the demo's words.
struct Table {
  std::uint8_t head;                     // precision or class, and id
  std::span<const std::uint8_t> counts;  // of a Huffman table's codes of 1 to 16 bits
  // A quantisation table's 64 values, of 1 or 2 bytes each; what the codes of a Huffman table
  // stand for.
  std::span<const std::uint8_t> values;
};

std::vector<Table> checkTables(std::uint8_t marker, std::span<const std::uint8_t> data) {
  const bool quantisation = marker == kQuantisationTables;
  std::vector<Table> tables;
  std::size_t at = 0;
  while (at < data.size()) {
    tables.push_back({data[at], {}, {}});
    if (quantisation) {
      if (data[at] >> 4 > 1)
        throw std::runtime_error("a quantisation table has a precision other than 8 or 16 bits");
      const std::size_t values = 64 * ((data[at] >> 4) + 1);
      if (at + 1 + values <= data.size()) tables.back().values = data.subspan(at + 1, values);
      at += 1 + values;
    } else if (at + 17 <= data.size()) {
      const auto counts = data.subspan(at + 1, 16);
      tables.back().counts = counts;
      const std::size_t values = std::accumulate(counts.begin(), counts.end(), std::size_t{0});
      if (at + 17 + values <= data.size()) tables.back().values = data.subspan(at + 17, values);
      at += 17 + values;
    } else {
      at = data.size() + 1;
    }
  }
  if (at != data.size()) {
    throw std::runtime_error(std::string("the length of a ") +
                             (quantisation ? "quantisation" : "Huffman") +
                             " table segment does not match its tables");
  }
  return tables;
}

bool holdsTables(std::uint8_t marker) {
  return marker == kQuantisationTables || marker == kHuffmanTables;
}

// Huffman coding (SOF0 to SOF3) gives each block of 8 x 8 samples of each component a code of a
// bit at least, for its DC, in the first scan that holds the component's DC. A component whose
// sampling factors are H and V of the largest, Hmax and Vmax, has ceil(width x H / Hmax) x
// ceil(height x V / Vmax) samples, in whole blocks; a scan that holds it alone codes just these,
// and one that interleaves it with others codes these and more, to fill whole MCUs. Arithmetic
// coding can take less, and hierarchical frames may be smaller than the picture, so they are
// given no least. This guards memory: a shorter file is refused before its picture is made.
std::uint64_t fewestBytes(kelvarn::ImageSize size, std::uint8_t marker,
                          std::span<const std::uint8_t> components) {
  if (marker > 0xC3) return 0;
  std::uint64_t widest = 1, tallest = 1;
  for (std::size_t at = 1; at < components.size(); at += 3) {
    widest = std::max<std::uint64_t>(widest, components[at] >> 4);
    tallest = std::max<std::uint64_t>(tallest, components[at] & 0x0F);
  }
  const auto blocks = [](std::uint64_t side, std::uint64_t factor, std::uint64_t most) {
    const std::uint64_t samples = (side * factor + most - 1) / most;
    return (samples + 7) / 8;
  };
  std::uint64_t total = 0;
  for (std::size_t at = 1; at < components.size(); at += 3) {
    total += blocks(size.width, components[at] >> 4, widest) *
             blocks(size.height, components[at] & 0x0F, tallest);
  }
  return total / 8;
}

JpegFrame frameOf(std::uint8_t marker, std::span<const std::uint8_t> data) {
  const kelvarn::ImageSize size = {bigEndian16(data, 3), bigEndian16(data, 1)};
  if (size.width == 0 || size.height == 0)
    throw std::runtime_error("its frame header gives a width or height of 0");
  const std::span<const std::uint8_t> components = data.subspan(6);
  if (data[5] == 0) throw std::runtime_error("its frame header names no components");
  if (components.size() != 3u * data[5]) {
    throw std::runtime_error("the length of its frame header does not match its " +
                             std::to_string(data[5]) + " components");
  }
  for (std::size_t at = 1; at < components.size(); at += 3) {
    const int across = components[at] >> 4, down = components[at] & 0x0F;
    if (across < 1 || across > 4 || down < 1 || down > 4)
      throw std::runtime_error("its frame header gives a sampling factor out of 1 to 4");
  }
  return {size, marker, fewestBytes(size, marker, components)};
}

// From the start of a scan's entropy-coded data to the next marker, past stuffed zeros and
// restarts, and the fill bytes of 0xFF that any marker may have before it. The restart markers of
// a scan count RST0 to RST7 and round again; one out of that order is lost data, refused in the
// demo's words.
std::size_t skipScan(std::span<const std::uint8_t> bytes, std::size_t at) {
  std::uint8_t restarts = 0;
  for (; at + 1 < bytes.size(); ++at) {
    if (bytes[at] != 0xFF) continue;
    while (at + 2 < bytes.size() && bytes[at + 1] == 0xFF) ++at;
    const std::uint8_t marker = bytes[at + 1];
    if (marker != 0 && !isRestart(marker)) return at;
    if (isRestart(marker) && marker != 0xD0 + restarts++ % 8)
      throw std::runtime_error("a restart marker of a scan is out of its order");
    ++at;
  }
  return at;
}

// A scan header: the count of its components, 1 to 4, and for each a byte of its id and one of its
// DC and AC Huffman tables, in the frame's order; then Ss and Se, the first and last coefficients
// that it codes, in zigzag order, and a byte of Ah and Al, the bit that the scans before coded
// them down to and the bit that this one codes them down to. Its faults are refused in the demo's
// words.
struct ScanHeader {
  std::vector<std::size_t> components;  // their places in the frame
  std::vector<std::uint8_t> tables;     // DC << 4 | AC, of each
  int first, last, high, low;
};

struct FrameComponent {
  std::uint8_t id, quantisation;
  std::array<int, 64> coded;  // the bit that each coefficient is coded down to, or -1 before it is
};

ScanHeader scanHeaderOf(std::span<const std::uint8_t> data,
                        const std::vector<FrameComponent>& frame) {
  const std::size_t count = data.empty() ? 0 : data[0];
  if (count < 1 || count > 4)
    throw std::runtime_error("a scan header names no components, or more than 4");
  if (data.size() != 4 + 2 * count) {
    throw std::runtime_error("the length of a scan header does not match its " +
                             std::to_string(count) + " components");
  }
  const std::uint8_t bits = data[2 * count + 3];
  ScanHeader scan{{}, {}, data[2 * count + 1], data[2 * count + 2], bits >> 4, bits & 0x0F};
  std::size_t next = 0;
  for (std::size_t c = 0; c < count; ++c) {
    while (next < frame.size() && frame[next].id != data[1 + 2 * c]) ++next;
    if (next == frame.size()) {
      throw std::runtime_error(
          "a scan names a component that its frame has not, or not in the frame's order");
    }
    scan.components.push_back(next++);
    scan.tables.push_back(data[2 + 2 * c]);
    // Even one that the scan does not use.
    if (scan.tables.back() >> 4 > 3 || (scan.tables.back() & 0x0F) > 3)
      throw std::runtime_error("a scan header names an entropy-coding table past 3");
  }
  return scan;
}

// A sequential frame codes all 64 coefficients of each of its components in full in one scan:
// Ss 0, Ah 0 and Al 0. Its Se should be 63, but libjpeg-turbo codes the whole block whatever it
// says. Any other fault is refused in the demo's words.
void codeSequential(const ScanHeader& scan, std::vector<FrameComponent>& frame) {
  if (scan.first != 0 || scan.high != 0 || scan.low != 0) {
    throw std::runtime_error(
        "a scan of a sequential frame gives a band or successive approximation, as only a "
        "progressive one may");
  }
  for (const std::size_t c : scan.components) {
    if (frame[c].coded[0] >= 0)
      throw std::runtime_error("its scans code a component of a sequential frame twice");
    frame[c].coded.fill(0);
  }
}

// A progressive frame's scan codes the DC coefficients of any of its components (Ss and Se 0), or
// a band of the AC coefficients of one (Ss 1 to Se, Se at most 63), and these from bit Ah, down
// to bit Al, 13 at most: first Ah 0, then one bit a scan, Ah the Al before and Al one less. A
// scan out of these bounds is refused in the demo's words, as is one out of order, below.
void checkBand(const ScanHeader& scan) {
  if (scan.first == 0 && scan.last != 0)
    throw std::runtime_error("a scan codes DC and AC coefficients together");
  if (scan.first > scan.last || scan.last > 63)
    throw std::runtime_error("a scan's band of coefficients runs backwards or past 63");
  if (scan.first > 0 && scan.components.size() != 1)
    throw std::runtime_error("a scan of AC coefficients holds more than one component");
  if (scan.low > 13 || (scan.high != 0 && scan.low != scan.high - 1))
    throw std::runtime_error("a scan's bits of successive approximation are out of bounds");
}

// Each coefficient is coded first from bit 0 and then on from the bit that it was coded down to,
// and not again once that is bit 0; a component's AC coefficients after its first DC scan.
void codeProgressive(const ScanHeader& scan, std::vector<FrameComponent>& frame) {
  checkBand(scan);
  for (const std::size_t c : scan.components) {
    std::array<int, 64>& coded = frame[c].coded;
    if (scan.first > 0 && coded[0] < 0)
      throw std::runtime_error(
          "its scans code AC coefficients of a component before its DC values");
    for (int k = scan.first; k <= scan.last; ++k) {
      if (coded[k] == 0)
        throw std::runtime_error("its scans code a coefficient again that is already whole");
      if (scan.high != std::max(coded[k], 0)) {
        throw std::runtime_error(
            "its scans code a coefficient from another bit than the scans before left it at");
      }
      coded[k] = scan.low;
    }
  }
}

// The tables that the walk has seen defined, the frame's components and what its scans have
// coded of each.
class ScanChecks {
 public:
  void segment(std::uint8_t marker, std::span<const std::uint8_t> data) {
    if (holdsTables(marker)) define(marker, checkTables(marker, data));
    if (isFrameHeader(marker)) frame(marker, data);
    if (marker == kStartOfScan) scan(data);
    if (marker == kAdobe && scans_ == 0 && data.size() >= 12 &&
        std::ranges::equal(data.first(5), std::string_view("Adobe")))
      adobeTransform_ = data[11];
  }

  // A component without its DC values would be a decoder's guess; refused in the demo's words.
  void end() const {
    for (const FrameComponent& component : components_) {
      if (component.coded[0] < 0)
        throw std::runtime_error("it ends before the DC values of each component are in");
    }
  }

 private:
  void define(std::uint8_t marker, const std::vector<Table>& tables) {
    for (const Table& table : tables) {
      const int id = table.head & 0x0F, tableClass = table.head >> 4;
      if (id > 3) continue;
      if (marker == kQuantisationTables) quantisation_[id] = true;
      if (marker == kHuffmanTables && tableClass < 2) {
        huffman_[tableClass][id] = true;
        huffmanFault_[tableClass][id] = faultOf(tableClass, table);
      }
    }
  }

  // Codes are given in order of their length, each the one after the code before, and one bit
  // longer for each length more; the code of all 1 bits of any length is kept free. A DC table's
  // values are the sizes of a difference, in bits: 15 at most. A scan that needs a table of
  // either fault is refused in the demo's words.
  static const char* faultOf(int tableClass, const Table& table) {
    std::uint32_t code = 0;
    for (std::size_t length = 1; length <= table.counts.size(); ++length) {
      code += table.counts[length - 1];
      if (code >= std::uint32_t{1} << length)
        return "whose codes fill the code space, where JPEG keeps a code of all 1 bits free";
      code <<= 1;
    }
    const auto isSize = [](std::uint8_t size) { return size <= 15; };
    if (tableClass == 0 && !std::ranges::all_of(table.values, isSize))
      return "some of whose values are no sizes of a DC difference";
    return nullptr;
  }

  // A hierarchical stream holds several frames, lossless ones none of coefficients: the scans of
  // neither are checked. A second frame header of any other stream is refused in the demo's
  // words.
  void frame(std::uint8_t marker, std::span<const std::uint8_t> data) {
    if (framed_) {
      if (coding_ == JpegCoding::kHierarchical) return;
      throw std::runtime_error("it holds more than one frame header");
    }
    if (data.size() < 6) throw std::runtime_error("its frame header is too short");
    frameOf(marker, data);
    framed_ = true;
    coding_ = jpegCoding(marker);
    progressive_ = (marker & 0x03) == 0x02;
    checkIds(data.subspan(6));
    if (coding_ != JpegCoding::kHuffman && coding_ != JpegCoding::kArithmetic) return;
    for (std::size_t c = 6; c < data.size(); c += 3) {
      components_.push_back({data[c], data[c + 2], {}});
      components_.back().coded.fill(-1);
    }
  }

  // A scan names its components by their ids, which leave a scan's component a guess where two
  // are the same; refused in the demo's words.
  static void checkIds(std::span<const std::uint8_t> components) {
    for (std::size_t at = 0; at < components.size(); at += 3) {
      for (std::size_t other = at + 3; other < components.size(); other += 3) {
        if (components[other] == components[at])
          throw std::runtime_error("its frame header gives two components the same id");
      }
    }
  }

  void scan(std::span<const std::uint8_t> data) {
    if (!framed_) throw std::runtime_error("it holds no picture: it has no frame header");
    if (components_.empty()) return;
    // Guards time: a decoder goes over the whole frame for each scan.
    if (++scans_ > kMostJpegScans)
      throw std::runtime_error("it holds more than " + std::to_string(kMostJpegScans) + " scans");
    const ScanHeader header = scanHeaderOf(data, components_);
    if (scans_ == 1) {
      checkInks();
      if (!progressive_ && coding_ == JpegCoding::kHuffman) takeStandardTables();
    }
    needTables(header);
    (progressive_ ? codeProgressive : codeSequential)(header, components_);
  }

  // An Adobe segment gives the colour transform of four components, as the first scan finds it:
  // 0 for inks as they are, 2 for YCCK. Of another, the inks are a decoder's guess; refused in the
  // demo's words.
  void checkInks() const {
    if (components_.size() == 4 && adobeTransform_ && *adobeTransform_ != 0 &&
        *adobeTransform_ != 2) {
      throw std::runtime_error("its Adobe segment gives colour transform " +
                               std::to_string(*adobeTransform_) +
                               ", which four components have not");
    }
  }

  // A sequential Huffman-coded frame takes JPEG's standard tables for DC and AC 0 and 1 where no
  // segment before its first scan defines them, as Motion-JPEG frames are stored.
  void takeStandardTables() {
    for (auto& tables : huffman_) std::fill_n(tables.begin(), 2, true);
  }

  // Each component's quantisation table; with Huffman coding, its DC table in a sequential scan
  // and the first scan of its DC values, and its AC table in a sequential scan and one of AC
  // coefficients. One that no segment before defines is refused in the demo's words.
  void needTables(const ScanHeader& scan) const {
    for (std::size_t c = 0; c < scan.components.size(); ++c) {
      const int quantisation = components_[scan.components[c]].quantisation;
      if (quantisation > 3 || !quantisation_[quantisation]) {
        throw std::runtime_error("a scan needs quantisation table " + std::to_string(quantisation) +
                                 ", which no segment before it defines");
      }
      if (coding_ != JpegCoding::kHuffman) continue;
      if (scan.first == 0 && (!progressive_ || scan.high == 0)) needHuffman(0, scan.tables[c] >> 4);
      if (scan.first > 0 || !progressive_) needHuffman(1, scan.tables[c] & 0x0F);
    }
  }

  void needHuffman(int tableClass, int id) const {
    if (id > 3 || !huffman_[tableClass][id]) {
      throw std::runtime_error(std::string("a scan needs ") + (tableClass == 0 ? "DC" : "AC") +
                               " Huffman table " + std::to_string(id) +
                               ", which no segment before it defines");
    }
    if (const char* fault = huffmanFault_[tableClass][id]) {
      throw std::runtime_error(std::string("a scan needs ") + (tableClass == 0 ? "DC" : "AC") +
                               " Huffman table " + std::to_string(id) + ", " + fault);
    }
  }

  std::array<bool, 4> quantisation_{};
  std::array<std::array<bool, 4>, 2> huffman_{};  // DC and AC
  // What is wrong with each, if anything.
  std::array<std::array<const char*, 4>, 2> huffmanFault_{};
  bool framed_ = false, progressive_ = false;
  JpegCoding coding_ = JpegCoding::kHuffman;
  std::vector<FrameComponent> components_;  // of a frame whose scans are checked
  int scans_ = 0;
  // The colour transform of the last Adobe segment before the first scan: 0 for components as
  // they are, 1 for YCbCr, 2 for YCCK.
  std::optional<std::uint8_t> adobeTransform_;
};

}  // namespace

JpegCoding jpegCoding(std::uint8_t marker) {
  if (marker == 0xC3 || marker == 0xCB) return JpegCoding::kLossless;
  if (marker == kHierarchy || (marker & 0x04)) return JpegCoding::kHierarchical;
  return marker & 0x08 ? JpegCoding::kArithmetic : JpegCoding::kHuffman;
}

// Guards memory and time: it asks the file for a few bytes more at each step, which reads it in
// blocks, and no further than the frame header, within the bound on what comes before it.
JpegFrame jpegFrame(FileStart& file) {
  for (std::size_t at = 2;;) {  // past the start-of-image marker
    std::span<const std::uint8_t> bytes = file.first(at + 4);
    if (bytes.size() < at + 2) throw std::runtime_error("the file ends before its frame header");
    checkMarkerAt(bytes, at);
    const std::uint8_t marker = bytes[at + 1];
    if (marker == 0xFF) {  // fill
      ++at;
      continue;
    }
    if (marker == kEndOfImage || marker == kStartOfScan)
      throw std::runtime_error("it holds no picture: it has no frame header");
    if (standsAlone(marker)) {
      at += 2;
      continue;
    }
    if (bytes.size() < at + 4) throw std::runtime_error("the file ends before its frame header");
    const std::size_t length = bigEndian16(bytes, at + 2);
    if (length < 2) throw std::runtime_error("a segment has a length below 2");
    if (isFrameHeader(marker) && length < 8)
      throw std::runtime_error("its frame header is too short");
    bytes = file.first(at + 2 + length);
    const std::span<const std::uint8_t> data = bytes.subspan(at + 4);
    if (isFrameHeader(marker)) {
      if (data.size() < length - 2)
        throw std::runtime_error("the file ends inside its frame header");
      return frameOf(marker, data);
    }
    if (holdsTables(marker) && data.size() == length - 2) checkTables(marker, data);
    at += 2 + length;
  }
}

void walkJpegStream(std::span<const std::uint8_t> bytes) {
  ScanChecks checks;
  std::size_t at = 2;  // past the start-of-image marker
  while (true) {
    if (at + 2 > bytes.size())
      throw std::runtime_error("the file ends before its end-of-image marker");
    checkMarkerAt(bytes, at);
    const std::uint8_t marker = bytes[at + 1];
    if (marker == kEndOfImage) return checks.end();
    if (marker == 0xFF || standsAlone(marker)) {  // fill, or no segment
      at += marker == 0xFF ? 1 : 2;
      continue;
    }
    const char* const inside =
        holdsTables(marker) ? "the file ends inside its tables" : "the file ends inside a segment";
    if (at + 4 > bytes.size()) throw std::runtime_error(inside);
    const std::size_t length = bigEndian16(bytes, at + 2);
    if (length < 2) throw std::runtime_error("a segment has a length below 2");
    if (at + 2 + length > bytes.size()) throw std::runtime_error(inside);
    checks.segment(marker, bytes.subspan(at + 4, length - 2));
    at += 2 + length;
    if (marker == kStartOfScan) at = skipScan(bytes, at);
  }
}

}  // namespace host
