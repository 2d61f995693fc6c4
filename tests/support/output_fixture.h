// Random settings and guarded planes for the output kernels and the plane kernels.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "support/common.h"
#include "support/guarded.h"
#include "support/plane_models.h"

namespace kelvarn::test {

// Every stage has a visible effect on 12-bit samples, and lutTable holds floats of about 0 to 1.
std::unique_ptr<OutputParams> randomParams(Random& random);

// The samples from `first` to `last` of a plane, counted from its pointer, and no others.
template <class Sample>
class PlaneWindow {
 public:
  PlaneWindow(Random& random, std::ptrdiff_t first, std::ptrdiff_t last, Guard guard)
      : samples_(last - first + 1, guard), first_(first) {
    constexpr int kLeast = std::is_signed_v<Sample> ? -2048 : 0;
    random.fill(samples_, kLeast, kLeast + 4095);
  }

  Sample* plane() const { return samples_.data() - first_; }
  std::span<Sample> samples() const { return samples_; }

 private:
  Guarded<Sample> samples_;
  std::ptrdiff_t first_;
};

// What a kernel may read of a plane: from one corner to the other, both included.
struct Reach {
  int pitch, left, top, right, bottom;

  std::ptrdiff_t first() const { return top * pitch + left; }
  std::ptrdiff_t last() const { return bottom * pitch + right; }
};

struct RandomPlanes {
  RandomPlanes(Random& random, Reach luma, Reach chroma, Guard guard)
      : pitch(luma.pitch),
        chromaPitch(chroma.pitch),
        plane0(random, luma.first(), luma.last(), guard),
        plane1(random, chroma.first(), chroma.last(), guard),
        plane2(random, chroma.first(), chroma.last(), guard) {}

  // Plane 0 over the whole unsigned range, for the forms that take it so.
  void widenPlane0(Random& random) const { random.fill(plane0.samples(), 0, 65535); }

  PlaneView from(int x, int y, int chromaX, int chromaY) const {
    const std::ptrdiff_t chroma = chromaY * chromaPitch + chromaX;
    return {plane0.plane() + y * pitch + x,
            {plane1.plane() + chroma, plane2.plane() + chroma},
            pitch,
            chromaPitch};
  }

  std::ptrdiff_t pitch, chromaPitch;
  PlaneWindow<std::uint16_t> plane0;
  PlaneWindow<std::int16_t> plane1, plane2;
};

enum class Family { kDirect, kDecoded, kRebuilt };

OutputKernel kernelOf(Family family, ResourceFormat format);

// The image, guarded and untouched at first, after one band.
std::vector<std::uint8_t> renderBand(Family family, ResourceFormat format,
                                     const OutputParams& params, const RandomPlanes& planes,
                                     OutputRect rect, int firstRow, int rowCount, Lut3d lut3d = {},
                                     Guard guard = Guard::kAfter);

// value(x, y) for every pixel, row by row.
std::vector<Pixel> everyPixel(int width, int height, const std::function<Pixel(int, int)>& value);

// Reports the first place where they differ by more than the tolerance. NaN equals NaN.
template <class T>
testing::AssertionResult sameValues(std::span<const T> actual, std::span<const T> expected,
                                    double tolerance = 0) {
  if (actual.size() != expected.size()) return testing::AssertionFailure() << "the sizes differ";
  for (std::size_t i = 0; i < actual.size(); ++i) {
    const double a = actual[i], e = expected[i];
    if (a == e || std::abs(a - e) <= tolerance || (a != a && e != e)) continue;
    return testing::AssertionFailure() << "value " << i << " is " << a << ", not " << e;
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult sameImage(const std::vector<std::uint8_t>& actual,
                                   const std::vector<std::uint8_t>& expected, ResourceFormat format,
                                   double tolerance = 0);

}  // namespace kelvarn::test
