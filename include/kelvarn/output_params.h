// The settings of stages 3 and 4.
//
// No kernel rescales the samples it reads, so every level, clamp and coefficient is in the units
// of the values it acts on. Each pixel (Y, D1, D2) of planes 0, 1 and 2 passes through:
//
//   1. highlight roll-off of D1 and D2                          with kHighlightRolloff
//   2. colour-difference decode to red, green and blue
//   3. the tone curve                                           without kDecodePlanes
//   4. gains, after clip recovery                               with kClipRecovery
//   5. the colour transform, blended with a second one          with kBlendTransforms
//   6. lutTable as a 1D table                                   with kSaturation or kLut3d
//   7. saturation, and expansion from video range               with kSaturation
//   8. the 3D table                                             with kLut3d
//   9. packing: by scaling if step 6 ran, else through lutTable
#pragma once

#include <cstddef>
#include <cstdint>

namespace kelvarn {

// The bits of OutputParams::flags; others are ignored.
enum OutputFlag : std::uint32_t {
  // The samples are decoded through decodeCurve before the pipeline, which skips its tone curve.
  // The direct kernels never decode: with this bit they take their planes as already decoded.
  // The bit also swaps the sites of planes 1 and 2 in the ratio-guided reconstruction.
  kDecodePlanes = 0x1,
  kHighlightRolloff = 0x2,
  kClipRecovery = 0x4,
  kBlendTransforms = 0x8,
  kInterpolateLut1d = 0x10,
  kSaturation = 0x80,
  kLut3d = 0x100,
  kBottomUp = 0x200,  // output row o goes to image row height - 1 - o
};

// The decoded kernels take every value but kChromaFull as subsampled; the direct kernels take
// every value above kChromaHalfHeight as that one.
enum ChromaLayout : std::uint8_t {
  kChromaFull = 0,
  kChromaHalf = 1,        // half width and half height
  kChromaHalfHeight = 2,  // full width and half height, rows half the pitch apart
};

// For guided upsampling: where in each 2 x 2 cell the sample of plane 1 stands. That of plane 2
// stands diagonally opposite.
enum ChromaSiting : std::uint32_t {
  kSitingLowerLeft = 0,
  kSitingUpperRight = 1,
  kSitingLowerRight = 2,
  kSitingUpperLeft = 3,
};

// Output rows per input row, filtered with a two-lobe Lanczos window.
enum VerticalScaleCode : std::uint32_t {
  kScaleNone = 0,
  kScale3Of4 = 1,
  kScale2Of3 = 2,
  kScale5Of8 = 3,
  kScale3Of5 = 4,
  kScale5Of9 = 5,
  kScale1Of2 = 6,
};

struct ScaleRatio {
  std::uint32_t denominator;  // input rows per group
  std::uint32_t numerator;    // output rows per group
};

constexpr ScaleRatio scaleRatio(std::uint32_t code) {
  constexpr ScaleRatio kRatios[] = {{1, 1}, {4, 3}, {3, 2}, {8, 5}, {5, 3}, {9, 5}, {2, 1}};
  return kRatios[code <= kScale1Of2 ? code : 0];
}

// The output height for an input height; rows beyond the last whole group make none.
constexpr std::int32_t scaleLength(std::int32_t length, std::uint32_t code) {
  const ScaleRatio ratio = scaleRatio(code);
  return length / static_cast<std::int32_t>(ratio.denominator) *
         static_cast<std::int32_t>(ratio.numerator);
}

// With Q(x) = quadA x^2 + quadB x + quadC:
//   plane 0 and the tone curve:  slope x + intercept below the threshold, Q(x) from there on;
//   planes 1 and 2:              (Q(threshold + 4|x|) - chromaZero) / 2, with the sign of x.
struct DecodeCurveParams {
  float slope, intercept, quadA, quadB, quadC, threshold, chromaZero;
};

// Raises the target channel, where it is near its top, toward an estimate made from the reference
// channel and the source channel. Channel numbers must be 0 to 2.
struct ClipRecoveryEntry {
  std::int16_t targetChannel;
  std::int16_t sourceChannel;
  float referenceWeight;
  float sourceWeight;
};
static_assert(sizeof(ClipRecoveryEntry) == 12);

// The output colours of red, green, blue, cyan, magenta and yellow; grey stays grey. The fourth
// float of each is not used.
using TransformVectors = float[6][4];

// For the pixels upper-left, upper-right, lower-left and lower-right of the corner where four
// 2 x 2 cells meet, four weights each of those cells; then four weights of a cell's own plane-0
// samples. Every list of four runs lower-left, lower-right, upper-right, upper-left. No weight
// may be negative and no list all zero.
using RebuildWeights = float[20];

inline constexpr int kLutEntries = 32768;

// The library only reads this block, so one serves every band of a frame at once.
struct OutputParams {
  TransformVectors transformVectors;
  TransformVectors altTransformVectors;
  RebuildWeights rebuildWeightsA;  // plane 1
  RebuildWeights rebuildWeightsB;  // plane 2
  std::uint32_t flags;             // OutputFlag bits
  std::uint32_t chromaSiting;      // a ChromaSiting

