/*
 * Draws settings for the output kernels, runs a kernel over one band into a guarded buffer, and
 * compares images. The values come from the caller's Random, so adding or moving a draw changes
 * what later draws give for the same seed. renderBand gets its kernel from kernelOf and returns a
 * copy of the bytes, which sameImage reads as bytes or as floats according to the format.
 */
#include "support/output_fixture.h"

#include <bit>

namespace kelvarn::test {
namespace {

void randomiseTransform(Random& random, TransformVectors& vectors) {
  for (int i = 0; i < 6; ++i) {
    // The first three vectors lie near the rows of an identity matrix, and the last three near its
    // reverse, with 0 on the diagonal and 1 elsewhere: vectors[4] is about 1, 0, 1. Each element
    // moves by up to 0.3.
    for (int k = 0; k < 3; ++k)
      vectors[i][k] = ((i % 3 == k) == (i < 3)) + random.real(-0.3f, 0.3f);
    // Arithmetic that took in this fourth element would give NaN.
    vectors[i][3] = NAN;
  }
}

void randomiseStages(Random& random, OutputParams& p) {
  // Within 20 % of the value, and with its sign kept.
  const auto about = [&](float value) { return value * random.real(0.8f, 1.2f); };
  p.diffCoeffA = about(0.7f), p.diffCoeffB = about(-0.25f), p.diffClamp = about(4000);
  // The draws in a braced list are made from left to right, so they repeat for a seed. The 700 is
  // not varied.
  p.decodeCurve = {about(0.5f), about(20), about(1e-4f), about(0.4f), about(30), 700, about(360)};
  p.toneClamp = about(3400), p.gainClamp = about(3400);
  p.saturation = about(-0.1f), p.lutIndexScale = about(10);
  for (int k = 0; k < 3; ++k) p.channelGain[k] = about(1.1f), p.channelOffset[k] = about(-60);
  p.clipRampScale = about(1e-3f), p.clipRampOffset = about(-1.5f);
  p.clipReferenceChannel = random.between(0, 2);
  for (ClipRecoveryEntry& entry : p.clipRecovery) {
    // Both integers stay within 0 to 2 and are drawn apart, so they can be equal.
    entry = {static_cast<std::int16_t>(random.between(0, 2)),
             static_cast<std::int16_t>(random.between(0, 2)), about(1.3f), about(1.3f)};
  }
  p.transformPedestal = about(50), p.blendSumScale = about(2e-4f), p.blendSumOffset = about(-0.1f);
  p.blendSatSlope = about(0.5f), p.blendSatOffset = about(0.1f), p.blendSatKnee = about(0.2f);
  p.blendStrength = about(0.9f);
  p.rolloffBlack = about(200), p.rolloffStart = about(1500), p.rolloffScale = about(6e-4f);
  p.rolloffWeightOffset = about(-0.1f), p.rolloffWeightSlope = about(1.3f);
  p.rolloffCbTarget = about(0.05f), p.rolloffCrTarget = about(-0.08f);
}

}  // namespace

std::unique_ptr<OutputParams> randomParams(Random& random) {
  auto params = std::make_unique<OutputParams>();
  randomiseTransform(random, params->transformVectors);
  randomiseTransform(random, params->altTransformVectors);
  randomiseStages(random, *params);
  for (float& weight : params->rebuildWeightsA) weight = random.real(0.05f, 0.5f);
  for (float& weight : params->rebuildWeightsB) weight = random.real(0.05f, 0.5f);
  params->blackLevel = random.real(-100, 300);
  params->ratioFloor = random.real(100, 600);
  params->chromaFactorX = params->chromaFactorY = 2;
  for (int i = 0; i < kLutEntries; ++i) {
    // The table's elements are 32-bit words, so each float is stored by its bit pattern. Entry
    // 3000 is 0.1, moved by up to 0.05.
    params->lutTable[i] = std::bit_cast<std::uint32_t>(i / 30000.0f + random.real(-0.05f, 0.05f));
  }
  return params;
}

// The family becomes two flags: false and false for kDirect, true and false for kDecoded, true and
// true for kRebuilt.
OutputKernel kernelOf(Family family, ResourceFormat format) {
  return library().outputKernel(nullptr, family != Family::kDirect, family == Family::kRebuilt,
                                format);
}

std::vector<std::uint8_t> renderBand(Family family, ResourceFormat format,
                                     const OutputParams& params, const RandomPlanes& planes,
                                     OutputRect rect, int firstRow, int rowCount, Lut3d lut3d,
                                     Guard guard) {
  // Room for the whole scaled height, not just the band, so rows that the kernel leaves alone
  // still hold kUntouched in the result.
  const std::size_t rows = scaleLength(rect.height, params.verticalScaleCode);
  const Guarded<std::uint8_t> image(rows * rect.width * bytesPerPixel(format), guard);
  // plane() gives the address of sample 0, which can lie outside the window that may be read.
  kernelOf(family, format)(image.data(), &params, planes.plane0.plane(), planes.plane1.plane(),
                           planes.plane2.plane(), &rect, planes.pitch, firstRow, rowCount,
                           lut3d.entries, lut3d.size);
  // Copied out here, because the guarded pages go when the function returns.
  return image.contents();
}

std::vector<Pixel> everyPixel(int width, int height, const std::function<Pixel(int, int)>& value) {
  std::vector<Pixel> pixels;
  // At a width of 4, i = 6 calls value(2, 1). An empty picture never enters the loop, so a width
  // of 0 does not divide.
  for (int i = 0; i < width * height; ++i) pixels.push_back(value(i % width, i / width));
  return pixels;
}

testing::AssertionResult sameImage(const std::vector<std::uint8_t>& actual,
                                   const std::vector<std::uint8_t>& expected, ResourceFormat format,
                                   double tolerance) {
  // Formats without float samples have to match byte for byte; the tolerance applies to floats
  // alone.
  if (!describeFormat(format).floatSamples) return sameValues<std::uint8_t>(actual, expected);
  const auto floats = [](const std::vector<std::uint8_t>& bytes) {
    return std::span(reinterpret_cast<const float*>(bytes.data()), bytes.size() / 4);
  };
  return sameValues(floats(actual), floats(expected), tolerance);
}

}  // namespace kelvarn::test
