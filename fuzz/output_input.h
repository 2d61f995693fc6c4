// The input of the targets of stages 3 and 4: a Shape, the bits of every setting before lutTable,
// for the output kernels a recipe for lutTable and one for the 3D table, and then samples,
// repeated as long as the planes want more. Past the end of the input everything is zero.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "kelvarn/output_params.h"
#include "support/guarded.h"

namespace fuzz {

// The choices of one run. Each field is taken modulo what it chooses from, so any value will do.
struct Shape {
  std::uint8_t kernel;            // a family of output kernels, or a plane-reconstruction code
  std::uint8_t format;            // one of the ten output formats
  std::uint8_t width;             // beyond the least that the kernel takes
  std::uint8_t height;            // steps of the kernel's rows, and rows that make no whole step
  std::uint8_t first, end;        // the steps of rows that the bands leave out above and below
  std::uint8_t cuts;              // bit k: a band starts k + 1 steps after the first
  std::uint8_t guards;            // bit b: the guard of buffer b lies before it
  std::uint8_t x, y;              // where plane 0 is read
  std::uint8_t chromaX, chromaY;  // where subsampled colour planes are read
  std::uint8_t margin;            // of the pitches, beyond what a row needs
  std::uint8_t lut3dSize;         // 2 to 9
};

// Entry i of a table has the bits start + i * stride + pattern[i % 4]: ramps, constants, and every
// kind of float, in a few bytes.
struct TableRecipe {
  std::uint32_t start, stride, pattern[4];
};

class InputBytes {
 public:
  explicit InputBytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  void read(void* to, std::size_t size) {
    const std::size_t available = std::min(size, bytes_.size());
    std::memcpy(to, bytes_.data(), available);
    std::memset(static_cast<std::uint8_t*>(to) + available, 0, size - available);
    bytes_ = bytes_.subspan(available);
  }

  template <class T>
  T take() {
    T value;
    read(&value, sizeof value);
    return value;
  }

  std::span<const std::uint8_t> rest() const { return bytes_; }

 private:
  std::span<const std::uint8_t> bytes_;
};

// Little-endian 16-bit samples from the bytes, over and over; zeros if there are none.
class Samples {
 public:
  explicit Samples(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::uint16_t next() {
    if (bytes_.size() < 2) return 0;
    const std::size_t at = next_++ % (bytes_.size() / 2) * 2;
    return static_cast<std::uint16_t>(bytes_[at] | bytes_[at + 1] << 8);
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t next_ = 0;
};

inline constexpr std::size_t kSettingsBytes = offsetof(kelvarn::OutputParams, lutTable);

// The rules of output_params.h that hold for every kernel: channel numbers 0 to 2, and rebuild
// weights of which none is negative and no list of four all zero. The scale code is 0 to 6 but
// where its low three bits are all set; then it is 7 or more, for which kernels write nothing.
inline void keepCommonRules(kelvarn::OutputParams& params) {
  const auto channel = [](auto raw) { return static_cast<std::uint32_t>(raw) % 3; };
  params.clipReferenceChannel = static_cast<std::int32_t>(channel(params.clipReferenceChannel));
  for (kelvarn::ClipRecoveryEntry& entry : params.clipRecovery) {
    entry.targetChannel = static_cast<std::int16_t>(channel(entry.targetChannel));
    entry.sourceChannel = static_cast<std::int16_t>(channel(entry.sourceChannel));
  }
  for (float* weights : {params.rebuildWeightsA, params.rebuildWeightsB}) {
    for (int list = 0; list < 20; list += 4) {
      std::span<float> four(weights + list, 4);
      for (float& weight : four) weight = std::abs(weight);
      if (std::ranges::all_of(four, [](float weight) { return weight == 0; })) four[0] = 1;
    }
  }
  if (params.verticalScaleCode % 8 != 7) params.verticalScaleCode %= 8;
}

// Entries `first` on of the table from the recipe, for entries of 32 bits. The loop would take
// most of a run with checks, and tells the fuzzer nothing, so it calls nothing that has them.
template <class Entry>
[[clang::no_sanitize("address", "coverage")]] void fillTable(std::span<Entry> table,
                                                             const TableRecipe& recipe,
                                                             std::size_t first = 0) {
  static_assert(sizeof(Entry) == 4);
  Entry* const entries = table.data();
  const std::size_t count = table.size();
  for (std::size_t k = 0; k < count; ++k) {
    const auto i = static_cast<std::uint32_t>(first + k);
    const std::uint32_t bits = recipe.start + i * recipe.stride + recipe.pattern[i % 4];
    __builtin_memcpy(entries + k, &bits, sizeof bits);
  }
}

// The settings block, all but lutTable filled anew from the input on every run. It ends against
// a guard page, so that no look-up may leave lutTable.
inline kelvarn::OutputParams& readSettings(InputBytes& input) {
  static const kelvarn::test::Guarded<kelvarn::OutputParams> block(1);
  kelvarn::OutputParams& params = block[0];
  input.read(&params, kSettingsBytes);
  keepCommonRules(params);
  return params;
}

// The reconstructions that keep ratios of colour to plane 0 place their planes by cells of 2 x 2,
// and divide by levels of at least ratioFloor, 1 to 32767.
inline void keepRatioRules(kelvarn::OutputParams& params) {
  params.chromaFactorX = params.chromaFactorY = 2;
  if (!(params.ratioFloor >= 1 && params.ratioFloor <= 32767)) {
    params.ratioFloor =
        static_cast<float>(1 + std::bit_cast<std::uint32_t>(params.ratioFloor) % 32767);
  }
}

}  // namespace fuzz
