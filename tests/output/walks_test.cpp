// The walks of the output kernels against the per-pixel models. Each case is one random band, with
// planes that hold only what that band may read, and an image of which the rest must stay as it
// was.
#include <bit>

#include "support/output_fixture.h"

namespace kelvarn::test {
namespace {

// A multiple of 30, so a run without failures takes each of the ten formats through five wide and
// ten narrow cases.
constexpr int kCases = 150;

// The members are the current case: forRandomBands draws them, a check may change them, and
// expectBand reads them. A check has to settle the parameters, the band and the pitch before it
// builds its planes, because the extent of the planes is computed from them.
class Walks : public testing::Test {
 protected:
  // Chooses the settings, the image and a band, in steps of `columnStep` and `rowStep`.
  void forRandomBands(int leastWidth, int columnStep, int rowStep, auto check) {
    for (int i = 0; i < kCases && !HasFailure(); ++i) {
      SCOPED_TRACE(i);
      params = randomParams(random);
      // expectBand takes 0x200 as rows stored from the bottom up, and the decoded walks take 0x1
      // as the choice to decode, so both are left to chance.
      params->flags = 0x80 | (random.bits() & 0x211);
      format = kOutputFormats[i % 10];
      guard = random.oneIn(2) ? Guard::kAfter : Guard::kBefore;
      // Every third case may be up to 600 columns wider than the least width, the others up to 40,
      // which keeps most cases near the short widths where head and tail blocks matter.
      width = leastWidth + columnStep * random.between(0, (i % 3 ? 40 : 600) / columnStep);
      const int steps = random.between(1, 5);
      height = rowStep * steps;
      // The band holds at least one step: with 5 steps of 2 rows, first is at most 8, and end is
      // then 10.
      first = rowStep * random.between(0, steps - 1);
      end = rowStep * random.between(first / rowStep + 1, steps);
      // A multiple of the column step keeps x / 2 exact for walks with halved chroma. Starting y
      // at 2 leaves real rows above the image for walks that read up to two rows before the band.
      x = columnStep * random.between(1, 3);
      y = random.between(2, 5);
      pitch = x + width + random.between(2, 9);
      check();
    }
  }

  // For the walks that place the planes by OutputParams.
  void describePlanes() {
    params->plane0OriginX = x = random.between(2, 4);
    params->plane0OriginY = y;
    params->chromaOriginX = random.between(1, 3);
    params->chromaOriginY = random.between(1, 3);
    params->chromaWidth = width / 2 + random.between(0, 9);
    // The draw includes 0 and -1, for which endOfBlocks still yields the first block.
    params->activeWidth = random.oneIn(3) ? random.between(-1, width) : width;
    pitch = x + width + 2;
  }

  // Takes offsets from the chroma origin and returns plane coordinates. The origin is at least 1
  // in both directions, so an offset of -1 stays inside the plane.
  Reach chromaReach(int left, int top, int right, int bottom) const {
    const int cx = params->chromaOriginX, cy = params->chromaOriginY;
    return {params->chromaWidth + 2 * cx, cx + left, cy + top, cx + right, cy + bottom};
  }

  // Makes the pipeline linear and its output float, for the values that may be slightly off. A
  // change of 1 in a plane then moves a channel by at most 1.
  void makeTransparent() {
    constexpr TransformVectors kIdentity = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                                            {0, 1, 1}, {1, 0, 1}, {1, 1, 0}};
    std::memcpy(params->transformVectors, kIdentity, sizeof kIdentity);
    format = random.oneIn(2) ? ResourceFormat::kF32p : ResourceFormat::kF32s;
    // Of the random flags only the row order survives. Calling this after the flags are drawn
    // therefore also forces 0x1 on.
    params->flags = (params->flags & 0x200) | 0x1;
    params->diffCoeffA = 0.5f, params->diffCoeffB = 0;
    params->diffClamp = params->gainClamp = 32000;
    // With this scale and the table below, an index comes back as itself: entry 5 holds the bits
    // of 5.0f.
    params->lutIndexScale = 1;
    std::ranges::fill(params->channelGain, 1), std::ranges::fill(params->channelOffset, 0);
    for (int i = 0; i < kLutEntries; ++i)
      params->lutTable[i] = std::bit_cast<std::uint32_t>(1.0f * i);
  }

