// The direct kernels hand the pipeline samples as they are stored.
#include "output/band.h"
#include "output/guided.h"
#include "output/runs.h"

namespace kelvarn {
namespace {

void walkGuided(const Band& band) {
  // They stay 0 if the siting is unknown.
  alignas(32) std::int16_t plane1[kRunPixels] = {};
  alignas(32) std::int16_t plane2[kRunPixels] = {};
  for (int row = band.firstRow; row < band.endRow; ++row) {
    const int planeRow = band.y + row;
    forEachRun(band.width, kGuidedBlock, [&](int column, int count) {
      const int planeColumn = band.x + column;
      upsampleChromaGuided(plane1, plane2, band.planes, band.pitch, planeRow, planeColumn, count,
                           band.params);
      const std::uint16_t* const plane0 = band.planes.plane0 + planeRow * band.pitch + planeColumn;
      band.image.write(row, column, {plane0, plane1, plane2}, count);
    });
  }
}

// The colour planes have 1 / divisor of the rows and of the pitch.
void walkFullWidth(const Band& band, int divisor) {
  for (int row = band.firstRow; row < band.endRow; ++row) {
    const int planeRow = band.y + row;
    const SampleRows samples = band.planes.advanced(
        planeRow * band.pitch + band.x, planeRow / divisor * (band.pitch / divisor) + band.x);
    forEachRun(band.width, kStepPixels, [&](int column, int count) {
      prefetchLaterRun(samples.advanced(column, column));
      band.image.write(row, column, samples.advanced(column, column), count);
    });
  }
}

}  // namespace

void walkDirect(const Band& band) {
  switch (band.params.chromaLayout) {
    case kChromaFull: return walkFullWidth(band, 1);
    case kChromaHalf: return walkGuided(band);
    default: return walkFullWidth(band, 2);
  }
}

}  // namespace kelvarn
