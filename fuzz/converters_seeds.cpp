// kelvarn-fuzz-converters-seeds FOLDER: every format and an unknown one, with every rotation and
// flip code and one above, in three bands: a third of the rows, five skipped, and the rest.
#include <iterator>
#include <string>

#include "converter_input.h"
#include "record.h"
#include "seed_formats.h"

int main(int argc, char** argv) {
  if (argc != 2) return 1;
  constexpr std::uint16_t kSizes[][2] = {{300, 70}, {33, 17}, {1, 1}, {71, 40},
                                         {0, 3},    {40, 5},  {5, 64}};
  int seed = 0;
  for (const kelvarn::ResourceFormat format : fuzz::kSeedFormats) {
    for (std::uint32_t code = 0; code < 25; ++code, ++seed) {
      const auto [width, height] = kSizes[seed % std::size(kSizes)];
      const fuzz::ConverterInput input = {
          .format = static_cast<std::uint32_t>(format),
          .rotation = code / 5,
          .flip = code % 5,
          .width = width,
          .height = height,
          .guards = static_cast<std::uint8_t>(seed % 4),
          .bands = {static_cast<std::uint8_t>(height / 3), 128 + 5, 127}};
      const std::string name = "seed-" + std::to_string(seed);
      if (!fuzz::writeRecord(std::filesystem::path(argv[1]) / name, input)) return 1;
    }
  }
  return 0;
}
