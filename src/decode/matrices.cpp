// The built-in matrices: three families, each of four primary and four secondary matrices.
//
// Matrix 0 is flat. Of matrices 1 to 3 the format fixes only the rows written out below and the
// ranges. The rest is this library's own rule; a stream quantised with other values needs them
// replaced here, and nowhere else.
#include "decode/matrices.h"

#include <algorithm>
#include <array>

#include "simd/constexpr_math.h"

namespace kelvarn {
namespace {

constexpr int kFamilies = 3;
constexpr int kMatricesPerFamily = 4;
constexpr int kFinestEntry = 33;

using Matrix = std::array<std::int16_t, kMaxBlockCoefficients>;
using Family = std::array<Matrix, kMatricesPerFamily>;

// Each family has the coded block shapes of the layout it goes with.
constexpr BlockGeometry familyGeometry(int family) { return blockGeometry(0, family + 1); }

// Matrix 1 of family 0 is the pattern of all others. Its rows 2 to 6 run evenly from 1 to 7.
constexpr double primaryPattern(int h, int v) {
  constexpr int kRow0[8] = {38, 34, 33, 46, 64, 64, 64, 64};
  constexpr int kRow1[8] = {38, 38, 42, 52, 64, 64, 64, 64};
  constexpr int kRow7[8] = {64, 64, 84, 84, 84, 84, 84, 84};
  return v == 0 ? kRow0[h] : kRow1[h] + (kRow7[h] - kRow1[h]) * (v - 1) / 6.0;
}

// A step down is as high a frequency as two steps across.
constexpr double secondaryPattern(int h, int v) {
  constexpr int kRow0[8] = {36, 33, 36, 44, 50, 68, 80, 80};
  return kRow0[std::min(h + 2 * v, 7)];
}

// Matrix 3 stretches the pattern's range of 33 to 84 over 66 to 212, and matrix 2 lies half way.
constexpr double coarsen(double entry, int matrix) {
  if (matrix == 0) return kFinestEntry;
  const double coarsest = 66 + (entry - kFinestEntry) * (212 - 66) / (84 - kFinestEntry);
  return entry + (coarsest - entry) * (matrix - 1) / 2;
}

// Other families take the pattern at the same relative frequency, scaled as the coefficients are:
// by the root of the primary block's area. That gives the flat entries 33, 50 and 35.
constexpr Family makeFamily(int family, BlockShape (BlockGeometry::*kind)() const,
                            double (*pattern)(int, int)) {
  const BlockShape shape = (familyGeometry(family).*kind)();
  const BlockShape base = (familyGeometry(0).*kind)();
  const double gain = math::sqrt(familyGeometry(family).primary().size() / 64.0);
  Family matrices{};
  for (int matrix = 0; matrix < kMatricesPerFamily; ++matrix) {
    for (int i = 0; i < shape.size(); ++i) {
      const int h = i % shape.width * base.width / shape.width;
      const int v = i / shape.width * base.height / shape.height;
      matrices[matrix][i] =
          static_cast<std::int16_t>(math::round(coarsen(pattern(h, v), matrix) * gain));
    }
  }
  return matrices;
}

using Families = std::array<Family, kFamilies>;

constexpr Families makeFamilies(BlockShape (BlockGeometry::*kind)() const,
                                double (*pattern)(int, int)) {
  return {makeFamily(0, kind, pattern), makeFamily(1, kind, pattern), makeFamily(2, kind, pattern)};
}

constexpr Families kPrimaryMatrices = makeFamilies(&BlockGeometry::primary, primaryPattern);
constexpr Families kSecondaryMatrices = makeFamilies(&BlockGeometry::secondary, secondaryPattern);

const std::int16_t* builtInMatrix(const Families& families, int family, int indexField) {
  if (family >= kFamilies || indexField > kMatricesPerFamily) return nullptr;
  return families[family][std::max(indexField - 1, 0)].data();
}

BlockGeometry matrixGeometry(const FrameHeader& header) {
  if (header.blockLayout == 0) return blockGeometry(0, 0);
  return matrixFamily(header) < kFamilies ? familyGeometry(matrixFamily(header)) : BlockGeometry{};
}

}  // namespace

const std::int16_t* primaryMatrix(const FrameHeader& header) {
  if (header.blockLayout == 0) return header.customPrimaryMatrix;
  return builtInMatrix(kPrimaryMatrices, matrixFamily(header), header.matrixIndices & 7);
}

const std::int16_t* secondaryMatrix(const FrameHeader& header) {
  if (header.blockLayout == 0) return header.customSecondaryMatrix;
  return builtInMatrix(kSecondaryMatrices, matrixFamily(header), header.matrixIndices >> 4 & 7);
}

BlockShape primaryMatrixShape(const FrameHeader& header) {
  return matrixGeometry(header).primary();
}

BlockShape secondaryMatrixShape(const FrameHeader& header) {
  return matrixGeometry(header).secondary();
}

}  // namespace kelvarn
