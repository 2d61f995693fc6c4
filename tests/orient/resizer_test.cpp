#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "support/common.h"
#include "support/guarded.h"
#include "system/parallel.h"

namespace kelvarn::test {
namespace {

using Items = std::vector<std::function<void()>>;
using Bytes = std::vector<std::uint8_t>;

Items itemsOf(Resizer& resizer) {
  Items items;
  while (auto item = resizer.getNext()) items.push_back(item);
  EXPECT_FALSE(resizer.getNext());
  return items;
}

Bytes resize(const Bytes& image, ImageSize from, ImageSize to, ResourceFormat format, int splits,
             int threads = 1) {
  const Guard guard = splits % 2 ? Guard::kAfter : Guard::kBefore;
  const Guarded<std::uint8_t> in(image.size(), guard);
  const Guarded<std::uint8_t> out(image.size() / (from.width * from.height) * to.width * to.height,
                                  guard);
  std::ranges::copy(image, in.begin());
  const auto resizer = library().makeResizer(in.data(), from, out.data(), to, format, splits);
  const Items items = itemsOf(*resizer);
  const int count = static_cast<int>(items.size());
  EXPECT_EQ(count, planeCount(format) * std::max(splits, 1));
  host::parallelFor(threads, count, [&](int i) { items[count - 1 - i](); });
  return out.contents();
}

// Samples as numbers from 0 to 1. Half floats are used from 0.5 to 1, where they count evenly.
struct Samples {
  FormatInfo info;

  double step() const {
    return info.halfFloat      ? 1 / 2048.0
           : info.floatSamples ? 1e-5
                               : 1 / ((1 << 8 * info.channelBytes) - 1.0);
  }

  double read(const Bytes& image, int i) const {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &image[i * info.channelBytes], info.channelBytes);
    if (info.halfFloat) return 0.5 + (bits - 0x3800) * step();
    return info.floatSamples ? std::bit_cast<float>(bits) : bits * step();
  }

  Bytes make(int pixels, auto value) const {
    Bytes image(pixels * info.pixelBytes);
    for (int i = 0; i < pixels * info.channels; ++i) {
      const float v = value();
      std::uint32_t bits = info.floatSamples ? std::bit_cast<std::uint32_t>(v) : v / step();
      if (info.halfFloat) bits = 0x3800 + (v - 0.5) / step();
      std::memcpy(&image[i * info.channelBytes], &bits, info.channelBytes);
    }
    return image;
  }

  int indexOf(int pixel, int channel, ImageSize size) const {
    return info.planar ? channel * size.width * size.height + pixel
                       : pixel * info.channels + channel;
  }
};

// The weights of every input for one output, with the edges clamped.
std::vector<double> catmullRom(int inputs, int outputs, int at) {
  const double stretch = std::max(1.0, 1.0 * inputs / outputs);
  const double centre = (at + 0.5) * inputs / outputs - 0.5;
  std::vector<double> weights(inputs);
  double sum = 0;
  for (int i = std::ceil(centre - 2 * stretch); i <= centre + 2 * stretch; ++i) {
    const double d = std::abs(i - centre) / stretch;
    const double weight = d < 1 ? 1 - d * d * (2.5 - 1.5 * d) : 2 - d * (4 - d * (2.5 - 0.5 * d));
    weights[std::clamp(i, 0, inputs - 1)] += weight;
    sum += weight;
  }
  for (double& weight : weights) weight /= sum;
  return weights;
}

// How far, in steps of the samples, the output strays from Catmull-Rom with clamped edges.
double strayOf(const Samples& samples, const Bytes& in, ImageSize from, const Bytes& out,
               ImageSize to) {
  double stray = 0;
  for (int pixel = 0; pixel < to.width * to.height; ++pixel) {
    const auto across = catmullRom(from.width, to.width, pixel % to.width);
    const auto down = catmullRom(from.height, to.height, pixel / to.width);
    for (int channel = 0; channel < samples.info.channels; ++channel) {
      double expected = 0;
      for (int i = 0; i < from.width * from.height; ++i) {
        const double weight = across[i % from.width] * down[i / from.width];
        if (weight != 0) expected += weight * samples.read(in, samples.indexOf(i, channel, from));
      }
      const double found = samples.read(out, samples.indexOf(pixel, channel, to));
      stray = std::max(stray, std::abs(found - expected) / samples.step());
    }
  }
  return stray;
}

class Resizing : public testing::TestWithParam<ResourceFormat> {
 protected:
  const ResourceFormat format = GetParam();
  const Samples samples = {describeFormat(format)};
  Random random{5};

