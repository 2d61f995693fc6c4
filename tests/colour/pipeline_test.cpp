// The pipeline and the packers, bit for bit, through the direct kernels.
#include <bit>
#include <limits>

#include "decoding/plain_params.h"
#include "support/output_fixture.h"

namespace kelvarn::test {
namespace {

constexpr int kWidth = 291;  // more than one run, and an overlapping head
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The seven bits of the pipeline.
std::uint32_t flagsOf(int combination) { return (combination & 0x1F) | (combination & 0x60) << 2; }

class Pipeline : public testing::TestWithParam<ResourceFormat> {
 protected:
  Pipeline() {
    // Greys and ties between channels, and the ends of the sample ranges.
    for (int x = 0; x < 40; ++x) {
      (x % 2 ? planes.plane1 : planes.plane2).samples()[x] = 0;
      if (x % 3 == 0) planes.plane1.samples()[x] = planes.plane2.samples()[x];
    }
    planes.plane0.samples()[0] = 700;  // on the curve's threshold
    planes.plane0.samples()[50] = 65535;
    planes.plane1.samples()[51] = -32768;
    planes.plane2.samples()[52] = 32767;
  }

  // The block ends at a guard page too, and so does the last entry of the 3D table.
  testing::AssertionResult matchesModel(const OutputParams& settings, int lutSize) {
    guardedParams[0] = settings;
    const Guarded<float> entries(3 * lutSize * lutSize * lutSize,
                                 lutSize % 2 ? Guard::kAfter : Guard::kBefore);
    for (float& value : entries) value = random.real(-0.1f, 1.1f);
    const Lut3d lut = {entries.data(), static_cast<std::uint32_t>(lutSize)};
    const auto pixels = everyPixel(kWidth, 1, [&](int x, int) {
      return storedPixel(planes.from(0, 0, 0, 0), x, 0, settings, false);
    });
    return sameImage(
        renderBand(Family::kDirect, format, guardedParams[0], planes, {0, 0, kWidth, 1}, 0, 1, lut),
        modelImage(pixels, settings, format, lut), format);
  }

  // Mostly codes in range, and some with high bits that the formats treat in different ways.
  void fillPackTable(OutputParams& params) {
    if (describeFormat(format).floatSamples || (params.flags & 0x180) != 0) return;
    for (std::uint32_t& entry : params.lutTable)
      entry = random.bits() >> (random.oneIn(4) ? 0 : 16);
  }

  const ResourceFormat format = GetParam();
  Random random{static_cast<unsigned>(format)};
  const RandomPlanes planes{
      random, {0, 0, 0, kWidth - 1, 0}, {0, 0, 0, kWidth - 1, 0}, Guard::kAfter};
  const Guarded<OutputParams> guardedParams{1};
};

TEST_P(Pipeline, EveryCombinationOfFlags) {
  for (int combination = 0; combination < 128; ++combination) {
    const auto params = randomParams(random);
    params->flags = flagsOf(combination) | (random.bits() & ~0x39Fu);
    params->packShift = random.between(0, 2);
    fillPackTable(*params);
    ASSERT_TRUE(matchesModel(*params, random.between(2, 17))) << "flags " << params->flags;
  }
}

// Each float of the settings in turn, and the table, take values that ordinary input never has.
TEST_P(Pipeline, NanInfinityAndHugeValues) {
  constexpr float kExtremes[] = {NAN, kInfinity, -kInfinity, 1e30f, -1e30f, 3e6f, 0};
  constexpr std::pair<int, int> kFloatBytes[] = {{0x000, 0x0C0}, {0x168, 0x1A0}, {0x1A4, 0x1CC},
                                                 {0x1F8, 0x200}, {0x208, 0x210}, {0x214, 0x24C}};
  const auto ordinary = randomParams(random);
  // A NaN in one channel floors the blend's sum, while its largest and smallest channels stay
  // finite. With this offset such a pixel still has a share of the second transform.
  ordinary->blendSumOffset = 0.5f;
  const auto params = std::make_unique<OutputParams>();
  for (const auto& [first, end] : kFloatBytes) {
    for (int byte = first; byte < end; byte += 4) {
      for (const float extreme : kExtremes) {
        *params = *ordinary;
        params->flags = flagsOf(random.bits());
        params->packShift = std::array{0, 3, 16, 17, 31, 32, 1000}[random.between(0, 6)];
        std::memcpy(reinterpret_cast<char*>(params.get()) + byte, &extreme, 4);
        for (int i = 0; i < kLutEntries; i += 16)
          params->lutTable[i + 7] = std::bit_cast<std::uint32_t>(extreme);
        ASSERT_TRUE(matchesModel(*params, 3)) << "byte " << byte << " = " << extreme;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(, Pipeline, testing::ValuesIn(kOutputFormats));

// One pixel through settings that do nothing, and a table that has only the entry of its red.
std::vector<std::uint8_t> packedLevel(ResourceFormat format, std::uint32_t flags,
                                      std::uint32_t entry, float gain = 1) {
  Random random(1);
  const RandomPlanes planes(random, {0, 0, 0, 31, 0}, {0, 0, 0, 31, 0}, Guard::kAfter);
  planes.plane0.samples()[0] = 100;
  planes.plane1.samples()[0] = 0;
  planes.plane2.samples()[0] = 20;  // red 130, green and blue 90
  const auto params = host::makePlainParams();
  params->flags = flags;
  params->lutIndexScale = 1;
  params->gainClamp = kInfinity;
  params->channelGain[0] = gain;
  std::ranges::fill(params->lutTable, 0);
  params->lutTable[gain == 1 ? 130 : 32767] = entry;
  auto image = renderBand(Family::kDirect, format, *params, planes, {0, 0, 32, 1}, 0, 1);
  image.resize(bytesPerPixel(format));
  return image;
}

TEST(Packers, WorkedValues) {
  using Bytes = std::vector<std::uint8_t>;
  const auto bits = [](float value) { return std::bit_cast<std::uint32_t>(value); };
  EXPECT_EQ(packedLevel(formatOf("rgba"), 0, 0x1234), (Bytes{0x34, 0, 0, 255}));
  EXPECT_EQ(packedLevel(formatOf("bgra"), 0, 7, 1e20f), (Bytes{0, 0, 7, 255}));
  EXPECT_EQ(packedLevel(formatOf("16il"), 0, 0x11234), (Bytes{0x34, 0x12, 0, 0, 0, 0}));
  EXPECT_EQ(packedLevel(formatOf("16la"), 0, 0x11234), (Bytes{0, 0, 0, 0, 255, 255, 255, 255}));
  // Video range: 125.5 / 256 is half way.
  EXPECT_EQ(packedLevel(formatOf("rgba"), 0x80, bits(126 / 256.0f)), (Bytes{128, 0, 0, 255}));
  EXPECT_EQ(packedLevel(formatOf("rgba"), 0x80, bits(1e30f)), (Bytes{255, 0, 0, 255}));
  EXPECT_EQ(packedLevel(formatOf("16il"), 0x80, bits(1e30f)), (Bytes{255, 255, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace kelvarn::test
