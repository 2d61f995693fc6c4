// kelvarn-fuzz-output-seeds FOLDER: for every walk of every family, and for each scale code in
// each family, whole images with every buffer's guard after it and with every guard before it.
#include <filesystem>
#include <vector>

#include "output_seed.h"

namespace {

using namespace kelvarn;

struct Walk {
  int family;
  std::uint8_t chromaLayout;
  std::uint32_t siting, scaleCode;
};

std::vector<Walk> everyWalk() {
  std::vector<Walk> walks = {
      {0, kChromaFull, 0, 0}, {0, kChromaHalfHeight, 0, 0}, {0, 200, 0, 0},
      {1, kChromaFull, 0, 0}, {1, kChromaHalf, 0, 0},       {1, 7, 0, 0},
      {2, kChromaFull, 0, 0}, {2, kChromaHalf, 0, 0},       {0, kChromaFull, 0, 15}};
  for (std::uint32_t siting = 0; siting <= 4; ++siting)
    walks.push_back({0, kChromaHalf, siting, 0});
  for (std::uint32_t code = 1; code <= 6; ++code) {
    for (int family = 0; family < 3; ++family) walks.push_back({family, kChromaFull, 0, code});
  }
  return walks;
}

// Ordered so that each walk meets several of them.
constexpr std::uint32_t kFlags[] = {kSaturation,
                                    kDecodePlanes,
                                    kLut3d,
                                    kHighlightRolloff | kClipRecovery | kBlendTransforms,
                                    kInterpolateLut1d | kBottomUp,
                                    kDecodePlanes | kSaturation | kLut3d | kBottomUp,
                                    0,
                                    kClipRecovery | kSaturation,
                                    kLut3d | kInterpolateLut1d | kDecodePlanes};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 1;
  int number = 0;
  const std::vector<Walk> walks = everyWalk();
  for (int w = 0; w < static_cast<int>(walks.size()); ++w) {
    for (int variant = 0; variant < 4; ++variant) {
      fuzz::Seed seed;
      fuzz::Shape& shape = seed.shape;
      shape.kernel = walks[w].family;
      shape.format = number % 10;
      shape.width = 5 * number;
      shape.height = variant < 2 ? 4 : 16 * variant + 5;
      shape.cuts = variant % 2 ? 0x15 : 0;
      shape.guards = variant % 2 ? 0xFF : 0;
      shape.x = number % 8, shape.y = number / 2;
      shape.chromaX = number / 3, shape.chromaY = number / 5;
      shape.margin = number;
      // The far corner of the only cell is the table's last entry.
      shape.lut3dSize = variant < 2 ? 0 : number;
      OutputParams& params = *seed.params;
      params.flags = kFlags[(w + variant / 2) % std::size(kFlags)];
      params.chromaLayout = walks[w].chromaLayout;
      params.chromaSiting = walks[w].siting;
      params.verticalScaleCode = walks[w].scaleCode;
      const bool codes = !(params.flags & (kSaturation | kLut3d)) && shape.format % 10 < 6;
      if (codes) seed.useCodes();
      if (!fuzz::writeSeed(argv[1], number++, seed)) return 1;
    }
  }
  // A band of no rows at the end of a rebuilt image still writes the last row.
  fuzz::Seed last;
  last.shape.kernel = 2, last.shape.height = 2, last.shape.first = 3;
  return fuzz::writeSeed(argv[1], number, last) ? 0 : 1;
}
