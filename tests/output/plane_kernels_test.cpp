// The plane kernels against the per-pixel models, one random band at a time.
#include "support/output_fixture.h"

namespace kelvarn::test {
namespace {

class PlaneKernels : public testing::Test {
 protected:
  struct Area {
    int left, top, right, bottom;  // the far sides are not part of it
  };

  // With `empty`, every band has no rows.
  void forRandomBands(int leastWidth, int rowStep, auto check, bool empty = false) {
    for (int i = 0; i < 120 && !HasFailure(); ++i) {
      SCOPED_TRACE(i);
      params = randomParams(random);
      params->flags = random.bits();
      // Estimates beyond the 16-bit range, and beyond 32 bits with the curve; plane 0 decoded
      // below 0.
      if (i % 5 == 0) params->ratioFloor = 1, params->blackLevel = 3000;
      if (i % 20 == 1) params->decodeCurve.quadA = 1000;
      if (i % 20 == 2) params->decodeCurve.intercept = -3000;
      // What no plane kernel reads, set so that it would show. Each code sets what it reads.
      params->plane0OriginX = params->plane0OriginY = params->chromaOriginX = 999;
      params->chromaOriginY = params->chromaWidth = params->activeWidth = 999;
      params->activeHeight = 999;
      params->chromaFactorX = params->chromaFactorY = 0;
      params->chromaLayout = 7, params->chromaSiting = 9;
      guard = random.oneIn(2) ? Guard::kAfter : Guard::kBefore;
      width = leastWidth + 2 * random.between(0, i % 3 ? 20 : 300);
      first = rowStep * random.between(0, 3);
      end = first + rowStep * random.between(1, 3);
      if (empty) end = first;
      check();
    }
  }

  // The area must hold value(x, y) in planes `firstPlane` to 2; all else must stay as it was.
  void expectArea(int code, const RandomPlanes& planes, Area area, int firstPlane,
                  const std::function<Pixel(int, int)>& value, int tolerance) const {
    const int pitch = planes.pitch;
    const Guarded<std::uint16_t> out0(std::max(area.bottom, 1) * pitch, guard);
    const Guarded<std::int16_t> out1(out0.size(), guard), out2(out0.size(), guard);
    library().planeReconstructKernel(code)(
        out0.data(), out1.data(), out2.data(), planes.plane0.plane(), planes.plane1.plane(),
        planes.plane2.plane(), params.get(), pitch, first, end - first);
    const auto check = [&]<class Sample>(const Guarded<Sample>& out, int plane) {
      using Limits = std::numeric_limits<Sample>;
      auto expected = untouched<Sample>(out.size());
      for (int y = area.top; y < area.bottom && plane >= firstPlane; ++y) {
        for (int x = area.left; x < area.right; ++x) {
          expected[y * pitch + x] =
              std::lrint(std::clamp<float>(value(x, y)[plane], Limits::min(), Limits::max()));
        }
      }
      EXPECT_TRUE(sameValues<Sample>(out, expected, plane == 0 ? 0 : tolerance))
          << "plane " << plane;
    };
    check(out0, 0), check(out1, 1), check(out2, 2);
  }

  void checkGuided() {
    params->chromaSiting = random.between(0, 4);
    if (random.oneIn(4)) params->ratioFloor = random.between(-3, 0);
    const RandomPlanes planes(random, {width, -1, first - 1, width, end},
                              {width / 2, -1, (first - 1) >> 1, width / 2, end / 2}, guard);
    // A flat guide needs no quotient, so the result is exact; only the bound is left to divide by.
    const bool flat = random.oneIn(3);
    if (flat) std::ranges::fill(planes.plane0.samples(), 1000);
    const auto value = [&](int x, int y) {
      return guidedPixel(planes.from(0, 0, 0, 0), x, y, *params);
    };
    expectArea(1, planes, {0, first, width, end}, params->chromaSiting == 4 ? 3 : 1, value, !flat);
  }

