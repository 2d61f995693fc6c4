/*
 * Writes a progressive JPEG straight into one byte vector: tables and frame header, then the DC in
 * one scan or in one per component, then an AC scan for each component. Every function appends, so
 * the order of calls is the order of the file. flatJpeg first finds the largest sampling factors,
 * and the scan writers derive their block counts from them through Layout. Entropy-coded bits go
 * through a Bits object, which has to be destroyed before the next segment is appended, because
 * its destructor writes the last partial byte.
 */
#include "support/flat_jpeg.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

namespace kelvarn::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Entropy-coded data: bits from the most significant, a 0 stuffed after each 0xFF, and the last
// byte filled with 1s.
class Bits {
 public:
  explicit Bits(Bytes& bytes) : bytes_(bytes) {}
  // put() sets count_ back to 0 when a byte is complete, which ends the loop; on a byte boundary
  // nothing is added.
  ~Bits() {
    while (count_ != 0) put(1, 1);
  }
  // A copy would pad and write the same partial byte a second time.
  Bits(const Bits&) = delete;
  Bits& operator=(const Bits&) = delete;

  // Writes the low `bits` bits of value. A count of 0 writes nothing, which emptyAc needs for a
  // run of one block.
  void put(unsigned value, int bits) {
    for (int bit = bits - 1; bit >= 0; --bit) {
      byte_ = static_cast<std::uint8_t>(byte_ << 1 | (value >> bit & 1));
      if (++count_ < 8) continue;
      bytes_.push_back(byte_);
      // Without the 0, a decoder would take the 0xFF for the start of a marker.
      if (byte_ == 0xFF) bytes_.push_back(0);
      byte_ = 0;
      count_ = 0;
    }
  }

 private:
  Bytes& bytes_;
  std::uint8_t byte_ = 0;
  int count_ = 0;
};

