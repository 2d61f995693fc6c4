// Writes the chart as a PNG whose image data is whole but whose CRC is wrong, for the demo to
// refuse:
//   kelvarn-write-damaged-png FILE
#include <cstdio>
#include <exception>

#include "support/encoded_pictures.h"

int main(int argc, char** argv) {
  using namespace kelvarn::test;
  if (argc != 2) {
    std::fputs("usage: kelvarn-write-damaged-png FILE\n", stderr);
    return 2;
  }
  try {
    std::vector<std::uint8_t> png = encoded(host::makeChart({320, 180}), Encoding::kPng);
    const PngChunk data = findChunk(png, "IDAT");
    png[data.start + data.length] ^= 1;
    writeStart(png, 100, argv[1]);
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kelvarn-write-damaged-png: %s\n", error.what());
    return 1;
  }
}
