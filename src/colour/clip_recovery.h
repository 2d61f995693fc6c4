// Estimating clipped channels from the others.
#pragma once

#include <array>

#include "colour/stages.h"

namespace kelvarn {

// The second entry sees what the first has raised, but the reference is the input's for both.
inline PixelBlock8 recoverClippedChannels(PixelBlock8 block, const OutputParams& params) {
  const auto nearTop = [&](F32x8 x) {
    return ramp(x, params.clipRampScale, params.clipRampOffset);
  };
  std::array<F32x8, 3> channels = {block.c0, block.c1, block.c2};
  const F32x8 reference = channels[params.clipReferenceChannel];
  for (const ClipRecoveryEntry& entry : params.clipRecovery) {
    const F32x8 target = channels[entry.targetChannel];
    const F32x8 source = channels[entry.sourceChannel];
    const F32x8 trust = negMulAdd(kHalf, nearTop(source), kHalf);
    const F32x8 estimate = mulAdd((kOne - trust) * all(entry.referenceWeight), reference,
                                  all(entry.sourceWeight) * trust * source);
    const F32x8 weight = nearTop(target);
    const F32x8 raised = mulAdd(kOne - weight, target, weight * estimate);
    channels[entry.targetChannel] = blend(target, raised, estimate > target);
  }
  return applyGains({channels[0], channels[1], channels[2]}, params);
}

}  // namespace kelvarn