  // Output rows [top, bottom) and columns [0, columns) must hold value(column, row).
  void expectBand(Family family, const RandomPlanes& planes, int top, int bottom, int columns,
                  const std::function<Pixel(int, int)>& value, double tolerance = 0) const {
    const int rows = scaleLength(height, params->verticalScaleCode);
    const auto rowOf = [&](int imageRow) {
      // The mapping is its own inverse. With 10 rows reversed, image row 9 is output row 0, which
      // is how top and bottom are counted.
      return params->flags & 0x200 ? rows - 1 - imageRow : imageRow;
    };
    const auto written = [&](int column, int imageRow) {
      return column < columns && rowOf(imageRow) >= top && rowOf(imageRow) < bottom;
    };
    // The model is asked only about written pixels, so a caller that expects none may pass an
    // empty function.
    const auto pixels = everyPixel(width, rows, [&](int column, int imageRow) {
      return written(column, imageRow) ? value(column, rowOf(imageRow)) : Pixel{};
    });
    std::vector<std::uint8_t> expected = modelImage(pixels, *params, format, {});
    for (int i = 0; i < std::ssize(expected); ++i) {
      // The elements of a planar format run through one plane after another, and the remainder
      // folds them onto the same pixels: in a 4 x 2 image, element 9 is pixel 1 of the second
      // plane.
      const int pixel = i / bytesPerElement(format) % (width * rows);
      if (!written(pixel % width, pixel / width)) expected[i] = kUntouched;
    }
    // Where the planes are placed by OutputParams, the rectangle gets a false origin, so a kernel
    // that used it would read the wrong samples.
    const bool usesRect = family == Family::kDirect || params->verticalScaleCode != 0;
    const OutputRect rect = {usesRect ? x : 999u, usesRect ? y : 999u, 0u + width, 0u + height};
    EXPECT_TRUE(
        sameImage(renderBand(family, format, *params, planes, rect, first, end - first, {}, guard),
                  expected, format, tolerance))
        << width << " x " << height << ", rows " << first << " to " << end;
  }

  // The blocks of a row start at 0, at the head, and then 16 apart.
  int endOfBlocks(auto goesOn) const {
    int start = 0;
    // The short step comes first, so that later blocks end flush with the width. For width 35 the
    // starts are 0, 3 and 19, and the last block ends at 35. A stop after start 3 gives 19
    // columns.
    for (int next = (width - 1) % 16 + 1; goesOn(start, next); next += 16) start = next;
    return start + 16;
  }