  Bytes randomImage(ImageSize size) {
    return samples.make(size.width * size.height, [&] { return random.real(0.65f, 0.85f); });
  }

  static constexpr std::pair<ImageSize, ImageSize> kSizes[] = {{{37, 61}, {20, 33}},
                                                               {{3, 17}, {28, 29}},
                                                               {{9, 39}, {11, 3}},
                                                               {{1, 1}, {5, 2}},
                                                               {{40, 90}, {1, 10}}};
};

TEST_P(Resizing, IsCatmullRomWithClampedEdges) {
  for (const auto& [from, to] : kSizes) {
    const Bytes in = randomImage(from), out = resize(in, from, to, format, 1);
    EXPECT_LE(strayOf(samples, in, from, out, to), 1) << from.height << " rows to " << to.height;
  }
}

TEST_P(Resizing, DoesNotDependOnSplitsOrThreads) {
  for (const auto& [from, to] : kSizes) {
    const Bytes in = randomImage(from), expected = resize(in, from, to, format, 1);
    for (const int splits : {-1, 0, 2, 6, 7, 40}) {
      EXPECT_TRUE(resize(in, from, to, format, splits, 3) == expected)
          << to.height << " rows in " << splits;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(, Resizing, testing::ValuesIn(kAllFormats));

TEST(Resizer, KeepsAFlatImageFlatInSteepReductions) {
  for (const auto& [from, to] : {std::pair{4320, 480}, {2160, 240}, {39, 3}}) {
    EXPECT_EQ(resize(Bytes(8 * from * 4, 200), {8, from}, {8, to}, ResourceFormat::kRgba, 4),
              Bytes(8 * to * 4, 200));
  }
}

// The steepest reduction that is built, 4,096 to 1, at the largest sides, and at sizes where
// floats strayed most: each output pixel weighs some 16,384 input pixels, and the rounding of
// their float positions and sums must stay within a step of the samples, or 2^-16 of the value in
// float. Every family of samples, both axes, and rows of 1, 3, 4 and 7 channels.
TEST(Resizer, KeepsAConstantImageWithinAStepInTheSteepestReductions) {
  struct Case {
    ResourceFormat format;
    ImageSize from, to;
    int splits;
  };
  const Case cases[] = {
      {formatOf("f32s"), {1, 8'388'608}, {1, 2'048}, 3},
      {formatOf("f32l"), {8'388'608, 1}, {2'048, 1}, 1},
      {formatOf("f32p"), {8'388'577, 1}, {2'048, 1}, 1},
      {formatOf("f32a"), {1, 26'937}, {1, 7}, 3},
      {formatOf("f32p"), {1, 951'734}, {1, 255}, 3},
      {formatOf("f16a"), {1, 8'388'599}, {1, 2'049}, 1},
      {formatOf("f16p"), {8'388'607, 1}, {2'048, 1}, 1},
      {formatOf("16il"), {8'388'605, 1}, {2'048, 1}, 1},
      {formatOf("16la"), {1, 8'388'608}, {1, 2'048}, 16},
      {formatOf("rgba"), {8'388'607, 1}, {2'048, 1}, 2},
      {kUnknownFormat, {8'388'608, 1}, {2'048, 1}, 1},
      {formatOf("16pl"), {4'096, 2'048}, {1, 1}, 1},
      {formatOf("f32a"), {3, 4'096}, {1, 1}, 1},
  };
  for (const Case& c : cases) {
    // An unknown format's bytes are those of rgba.
    const FormatInfo info = describeFormat(c.format);
    const Samples samples = {info.channels ? info : describeFormat(ResourceFormat::kRgba)};
    const Bytes sample = samples.make(1, [] { return 0.5f; });
    Bytes in(std::size_t{samples.info.pixelBytes} * c.from.width * c.from.height);
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = sample[i % samples.info.channelBytes];
    const Bytes out = resize(in, c.from, c.to, c.format, c.splits);
    const double value = samples.read(sample, 0);
    const bool real = samples.info.floatSamples && !samples.info.halfFloat;
    double stray = 0;
    for (int i = 0; i < static_cast<int>(out.size() / samples.info.channelBytes); ++i) {
      stray = std::max(stray, std::abs(samples.read(out, i) - value));
    }
    EXPECT_LE(stray, real ? value * 0x1p-16 : samples.step())
        << c.from.width << "x" << c.from.height << " to " << c.to.width << "x" << c.to.height;
  }
}

// Beyond 8 to 1 the library takes another road, which has lost weights at some scales; so every
// output height of that range is tried for every input height up to 150 rows.
TEST(Resizer, IsCatmullRomInEverySteepReduction) {
  const ResourceFormat format = formatOf("f32s");
  const Samples samples = {describeFormat(format)};
  Random random(7);
  for (int rows = 9; rows <= 150; ++rows) {
    const ImageSize from = {2, rows};
    const Bytes in = samples.make(2 * rows, [&] { return random.real(0, 1); });
    for (int outRows = 1; 8 * outRows < rows; ++outRows) {
      const ImageSize to = {1, outRows};
      EXPECT_LE(strayOf(samples, in, from, resize(in, from, to, format, 1), to), 1)
          << rows << " rows to " << outRows;
    }
  }
}

TEST(Resizer, TakesAnUnknownFormatAsSrgbWithAlpha) {
  // The transparent red has no weight, and the alpha is half of the light, not of the code.
  const Bytes out = resize({255, 0, 0, 0, 0, 255, 0, 255}, {2, 1}, {1, 1}, kUnknownFormat, 1);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 3), (Bytes{0, 255, 0}));
  EXPECT_NEAR(out[3], 188, 1);
}

// Rows of four pixels and more take the resampler's vector code. Transparent red and opaque green
// alternate, so each output away from the clamped edges weighs the two alike.
TEST(Resizer, TakesEveryUnknownCodeAsSrgbWithAlphaInWideRows) {
  Bytes in;
  for (int pair = 0; pair < 8; ++pair) in.insert(in.end(), {255, 0, 0, 0, 0, 255, 0, 255});
  for (const ResourceFormat format :
       {kUnknownFormat, formatOf("rgbx"), ResourceFormat{0}, ResourceFormat{0xFFFFFFFF}}) {
    const Bytes out = resize(in, {16, 1}, {8, 1}, format, 1);
    for (int pixel = 2; pixel < 6; ++pixel) {
      EXPECT_EQ(Bytes(&out[4 * pixel], &out[4 * pixel + 3]), (Bytes{0, 255, 0})) << pixel;
      EXPECT_NEAR(out[4 * pixel + 3], 188, 1) << pixel;
    }
  }
}

// A size at which one of the resampler's int counts would overflow, or an axis shrinks too steeply
// for its float rounding, is refused before it is called; one just inside is built. Neither needs a
// buffer, since building reads no pixel and no item runs.
TEST(Resizer, RefusesTheSizesThatTheResamplerCannotCountOrWeigh) {
  constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();
  struct Case {
    ResourceFormat format;
    ImageSize from, to;
    int splits;
    bool built;
  };
  const Case cases[] = {
      {formatOf("f32l"), {1, 1}, {1, 200'000'000}, 1, false},
      {formatOf("rgba"), {1, 1}, {400'000'000, 1}, 1, false},
      {formatOf("rgba"), {536'870'912, 1}, {1, 1}, 1, false},
      {formatOf("f32p"), {1, 1}, {1, kMost}, 1, false},
      {formatOf("16il"), {kMost, kMost}, {3, 3}, 1, false},
      {formatOf("16pl"), {3, 3}, {kMost, kMost}, 1, false},
      {formatOf("f32p"), {1, 1}, {1, 134'217'728}, 1, false},
      {formatOf("f32p"), {1, 26'843'545}, {1, 1}, 1, false},
      // A side up to the last half-pixel position of a float, and beyond it.
      {formatOf("f32p"), {8'388'609, 1}, {8'388'610, 1}, 1, false},
      {formatOf("f32p"), {1, 8'388'608}, {1, 8'388'609}, 1, false},
      {formatOf("f32l"), {1, 1}, {1, 8'388'608}, 1, true},
      // 33 rows of floats in the ring.
      {formatOf("rgba"), {4'067'190, 8}, {4'067'190, 1}, 1, true},
      {formatOf("rgba"), {4'067'191, 8}, {4'067'191, 1}, 1, false},
      // Every split's buffers, in 7 channels.
      {kUnknownFormat, {65'536, 9'000}, {65'536, 1'000}, 61, true},
      {kUnknownFormat, {65'536, 9'000}, {65'536, 1'000}, 62, false},
      // No axis shrinks beyond 4,096 to 1. From about 5,900 to 1 a constant float image strays by
      // more than 2^-16, and a side near 2^23 shrunk to a pixel or two makes the resampler write
      // past its lists of weights.
      {formatOf("rgba"), {1, 8'388'607}, {1, 1}, 1, false},
      {formatOf("rgba"), {8'388'607, 1}, {1, 1}, 1, false},
      {formatOf("16il"), {1, 8'388'605}, {1, 2}, 1, false},
      {formatOf("f32s"), {8'388'599, 1}, {1, 1}, 1, false},
      {formatOf("rgba"), {1, 8'388'608}, {1, 1}, 1, false},
      {formatOf("f32l"), {4'194'304, 1}, {1, 1}, 1, false},
      {formatOf("16al"), {4, 1'720'104}, {1, 1}, 1, false},
      {formatOf("f32s"), {1, 8'388'608}, {1, 128}, 1, false},
      {formatOf("16al"), {1, 131'072}, {1, 1}, 1, false},
      {formatOf("16la"), {1, 65'536}, {1, 2}, 1, false},
      {formatOf("f32l"), {1, 65'536}, {1, 2}, 1, false},
      {formatOf("f32p"), {1, 67'343}, {1, 11}, 1, false},
      {formatOf("f32l"), {1, 4'063'059}, {1, 500}, 7, false},
      {formatOf("f16l"), {8'193, 1}, {2, 1}, 1, false},
      {formatOf("f16l"), {8'192, 1}, {2, 1}, 1, true},
      {formatOf("f32a"), {1, 8'388'608}, {1, 2'047}, 4, false},
      {formatOf("f32a"), {1, 8'388'608}, {1, 2'048}, 4, true},
      {kUnknownFormat, {4'097, 4'096}, {1, 1}, 1, false},
      {kUnknownFormat, {4'096, 4'097}, {1, 1}, 1, false},
      {kUnknownFormat, {4'096, 4'096}, {1, 1}, 1, true},
  };
  for (const Case& c : cases) {
    const auto make = [&] {
      return library().makeResizer(nullptr, c.from, nullptr, c.to, c.format, c.splits);
    };
    const auto size = testing::Message() << c.from.width << "x" << c.from.height << " to "
                                         << c.to.width << "x" << c.to.height;
    if (c.built) {
      EXPECT_EQ(itemsOf(*make()).size(), std::size_t(c.splits)) << size;
    } else {
      EXPECT_THROW(make(), std::bad_alloc) << size;
    }
  }
}

TEST(Resizer, DoesNothingToMakeAnImageOfNoPixels) {
  for (const auto& [from, to] :
       {std::pair<ImageSize, ImageSize>{{4, 4}, {4, 0}}, {{0, 4}, {0, 0}}}) {
    const auto resizer = library().makeResizer(nullptr, from, nullptr, to, formatOf("16pl"), 2);
    const Items items = itemsOf(*resizer);
    EXPECT_EQ(items.size(), 6u);
    for (const auto& item : items) item();
  }
}

// A host may ask whether the sizes are taken with no images, of planes too.
TEST(Resizer, TakesNoImagesWhereOnlyTheSizesAreAsked) {
  for (const auto& [format, items] :
       {std::pair<ResourceFormat, std::size_t>{formatOf("rgba"), 2}, {formatOf("16pl"), 6}}) {
    SCOPED_TRACE(static_cast<int>(format));
    const auto resizer = library().makeResizer(nullptr, {64, 48}, nullptr, {32, 24}, format, 2);
    EXPECT_EQ(itemsOf(*resizer).size(), items);
  }
}

// An output with pixels cannot be made from an input without, and no side is negative.
TEST(Resizer, RefusesAnEmptyInputForAnOutputWithPixelsAndNegativeSides) {
  const std::pair<ImageSize, ImageSize> cases[] = {
      {{0, 4}, {4, 4}}, {{4, 0}, {1, 1}}, {{4, 4}, {4, -1}}, {{-1, 4}, {0, 0}}, {{4, 4}, {-4, -4}}};
  for (const auto& [from, to] : cases) {
    EXPECT_THROW(library().makeResizer(nullptr, from, nullptr, to, formatOf("rgba"), 1),
                 std::bad_array_new_length)
        << from.width << "x" << from.height << " to " << to.width << "x" << to.height;
  }
}

}  // namespace
}  // namespace kelvarn::test
