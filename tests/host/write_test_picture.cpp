// Writes a picture for the demo to refuse, or to take at an edge:
//   kelvarn-write-test-picture cut FILE        a baseline JPEG cut to 99 % of its bytes
//   kelvarn-write-test-picture crc FILE        a PNG whose image data is whole but whose CRC is
//                                               wrong
//   kelvarn-write-test-picture huge-jpeg FILE  a JPEG whose frame header claims 65,500 x 65,500
//   kelvarn-write-test-picture huge-png FILE   a PNG whose header claims 65,500 x 65,500
//   kelvarn-write-test-picture short-jpeg FILE a small JPEG whose frame header claims 1,400 x 1,400
//   kelvarn-write-test-picture short-png FILE  a small PNG whose header claims 1,400 x 1,400
//   kelvarn-write-test-picture tall-png FILE   a PNG whose header claims 16,384 x 16,384
//   kelvarn-write-test-picture vast-png FILE   a PNG whose header claims 65,496 x 65,496
//   kelvarn-write-test-picture immense-jpeg FILE
//                                               a JPEG whose frame header claims 65,000 x 65,000
//   kelvarn-write-test-picture wide FILE       a grey PNG of 65,488 x 2
//   kelvarn-write-test-picture large FILE      a grey PNG of 2,880 x 2,880
//   kelvarn-write-test-picture padded FILE     a PNG of 320 x 180 with a chunk of 66,000,000
//                                               bytes after its header
#include <algorithm>
#include <cstdio>
#include <exception>
#include <iterator>
#include <string_view>
#include <vector>

#include "support/encoded_pictures.h"

namespace kelvarn::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The chart at 16:9, 320 pixels wide unless a width is given.
Bytes chart(Encoding encoding, int width = 320) {
  return encoded(host::makeChart({width, width * 9 / 16}), encoding);
}

Bytes jpeg() { return chart(Encoding::kBaselineJpeg); }

Bytes withWrongCrc() {
  Bytes png = chart(Encoding::kPng);
  const PngChunk data = findChunk(png, "IDAT");
  png[data.start + data.length] ^= 1;
  return png;
}

// The chart, with a header that claims a square of this side.
template <Encoding kEncoding, int kSide, int kChartWidth = 320>
Bytes claiming() {
  return claimingSize(chart(kEncoding, kChartWidth), {kSide, kSide});
}

template <int kWidth, int kHeight>
Bytes grey() {
  host::Picture picture({kWidth, kHeight});
  std::ranges::fill(picture.bytes, 128);
  return encoded(picture, Encoding::kPng);
}

// The chart, with a chunk of zeros after its header that the readers pass over.
Bytes padded() {
  constexpr std::uint32_t kLength = 66'000'000;
  Bytes png = chart(Encoding::kPng);
  const PngChunk header = findChunk(png, "IHDR");
  Bytes chunk = {
      kLength >> 24, kLength >> 16 & 0xFF, kLength >> 8 & 0xFF, kLength & 0xFF, 'p', 'a', 'D', 'd'};
  chunk.resize(chunk.size() + kLength + 4);
  const std::size_t at = header.start + header.length + 4;
  png.insert(png.begin() + at, chunk.begin(), chunk.end());
  mendCrc(png, {at + 8, kLength});
  return png;
}

struct Mode {
  std::string_view name;
  Bytes (*bytes)();
  int percent;
};

constexpr Mode kModes[] = {
    {"cut", jpeg, 99},
    {"crc", withWrongCrc, 100},
    {"huge-jpeg", claiming<Encoding::kBaselineJpeg, 65500>, 100},
    {"huge-png", claiming<Encoding::kPng, 65500>, 100},
    {"short-jpeg", claiming<Encoding::kBaselineJpeg, 1400, 32>, 100},
    {"short-png", claiming<Encoding::kPng, 1400, 32>, 100},
    {"tall-png", claiming<Encoding::kPng, 16384>, 100},
    {"vast-png", claiming<Encoding::kPng, 65496>, 100},
    {"immense-jpeg", claiming<Encoding::kBaselineJpeg, 65000>, 100},
    {"wide", grey<65488, 2>, 100},
    {"large", grey<2880, 2880>, 100},
    {"padded", padded, 100},
};

}  // namespace
}  // namespace kelvarn::test

int main(int argc, char** argv) {
  using kelvarn::test::kModes;
  const auto mode =
      argc == 3 ? std::ranges::find(kModes, std::string_view(argv[1]), &kelvarn::test::Mode::name)
                : std::end(kModes);
  if (mode == std::end(kModes)) {
    std::fputs(
        "usage: kelvarn-write-test-picture "
        "cut|crc|huge-jpeg|huge-png|short-jpeg|short-png|tall-png|vast-png|immense-jpeg|wide|large|"
        "padded "
        "FILE\n",
        stderr);
    return 2;
  }
  try {
    kelvarn::test::writeStart(mode->bytes(), mode->percent, argv[2]);
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kelvarn-write-test-picture: %s\n", error.what());
    return 1;
  }
}
