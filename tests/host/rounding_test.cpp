// The host's rounding gives the same integers in both builds: held at the values where a rounding
// that adds one half and cuts the sum goes wrong, as MinGW-w64's lround does below one half, and
// at every half and its two neighbours, from 0 to past the largest value that the host rounds and
// at the top of each type's halves.
#include "system/rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

namespace kelvarn::test {
namespace {

template <typename T>
class Rounding : public testing::Test {};
using FloatingTypes = testing::Types<float, double>;
TYPED_TEST_SUITE(Rounding, FloatingTypes);

// What is wrong of x and -x, which must round to `rounded` and its negative.
template <typename T>
std::string wrongOf(T x, T rounded) {
  std::ostringstream wrong;
  for (const T sign : {T{1}, T{-1}}) {
    const T got = host::roundHalfAway(sign * x);
    if (got != sign * rounded) wrong << std::hexfloat << sign * x << " gave " << got << "; ";
  }
  return wrong.str();
}

TYPED_TEST(Rounding, GoesHalfAwayFromZero) {
  using T = TypeParam;
  using Limits = std::numeric_limits<T>;
  const T firstWithoutHalves = std::ldexp(T{1}, Limits::digits - 1);
  const struct {
    T x, rounded;
  } cases[] = {
      {std::nextafter(T{0.5}, T{0}), 0},
      {T{0.5}, 1},
      {Limits::denorm_min(), 0},
      {0, 0},
      {T{1}, 1},
      {Limits::epsilon(), 0},
      // The last half that the type holds, and the integers past it, where adding one half to an
      // odd integer would give the even one above.
      {firstWithoutHalves - T{0.5}, firstWithoutHalves},
      {firstWithoutHalves + 1, firstWithoutHalves + 1},
      {2 * firstWithoutHalves - 1, 2 * firstWithoutHalves - 1},
      {2 * firstWithoutHalves + 2, 2 * firstWithoutHalves + 2},
      {Limits::max(), Limits::max()},
      {Limits::infinity(), Limits::infinity()},
  };
  for (const auto& [x, rounded] : cases) EXPECT_EQ(wrongOf(x, rounded), "");
  EXPECT_TRUE(std::isnan(host::roundHalfAway(Limits::quiet_NaN())));
}

TYPED_TEST(Rounding, TakesEachHalfUpAndItsNeighboursToTheNearest) {
  using T = TypeParam;
  const T firstWithoutHalves = std::ldexp(T{1}, std::numeric_limits<T>::digits - 1);
  std::string wrong;
  const auto check = [&](T n) {
    const T half = n + T{0.5};
    wrong += wrongOf(std::nextafter(half, T{0}), n) + wrongOf(half, n + 1) +
             wrongOf(std::nextafter(half, firstWithoutHalves), n + 1);
  };
  // Far past the largest level, byte or count that the host rounds.
  for (T n = 0; n <= 65536; ++n) check(n);
  for (T n = firstWithoutHalves - 64; n < firstWithoutHalves; ++n) check(n);
  EXPECT_EQ(wrong.substr(0, 1000), "");
}

}  // namespace
}  // namespace kelvarn::test
