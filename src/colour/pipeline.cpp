#include "colour/pipeline.h"

#include "colour/clip_recovery.h"
#include "colour/lut1d.h"
#include "colour/lut3d.h"
#include "colour/stages.h"
#include "colour/tetrahedral.h"

namespace kelvarn {
namespace {

// One pass over the run. Knowing that the run is not the parameters, the compiler broadcasts them
// before the loop.
template <auto... Stages>
[[gnu::flatten, gnu::noinline]] void apply(PixelRun run, const OutputParams& __restrict params) {
  for (PixelBlock8& stored : run) {
    PixelBlock8 block = stored;
    ((block = Stages(block, params)), ...);
    stored = block;
  }
}

}  // namespace

void loadRun(PixelRun run, const SampleRows& samples) {
  const SampleRows from = samples;
  for (std::size_t i = 0; i < run.size(); ++i) run[i] = loadBlock(from, i * kBlockPixels);
}

void runColourStages(const PixelPipelineContext& context, PixelRun run) {
  const OutputParams& params = context.params;
  const auto has = [&](OutputFlag flag) { return (context.flags & flag) != 0; };

  if (has(kHighlightRolloff)) apply<rollOffHighlights>(run, params);
  apply<decodeDifferences>(run, params);
  // This one switch is read from the block itself, every other from the kernel's copy of flags.
  if ((params.flags & kDecodePlanes) == 0) apply<applyToneCurve>(run, params);
  (has(kClipRecovery) ? apply<recoverClippedChannels> : apply<applyGains, clampGains>)(run, params);
  (has(kBlendTransforms) ? apply<blendTransforms> : apply<transformColours>)(run, params);
  if (!context.usesLut1d()) return;

  // The 1D table takes its scale from the block; the packers take theirs from the context.
  (has(kInterpolateLut1d) ? lookUpInterpolated : lookUpNearest)(run, context.lut1d,
                                                                params.lutIndexScale);
  if (has(kSaturation)) apply<adjustSaturation, expandVideoRange>(run, params);
  if (has(kLut3d)) apply3dLut(run, context.lut3d, context.lut3dSize);
}

}  // namespace kelvarn
