// The output kernels, against OpenColorIO on a chain of the same steps, and the plane kernels.
#include <OpenColorIO/OpenColorIO.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>

#include "decoding/plain_params.h"
#include "decoding/plane.h"
#include "suite.h"
#include "system/rounding.h"

namespace bench {
namespace {

using namespace kelvarn;
namespace ocio = OCIO_NAMESPACE;

// Subsampled planes get half this border, so one offset in pixels finds the picture in both kinds.
// The origins in Scene and the rect in outputKernel must keep to it.
constexpr int kBorder = 16;
constexpr int kGridSize = 33;

float transfer(int entry) { return std::pow(entry / (kLutEntries - 1.0f), 0.8f); }

// Each result is seven parts its own channel and one part the next, over 8 * 32 = 256, so that the
// largest indices reach exactly 1. For r = 32 and g = 0, red is (224 / 256)^0.9, about 0.89. Greys
// stay grey, as all three results are then equal.
std::array<float, 3> look(int r, int g, int b) {
  const auto bend = [](int own, int other) {
    return std::pow((7 * own + other) / (8.0f * (kGridSize - 1)), 0.9f);
  };
  return {bend(r, g), bend(g, b), bend(b, r)};
}

// 16-bit RGBA in and out, which the processor takes without a conversion of its own.
Work openColorIo(const host::Picture& picture, bool with3d) {
  const auto chain = ocio::GroupTransform::Create();
  // Each row sums to 1, so greys pass unchanged: a spill of -0.05 gives 1.1 - 0.05 - 0.05. The
  // fourth row and column leave alpha alone.
  const auto appendMatrix = [&](double spill) {
    const double own = 1 - 2 * spill;
    const double values[16] = {own,   spill, spill, 0, spill, own, spill, 0,
                               spill, spill, own,   0, 0,     0,   0,     1};
    const auto matrix = ocio::MatrixTransform::Create();
    matrix->setMatrix(values);
    chain->appendTransform(matrix);
  };
  // The first matrix has a negative spill and can leave the range, as pure red becomes (1.1,
  // -0.05, -0.05). This step brings the values back to 0 to 1 before the second matrix.
  const auto clamp = ocio::RangeTransform::Create();
  clamp->setMinInValue(0), clamp->setMinOutValue(0), clamp->setMaxInValue(1),
      clamp->setMaxOutValue(1);
  const auto table = ocio::Lut1DTransform::Create(kLutEntries, false);
  for (int i = 0; i < kLutEntries; ++i) table->setValue(i, transfer(i), transfer(i), transfer(i));

  appendMatrix(-0.05);
  chain->appendTransform(clamp);
  appendMatrix(-0.1);
  chain->appendTransform(table);
  appendMatrix(0.05);
  if (with3d) {
    const auto cube = ocio::Lut3DTransform::Create(kGridSize);
    cube->setInterpolation(ocio::INTERP_TETRAHEDRAL);
    // Blue runs fastest, in the order in which Scene lays out its own table: i = 1200 is r = 1, g
    // = 3, b = 12, as 1089 + 99 + 12.
    for (int i = 0; i < kGridSize * kGridSize * kGridSize; ++i) {
      const int r = i / kGridSize / kGridSize, g = i / kGridSize % kGridSize, b = i % kGridSize;
      const auto [red, green, blue] = look(r, g, b);
      cube->setValue(r, g, b, red, green, blue);
    }
    chain->appendTransform(cube);
  }
  const auto processor = ocio::Config::CreateRaw()->getProcessor(chain)->getOptimizedCPUProcessor(
      ocio::BIT_DEPTH_UINT16, ocio::BIT_DEPTH_UINT16, ocio::OPTIMIZATION_DEFAULT);

  std::vector<std::uint16_t> in(picture.bytes.begin(), picture.bytes.end());
  // 257 takes 255 to exactly 65535, by repeating the byte in both halves; a shift by 8 would stop
  // at 65280.
  for (std::uint16_t& sample : in) sample *= 257;
  return [=, out = std::vector<std::uint16_t>(in.size())]() mutable {
    constexpr auto kAuto = ocio::AutoStride;
    constexpr auto kDepth = ocio::BIT_DEPTH_UINT16;
    // The descriptors hold raw pointers into the closure's own vectors, so they are made anew in
    // each pass. Ones made beforehand would still point at the old buffers after the closure is
    // copied.
    const ocio::PackedImageDesc from(in.data(), kWidth, kHeight, 4, kDepth, kAuto, kAuto, kAuto);
    ocio::PackedImageDesc to(out.data(), kWidth, kHeight, 4, kDepth, kAuto, kAuto, kAuto);
    processor->apply(from, to);
  };
}

// The order of the members matters, since measurements below fill them by position, as in {0x1,
// kChromaHalf}.
struct Settings {
  std::uint32_t flags = 0;
  ChromaLayout chroma = kChromaFull;
  VerticalScaleCode verticalScale = kScaleNone;
  ResourceFormat format = ResourceFormat::kRgba;
};

// The picture as planes, with settings that spread its values over the whole of both tables.
struct Scene {
  Scene(const host::Picture& picture, const Settings& settings) : params(host::makePlainParams()) {
    fillPlanes(picture, settings.chroma == kChromaFull ? 1 : 2);
    params->flags = settings.flags;
    params->chromaLayout = settings.chroma;
    params->verticalScaleCode = settings.verticalScale;
    params->activeWidth = kWidth, params->activeHeight = kHeight, params->chromaWidth = kWidth / 2;
    params->plane0OriginX = params->plane0OriginY = kBorder;
    params->chromaOriginX = params->chromaOriginY = kBorder / 2;
    params->chromaFactorX = params->chromaFactorY = 2;
    params->gainClamp = kLutEntries - 1;
    std::fill_n(params->channelGain, 3, 8.0f);
    params->lutIndexScale = 1;
    params->saturation = -0.05f;
    for (int i = 0; i < kLutEntries; ++i) {
      // An entry holds a float's bits when saturation or the 3D table is on, and otherwise a whole
      // number from 0 to 255. The last entry, 1, is thus stored as 0x3F800000 or as 255.
      params->lutTable[i] =
          settings.flags & (kSaturation | kLut3d)
              ? std::bit_cast<std::uint32_t>(transfer(i))
              : static_cast<std::uint32_t>(host::roundHalfAway(255 * transfer(i)));
    }
    for (int i = 0; i < kGridSize * kGridSize * kGridSize; ++i) {
      const auto entry = look(i / kGridSize / kGridSize, i / kGridSize % kGridSize, i % kGridSize);
      lut3d.insert(lut3d.end(), entry.begin(), entry.end());
    }
  }

