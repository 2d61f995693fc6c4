// The walk of every kernel that scales vertically: full-resolution planes, read at the rect.
#include "output/band.h"
#include "output/runs.h"
#include "output/vertical_resample.h"

namespace kelvarn {

namespace {

// Asks for part `part` of `parts` of the rows that the group before has not read; all at once
// would stall. Every filter reaches at least two rows into the next group.
void prefetchNewRows(const SampleRows& columns, const RowGroup& group, int inputs, int part,
                     int parts) {
  for (int k = part; k < inputs; k += parts) {
    const std::ptrdiff_t offset = std::min(group.row + 2 + k, group.lastValidRow) * group.pitch;
    prefetchLaterRun(columns.advanced(offset, offset));
  }
}

}  // namespace

void walkScaled(const Band& band, bool decode) {
  const auto resampleUnsigned = decode ? verticalResampleU16Decoded : verticalResampleU16;
  const auto resampleSigned = decode ? verticalResampleS16Decoded : verticalResampleS16;
  const int inputs = scaleRatio(band.params.verticalScaleCode).denominator;
  const int outputs = scaleRatio(band.params.verticalScaleCode).numerator;
  ResampledRows rows;

  for (int row = band.firstRow; row < band.endRow; row += inputs) {
    const int firstOutput = row / inputs * outputs;
    if (firstOutput >= band.image.height()) return;  // the rows after the last whole group
    const RowGroup group = {band.pitch, band.y + row, band.y, band.y + band.height - 1};
    forEachRun(band.width, kStepPixels, [&](int column, int count) {
      const SampleRows from = band.planes.advanced(band.x + column, band.x + column);
      resampleUnsigned(rows, &PixelBlock8::c0, from.plane0, group, count, band.params);
      resampleSigned(rows, &PixelBlock8::c1, from.plane1, group, count, band.params);
      resampleSigned(rows, &PixelBlock8::c2, from.plane2, group, count, band.params);
      for (int j = 0; j < outputs; ++j) {
        prefetchNewRows(from, group, inputs, j, outputs);
        band.image.write(firstOutput + j, column, firstPixels(rows[j], count));
      }
    });
  }
}

}  // namespace kelvarn
