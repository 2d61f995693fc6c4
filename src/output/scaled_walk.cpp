// The walk of every kernel that scales vertically: full-resolution planes, read at the rect.
#include "output/band.h"
#include "output/runs.h"
#include "output/vertical_resample.h"

namespace kelvarn {

void walkScaled(const Band& band, bool decode) {
  const auto resampleUnsigned = decode ? verticalResampleU16Decoded : verticalResampleU16;
  const auto resampleSigned = decode ? verticalResampleS16Decoded : verticalResampleS16;
  const int inputs = scaleRatio(band.params.verticalScaleCode).denominator;
  const int outputs = scaleRatio(band.params.verticalScaleCode).numerator;
  ResampledRows<std::uint16_t> plane0;
  ResampledRows<std::int16_t> plane1, plane2;

  for (int row = band.firstRow; row < band.endRow; row += inputs) {
    const int firstOutput = row / inputs * outputs;
    if (firstOutput >= band.image.height()) return;  // the rows after the last whole group
    const RowGroup group = {band.pitch, band.y + row, band.y, band.y + band.height - 1};
    forEachRun(band.width, kStepPixels, [&](int column, int count) {
      const SampleRows from = band.planes.advanced(band.x + column, band.x + column);
      resampleUnsigned(plane0, from.plane0, group, count, band.params);
      resampleSigned(plane1, from.plane1, group, count, band.params);
      resampleSigned(plane2, from.plane2, group, count, band.params);
      for (int j = 0; j < outputs; ++j) {
        band.image.write(firstOutput + j, column, {plane0.rows[j], plane1.rows[j], plane2.rows[j]},
                         count);
      }
    });
  }
}

}  // namespace kelvarn
