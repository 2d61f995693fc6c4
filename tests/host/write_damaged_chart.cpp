// Writes the chart damaged, for the demo to refuse:
//   kelvarn-write-damaged-chart cut FILE   a baseline JPEG cut to 99 % of its bytes
//   kelvarn-write-damaged-chart crc FILE   a PNG whose image data is whole but whose CRC is wrong
#include <cstdio>
#include <exception>
#include <string_view>
#include <vector>

#include "support/encoded_pictures.h"

namespace kelvarn::test {
namespace {

void writeDamaged(std::string_view damage, const char* path) {
  const host::Picture chart = host::makeChart({320, 180});
  if (damage == "cut") {
    writeStart(encoded(chart, Encoding::kBaselineJpeg), 99, path);
  } else {
    std::vector<std::uint8_t> png = encoded(chart, Encoding::kPng);
    const PngChunk data = findChunk(png, "IDAT");
    png[data.start + data.length] ^= 1;
    writeStart(png, 100, path);
  }
}

}  // namespace
}  // namespace kelvarn::test

int main(int argc, char** argv) {
  if (argc != 3 || (std::string_view(argv[1]) != "cut" && std::string_view(argv[1]) != "crc")) {
    std::fputs("usage: kelvarn-write-damaged-chart cut|crc FILE\n", stderr);
    return 2;
  }
  try {
    kelvarn::test::writeDamaged(argv[1], argv[2]);
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kelvarn-write-damaged-chart: %s\n", error.what());
    return 1;
  }
}
