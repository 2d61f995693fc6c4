/*
 * Builds a neutral set of output parameters: an identity matrix and curve, unit gains, and one
 * lookup table from 12-bit samples to bytes.
 */
#include "decoding/plain_params.h"

#include <algorithm>
#include <cstring>

namespace host {

using namespace kelvarn;

std::unique_ptr<OutputParams> makePlainParams() {
  constexpr TransformVectors kIdentity = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                                          {0, 1, 1}, {1, 0, 1}, {1, 1, 0}};
  // Bilinear between the cells, and the plain mean within each.
  constexpr RebuildWeights kBilinear = {3, 1, 3, 9, 1, 3, 9,     3,     9,     3,
                                        1, 3, 3, 9, 3, 1, 0.25f, 0.25f, 0.25f, 0.25f};
  constexpr int kWhite = 4095;

  // make_unique value-initialises, so a field that is not set below keeps its zero or its default.
  auto params = std::make_unique<OutputParams>();
  std::memcpy(params->transformVectors, kIdentity, sizeof kIdentity);
  // Both weight sets are equal, so choosing between them changes nothing.
  std::memcpy(params->rebuildWeightsA, kBilinear, sizeof kBilinear);
  std::memcpy(params->rebuildWeightsB, kBilinear, sizeof kBilinear);
  params->diffCoeffA = 1.5f;
  params->diffCoeffB = -0.5f;
  params->decodeCurve = {1, 0, 0, 0.5f, 0, 65536, 32768};
  params->diffClamp = params->toneClamp = params->gainClamp = kWhite;
  std::fill_n(params->channelGain, 3, 1.0f);
  // The samples are not linear light, so the ratios are kept gentle.
  params->blackLevel = -2048;
  params->ratioFloor = 64;
  for (int i = 0; i < kLutEntries; ++i) {
    // Rounds to the nearest byte: 2048 gives (522240 + 2047) / 4095 = 128. Entries past 4095 stay
    // at 255.
    params->lutTable[i] = (std::min(i, kWhite) * 255 + kWhite / 2) / kWhite;
  }
  return params;
}

}  // namespace host
