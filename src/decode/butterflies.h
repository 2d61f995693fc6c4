// One-dimensional inverse DCTs, eight at a time: entry k holds frequency k of each, and entry n of
// the result their sample n. The inputs are prescaled as each function says.
#pragma once

#include <array>

#include "simd/constexpr_math.h"
#include "simd/simd.h"

namespace kelvarn {

template <std::size_t Count>
using Lines = std::array<F32x8, Count>;

constexpr F32x8 factor(double value) { return floatConstant(static_cast<float>(value)); }

// The factor that makes frequency k of an n-point DCT orthonormal.
constexpr double dctNorm(int n, int k) { return math::sqrt((k == 0 ? 1.0 : 2.0) / n); }

// The even frequencies give the same to samples n and N - 1 - n, the odd ones the opposite.
template <std::size_t Half>
Lines<2 * Half> mirrorSum(const Lines<Half>& even, const Lines<Half>& odd) {
  return generate<2 * Half>([&](auto n) {
    constexpr int kMirrored = 2 * Half - 1 - n;
    if constexpr (n < kMirrored) {
      return even[n] + odd[n];
    } else {
      return even[kMirrored] - odd[kMirrored];
    }
  });
}

inline Lines<1> inverse1(const Lines<1>& x) { return x; }

inline Lines<2> inverse2(const Lines<2>& x) { return mirrorSum<1>({x[0]}, {x[1]}); }

inline Lines<4> inverse4(const Lines<4>& x) {
  constexpr F32x8 kRootHalf = factor(math::sqrt(0.5));
  const F32x8 odd1 = (x[1] - x[3]) * kRootHalf;
  return mirrorSum<2>(inverse2({x[0], x[2]}), {x[1] + x[3] + odd1, odd1});
}

// The factorisation of Arai, Agui and Nakajima. The format fixes the order of its operations.
inline Lines<8> inverse8(const Lines<8>& x) {
  constexpr F32x8 kRoot2 = factor(math::sqrt(2));
  constexpr F32x8 kTwoCos = factor(2 * math::cosPi(1.0 / 8));
  constexpr F32x8 kCosSum = factor(2 * (math::cosPi(1.0 / 8) + math::cosPi(3.0 / 8)));
  constexpr F32x8 kCosDifference = factor(2 * (math::cosPi(1.0 / 8) - math::cosPi(3.0 / 8)));

  const F32x8 t13 = x[2] + x[6];
  const F32x8 t12 = mulSub(x[2] - x[6], kRoot2, t13);
  const Lines<4> even = mirrorSum<2>(inverse2({x[0], x[4]}), {t13, t12});

  const F32x8 z13 = x[5] + x[3];
  const F32x8 z10 = x[5] - x[3];
  const F32x8 z11 = x[1] + x[7];
  const F32x8 z12 = x[1] - x[7];
  const F32x8 o7 = z11 + z13;
  const F32x8 o6 = negMulAdd(z10, kCosSum, (z10 + z12) * kTwoCos) - o7;
  const F32x8 o5 = mulSub(z11 - z13, kRoot2, o6);
  const F32x8 o4 = mulSub(z10 + z12, kTwoCos, z12 * kCosDifference) - o5;
  return mirrorSum<4>(even, {o7, o6, o5, o4});
}

// The 6- and 12-point inverses are y(n) = z(n) + z(n + 1), where z(n) is the sum of x(k) cos(nk pi
// / N) and x(k) carries 1 / (2 cos(k pi / 2N)). z has more symmetry than y: its even frequencies
// are the z of half the length.

// a cos(n pi / 6) + b cos(3n pi / 6) + c cos(5n pi / 6) for n = 0, 1, 2. At n = 3 it is 0.
inline Lines<3> oddCosineSums(F32x8 a, F32x8 b, F32x8 c) {
  constexpr F32x8 kCos30 = factor(math::cosPi(1.0 / 6));
  const F32x8 outer = a + c;
  return {outer + b, (a - c) * kCos30, mulSub(outer, kHalf, b)};
}

inline Lines<6> inverse6(const Lines<6>& x) {
  const F32x8 dc = x[0] + x[0];
  const F32x8 outer = mulAdd(x[4], kHalf, dc);
  const Lines<3> even = {mulAdd(x[2], factor(1.5), outer), dc - x[4],
                         negMulAdd(x[2], factor(1.5), outer)};
  const Lines<3> z = oddCosineSums(x[1], x[3], x[5]);
  return mirrorSum<3>(even, {z[0] + z[1], z[1] + z[2], z[2]});
}

inline Lines<12> inverse12(const Lines<12>& x) {
  constexpr F32x8 kCos15 = factor(math::cosPi(1.0 / 12));
  constexpr F32x8 kCos45 = factor(math::cosPi(3.0 / 12));
  constexpr F32x8 kCos75 = factor(math::cosPi(5.0 / 12));

  // Frequencies k and 12 - k add at even n and subtract at odd n.
  const auto [z0, z2, z4] = oddCosineSums(x[1] + x[11], x[3] + x[9], x[5] + x[7]);
  const F32x8 d1 = x[1] - x[11];
  const F32x8 d3 = (x[3] - x[9]) * kCos45;
  const F32x8 d5 = x[5] - x[7];
  const F32x8 z1 = mulAdd(d1, kCos15, mulAdd(d5, kCos75, d3));
  const F32x8 z3 = mulSub(d1 - d5, kCos45, d3);
  const F32x8 z5 = mulAdd(d1, kCos75, mulSub(d5, kCos15, d3));
  return mirrorSum<6>(inverse6({x[0], x[2], x[4], x[6], x[8], x[10]}),
                      {z0 + z1, z1 + z2, z2 + z3, z3 + z4, z4 + z5, z5});
}

}  // namespace kelvarn
