// Guided upsampling: half-size colour planes to full size. A sample between two stored ones lies as
// far from one to the other as plane 0 does there, so colour edges stay where plane 0 has them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "colour/pixel_block.h"
#include "kelvarn/output_params.h"

namespace kelvarn {

inline constexpr int kGuidedBlock = 32;

// Writes `count` samples, whole blocks, of plane row `row` from the even column `column` on.
// `planes` is column 0 of row 0; the colour planes have half the pitch. Writes nothing for a
// chromaSiting above 3.
void upsampleChromaGuided(std::int16_t* out1, std::int16_t* out2, const SampleRows& planes,
                          std::ptrdiff_t pitch, int row, int column, int count,
                          const OutputParams& params);

}  // namespace kelvarn
