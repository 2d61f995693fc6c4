// Writes the chart as a baseline JPEG cut to a share of its bytes, for the demo to refuse:
//   kelvarn-write-cut-chart PERCENT FILE
#include <cstdio>
#include <exception>
#include <string>

#include "support/encoded_pictures.h"

int main(int argc, char** argv) {
  using namespace kelvarn::test;
  if (argc != 3) {
    std::fputs("usage: kelvarn-write-cut-chart PERCENT FILE\n", stderr);
    return 2;
  }
  try {
    writeStart(encoded(host::makeChart({320, 180}), Encoding::kBaselineJpeg), std::stoi(argv[1]),
               argv[2]);
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kelvarn-write-cut-chart: %s\n", error.what());
    return 1;
  }
}
