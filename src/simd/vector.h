// Typed vectors, and how values get into and out of them.
//
// Lane 0 is the lowest address. Loads and stores need no alignment. Integer lanes are signed
// unless an operation's name says otherwise.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace kelvarn::simd {

namespace detail {

template <bool Float, int Bytes>
struct Register;
template <>
struct Register<true, 16> {
  using Type = __m128;
};
template <>
struct Register<true, 32> {
  using Type = __m256;
};
template <>
struct Register<false, 16> {
  using Type = __m128i;
};
template <>
struct Register<false, 32> {
  using Type = __m256i;
};

}  // namespace detail

template <class LaneType, int Count>
struct Vec {
  using Lane = LaneType;
  static constexpr int kLanes = Count;
  static constexpr int kBytes = sizeof(Lane) * Count;
  using Raw = typename detail::Register<std::is_floating_point_v<Lane>, kBytes>::Type;

  static Vec zero() { return {Raw{}}; }

  // Every lane the same. Given a value in memory, this is one broadcast load.
  static Vec splat(Lane value) { return {reinterpret_cast<Raw>(value - Lanes{})}; }

  // The first argument is lane 0.
  template <class... Values>
  static Vec of(Values... values) {
    static_assert(sizeof...(values) == Count);
    return {reinterpret_cast<Raw>(Lanes{static_cast<Lane>(values)...})};
  }

  static Vec load(const void* from) { return {static_cast<const Unaligned*>(from)->raw}; }
  void store(void* to) const { static_cast<Unaligned*>(to)->raw = raw; }

  Raw raw;

 private:
  typedef Lane Lanes __attribute__((vector_size(kBytes)));
  struct [[gnu::packed, gnu::may_alias]] Unaligned {
    Raw raw;
  };
};

using F32x4 = Vec<float, 4>;
using F32x8 = Vec<float, 8>;
using I8x16 = Vec<std::int8_t, 16>;
using I8x32 = Vec<std::int8_t, 32>;
using I16x8 = Vec<std::int16_t, 8>;
using I16x16 = Vec<std::int16_t, 16>;
using I32x4 = Vec<std::int32_t, 4>;
using I32x8 = Vec<std::int32_t, 8>;
using I64x2 = Vec<std::int64_t, 2>;
using I64x4 = Vec<std::int64_t, 4>;

template <class V>
concept Integer128 = std::is_integral_v<typename V::Lane> && V::kBytes == 16;
template <class V>
concept Integer256 = std::is_integral_v<typename V::Lane> && V::kBytes == 32;

template <class V>
using HalfOf = Vec<typename V::Lane, V::kLanes / 2>;
template <class V>
using TwiceOf = Vec<typename V::Lane, V::kLanes * 2>;

// The same bits as other lanes; to the same type, a copy.
template <class To, class From>
To bitCast(From v) {
  return {reinterpret_cast<typename To::Raw>(v.raw)};
}

// From 64-bit words, the most significant first.
inline I64x2 fromWords(std::uint64_t high, std::uint64_t low) { return I64x2::of(low, high); }
inline I64x4 fromWords(std::uint64_t w3, std::uint64_t w2, std::uint64_t w1, std::uint64_t w0) {
  return I64x4::of(w0, w1, w2, w3);
}

// The load meant for addresses that cross a cache line.
template <Integer128 V>
V loadAcrossLines(const void* from) {
  return {_mm_lddqu_si128(static_cast<const __m128i*>(from))};
}

// Eight bytes; the rest is zero.
template <Integer128 V>
V loadLow64(const void* from) {
  return {_mm_loadl_epi64(static_cast<const __m128i*>(from))};
}

// Eight bytes from each of two addresses.
template <Integer128 V>
V loadTwo64(const void* high, const void* low) {
  const __m128 first = _mm_castsi128_ps(loadLow64<V>(low).raw);
  return {_mm_castps_si128(_mm_loadh_pi(first, static_cast<const __m64*>(high)))};
}

// Stores the first bytes alone: 4 and 8 are the low 32 and 64 bits.
template <int Bytes, class V>
void storeLow(void* to, V v) {
  static_assert(Bytes <= V::kBytes);
  std::memcpy(to, &v.raw, Bytes);
}

template <Integer128 V>
std::int32_t low32(V v) {
  return _mm_cvtsi128_si32(v.raw);
}

template <Integer128 V>
std::int64_t low64(V v) {
  return _mm_cvtsi128_si64(v.raw);
}

inline constexpr int kCacheLine = 64;

// Asks for the cache lines of `bytes` bytes that lie `ahead` bytes on. That is a hint and not an
// access: it cannot fault, so it may name memory beyond the end of a buffer.
inline void prefetch(const void* from, std::ptrdiff_t ahead, std::ptrdiff_t bytes = 1) {
  const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(from) + ahead;
  for (std::ptrdiff_t i = 0; i < bytes; i += kCacheLine) {
    // GCC takes a function of nothing but __builtin_prefetch for one with no effect, and drops it.
    asm volatile("prefetcht0 (%0)" : : "r"(first + i));
  }
}

// A 256-bit value is two 128-bit halves.

inline F32x4 lowHalf(F32x8 v) { return {_mm256_castps256_ps128(v.raw)}; }
inline F32x4 highHalf(F32x8 v) { return {_mm256_extractf128_ps(v.raw, 1)}; }
inline F32x8 combine(F32x4 high, F32x4 low) { return {_mm256_set_m128(high.raw, low.raw)}; }

template <Integer256 V>
HalfOf<V> lowHalf(V v) {
  return {_mm256_castsi256_si128(v.raw)};
}

template <Integer256 V>
HalfOf<V> highHalf(V v) {
  return {_mm256_extracti128_si256(v.raw, 1)};
}

template <Integer128 V>
TwiceOf<V> combine(V high, V low) {
  return {_mm256_set_m128i(high.raw, low.raw)};
}

template <class V>
V loadHalves(const void* high, const void* low) {
  return combine(HalfOf<V>::load(high), HalfOf<V>::load(low));
}

template <Integer256 V>
V loadToBothHalves(const void* from) {
  return {_mm256_broadcastsi128_si256(HalfOf<V>::load(from).raw)};
}

template <class V>
void storeHalves(void* high, void* low, V v) {
  lowHalf(v).store(low);
  highHalf(v).store(high);
}

}  // namespace kelvarn::simd
