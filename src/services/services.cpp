// The entry point and the nine operations. They only select and forward.
#include "decode/dequant_tables.h"
#include "decode/tile_decoders.h"
#include "kelvarn/kelvarn.h"
#include "orient/converters.h"
#include "orient/resizer.h"
#include "output/kernels.h"

namespace kelvarn {
namespace {

// Hands the host kernels and converters chosen from the codes it passes in. The class has no
// fields and its methods are const, so no call depends on an earlier one and a single instance can
// serve every caller. Results leave as return values, except the dequantisation tables, which are
// written into the caller's own object.
class Services final : public KelvarnServices {
 public:
  std::uint32_t simdLevelTag() const override { return fourCharacterCode("avx2"); }

  const char* simdLevelName() const override { return "AVX2"; }

  void prepareDequant(DequantTables* tables, std::int32_t scale, const FrameHeader* header,
                      const DecodeSettings* settings) const override {
    const bool noise = settings->noiseEnabled != 0;
    buildDequantTables(*tables, scale, *header);
    // With noise off, both levels are passed as 0 and the header's levels are not read, but the
    // call is still made.
    buildNoiseAmplitudes(tables->noiseAmplitudes, noise ? getPrimaryNoiseLevel(*header) : 0.0f,
                         noise ? getSecondaryNoiseLevel(*header) : 0.0f);
  }

  TileDecodeKernel tileDecodeKernel(std::uint8_t flags, std::int32_t scale,
                                    const FrameHeader* header) const override {
    // Both branches dereference header, so it must not be null.
    return flags & kDecodeToSamples
               ? sampleDecoder(header->blockLayout, scale, edgeBytesPerEntry(*header))
               : coefficientDecoder(header->blockLayout, scale);
  }

  OutputKernel outputKernel(const void*, std::int32_t mode, std::int32_t variant,
                            ResourceFormat format) const override {
    // Tested first, so variant has no influence in direct mode.
    if (mode == kModeDirect) return bandKernel(OutputFamily::kDirect, format);
    if (mode == 1 && variant == 3) return nullptr;  // the interface has no kernel for this pair
    // Any variant other than kVariantDecoded falls to kRebuilt, unknown values included.
    return bandKernel(variant == kVariantDecoded ? OutputFamily::kDecoded : OutputFamily::kRebuilt,
                      format);
  }

  PlaneReconstructKernel planeReconstructKernel(std::uint8_t code) const override {
    return planeKernel(code);
  }

  ConvertFunction makeConverter(ResourceFormat format,
                                const OutputOrientation* orientation) const override {
    return converterFor(format, orientation->rotation, orientation->flip);
  }

  // The caller owns the returned resizer.
  std::unique_ptr<Resizer> makeResizer(const void* input, ImageSize inputSize, void* output,
                                       ImageSize outputSize, ResourceFormat format,
                                       std::int32_t splits) const override {
    return resizerFor(input, inputSize, output, outputSize, format, splits);
  }
};

}  // namespace
}  // namespace kelvarn

// Exported by the linker's list: cmake/exports.map, or cmake/exports.def on Windows.
extern "C" [[gnu::visibility("default")]] kelvarn::KelvarnServices* GetKelvarn() {
  // constinit makes the build fail if this object ever needs run-time initialisation. Each call
  // returns the same pointer, which the caller must not delete.
  static constinit kelvarn::Services services;
  return &services;
}