  // red = Y + B D1 + A D2, green = Y + B D1 + B D2, blue = Y + A D1 + B D2, each 0 to diffClamp.
  float diffCoeffA;
  float diffCoeffB;
  float diffClamp;

  DecodeCurveParams decodeCurve;
  float toneClamp;
  float gainClamp;   // not applied with kClipRecovery
  float ratioFloor;  // least denominator of the colour reconstructions: 1 to 32767
  float saturation;  // each channel c gains saturation * (red + green + blue - 3c)
  std::uint32_t packShift;
  float lutIndexScale;
  float rolloffBlack;
  float transformPedestal;
  float blackLevel;  // taken off plane 0 before it weighs a ratio
  float channelOffset[3];
  float channelGain[3];

  // Plane geometry, for the decoded and rebuilt kernels and the plane kernels.
  std::int32_t activeWidth;
  std::int32_t activeHeight;
  std::int32_t plane0OriginX;
  std::int32_t plane0OriginY;
  std::int32_t chromaWidth;  // without the borders
  std::uint32_t reserved;
  std::int32_t chromaOriginX;
  std::int32_t chromaOriginY;
  std::int32_t chromaFactorX;  // must be 2 wherever subsampled planes are placed by it
  std::int32_t chromaFactorY;  // likewise
  std::uint8_t chromaLayout;   // a ChromaLayout

  // A channel c is near its top by clamp(c * clipRampScale + clipRampOffset, 0, 1).
  float clipRampScale;
  float clipRampOffset;
  std::int32_t clipReferenceChannel;  // 0 to 2
  ClipRecoveryEntry clipRecovery[2];

  // The second transform's share is (1 - s' / s) * l * blendStrength. s is the saturation of the
  // main result less transformPedestal; s' is s * blendSatSlope + blendSatOffset above the knee
  // and s below it; l is clamp(channel sum * blendSumScale + blendSumOffset, 0, 1).
  float blendSumScale;
  float blendSumOffset;
  float blendSatSlope;
  float blendSatOffset;
  float blendStrength;
  float blendSatKnee;

  // With y = Y - rolloffBlack and t = clamp((y - rolloffStart) * rolloffScale, 0, 1), D1 and D2
  // move toward y times their target by clamp(t * rolloffWeightSlope + rolloffWeightOffset, 0, 1).
  float rolloffStart;
  float rolloffScale;
  float rolloffWeightOffset;
  float rolloffWeightSlope;
  float rolloffCbTarget;
  float rolloffCrTarget;

  std::uint32_t verticalScaleCode;  // a VerticalScaleCode; above 6 a kernel writes nothing

  // With kSaturation or kLut3d: the bits of floats, 1.0 being full scale, at position channel *
  // lutIndexScale. With neither, the output values themselves: for the float formats the bits of
  // floats, interpolated at that position; for the integer formats codes, at channel >> packShift.
  // 'rgba' and 'bgra' store an entry's low 8 bits, '16il' its low 16; the other 16-bit formats
  // saturate it as a signed number.
  std::uint32_t lutTable[kLutEntries];
};
static_assert(offsetof(OutputParams, altTransformVectors) == 0x060);
static_assert(offsetof(OutputParams, rebuildWeightsA) == 0x0C0);
static_assert(offsetof(OutputParams, rebuildWeightsB) == 0x110);
static_assert(offsetof(OutputParams, flags) == 0x160);
static_assert(offsetof(OutputParams, diffCoeffA) == 0x168);
static_assert(offsetof(OutputParams, decodeCurve) == 0x174);
static_assert(offsetof(OutputParams, toneClamp) == 0x190);
static_assert(offsetof(OutputParams, ratioFloor) == 0x198);
static_assert(offsetof(OutputParams, packShift) == 0x1A0);
static_assert(offsetof(OutputParams, rolloffBlack) == 0x1A8);
static_assert(offsetof(OutputParams, blackLevel) == 0x1B0);
static_assert(offsetof(OutputParams, channelGain) == 0x1C0);
static_assert(offsetof(OutputParams, activeWidth) == 0x1CC);
static_assert(offsetof(OutputParams, chromaOriginX) == 0x1E4);
static_assert(offsetof(OutputParams, chromaLayout) == 0x1F4);
static_assert(offsetof(OutputParams, clipRampScale) == 0x1F8);
static_assert(offsetof(OutputParams, clipRecovery) == 0x204);
static_assert(offsetof(OutputParams, blendSumScale) == 0x21C);
static_assert(offsetof(OutputParams, rolloffStart) == 0x234);
static_assert(offsetof(OutputParams, verticalScaleCode) == 0x24C);
static_assert(offsetof(OutputParams, lutTable) == 0x250);
static_assert(sizeof(OutputParams) == 0x20250);

}  // namespace kelvarn
