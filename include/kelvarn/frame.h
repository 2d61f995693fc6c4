// Stage 1: what describes a frame, and the tables that are built from it.
//
// Members named host... belong to the host; the library never reads them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kelvarn {

// Block layouts and decode scales both run from 0 to 3. Scale 0 is full size.
inline constexpr int kBlockLayouts = 4;
inline constexpr int kDecodeScales = 4;
inline constexpr int kMaxSubstreams = 4;

// The fields of FrameHeader::codingFlags; its other bits are not read.
inline constexpr int kEdgeBitsCodeShift = 1;  // two bits
inline constexpr int kMatrixFamilyShift = 3;  // two bits
inline constexpr std::uint16_t kClampFirstAc = 1 << 11;

// One pair of deblocking weights, in sixteenths, per 2-bit edge code: the neighbour weight a in
// the low byte, the centre weight b in the high byte. 2a + b = 16 keeps a flat area flat; above
// 16, samples can leave the range 0 to 4095.
using EdgeWeights = std::uint16_t[4];

// The per-frame decode header. It may come straight from a file: no content of it leads to an
// access out of bounds.
struct FrameHeader {
  std::uint8_t host0[0x09];
  std::uint8_t quantScale;
  std::uint8_t host1[0x08];
  std::uint16_t codingFlags;
  EdgeWeights edgeWeights;
  std::uint16_t primaryNoiseLevel;    // 8.8 fixed point
  std::uint16_t secondaryNoiseLevel;  // 8.8 fixed point
  std::uint16_t primaryDcLimit;       // cap of the DC step, in 1/32
  std::uint16_t secondaryDcLimit;     // likewise
  // Layouts 1 to 3: bits 0-2 choose the built-in primary matrix and bits 4-6 the secondary one.
  // Fields 1 to 4 are matrices 0 to 3; field 0 is matrix 0 too.
  std::uint8_t matrixIndices;
  std::uint8_t host2[0x105B];
  std::int16_t customPrimaryMatrix[64];    // layout 0: 8 rows of 8, a row per vertical frequency
  std::int16_t customSecondaryMatrix[32];  // layout 0: 4 rows of 8
  std::uint8_t host3[0xAE];
  // Layouts 1 to 3: 1 to 4; more counts as 4. Substreams from the count on are taken as empty and
  // not read, so 0 makes the first code of a tile with units lie past its end, and the tile fails
  // to decode. Layout 0 has one stream and does not read the count.
  std::uint8_t substreamCount;
  std::uint8_t blockLayout;
};
static_assert(offsetof(FrameHeader, quantScale) == 0x09);
static_assert(offsetof(FrameHeader, codingFlags) == 0x12);
static_assert(offsetof(FrameHeader, edgeWeights) == 0x14);
static_assert(offsetof(FrameHeader, primaryNoiseLevel) == 0x1C);
static_assert(offsetof(FrameHeader, secondaryNoiseLevel) == 0x1E);
static_assert(offsetof(FrameHeader, primaryDcLimit) == 0x20);
static_assert(offsetof(FrameHeader, secondaryDcLimit) == 0x22);
static_assert(offsetof(FrameHeader, matrixIndices) == 0x24);
static_assert(offsetof(FrameHeader, customPrimaryMatrix) == 0x1080);
static_assert(offsetof(FrameHeader, customSecondaryMatrix) == 0x1100);
static_assert(offsetof(FrameHeader, substreamCount) == 0x11EE);
static_assert(offsetof(FrameHeader, blockLayout) == 0x11EF);
static_assert(sizeof(FrameHeader) == 0x11F0);

constexpr int edgeBitsCode(const FrameHeader& header) {
  return header.codingFlags >> kEdgeBitsCodeShift & 3;
}

// The family of built-in matrices: 0 goes with block layout 1, 1 with layout 2, 2 with layout 3.
constexpr int matrixFamily(const FrameHeader& header) {
  return header.codingFlags >> kMatrixFamilyShift & 3;
}

// Whether the two first-order primary AC steps are capped like the DC step.
constexpr bool clampFirstAc(const FrameHeader& header) {
  return (header.codingFlags & kClampFirstAc) != 0;
}

// The side bits that follow each unit in the bitstream: 0, 4, 8, 12, 16 or 24.
constexpr int edgeBitsPerUnit(const FrameHeader& header) {
  return edgeBitsCode(header) * (matrixFamily(header) == 1 ? 8 : 4);
}

// The size of an edge-map entry that holds them.
constexpr int edgeBytesPerEntry(const FrameHeader& header) {
  return (edgeBitsPerUnit(header) + 7) / 8;
}

struct DecodeSettings {
  std::uint8_t host0[0x85A];
  std::uint8_t noiseEnabled;  // 0 turns noise filling off
};
static_assert(offsetof(DecodeSettings, noiseEnabled) == 0x85A);

inline constexpr int kMaxBlockCoefficients = 144;

using NoiseAmplitudeTable = std::int16_t[208];

// The quantisation steps and noise amplitudes of one frame at one decode scale.
//
// In a block H coefficients tall, the step of horizontal frequency h and vertical frequency v is
// entry h * H + v. The pair sections hold the secondary block twice, one after the other; the
// interleaved sections hold each of its columns twice. Unused entries are 0. The fixed sections
// are the float ones in 16.16 fixed point, and only they are read by the tile decoders.
struct DequantTables {
  float primaryStep[kMaxBlockCoefficients];
  float secondaryStepPair[kMaxBlockCoefficients];
  float secondaryStepInterleaved[kMaxBlockCoefficients];
  std::uint32_t primaryStepFixed[kMaxBlockCoefficients];
  std::uint32_t secondaryStepPairFixed[kMaxBlockCoefficients];
  std::uint32_t secondaryStepInterleavedFixed[kMaxBlockCoefficients];
  NoiseAmplitudeTable noiseAmplitudes;  // entries 40 to 47 are neither written nor read
};
static_assert(offsetof(DequantTables, secondaryStepPair) == 0x240);
static_assert(offsetof(DequantTables, secondaryStepInterleaved) == 0x480);
static_assert(offsetof(DequantTables, primaryStepFixed) == 0x6C0);
static_assert(offsetof(DequantTables, secondaryStepPairFixed) == 0x900);
static_assert(offsetof(DequantTables, secondaryStepInterleavedFixed) == 0xB40);
static_assert(offsetof(DequantTables, noiseAmplitudes) == 0xD80);
static_assert(sizeof(DequantTables) == 3872);

}  // namespace kelvarn