  // With a factor of 2, four pixels share a colour cell and the last one written, at odd x and y,
  // stays; nothing is averaged. White gives 4080, 0, 0 and pure red 1020, 0, 2040. The picture
  // must cover kWidth by kHeight.
  void fillPlanes(const host::Picture& picture, int factor) {
    plane0 = {{kWidth, kHeight}, kBorder};
    plane1 = plane2 = {{kWidth / factor, kHeight / factor}, kBorder / factor};
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const std::uint8_t* const rgb = picture.at(x, y);
        *plane0.at(x, y) = 4 * (rgb[0] + 2 * rgb[1] + rgb[2]);
        *plane1.at(x / factor, y / factor) = 8 * (rgb[2] - rgb[1]);
        *plane2.at(x / factor, y / factor) = 8 * (rgb[0] - rgb[1]);
      }
    }
  }

  // This pointer keeps a Scene from being copied. Work is a std::function, which needs a copyable
  // closure, so the kernels' closures hold the scene through a shared_ptr.
  std::unique_ptr<OutputParams> params;
  std::vector<float> lut3d;
  host::Plane<std::uint16_t> plane0;
  host::Plane<std::int16_t> plane1, plane2;
};

Work outputKernel(const host::Picture& picture, int mode, int variant, const Settings& settings) {
  const OutputKernel kernel = library().outputKernel(nullptr, mode, variant, settings.format);
  return [kernel, scene = std::make_shared<Scene>(picture, settings),
          out = std::vector<std::uint8_t>(kWidth * kHeight *
                                          bytesPerPixel(settings.format))]() mutable {
    const OutputRect rect = {kBorder, kBorder, kWidth, kHeight};
    kernel(out.data(), scene->params.get(), scene->plane0.data(), scene->plane1.data(),
           scene->plane2.data(), &rect, scene->plane0.pitch(), 0, kHeight, scene->lut3d.data(),
           kGridSize);
  };
}

Work planeKernel(const host::Picture& picture, int code) {
  const PlaneReconstructKernel kernel = library().planeReconstructKernel(code);
  const auto scene = std::make_shared<Scene>(picture, Settings{kDecodePlanes, kChromaHalf});
  // The colour outputs are full size although the scene's colour planes are halved, so that one
  // pitch serves all three outputs.
  const host::Plane<std::int16_t> colour({kWidth, kHeight}, kBorder);
  return [kernel, scene, out0 = scene->plane0, out1 = colour, out2 = colour]() mutable {
    kernel(out0.data(), out1.data(), out2.data(), scene->plane0.data(), scene->plane1.data(),
           scene->plane2.data(), scene->params.get(), out0.pitch(), kBorder, kHeight);
  };
}

}  // namespace

void addColourMeasurements(Suite& suite) {
  const host::Picture& picture = suite.picture();
  // Returns the name because a Bar finds its peer by it. If the peer did not run, the row's ratio
  // columns stay blank.
  const auto peer = [&](const std::string& name, bool with3d) {
    suite.add(name, [=, &picture] { return openColorIo(picture, with3d); });
    return name;
  };
  const auto add = [&](const std::string& name, Settings settings, const Bar& bar,
                       int mode = kModeDirect, int variant = kVariantDecoded) {
    suite.add(
        name, [=, &picture] { return outputKernel(picture, mode, variant, settings); }, bar);
  };
  const std::string base = "Direct rgba, flags 0";
  const std::string plain = peer("OpenColorIO", false);
  add(base, {}, {plain, 7, 10});
  add("Direct rgba, flags 0x90", {0x90}, {plain, 6, 8});
  const std::string cube = peer("OpenColorIO 3D", true);
  add("Direct rgba, flags 0x190", {0x190}, {cube, 10, 14});
  add("Direct f32l, flags 0x190", {.flags = 0x190, .format = ResourceFormat::kF32l},
      {cube, 10, 14});
  add("Direct rgba, guided", {.chroma = kChromaHalf}, {base, 0.75, 0.9});
  add("Direct rgba, 3/4 height", {.verticalScale = kScale3Of4}, {base, 1, 1.2});
  add("Decoded rgba, flags 0x1", {0x1, kChromaHalf}, {base, 0.7, 0.85}, kModeReconstructing);
  add("Rebuilt rgba, flags 0x1", {0x1, kChromaHalf}, {base, 0.6, 0.75}, kModeReconstructing,
      kVariantRebuilt);
  for (const int code : {kReconstructGuided, kReconstructSubsampled, kReconstructRebuilt}) {
    suite.add("Plane kernel " + std::to_string(code),
              [code, &picture] { return planeKernel(picture, code); });
  }
}

}  // namespace bench
