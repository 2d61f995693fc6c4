/*
 * Runs the library's row converters on random images and compares the whole destination with a
 * model that moves one pixel at a time. The parameterized test asks for a converter for each of
 * sixteen pairs of rotation and flip, and hands those that exist to expectMoves. That picks a band
 * of rows and builds the expected bytes through placeOf, so a misplaced pixel and a stray write
 * both fail.
 */
#include <gtest/gtest.h>

#include <utility>

#include "support/common.h"
#include "support/guarded.h"

namespace kelvarn::test {
namespace {

ConvertFunction converterOf(ResourceFormat format, int rotation, int flip) {
  const OutputOrientation orientation = {~0u, static_cast<OrvelRotation>(rotation),
                                         static_cast<OrvelFlip>(flip)};
  return library().makeConverter(format, &orientation);
}

// Flips, then turns clockwise one quarter at a time.
int placeOf(int x, int y, ImageSize size, int rotation, int flip) {
  if (flip & 1) x = size.width - 1 - x;
  if (flip & 2) y = size.height - 1 - y;
  for (int turn = 0; turn < rotation; ++turn) {
    // The new x needs the height from before the swap. In 5 x 3, pixel (4, 0) goes to (2, 4) of 3
    // x 5, place 14.
    x = size.height - 1 - std::exchange(y, x);
    std::swap(size.width, size.height);
  }
  return y * size.width + x;
}

void expectMoves(const ConvertFunction& convert, ResourceFormat format, int rotation, int flip,
                 ImageSize size, Random& random) {
  const int pixels = size.width * size.height, element = bytesPerElement(format);
  const Guard guard = random.oneIn(2) ? Guard::kAfter : Guard::kBefore;
  const Guarded<std::uint8_t> source(pixels * bytesPerPixel(format), guard),
      destination(source.size(), guard);
  random.fill(source, 0, 255);
  const int first = random.oneIn(2) ? 0 : random.between(0, size.height);
  const int end = random.oneIn(2) ? size.height : random.between(first, size.height);

  // Places that the band does not reach keep the untouched pattern, so writing them fails the
  // comparison.
  auto expected = untouched<std::uint8_t>(source.size());
  for (int plane = 0; plane < planeCount(format); ++plane) {
    // The band counts source rows; after a quarter turn they land as columns.
    for (int i = first * size.width; i < end * size.width; ++i) {
      const int place = placeOf(i % size.width, i / size.width, size, rotation, flip);
      std::copy_n(&source[(plane * pixels + i) * element], element,
                  &expected[(plane * pixels + place) * element]);
    }
  }
  convert(first, end - first, source.data(), destination.data(), size.width, size.height);
  EXPECT_TRUE(destination.contents() == expected)
      << "rotation " << rotation << ", flip " << flip << ", " << size.width << " x " << size.height
      << ", rows " << first << " to " << end;
}

class Converters : public testing::TestWithParam<ResourceFormat> {};

TEST_P(Converters, MoveExactlyTheRowsTheyAreGiven) {
  const ResourceFormat format = GetParam();
  const bool eightBit = bytesPerChannel(format) == 1;
  Random random(3);
  for (int i = 0; i < 16; ++i) {
    const int rotation = i / 4, flip = i % 4;
    const ConvertFunction convert = converterOf(format, rotation, flip);
    // Eight-bit formats have no converter for the identity or for flips 2 and 3; the others have
    // all sixteen.
    ASSERT_EQ(!convert, eightBit && (i == 0 || flip > 1));
    if (!convert) continue;
    for (const ImageSize size :
         {ImageSize{1, 1}, {0, 3}, {5, 40}, {40, 5}, {32, 16}, {33, 17}, {71, 150}, {300, 67}}) {
      // With flip 1 the eight-bit converters mirror and ignore the rotation: i = 5 asks for
      // rotation 1 but is held to rotation 0.
      expectMoves(convert, format, eightBit && flip == 1 ? 0 : rotation, flip, size, random);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(, Converters, testing::ValuesIn(kAllFormats));

TEST(UnknownOrientations, HaveNoConverterOrOneThatWritesNothing) {
  EXPECT_FALSE(converterOf(ResourceFormat::kRgba, 4, 0));
  EXPECT_FALSE(converterOf(ResourceFormat::kBgra, 1, 4));
  EXPECT_TRUE(converterOf(ResourceFormat::kRgba, 4, 1));
  // The calls claim 4 x 4 pixels over empty buffers, so any write would be out of bounds.
  const Guarded<std::uint8_t> nothing(0);
  for (const auto& convert :
       {converterOf(kUnknownFormat, 1, 0), converterOf(formatOf("16il"), 4, 0),
        converterOf(formatOf("f32p"), 0, -1)}) {
    convert(0, 4, nothing.data(), nothing.data(), 4, 4);
  }
}

}  // namespace
}  // namespace kelvarn::test
