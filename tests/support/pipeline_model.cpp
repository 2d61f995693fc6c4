/*
 * Works out the bytes an output image should hold. modelImage runs throughStages, turns each
 * resulting channel into bits with packed and copies them into place. Bits in params.flags pick
 * the stages, but their order is fixed, as each works on what the one before it left. With 0x80 or
 * 0x100 set, the table lookup happens inside throughStages; otherwise it falls to packed. Each
 * fused multiply-add rounds once, so regrouping one can change a result's last bit.
 */
#include "support/pipeline_model.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace kelvarn::test {
namespace {

using std::fma;

// The second operand wins when either is NaN.
float lesser(float a, float b) { return a < b ? a : b; }
float greater(float a, float b) { return a > b ? a : b; }
// A NaN x comes out as high, since lesser hands back its second operand.
float clamped(float x, float high) { return greater(lesser(x, high), 0); }

// Moves both colour channels towards level times a target and passes p[0] through. With level 0.5,
// target 0.2, p[1] = 0.3 and w = 0.5 the result is 0.3 + 0.5 * (0.1 - 0.3) = 0.2.
Pixel rolledOff(Pixel p, const OutputParams& o) {
  const float level = p[0] - o.rolloffBlack;
  const float t = clamped((level - o.rolloffStart) * o.rolloffScale, 1);
  const float w = clamped(fma(o.rolloffWeightSlope, t, o.rolloffWeightOffset), 1);
  return {p[0], fma(fma(level, o.rolloffCbTarget, -p[1]), w, p[1]),
          fma(fma(level, o.rolloffCrTarget, -p[2]), w, p[2])};
}

Pixel toRgb(Pixel p, const OutputParams& o) {
  const auto mix = [&](float first, float second) {
    return clamped(fma(p[2], second, fma(p[1], first, p[0])), o.diffClamp);
  };
  return {mix(o.diffCoeffB, o.diffCoeffA), mix(o.diffCoeffB, o.diffCoeffB),
          mix(o.diffCoeffA, o.diffCoeffB)};
}

Pixel recovered(Pixel c, const OutputParams& o) {
  const auto ramp = [&](float x) { return clamped(fma(x, o.clipRampScale, o.clipRampOffset), 1); };
  // Read once, so the reference stays the same even if an entry rewrites that channel. Sources and
  // targets are read afresh, which makes the order of the entries matter.
  const float r = c[o.clipReferenceChannel];
  for (const ClipRecoveryEntry& e : o.clipRecovery) {
    const float t = c[e.targetChannel], s = c[e.sourceChannel];
    const float v = fma(-0.5f, ramp(s), 0.5f);
    const float estimate = fma((1 - v) * e.referenceWeight, r, e.sourceWeight * v * s);
    // A channel can be raised but not lowered: t = 0.8, estimate 1.0 and ramp(t) = 0.5 give 0.9.
    if (estimate > t) c[e.targetChannel] = fma(1 - ramp(t), t, ramp(t) * estimate);
  }
  return c;
}

Pixel transformed(Pixel c, const TransformVectors& vectors) {
  // The tests below exclude one another. Falling or equal channels match none of them, nor does a
  // pixel with a NaN, and keep this order.
  std::array order = {0, 1, 2};  // largest first
  if (c[2] > c[0] && c[0] >= c[1]) order = {2, 0, 1};
  if (c[1] >= c[2] && c[2] > c[0]) order = {1, 2, 0};
  if (c[2] > c[1] && c[1] > c[0]) order = {2, 1, 0};
  if (c[1] > c[0] && c[0] >= c[2]) order = {1, 0, 2};
  if (c[0] >= c[2] && c[2] > c[1]) order = {0, 2, 1};
  const auto [top, mid, low] = order;
  Pixel out;
  for (int k = 0; k < 3; ++k) {
    // Grey passes unchanged, as both differences are 0. For c = {0.2, 0.7, 0.4} the order is {1,
    // 2, 0} and the sum 0.2 + 0.3 * vectors[1][k] + 0.2 * vectors[3][k].
    out[k] =
        fma(c[mid] - c[low], vectors[3 + low][k], fma(c[top] - c[mid], vectors[top][k], c[low]));
  }
  return out;
}

Pixel blended(Pixel c, const OutputParams& o) {
  const Pixel x = transformed(c, o.altTransformVectors);
  Pixel z = transformed(c, o.transformVectors);
  const Pixel d = {z[0] - o.transformPedestal, z[1] - o.transformPedestal,
                   z[2] - o.transformPedestal};
  const float sum = greater((d[1] + d[0]) + d[2], 0.0001f);
  const float top = greater(d[0], greater(d[1], d[2])), low = lesser(d[0], lesser(d[1], d[2]));
  // Measures distance from grey: three equal channels give 0, {0.5, 0.25, 0.25} gives 0.25 and {1,
  // 0, 0} gives 1.
  const float s = fma(-low, 4.0f, top + sum) / sum * 0.5f;
  const float l = clamped(fma(sum, o.blendSumScale, o.blendSumOffset), 1);
  const float remapped = s > o.blendSatKnee ? fma(s, o.blendSatSlope, o.blendSatOffset) : s;
  // Comes to (1 - remapped / s) * l * blendStrength. Up to the knee remapped equals s, so the
  // share is 0 and z stands. The test on s avoids a division by zero.
  const float share = (1 - fma((s > 0 ? remapped / s : 1) - 1, l, 1.0f)) * o.blendStrength;
  for (int k = 0; k < 3; ++k) z[k] = fma(x[k] - z[k], share, z[k]);
  return z;
}

float lookedUp(float c, const OutputParams& o, bool interpolate) {
  const auto entry = [&](int i) { return std::bit_cast<float>(o.lutTable[i]); };
  // Interpolation also reads entry i + 1, so its cap is one lower. A NaN reads entry 0.
  const float x = lesser(greater(c * o.lutIndexScale, 0), interpolate ? 32766 : 32767);
  const int i = static_cast<int>(x);
  return interpolate ? fma(entry(i + 1) - entry(i), x - i, entry(i)) : entry(i);
}

Pixel saturated(Pixel c, float saturation) {
  Pixel out;
  for (int k = 0; k < 3; ++k) {
    const float v = fma((c[(k + 1) % 3] - c[k]) - (c[k] - c[(k + 2) % 3]), saturation, c[k]);
    out[k] = fma(v, std::bit_cast<float>(0x3F95A025u), std::bit_cast<float>(0xBD95A025u));
  }
  return out;
}

Pixel through3d(Pixel c, Lut3d lut) {
  constexpr int kAxesByCode[7][3] = {{2, 1, 0}, {1, 0, 2}, {2, 1, 0}, {1, 2, 0},
                                     {0, 2, 1}, {0, 1, 2}, {2, 0, 1}};
  std::array<std::size_t, 3> at;
  Pixel f;
  for (int k = 0; k < 3; ++k) {
    // The cap sits just below 1, so p stays under size - 1 and the corner one step up is still in
    // the table. This needs at least two entries per axis.
    const float p = clamped(c[k], std::bit_cast<float>(0x3F7FF972u)) * (lut.size - 1);
    at[k] = static_cast<std::size_t>(p);
    f[k] = p - at[k];
  }
  // Sorts the axes by falling fraction. Code 7 would need f[1] < f[0] < f[2] < f[1], so seven rows
  // are enough. For f = {0.2, 0.7, 0.4} the code is 3, the axes are {1, 2, 0} and the weights 0.3,
  // 0.3, 0.2, 0.2.
  const int* const axes = kAxesByCode[4 * (f[1] < f[0]) + 2 * (f[0] < f[2]) + (f[2] < f[1])];
  const float weights[] = {1 - f[axes[0]], f[axes[0]] - f[axes[1]], f[axes[1]] - f[axes[2]],
                           f[axes[2]]};
  for (int corner = 0; corner < 4; ++corner) {
    if (corner > 0) ++at[axes[corner - 1]];
    const float* const entry = lut.entries + 3 * ((at[0] * lut.size + at[1]) * lut.size + at[2]);
    for (int k = 0; k < 3; ++k) {
      c[k] = corner == 0 ? weights[0] * entry[k] : fma(weights[corner], entry[k], c[k]);
    }
  }
  return c;
}

Pixel throughStages(Pixel c, const OutputParams& o, Lut3d lut3d) {
  c = toRgb(o.flags & 0x2 ? rolledOff(c, o) : c, o);
  for (float& v : c) v = o.flags & 0x1 ? v : clamped(lumaCurve(v, o.decodeCurve), o.toneClamp);
  if (o.flags & 0x4) c = recovered(c, o);
  for (int k = 0; k < 3; ++k) {
    c[k] = fma(o.channelGain[k], c[k], o.channelOffset[k]);
    if (!(o.flags & 0x4)) c[k] = lesser(c[k], o.gainClamp);
  }
  c = o.flags & 0x8 ? blended(c, o) : transformed(c, o.transformVectors);
  if (!(o.flags & 0x180)) return c;
  for (float& v : c) v = lookedUp(v, o, o.flags & 0x10);
  if (o.flags & 0x80) c = saturated(c, o.saturation);
  return o.flags & 0x100 ? through3d(c, lut3d) : c;
}

std::uint32_t packed(float v, const OutputParams& o, ResourceFormat format) {
  const int bytes = bytesPerChannel(format);
  const bool direct = o.flags & 0x180;
  if (bytes == 4) return std::bit_cast<std::uint32_t>(direct ? v : lookedUp(v, o, true));
  const float full = bytes == 1 ? 255 : 65535;
  if (direct) return static_cast<std::uint32_t>(std::nearbyint(lesser(greater(v * full, 0), full)));

  // Here the value itself is the index, less its fraction and packShift low bits: 1000.9 with a
  // shift of 3 reads entry 125. The 64-bit type keeps a shift by 32 defined.
  const auto whole = static_cast<std::int64_t>(std::min<double>(greater(v, 0), 0x7FFFFFFF));
  const std::uint32_t entry =
      o.lutTable[std::min<std::int64_t>(whole >> std::min(o.packShift, 32u), 32767)];
  if (bytes == 1 || format == ResourceFormat::k16il) return entry;
  return std::clamp(static_cast<std::int32_t>(entry), 0, 65535);
}

}  // namespace

