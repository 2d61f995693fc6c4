// Writing first inputs of the output and plane targets, with settings under which every stage of
// the pipeline has an effect on 16-bit samples.
#pragma once

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "output_input.h"

namespace fuzz {

inline std::unique_ptr<kelvarn::OutputParams> typicalParams() {
  auto p = std::make_unique<kelvarn::OutputParams>();
  constexpr kelvarn::TransformVectors kPrimaries = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                                                    {0, 1, 1}, {1, 0, 1}, {1, 1, 0}};
  std::memcpy(p->transformVectors, kPrimaries, sizeof kPrimaries);
  std::memcpy(p->altTransformVectors, kPrimaries, sizeof kPrimaries);
  p->altTransformVectors[0][1] = p->altTransformVectors[4][2] = 0.2f;
  for (float& weight : p->rebuildWeightsA) weight = 0.25f;
  for (float& weight : p->rebuildWeightsB) weight = 0.3f;
  p->diffCoeffA = 0.7f, p->diffCoeffB = -0.25f, p->diffClamp = 65535;
  p->decodeCurve = {0.5f, 20, 1e-5f, 0.4f, 30, 700, 360};
  p->toneClamp = p->gainClamp = 65535;
  p->ratioFloor = 100, p->saturation = -0.1f, p->packShift = 1, p->lutIndexScale = 0.5f;
  p->rolloffBlack = 200, p->transformPedestal = 50, p->blackLevel = 100;
  for (int k = 0; k < 3; ++k) p->channelGain[k] = 1.1f, p->channelOffset[k] = -60;
  p->activeWidth = 1000;
  p->clipRampScale = 1e-4f, p->clipRampOffset = -5, p->clipReferenceChannel = 1;
  p->clipRecovery[0] = {0, 1, 1.3f, 1.2f};
  p->clipRecovery[1] = {2, 1, 1.1f, 1.4f};
  p->blendSumScale = 2e-5f, p->blendSumOffset = -0.1f, p->blendSatSlope = 0.5f;
  p->blendSatOffset = 0.1f, p->blendStrength = 0.9f, p->blendSatKnee = 0.2f;
  p->rolloffStart = 24000, p->rolloffScale = 4e-5f, p->rolloffWeightOffset = -0.1f;
  p->rolloffWeightSlope = 1.3f, p->rolloffCbTarget = 0.05f, p->rolloffCrTarget = -0.08f;
  return p;
}

struct Seed {
  Shape shape{};
  std::unique_ptr<kelvarn::OutputParams> params = typicalParams();
  // Floats from 0 to about 2 for the 1D table, or for the packers the codes 0, 1, 2 and so on.
  TableRecipe lut = {0, 0x8000, {}};
  TableRecipe lut3d = {0x3C000000, 0x10000, {}};

  void useCodes() { lut = {0, 1, {}}; }
};

// The samples run through the whole range, with 0 and 65535 among them. The plane target takes
// the table recipes as its first samples.
inline bool writeSeed(const std::filesystem::path& folder, int number, const Seed& seed) {
  std::ofstream file(folder / ("seed-" + std::to_string(number)), std::ios::binary);
  file.write(reinterpret_cast<const char*>(&seed.shape), sizeof seed.shape);
  file.write(reinterpret_cast<const char*>(seed.params.get()), kSettingsBytes);
  file.write(reinterpret_cast<const char*>(&seed.lut), sizeof seed.lut);
  file.write(reinterpret_cast<const char*>(&seed.lut3d), sizeof seed.lut3d);
  for (std::uint32_t k = 0; k < 509; ++k) {
    const auto sample = static_cast<std::uint16_t>(k % 7 == 0   ? 0
                                                   : k % 7 == 3 ? 0xFFFF
                                                                : k * 40503 >> 3);
    file.write(reinterpret_cast<const char*>(&sample), sizeof sample);
  }
  return file.flush().good();
}

}  // namespace fuzz
