// kelvarn-bench PICTURE [Google Benchmark's options]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <stdexcept>

#include "suite.h"

// Crops one picture to the size that the measurements assume, lists them and runs them. A standard
// exception on the way ends as a message and exit code 1.
int main(int argc, char** argv) try {
  // Takes the library's own options out of argv, so that the count below sees what is left.
  benchmark::Initialize(&argc, argv);
  if (argc != 2) throw std::runtime_error("give one picture");
  const host::Picture picture = host::readPicture(argv[1], [](kelvarn::ImageSize) {});
  if (picture.size.width < bench::kWidth || picture.size.height < bench::kHeight) {
    throw std::runtime_error("the picture must be at least 3840 x 2160");
  }
  bench::Suite suite(host::cropped(picture, {bench::kWidth, bench::kHeight}));
  addTileMeasurements(suite);
  addColourMeasurements(suite);
  addOrientMeasurements(suite);
  suite.run();
  return 0;
} catch (const std::exception& error) {
  std::fprintf(stderr, "kelvarn-bench: %s\n", error.what());
  return 1;
}