float lumaCurve(float x, const DecodeCurveParams& c) {
  return x < c.threshold ? fma(x, c.slope, c.intercept) : fma(fma(x, c.quadA, c.quadB), x, c.quadC);
}

float chromaCurve(float x, const DecodeCurveParams& c) {
  // u starts at the threshold, so chroma uses the quadratic coefficients alone; the sign of x
  // comes back in the last factor.
  const float u = std::abs(x * 4) + c.threshold;
  return (fma(u * u, c.quadA, fma(u, c.quadB, c.quadC)) - c.chromaZero) * (x < 0 ? -0.5f : 0.5f);
}

std::vector<std::uint8_t> modelImage(std::span<const Pixel> pixels, const OutputParams& params,
                                     ResourceFormat format, Lut3d lut3d) {
  const FormatInfo info = describeFormat(format);
  const std::uint32_t opaque = info.floatSamples ? std::bit_cast<std::uint32_t>(1.0f) : ~0u;
  std::vector<std::uint8_t> image(pixels.size() * info.pixelBytes);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const Pixel c = throughStages(pixels[i], params, lut3d);
    for (int k = 0; k < info.channels; ++k) {
      const std::uint32_t bits =
          k == 3 ? opaque : packed(c[info.blueFirst ? 2 - k : k], params, format);
      const std::size_t sample = info.planar ? k * pixels.size() + i : i * info.channels + k;
      // Takes the low bytes of bits on a little-endian machine, which shortens the all-ones fourth
      // channel to the sample's width.
      std::memcpy(&image[sample * info.channelBytes], &bits, info.channelBytes);
    }
  }
  return image;
}

}  // namespace kelvarn::test
