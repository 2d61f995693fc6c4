// The thirty output kernels: one frame, which joins a family's walk to a format's pipeline.
#include "colour/pipeline.h"
#include "output/band.h"
#include "output/kernels.h"

namespace kelvarn {
namespace {

// Chooses the walk at run time from the family and the vertical scale. The format plays no part
// here, since it is already bound into band.image.
void walk(OutputFamily family, const Band& band) {
  const OutputParams& params = band.params;
  // This has to come before the next test, which would send an unknown code to walkScaled as if it
  // were a scale. The image is left untouched.
  if (params.verticalScaleCode > kScale1Of2) return;
  // Scaling overrides the family's own walk. The family then matters only for decoding: kDirect
  // does not ask for it, while kDecoded and kRebuilt make the same call, so their kernels act
  // alike here.
  if (params.verticalScaleCode != kScaleNone) {
    // With any other layout, the planes are those that a plane kernel has decoded already.
    return walkScaled(band, family != OutputFamily::kDirect && params.chromaLayout == kChromaFull &&
                                (params.flags & kDecodePlanes) != 0);
  }
  switch (family) {
    case OutputFamily::kDirect: return walkDirect(band);
    case OutputFamily::kDecoded: return walkDecoded(band);
    case OutputFamily::kRebuilt: return walkRebuilt(band);
  }
}

// One kernel, with family and format fixed at compile time so that a plain function pointer can
// stand for the pair. params and rect are dereferenced unconditionally and must point to objects.
template <OutputFamily Family, ResourceFormat Format>
void fillBand(std::uint8_t* out, const OutputParams* params, const std::uint16_t* plane0,
              const std::int16_t* plane1, const std::int16_t* plane2, const OutputRect* rect,
              std::uint16_t pitch, std::uint16_t firstRow, std::uint16_t rowCount,
              const float* lut3d, std::uint32_t lut3dSize) {
  // Two function pointers and a pixel size are all that the walks need to know of the format.
  // ImageWriter keeps its own copy.
  constexpr FormatPipeline kPipeline = {pixelPipelineInteger<Format>, pixelPipelineFloat<Format>,
                                        bytesPerElement(Format)};
  // The initialisers must stay in the order of Band's members, as C++ requires. Band refers to the
  // caller's params rather than copying them, so it is good only while they live, here for the
  // length of the walk. endRow is exclusive: firstRow 16 and rowCount 8 give 24. The sum is made
  // in int, so 65,535 + 1 gives 65,536 and does not wrap to 0 as 16 bits would.
  walk(Family, {.params = *params,
                .planes = {plane0, plane1, plane2},
                .pitch = pitch,
                .x = static_cast<int>(rect->x),
                .y = static_cast<int>(rect->y),
                .width = static_cast<int>(rect->width),
                .height = static_cast<int>(rect->height),
                .firstRow = firstRow,
                .endRow = firstRow + rowCount,
                .image = ImageWriter(out, *rect, kPipeline, *params, lut3d, lut3dSize)});
}

// Declared as OutputKernel, so a change to fillBand's parameters that does not match that type
// fails to compile here.
template <ResourceFormat Format>
constexpr OutputKernel outputKernelDirect = fillBand<OutputFamily::kDirect, Format>;
template <ResourceFormat Format>
constexpr OutputKernel outputKernelDecoded = fillBand<OutputFamily::kDecoded, Format>;
template <ResourceFormat Format>
constexpr OutputKernel outputKernelRebuilt = fillBand<OutputFamily::kRebuilt, Format>;

// A new format needs a constant in each of the three family groups and a row in kKernels; without
// the row, bandKernel cannot find it.
constexpr auto outputKernelDirectRgba = outputKernelDirect<ResourceFormat::kRgba>;
constexpr auto outputKernelDirectBgra = outputKernelDirect<ResourceFormat::kBgra>;
constexpr auto outputKernelDirect16il = outputKernelDirect<ResourceFormat::k16il>;
constexpr auto outputKernelDirect16al = outputKernelDirect<ResourceFormat::k16al>;
constexpr auto outputKernelDirect16la = outputKernelDirect<ResourceFormat::k16la>;
constexpr auto outputKernelDirect16pl = outputKernelDirect<ResourceFormat::k16pl>;
constexpr auto outputKernelDirectF32s = outputKernelDirect<ResourceFormat::kF32s>;
constexpr auto outputKernelDirectF32l = outputKernelDirect<ResourceFormat::kF32l>;
constexpr auto outputKernelDirectF32a = outputKernelDirect<ResourceFormat::kF32a>;
constexpr auto outputKernelDirectF32p = outputKernelDirect<ResourceFormat::kF32p>;

constexpr auto outputKernelDecodedRgba = outputKernelDecoded<ResourceFormat::kRgba>;
constexpr auto outputKernelDecodedBgra = outputKernelDecoded<ResourceFormat::kBgra>;
constexpr auto outputKernelDecoded16il = outputKernelDecoded<ResourceFormat::k16il>;
constexpr auto outputKernelDecoded16al = outputKernelDecoded<ResourceFormat::k16al>;
constexpr auto outputKernelDecoded16la = outputKernelDecoded<ResourceFormat::k16la>;
constexpr auto outputKernelDecoded16pl = outputKernelDecoded<ResourceFormat::k16pl>;
constexpr auto outputKernelDecodedF32s = outputKernelDecoded<ResourceFormat::kF32s>;
constexpr auto outputKernelDecodedF32l = outputKernelDecoded<ResourceFormat::kF32l>;
constexpr auto outputKernelDecodedF32a = outputKernelDecoded<ResourceFormat::kF32a>;
constexpr auto outputKernelDecodedF32p = outputKernelDecoded<ResourceFormat::kF32p>;

constexpr auto outputKernelRebuiltRgba = outputKernelRebuilt<ResourceFormat::kRgba>;
constexpr auto outputKernelRebuiltBgra = outputKernelRebuilt<ResourceFormat::kBgra>;
constexpr auto outputKernelRebuilt16il = outputKernelRebuilt<ResourceFormat::k16il>;
constexpr auto outputKernelRebuilt16al = outputKernelRebuilt<ResourceFormat::k16al>;
constexpr auto outputKernelRebuilt16la = outputKernelRebuilt<ResourceFormat::k16la>;
constexpr auto outputKernelRebuilt16pl = outputKernelRebuilt<ResourceFormat::k16pl>;
constexpr auto outputKernelRebuiltF32s = outputKernelRebuilt<ResourceFormat::kF32s>;
constexpr auto outputKernelRebuiltF32l = outputKernelRebuilt<ResourceFormat::kF32l>;
constexpr auto outputKernelRebuiltF32a = outputKernelRebuilt<ResourceFormat::kF32a>;
constexpr auto outputKernelRebuiltF32p = outputKernelRebuilt<ResourceFormat::kF32p>;

// byFamily is indexed by the numeric value of OutputFamily, so its order (direct, decoded,
// rebuilt) must match the enumerators, counted from 0.
struct FormatKernels {
  ResourceFormat format;
  OutputKernel byFamily[3];
};

// Rows are found by comparing the format, so their order is free, but the order inside each row is
// not. Swapping two kernels of a row would still compile, since they share one type, and would run
// the wrong walk.
constexpr FormatKernels kKernels[] = {
    {ResourceFormat::kRgba,
     {outputKernelDirectRgba, outputKernelDecodedRgba, outputKernelRebuiltRgba}},
    {ResourceFormat::kBgra,
     {outputKernelDirectBgra, outputKernelDecodedBgra, outputKernelRebuiltBgra}},
    {ResourceFormat::k16il,
     {outputKernelDirect16il, outputKernelDecoded16il, outputKernelRebuilt16il}},
    {ResourceFormat::k16al,
     {outputKernelDirect16al, outputKernelDecoded16al, outputKernelRebuilt16al}},
    {ResourceFormat::k16la,
     {outputKernelDirect16la, outputKernelDecoded16la, outputKernelRebuilt16la}},
    {ResourceFormat::k16pl,
     {outputKernelDirect16pl, outputKernelDecoded16pl, outputKernelRebuilt16pl}},
    {ResourceFormat::kF32s,
     {outputKernelDirectF32s, outputKernelDecodedF32s, outputKernelRebuiltF32s}},
    {ResourceFormat::kF32l,
     {outputKernelDirectF32l, outputKernelDecodedF32l, outputKernelRebuiltF32l}},
    {ResourceFormat::kF32a,
     {outputKernelDirectF32a, outputKernelDecodedF32a, outputKernelRebuiltF32a}},
    {ResourceFormat::kF32p,
     {outputKernelDirectF32p, outputKernelDecodedF32p, outputKernelRebuiltF32p}},
};

}  // namespace

// Searches the table row by row and gives nullptr for a format without a row, so the caller must
// test the result before calling it. The family is used as an index without a range check, and has
// to be one of the three.
OutputKernel bandKernel(OutputFamily family, ResourceFormat format) {
  for (const FormatKernels& kernels : kKernels) {
    if (kernels.format == format) return kernels.byFamily[static_cast<int>(family)];
  }
  return nullptr;
}

}  // namespace kelvarn
