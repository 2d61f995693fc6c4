// kelvarn-fuzz-resizer-seeds FOLDER: every format and an unknown one, each in sizes that shrink or
// grow both ways or one way each, some more than eight to one, in one to sixteen splits.
#include <array>
#include <iterator>
#include <string>

#include "record.h"
#include "resizer_input.h"
#include "seed_formats.h"

int main(int argc, char** argv) {
  if (argc != 2) return 1;
  constexpr int kSizes[][4] = {{37, 61, 20, 33}, {3, 17, 28, 29}, {9, 39, 11, 3},  {64, 2, 5, 64},
                               {1, 1, 5, 2},     {40, 64, 1, 7},  {16, 16, 16, 16}};
  constexpr int kSplits[] = {1, 2, 7, 16};
  std::array<std::uint8_t, 61> bytes;
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = i * 73 + 19;
  int seed = 0;
  for (const kelvarn::ResourceFormat format : fuzz::kSeedFormats) {
    for (const auto& [inWidth, inHeight, outWidth, outHeight] : kSizes) {
      const auto value = [](int side) { return static_cast<std::uint8_t>(side - 1); };
      const fuzz::ResizerInput input = {.format = static_cast<std::uint32_t>(format),
                                        .inputWidth = value(inWidth),
                                        .inputHeight = value(inHeight),
                                        .outputWidth = value(outWidth),
                                        .outputHeight = value(outHeight),
                                        .splits = value(kSplits[seed % std::size(kSplits)]),
                                        .guards = static_cast<std::uint8_t>(seed / 4 % 4),
                                        .order = static_cast<std::uint16_t>(seed)};
      const std::string name = "seed-" + std::to_string(seed++);
      if (!fuzz::writeRecord(std::filesystem::path(argv[1]) / name, input, bytes)) return 1;
    }
  }
  return 0;
}