void putBigEndian16(Bytes& bytes, std::size_t value) {
  bytes.push_back(static_cast<std::uint8_t>(value >> 8));
  bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

void segment(Bytes& bytes, std::uint8_t marker, const Bytes& data) {
  bytes.insert(bytes.end(), {0xFF, marker});
  // The length counts its own 2 bytes but not the marker.
  putBigEndian16(bytes, data.size() + 2);
  bytes.insert(bytes.end(), data.begin(), data.end());
}

// The DC table: a 1-bit code for a difference of 0, and 5-bit ones for the sizes 1 to 11 of the
// others. The AC table: 4-bit codes for runs of 2^r to 2^(r+1) - 1 empty blocks, r from 0 to 14.
Bytes huffmanTables() {
  // Table 0 for DC, then how many codes there are of each length from 1 to 16 bits. Codes are
  // handed out in order: the 1-bit one is 0, and the 5-bit ones run from 10000, which is the 0x10
  // that putDifference starts from.
  Bytes tables = {0x00, 1, 0, 0, 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (std::uint8_t size = 0; size <= 11; ++size) tables.push_back(size);
  // Table 0 for AC. Its fifteen 4-bit codes run from 0000 to 1110, so the code for a run symbol is
  // r itself, as emptyAc writes it.
  tables.insert(tables.end(), {0x10, 0, 0, 0, 15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  for (std::uint8_t r = 0; r <= 14; ++r) tables.push_back(static_cast<std::uint8_t>(r << 4));
  return tables;
}

void putDifference(Bits& bits, int difference) {
  if (difference == 0) return bits.put(0, 1);
  // The size is the bit count of the magnitude, and a negative difference is written with 2^size -
  // 1 added. So 5 is code 10010 and bits 101, while -5 is the same code and bits 010. The table
  // ends at size 11, a magnitude of 2047.
  const int size = std::bit_width(static_cast<unsigned>(std::abs(difference)));
  bits.put(0x10 + size - 1, 5);
  bits.put(static_cast<unsigned>(difference > 0 ? difference : difference + (1 << size) - 1), size);
}

struct Layout {
  int widest, tallest;  // sampling factors

  // Of a component in a scan of its own.
  int blocksAcross(const FlatJpeg& jpeg, const FlatComponent& c) const {
    // Rounds up twice, first to samples and then to blocks. A width of 17 at factor 1 of 2 gives 9
    // samples and so 2 blocks. The padding that fills up an interleaved unit is not counted.
    return ((jpeg.size.width * c.across + widest - 1) / widest + 7) / 8;
  }
  int blocksDown(const FlatJpeg& jpeg, const FlatComponent& c) const {
    return ((jpeg.size.height * c.down + tallest - 1) / tallest + 7) / 8;
  }
};

void scanHeader(Bytes& bytes, const std::vector<int>& components, int first, int last) {
  Bytes data = {static_cast<std::uint8_t>(components.size())};
  // Component ids count from 1, as in the frame header, and the 0 selects table 0 for both DC and
  // AC.
  for (const int c : components) data.insert(data.end(), {static_cast<std::uint8_t>(c + 1), 0});
  data.insert(data.end(), {static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(last), 0});
  segment(bytes, 0xDA, data);
}

// The DC of a flat block is 8 times its sample, less 128, under a quantiser of 1.
int dcOf(const FlatComponent& c) { return 8 * (c.sample - 128); }

void interleavedDc(Bytes& bytes, const FlatJpeg& jpeg, const Layout& layout) {
  std::vector<int> all(jpeg.components.size());
  for (std::size_t c = 0; c < all.size(); ++c) all[c] = static_cast<int>(c);
  scanHeader(bytes, all, 0, 0);
  // A unit spans 8 * widest by 8 * tallest pixels, and one that is partly covered is coded whole:
  // 17 pixels at a widest of 2 take 2 units.
  const int across = (jpeg.size.width + 8 * layout.widest - 1) / (8 * layout.widest);
  const int down = (jpeg.size.height + 8 * layout.tallest - 1) / (8 * layout.tallest);
  Bits bits(bytes);
  for (int mcu = 0; mcu < across * down; ++mcu) {
    for (const FlatComponent& c : jpeg.components) {
      // Each component predicts from its own previous block, so just its first block carries the
      // value and the others cost 1 bit each.
      putDifference(bits, mcu == 0 ? dcOf(c) : 0);
      for (int block = 1; block < c.across * c.down; ++block) putDifference(bits, 0);
    }
  }
}

void separateDc(Bytes& bytes, const FlatJpeg& jpeg, const Layout& layout) {
  for (std::size_t c = 0; c < jpeg.components.size(); ++c) {
    const FlatComponent& component = jpeg.components[c];
    scanHeader(bytes, {static_cast<int>(c)}, 0, 0);
    // Lives for one turn of the loop, so the scan is padded before the next header is written.
    Bits bits(bytes);
    const int across = layout.blocksAcross(jpeg, component);
    const long blocks = long{across} * layout.blocksDown(jpeg, component);
    // Prediction starts from 0 again in every scan.
    int dc = 0;
    for (long block = 0; block < blocks; ++block) {
      // Raised where column plus row is odd. With 3 blocks across, block 3 (column 0, row 1) is
      // raised and block 4 (column 1, row 1) is not.
      const bool raised = (block % across + block / across) % 2 == 1;
      const int next = dcOf(component) + (raised ? 8 * jpeg.checker : 0);
      putDifference(bits, next - dc);
      dc = next;
    }
  }
}

// Every block of the component empty, in runs of at most 32,767.
void emptyAc(Bytes& bytes, const FlatJpeg& jpeg, const Layout& layout, int c) {
  scanHeader(bytes, {c}, 1, 63);
  Bits bits(bytes);
  const FlatComponent& component = jpeg.components[c];
  for (long left = long{layout.blocksAcross(jpeg, component)} * layout.blocksDown(jpeg, component);
       left > 0;) {
    const long run = std::min(left, 32767L);
    // The largest power of two within the run goes out as r, and the remainder in r bits. For 100
    // blocks r is 6, written 0110, then 36 as 100100: 10 bits for them all. The cap of 32,767
    // keeps r within the table's 14.
    const int r = std::bit_width(static_cast<unsigned long>(run)) - 1;
    bits.put(static_cast<unsigned>(r), 4);
    bits.put(static_cast<unsigned>(run - (1L << r)), r);
    left -= run;
  }
}

}  // namespace

std::vector<std::uint8_t> flatJpeg(const FlatJpeg& jpeg) {
  Layout layout{1, 1};
  for (const FlatComponent& c : jpeg.components) {
    layout.widest = std::max(layout.widest, c.across);
    layout.tallest = std::max(layout.tallest, c.down);
  }
  Bytes bytes = {0xFF, 0xD8};
  if (jpeg.components.size() == 4)  // Adobe's marker, with no colour transform
    segment(bytes, 0xEE, {'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, 0});
  // One byte for precision and table number, then 64 quantisers of 1, which leave the coefficients
  // as coded.
  Bytes quantisers(65, 1);
  quantisers[0] = 0;
  segment(bytes, 0xDB, quantisers);
  Bytes frame = {8};
  putBigEndian16(frame, jpeg.size.height);
  putBigEndian16(frame, jpeg.size.width);
  frame.push_back(static_cast<std::uint8_t>(jpeg.components.size()));
  for (std::size_t c = 0; c < jpeg.components.size(); ++c) {
    const FlatComponent& component = jpeg.components[c];
    frame.push_back(static_cast<std::uint8_t>(c + 1));
    frame.push_back(static_cast<std::uint8_t>(component.across << 4 | component.down));
    frame.push_back(0);
  }
  segment(bytes, 0xC2, frame);
  segment(bytes, 0xC4, huffmanTables());
  (jpeg.interleaved ? interleavedDc : separateDc)(bytes, jpeg, layout);
  // These follow the DC scans because a progressive stream has to give a component's DC before its
  // AC.
  for (std::size_t c = 0; c < jpeg.components.size(); ++c)
    emptyAc(bytes, jpeg, layout, static_cast<int>(c));
  bytes.insert(bytes.end(), {0xFF, 0xD9});
  return bytes;
}

}  // namespace kelvarn::test
