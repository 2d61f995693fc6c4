// Feeds the converters every format, turn and flip code in bands of rows, and holds the destination
// after each band to a plain mapping of the source's pixels to their places.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "converter_input.h"
#include "kelvarn/kelvarn.h"
#include "reach.h"
#include "record.h"

namespace fuzz {
namespace {

using namespace kelvarn;

bool isEightBit(ResourceFormat format) {
  return format == ResourceFormat::kRgba || format == ResourceFormat::kBgra;
}

// The 8-bit formats can only mirror, whatever the rotation, or turn.
bool hasConverter(ResourceFormat format, std::uint32_t rotation, std::uint32_t flip) {
  return !isEightBit(format) || flip == 1 || (flip == 0 && rotation >= 1 && rotation <= 3);
}

// What the source's byte i holds: a pattern in which an element out of place shows.
std::uint8_t sourceByte(std::size_t i) { return static_cast<std::uint8_t>(i * 0x9E3779B1u >> 24); }

// What a converter does, as it is owed to do it.
struct Turn {
  ResourceFormat format;
  int rotation, flip;  // 0 to 3 if it writes at all
  int width, height;

  // The place of source pixel (x, y), in pixels of the destination: flipped, then turned clockwise.
  std::size_t placeOf(int x, int y) const {
    if (flip & 1) x = width - 1 - x;
    if (flip & 2) y = height - 1 - y;
    const std::size_t across = x, down = y;
    switch (rotation) {
      case 1: return across * height + (height - 1 - down);
      case 2: return (height - 1 - down) * width + (width - 1 - across);
      case 3: return (width - 1 - across) * height + down;
    }
    return down * width + across;
  }

  // Puts the elements of source rows [first, end) at their places in `image`.
  void place(std::vector<std::uint8_t>& image, int first, int end) const {
    const std::size_t element = bytesPerElement(format), pixels = std::size_t{1} * width * height;
    for (int plane = 0; plane < planeCount(format); ++plane) {
      for (int y = first; y < end; ++y) {
        for (int x = 0; x < width; ++x) {
          const std::size_t from = (plane * pixels + std::size_t{1} * y * width + x) * element;
          const std::size_t to = (plane * pixels + placeOf(x, y)) * element;
          for (std::size_t i = 0; i < element; ++i) image[to + i] = sourceByte(from + i);
        }
      }
    }
  }
};

// The 8-bit mirror ignores the rotation. Rows of any width are served, narrow ones too.
Turn turnOf(const ConverterInput& input, ResourceFormat format) {
  const bool eightBitMirror = isEightBit(format) && input.flip == 1;
  return {format, eightBitMirror ? 0 : static_cast<int>(input.rotation),
          static_cast<int>(input.flip), input.width % (kConverterWidthLimit + 1),
          input.height % (kConverterHeightLimit + 1)};
}

void convertInBands(const ConvertFunction& convert, const ConverterInput& input, const Turn& turn,
                    bool writes) {
  const std::size_t bytes = std::size_t{bytesPerPixel(turn.format)} * turn.width * turn.height;
  const Reach<std::uint8_t> source("source", bytes, guardOf(input.guards, 0));
  const Reach<std::uint8_t> destination("destination", bytes, guardOf(input.guards, 1));
  source.fill(sourceByte);
  std::vector<std::uint8_t> expected(bytes, test::kUntouched);
  int row = 0;
  for (const std::uint8_t band : input.bands) {
    const int rows = std::min(band & 127, turn.height - row);
    if (band < 128) {
      convert(row, rows, source.data(), destination.data(), turn.width, turn.height);
      if (writes) turn.place(expected, row, row + rows);
      if (!destination.holds(expected)) std::abort();
    }
    row += rows;
  }
}

// An unknown format, or a code above 3 but for the 8-bit mirror, gives a converter that writes
// nothing.
void run(const ConverterInput& input, Bytes) {
  const auto format = static_cast<ResourceFormat>(input.format);
  const OutputOrientation orientation = {0, static_cast<OrvelRotation>(input.rotation),
                                         static_cast<OrvelFlip>(input.flip)};
  const ConvertFunction convert = GetKelvarn()->makeConverter(format, &orientation);
  if (!convert != !hasConverter(format, input.rotation, input.flip)) std::abort();
  if (convert) {
    const bool writes = isEightBit(format) || (input.rotation <= 3 && input.flip <= 3);
    convertInBands(convert, input, turnOf(input, format), writes);
  }
}

}  // namespace
}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::runRecord<fuzz::ConverterInput>(data, size, fuzz::run);
}
