// kelvarn-fuzz-planes-seeds FOLDER: every plane-reconstruction code on whole planes, with and
// without kDecodePlanes and in every siting, with every buffer's guard after it and with every
// guard before it.
#include "output_seed.h"

int main(int argc, char** argv) {
  if (argc != 2) return 1;
  int number = 0;
  for (std::uint8_t code = 1; code <= 3; ++code) {
    for (std::uint32_t siting = 0; siting <= (code == 1 ? 4u : 0u); ++siting) {
      for (int variant = 0; variant < 8; ++variant) {
        fuzz::Seed seed;
        fuzz::Shape& shape = seed.shape;
        shape.kernel = code - 1;
        shape.width = 3 * number;
        shape.height = 3 + number / 2;
        // Odd and even first rows for guided upsampling; for the rebuild, a band of no rows at
        // the end of the area, which writes the two rows after it.
        if (variant >= 4) shape.first = code == 3 ? 1 + shape.height % 6 : 1;
        shape.cuts = variant % 4 == 2 ? 0x0B : 0;
        shape.guards = variant % 2 ? 0xFF : 0;
        shape.x = number, shape.y = number / 3, shape.chromaX = number / 2;
        shape.margin = number;
        seed.params->flags = variant % 4 < 2 ? 0 : kelvarn::kDecodePlanes;
        seed.params->chromaSiting = siting;
        if (!fuzz::writeSeed(argv[1], number++, seed)) return 1;
      }
    }
  }
  return 0;
}
