/*
 * Asks the service object for kernels and compares the pointers it returns, without running any of
 * them. Equal pointers show which flags, header fields, modes and variants make no difference,
 * distinct ones show where they do, and null marks a combination that is not offered. Other checks
 * pin down what callers may depend on in binary form: the order of the virtual table, the packed
 * format descriptors and the level tag. The tests keep no state between them beyond the one shared
 * library object.
 */
#include <gtest/gtest.h>

#include <bit>
#include <set>

#include "support/common.h"

namespace kelvarn::test {
namespace {

FrameHeader headerOf(int layout, int edgeCode = 0, int family = 0) {
  FrameHeader header{};
  header.blockLayout = layout;
  // The edge code fills bits 1 and 2 and the family starts at bit 3, so code 3 with family 1 gives
  // 6 | 8 = 14. All other fields stay zero.
  header.codingFlags = edgeCode << 1 | family << 3;
  return header;
}

TileDecodeKernel tileKernel(int flags, int scale, const FrameHeader& header) {
  return library().tileDecodeKernel(flags, scale, &header);
}

TEST(Services, IsOneObjectThatNamesItsLevel) {
  EXPECT_EQ(GetKelvarn(), GetKelvarn());
  EXPECT_EQ(library().simdLevelTag(), 0x61767832u);
  EXPECT_STREQ(library().simdLevelName(), "AVX2");
}

// A pointer to a virtual member holds 1 + its offset in the table, where the destructor takes two.
TEST(Services, OperationsKeepTheirSlots) {
  const auto slot = [](auto member) {
    // The first word of the member pointer is used. For the first member after the destructor it
    // is 1 + 16, and 17 / 8 - 1 = 1, as the division drops the added 1.
    return std::bit_cast<std::array<std::intptr_t, 2>>(member)[0] / 8 - 1;
  };
  using S = KelvarnServices;
  const std::array slots = {slot(&S::simdLevelTag),   slot(&S::simdLevelName),
                            slot(&S::prepareDequant), slot(&S::tileDecodeKernel),
                            slot(&S::outputKernel),   slot(&S::planeReconstructKernel),
                            slot(&S::makeConverter),  slot(&S::makeResizer)};
  // The list above is in table order, so a member inserted or moved among these eight fails here.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(slots[i], i + 1);
}

TEST(Services, DescribesFormats) {
  constexpr std::uint16_t kDescriptors[] = {0x2410, 0x2411, 0x3320, 0x4420, 0x4421, 0x3322, 0x6344,
                                            0x8444, 0x8445, 0x6346, 0x332C, 0x442C, 0x442D, 0x332E};
  for (int i = 0; i < 14; ++i) {
    // Compares the whole descriptor as one number, so a change in the order or width of its packed
    // fields shows as well.
    EXPECT_EQ(std::bit_cast<std::uint16_t>(describeFormat(kAllFormats[i])), kDescriptors[i]) << i;
  }
  EXPECT_EQ(static_cast<std::uint32_t>(ResourceFormat::kRgba), 0x72676261u);
  EXPECT_EQ(std::bit_cast<std::uint16_t>(describeFormat(kUnknownFormat)), 0);
}

TEST(Services, TileDecodersDependOnSideBitsOnlyWhereTheyDeblock) {
  for (int row = 0; row < 16; ++row) {
    const int layout = row / 4, scale = row % 4;
    const std::set kernels = {tileKernel(2, scale, headerOf(layout, 0)),
                              tileKernel(2, scale, headerOf(layout, 2)),
                              tileKernel(2, scale, headerOf(layout, 3))};
    // Three different kernels mean that the side bits matter. Apart from scale 0 that holds for
    // rows 9 and 13, which are layouts 2 and 3 at scale 1.
    EXPECT_EQ(kernels.size(), scale == 0 || row == 9 || row == 13 ? 3u : 1u) << row;
    // The other flag bits are ignored, and family 1 with edge code 2 selects the same kernel as
    // family 0 with code 3.
    EXPECT_EQ(tileKernel(0xFF, scale, headerOf(layout, 2, 1)),
              tileKernel(2, scale, headerOf(layout, 3)));
    // 0xFD lacks the bit of value 2, and without it neither edge code nor family has a say. With
    // it, family 1 and code 3 have no kernel, as the last check shows.
    EXPECT_EQ(tileKernel(0xFD, scale, headerOf(layout, 3, 1)),
              tileKernel(0, scale, headerOf(layout)));
    EXPECT_EQ(tileKernel(2, scale, headerOf(layout, 3, 1)), nullptr);
  }
}

TEST(Services, GivesNullForWhatItDoesNotHave) {
  for (const int flags : {0, 2}) {
    // Scales and layouts run from 0 to 3, so these are the nearest values outside.
    EXPECT_EQ(tileKernel(flags, -1, headerOf(1)), nullptr);
    EXPECT_EQ(tileKernel(flags, 4, headerOf(1)), nullptr);
    EXPECT_EQ(tileKernel(flags, 0, headerOf(4)), nullptr);
  }
  for (const int code : {0, 4, 255}) EXPECT_EQ(library().planeReconstructKernel(code), nullptr);
  for (const int mode : {0, 1}) {
    EXPECT_EQ(library().outputKernel(nullptr, mode, 0, kUnknownFormat), nullptr);
    for (const auto format : kHalfFormats)
      EXPECT_EQ(library().outputKernel(nullptr, mode, 0, format), nullptr);
  }
}

TEST(Services, ChoosesOutputFamilyByModeAndVariant) {
  const auto kernel = [](int mode, int variant) {
    return library().outputKernel(nullptr, mode, variant, ResourceFormat::k16il);
  };
  EXPECT_EQ(kernel(0, 3), kernel(0, 0));
  EXPECT_EQ(kernel(-1, 0), kernel(1, 0));
  // The low byte of 256 is zero, so a mode or variant cut to a byte would be taken for 0 here.
  EXPECT_EQ(kernel(256, 256), kernel(1, 1));
  EXPECT_EQ(kernel(2, 3), kernel(1, 1));
  // Variant 3 is refused under mode 1, although mode 2 accepts it above.
  EXPECT_EQ(kernel(1, 3), nullptr);
}

}  // namespace
}  // namespace kelvarn::test