  void checkSubsampled() {
    params->chromaFactorX = params->chromaFactorY = 2;
    const bool decode = params->flags & 1;  // then the order of a sum is free
    if (decode) params->decodeCurve.quadA = 1e-4f;
    const RandomPlanes planes(random, {width, -1, first - 1, width + 1, end},
                              {width / 2, -1, first / 2 - 1, width / 2, end / 2}, guard);
    if (decode && random.oneIn(3)) planes.widenPlane0(random);
    const auto value = [&](int x, int y) {
      return ratioGuidedPixel(planes.from(0, 0, 0, 0), x, y, *params);
    };
    expectArea(2, planes, {0, first, width, end}, 0, value, decode);
  }

  void checkRebuilt() {
    params->chromaFactorX = params->chromaFactorY = 2;
    const int left = params->plane0OriginX = random.between(2, 5);
    const int top = params->plane0OriginY = 2 * random.between(1, 2);
    const int chromaLeft = params->chromaOriginX = random.between(1, 3);
    params->activeWidth = width;
    params->activeHeight = end + 2 * random.between(0, 1);
    const int lastStep = top + (end == params->activeHeight ? end : end - 2);
    first += top, end += top;

    const int pitch = left + width + random.between(2, 9);
    const RandomPlanes planes(
        random, {pitch, left - 2, first - 2, left + width + 1, lastStep + 1},
        {pitch / 2, chromaLeft - 1, first / 2 - 1, chromaLeft + width / 2, lastStep / 2}, guard);
    if (random.oneIn(3)) planes.widenPlane0(random);
    const auto value = [&](int x, int y) {
      return rebuiltPixel(planes.from(left, 0, chromaLeft, 0), x - left, y, *params);
    };
    expectArea(3, planes, {left - 1, first - 1, left + width + 1, lastStep + 1}, 0, value, 0);
  }

  Random random{11};
  std::unique_ptr<OutputParams> params;
  Guard guard;
  int width, first, end;
};

TEST_F(PlaneKernels, Guided) {
  forRandomBands(32, 1, [&] { checkGuided(); });
}

TEST_F(PlaneKernels, Subsampled) {
  forRandomBands(16, 2, [&] { checkSubsampled(); });
}

TEST_F(PlaneKernels, RebuiltWritesARingAroundTheActiveArea) {
  forRandomBands(14, 2, [&] { checkRebuilt(); });
}

// Only the rebuild's band at the end of the active area writes rows of its own: the last two.
TEST_F(PlaneKernels, EmptyBands) {
  forRandomBands(
      32, 1, [&] { checkGuided(); }, true);
  forRandomBands(
      16, 2, [&] { checkSubsampled(); }, true);
  forRandomBands(
      14, 2, [&] { checkRebuilt(); }, true);
}

// Estimates that fall halfway between two codes go to the even one.
TEST_F(PlaneKernels, StoredValuesRoundHalfToEven) {
  params = randomParams(random);
  params->flags = 0, params->blackLevel = 0, params->ratioFloor = 1;
  const RandomPlanes planes(random, {16, -1, -1, 17, 2}, {8, -1, -1, 8, 1}, Guard::kAfter);
  std::ranges::fill(planes.plane0.samples(), 2);
  std::ranges::fill(planes.plane1.samples(), 0);
  std::ranges::fill(planes.plane2.samples(), 0);
  // Without the curve, plane 2 stands on the upper-left sites: the pixel between two of them in
  // row 0 takes their mean.
  constexpr std::int16_t kSites[] = {2, 3, 4, 3, -2, -3, -4, -3};
  constexpr std::int16_t kBetween[] = {2, 4, 4, 0, -2, -4, -4};
  std::ranges::copy(kSites, planes.plane2.plane());
  const Guarded<std::uint16_t> out0(32);
  const Guarded<std::int16_t> out1(32), out2(32);
  library().planeReconstructKernel(2)(out0.data(), out1.data(), out2.data(), planes.plane0.plane(),
                                      planes.plane1.plane(), planes.plane2.plane(), params.get(),
                                      16, 0, 2);
  for (int k = 0; k < 7; ++k) EXPECT_EQ(out2.data()[2 * k + 1], kBetween[k]) << k;
}

}  // namespace
}  // namespace kelvarn::test
