// The decoded and the rebuilt kernels, which find the planes by the geometry in OutputParams and
// hand the pipeline floats.
#include "colour/decode_curve.h"
#include "output/band.h"
#include "output/ratio_guided.h"
#include "output/rebuild.h"
#include "output/runs.h"

namespace kelvarn {
namespace {

[[gnu::flatten]] void writeDecoded(const Band& band, int row, int column, SampleRows samples,
                                   int count) {
  const DecodeCurve curve(band.params.decodeCurve);
  RunBuffer buffer;
  for (int x = 0; x < count; x += kStepPixels) {
    decodeCurveRow16(&buffer[x / kBlockPixels], samples.advanced(x, x), curve);
  }
  band.image.write(row, column, firstPixels(buffer, count));
}

void walkFullResolution(const Band& band, int columns) {
  const OutputParams& params = band.params;
  for (int row = band.firstRow; row < band.endRow; ++row) {
    const std::ptrdiff_t start = (params.plane0OriginY + row) * band.pitch + params.plane0OriginX;
    forEachRun(columns, kStepPixels, [&](int column, int count) {
      const SampleRows samples = band.planes.advanced(start + column, start + column);
      prefetchLaterRun(samples);
      if (params.flags & kDecodePlanes) {
        writeDecoded(band, row, column, samples, count);
      } else {
        band.image.write(row, column, samples, count);
      }
    });
  }
}

// The cell that holds column 0 of the even output row `row`.
CellPosition firstCellOf(const Band& band, int row) {
  const OutputParams& params = band.params;
  const CellPosition planes = {band.planes, band.pitch,
                               params.chromaWidth + std::ptrdiff_t{2} * params.chromaOriginX};
  return planes.moved(params.plane0OriginX, params.plane0OriginY + row, params.chromaOriginX,
                      params.chromaOriginY + row / params.chromaFactorY);
}

}  // namespace

void walkDecoded(const Band& band) {
  // The first block is always written whole, even where it reaches beyond the second's start.
  const int columns = std::max(activeColumns(band.width, band.params.activeWidth, 1),
                               std::min(band.width, kStepPixels));
  if (band.params.chromaLayout == kChromaFull) return walkFullResolution(band, columns);

  const PairReconstruction reconstruct = ratioGuidedReconstruction(band.params);
  for (int row = band.firstRow; row < band.endRow; row += 2) {
    reconstructRowPair(
        reconstruct, firstCellOf(band, row), columns, band.params,
        [&](int second, int column, PixelRun run) { band.image.write(row + second, column, run); });
  }
}

// A rebuild makes the two rows where two rows of cells meet. So each step gives the row above its
// own too, and the image takes one step more than it has rows of cells.
void walkRebuilt(const Band& band) {
  // The first two blocks are always written.
  const int columns = activeColumns(band.width, band.params.activeWidth, kStepPixels + 1);
  const PairReconstruction rebuild = chromaRebuild(band.params, RebuildStart::kAtSecondCell);
  const int end = band.endRow == band.height ? band.endRow + 2 : band.endRow;
  for (int step = band.firstRow; step < end; step += 2) {
    reconstructRowPair(rebuild, firstCellOf(band, step).moved(-2, -2, -1, -1), columns, band.params,
                       [&](int second, int column, PixelRun run) {
                         const int row = step - 1 + second;
                         if (row >= 0 && row < band.height) band.image.write(row, column, run);
                       });
  }
}

}  // namespace kelvarn