  // Each test gets a fresh fixture and so the same seed, which makes a failing case repeatable by
  // its trace number.
  Random random{7};
  std::unique_ptr<OutputParams> params;
  ResourceFormat format;
  Guard guard;
  int width, height, first, end, x, y, pitch;
};

TEST_F(Walks, DirectFullWidth) {
  forRandomBands(32, 1, 1, [&] {
    params->chromaLayout = std::array{0, 2, 255}[random.between(0, 2)];
    const int k = params->chromaLayout == 0 ? 1 : 2;
    // Chroma has half the pitch but still a sample for every column, so the pitch is doubled to
    // let half of it hold a full row. The odd extra sample checks that the halving rounds down.
    pitch = k * pitch + random.between(0, 1);
    const RandomPlanes planes(random, {pitch, x, y + first, x + width - 1, y + end - 1},
                              {pitch / k, x, (y + first) / k, x + width - 1, (y + end - 1) / k},
                              guard);
    expectBand(Family::kDirect, planes, first, end, width, [&](int column, int row) {
      // The row goes into the origin because chroma rows are halved from the plane's top, not the
      // image's. For y = 3 and row 1 the chroma row is 4 / 2 = 2, while halving the two apart
      // would give 1.
      return storedPixel(planes.from(x, y + row, x, (y + row) / k), column, 0, *params, false);
    });
  });
}

TEST_F(Walks, DirectGuided) {
  forRandomBands(32, 2, 1, [&] {
    makeTransparent();
    params->chromaLayout = 1;
    params->chromaSiting = random.between(0, 4);
    const RandomPlanes planes(
        random, {pitch, x - 1, y + first - 1, x + width, y + end},
        {pitch / 2, x / 2 - 1, (y + first - 1) / 2, (x + width) / 2, (y + end) / 2}, guard);
    const PlaneView view = planes.from(0, 0, 0, 0);
    const auto value = [&](int column, int row) {
      // Under this siting the expected pixel is luma alone, with both chroma values at zero.
      if (params->chromaSiting == 4) return Pixel{1.0f * view.luma(x + column, y + row), 0, 0};
      return guidedPixel(view, x + column, y + row, *params);
    };
    expectBand(Family::kDirect, planes, first, end, width, value, 0.5);
  });
}

TEST_F(Walks, DecodedFullResolution) {
  forRandomBands(16, 1, 2, [&] {
    describePlanes();
    params->chromaFactorX = params->chromaFactorY = 0;
    const int columns = endOfBlocks([&](int, int next) { return next < params->activeWidth; });
    // The planes end with the last block that is walked, not with the image, so a block too many
    // would read past them.
    const Reach reach = {pitch, x, y + first, x + columns - 1, y + end - 1};
    const RandomPlanes planes(random, reach, reach, guard);
    if (random.oneIn(3)) planes.widenPlane0(random);
    expectBand(Family::kDecoded, planes, first, end, columns, [&](int column, int row) {
      return storedPixel(planes.from(x, y, x, y), column, row, *params, params->flags & 1);
    });
  });
}

TEST_F(Walks, DecodedSubsampled) {
  forRandomBands(16, 2, 2, [&] {
    describePlanes();
    const bool decode = params->flags & 1;  // then the order of a sum is free
    // Must precede the planes and the model, as both see the changed parameters. It leaves 0x1
    // set, so `decode` stays true to the flags.
    if (decode) makeTransparent();
    params->chromaLayout = random.between(1, 255);
    const int columns = endOfBlocks([&](int, int next) { return next < params->activeWidth; });
    const RandomPlanes planes(random, {pitch, x - 1, y + first - 1, x + columns + 1, y + end},
                              chromaReach(-1, first / 2 - 1, columns / 2, end / 2), guard);
    if (decode && random.oneIn(3)) planes.widenPlane0(random);
    const PlaneView view = planes.from(x, y, params->chromaOriginX, params->chromaOriginY);
    const auto value = [&](int column, int row) {
      return ratioGuidedPixel(view, column, row, *params);
    };
    expectBand(Family::kDecoded, planes, first, end, columns, value, decode ? 0.02 : 0);
  });
}

TEST_F(Walks, Rebuilt) {
  forRandomBands(18, 2, 2, [&] {
    describePlanes();
    params->chromaLayout = random.between(0, 1);
    // An empty band at the very bottom still has the last image row to write.
    if (random.oneIn(10)) first = end = height;
    const int columns =
        endOfBlocks([&](int start, int) { return start == 0 || start < params->activeWidth - 16; });
    // A band leaves its last row to the next one, which starts a row early. Of 10 rows, band 4 to
    // 8 writes rows 3 to 6, and band 8 to 10 writes rows 7 to 9. Rows -1 and beyond the height
    // drop out in expectBand.
    const int lastStep = end == height ? end : end - 2;
    const RandomPlanes planes(random,
                              {pitch, x - 2, y + first - 2, x + columns + 1, y + lastStep + 1},
                              chromaReach(-1, first / 2 - 1, columns / 2, lastStep / 2), guard);
    if (random.oneIn(3)) planes.widenPlane0(random);
    const PlaneView view = planes.from(x, y, params->chromaOriginX, params->chromaOriginY);
    expectBand(Family::kRebuilt, planes, first - 1, lastStep + 1, columns,
               [&](int column, int row) { return rebuiltPixel(view, column, row, *params); });
  });
}

// The order of a sum is free, so each plane may be off by one code.
TEST_F(Walks, ScaledInEveryFamily) {
  for (std::uint32_t code = 1; code <= 6; ++code) {
    const int inputs = scaleRatio(code).denominator, outputs = scaleRatio(code).numerator;
    forRandomBands(16, 1, inputs, [&] {
      makeTransparent();
      const auto family = static_cast<Family>(random.between(0, 2));
      params->verticalScaleCode = code;
      params->chromaLayout = random.between(0, 1);
      params->chromaFactorX = params->chromaFactorY = 0;
      // Has to be asked before the height grows. Only the last band takes the leftover rows, which
      // are too few for a whole group of inputs.
      const bool lastBand = end == height;
      height += random.between(0, inputs - 1);
      if (lastBand) end = height;

      // Covers the whole image and not just the band, since the model filters with rows around the
      // band as well.
      const Reach reach = {pitch, x, y, x + width - 1, y + height - 1};
      const RandomPlanes planes(random, reach, reach, guard);
      const bool decode = family != Family::kDirect && params->chromaLayout == 0;
      const auto value = [&](int column, int row) {
        const auto sum = scaledPixel(planes.from(x, y, x, y), column, row, height, *params, decode);
        return Pixel{std::max(0.0f, 1.0f * std::lrint(sum[0])), 1.0f * std::lrint(sum[1]),
                     1.0f * std::lrint(sum[2])};
      };
      // The divisions drop an unfinished group. With 2 rows out for 3 in, an end of 11 would give
      // 11 / 3 * 2 = 6 rows.
      expectBand(family, planes, first / inputs * outputs, end / inputs * outputs, width, value,
                 1.5);
    });
  }
}

// A single bright row brings out each tap, to its fifth decimal.
TEST_F(Walks, ScaledTapsAreExact) {
  params = randomParams(random);
  width = 30, height = end = 27, first = x = y = 0, guard = Guard::kAfter;
  const Reach reach = {width, 0, 0, width - 1, height - 1};
  const RandomPlanes planes(random, reach, reach, guard);
  for (int i = 0; i < width * height; ++i) {
    // Column c is bright in row c alone, so each column shows the response to one row. The step is
    // 59535, so a tap wrong by 0.00001 moves the sum by 0.6, or 0.3 after the index scale of 0.5,
    // which is more than the tolerance.
    planes.plane0.samples()[i] = i % width == i / width ? 65535 : 6000;
    planes.plane1.samples()[i] = planes.plane2.samples()[i] = 0;
  }
  makeTransparent();
  // Replaces the 32000 set by makeTransparent, which would cut off the bright row.
  params->diffClamp = params->gainClamp = 65535;
  params->lutIndexScale = 0.5f;
  for (params->verticalScaleCode = 1; params->verticalScaleCode <= 6; ++params->verticalScaleCode) {
    const auto value = [&](int column, int row) {
      const auto sum = scaledPixel(planes.from(0, 0, 0, 0), column, row, height, *params, false);
      return Pixel{static_cast<float>(sum[0]), 0, 0};
    };
    expectBand(Family::kDirect, planes, 0, height, width, value, 0.255);
  }
}

TEST_F(Walks, UnknownScaleCodesAndEmptyBandsWriteNothing) {
  forRandomBands(32, 2, 2, [&] {
    params->verticalScaleCode = random.oneIn(2) ? 7 + random.bits() / 2 : random.between(0, 6);
    // A known code gets an empty band, an unknown one keeps its rows. The band starts above the
    // height, so the rebuilt walk has no last row to finish either.
    if (params->verticalScaleCode <= 6) end = first;
    // A right edge of -1 leaves the planes without a readable column.
    const RandomPlanes nothing(random, {pitch, 0, 0, -1, 0}, {pitch, 0, 0, -1, 0}, guard);
    expectBand(static_cast<Family>(random.between(0, 2)), nothing, 0, 0, 0, {});
  });
}

}  // namespace
}  // namespace kelvarn::test
