// Stage 2: compressed tiles to sample planes, or to dequantised coefficients.
//
// A tile is a grid of units. A unit is four blocks: the primary blocks P0 and P1, side by side on
// plane 0, and the colour-difference blocks S1 and S2 of planes 1 and 2. Plane 0 holds 0 to 4095
// with 2048 as the mid level; planes 1 and 2 hold -2048 to 2047.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kelvarn/frame.h"

namespace kelvarn {

// The flags of KelvarnServices::tileDecodeKernel; other bits are not read.
inline constexpr std::uint8_t kDecodeToCoefficients = 0x00;
inline constexpr std::uint8_t kDecodeToSamples = 0x02;

// The bytes that must be readable after a stream. Their values do not matter to a whole stream.
inline constexpr int kSingleStreamMargin = 11;  // block layout 0
inline constexpr int kSubstreamMargin = 8;      // each substream of layouts 1 to 3

// What one unit decodes to.
struct UnitSize {
  int width, height;              // samples on plane 0
  int chromaWidth, chromaHeight;  // samples on each of planes 1 and 2
  int coefficients;               // values in the coefficient output
};

// Block layout and scale must be 0 to 3.
constexpr UnitSize unitSize(int blockLayout, int scale) {
  constexpr UnitSize kSizes[kBlockLayouts][kDecodeScales] = {
      {{16, 8, 8, 4, 192}, {8, 4, 8, 4, 192}, {4, 2, 4, 2, 192}, {2, 1, 2, 1, 12}},
      {{16, 8, 8, 4, 192}, {8, 4, 4, 2, 48}, {4, 2, 2, 1, 12}, {2, 1, 2, 1, 6}},
      {{24, 12, 12, 6, 432}, {16, 8, 8, 4, 192}, {8, 4, 4, 2, 48}, {4, 2, 2, 1, 12}},
      {{24, 6, 12, 6, 288}, {16, 8, 8, 4, 192}, {8, 4, 4, 2, 48}, {4, 2, 2, 1, 12}}};
  return kSizes[blockLayout][scale];
}

// Whether the decoders store the side bits in the edge map, and the sample decoders deblock.
constexpr bool usesEdgeMap(int blockLayout, int scale) {
  return scale == 0 || (scale == 1 && blockLayout >= 2);
}

// One entry per unit: entry (row, unit) starts at byte (row * edgeMapPitch + unit) *
// edgeBytesPerEntry and holds the unit's side bits as a little-endian number. With no side bits,
// layout 0 stores zero entries and the other layouts store nothing.
using EdgeMap = std::uint8_t*;

// One tile decode. The host fills every field; the library writes noiseState alone. Members named
// host... are never read.
struct TileContext {
  void* plane0;  // the tile's first std::uint16_t sample, or its std::int16_t coefficient output
  std::int16_t* plane1;
  std::int16_t* plane2;
  EdgeMap edgeMap;  // may be null: the side bits are dropped and map-driven deblocking is skipped
  const FrameHeader* header;
  std::uint64_t noiseState[2];  // xoroshiro128+, advanced in place; equal states give equal noise
  std::uint32_t substreamOffset[kMaxSubstreams];  // bytes from tileData; layout 0 reads the first
  std::uint32_t substreamSize[kMaxSubstreams];    // bytes
  std::uint8_t host0[8];
  std::uint16_t unitsPerRow;
  std::uint16_t unitRows;
  std::uint8_t host1[4];
  std::uint8_t edgeBitsPerUnit;    // edgeBitsPerUnit(*header)
  std::uint8_t edgeBytesPerEntry;  // edgeBytesPerEntry(*header)
  std::uint16_t edgeMapPitch;      // entries per map row; also units per coefficient row
  std::uint8_t host2[4];
  std::uint16_t plane0Stride;  // samples
  std::uint16_t chromaStride;  // samples
};
static_assert(offsetof(TileContext, plane1) == 0x08);
static_assert(offsetof(TileContext, plane2) == 0x10);
static_assert(offsetof(TileContext, edgeMap) == 0x18);
static_assert(offsetof(TileContext, header) == 0x20);
static_assert(offsetof(TileContext, noiseState) == 0x28);
static_assert(offsetof(TileContext, substreamOffset) == 0x38);
static_assert(offsetof(TileContext, substreamSize) == 0x48);
static_assert(offsetof(TileContext, unitsPerRow) == 0x60);
static_assert(offsetof(TileContext, unitRows) == 0x62);
static_assert(offsetof(TileContext, edgeBitsPerUnit) == 0x68);
static_assert(offsetof(TileContext, edgeBytesPerEntry) == 0x69);
static_assert(offsetof(TileContext, edgeMapPitch) == 0x6A);
static_assert(offsetof(TileContext, plane0Stride) == 0x70);
static_assert(offsetof(TileContext, chromaStride) == 0x72);

// Decodes one tile.
//
// Preconditions: kernel, tables and context->header belong to one header and one decode scale.
// Every substream lies inside the host's buffer and is followed by its margin; a scale s needs
// substreams 0 to 3 - s and touches no other. The bytes themselves may be anything.
//
// Samples: unit (row, unit) covers unitSize() samples of each plane from the tile's first sample.
// Where usesEdgeMap(), plane 0 is then deblocked inside the tile.
//
// Coefficients: unit (row, unit) is the unitSize().coefficients values that start at value
// (row * edgeMapPitch + unit) * coefficients of plane0: P0, P1, S1, S2, each with frequency (h, v)
// at h * height + v, dequantised, the DC as a level, noise where nothing was coded. At scale 3,
// layouts 0 and 1 give only the DC of P0 and P1; layout 0 gives h = 0, 1, 3, 5, 7 at v = 0 of S1
// and of S2.
//
// Returns false when a code lies past the end of its substream. The units before it are whole,
// the failing unit is written as far as it was decoded, later ones are untouched and nothing is
// deblocked. (At scale 3, layout 1's sample decoder writes nothing of the failing unit and layout
// 0's coefficient decoder only its primary DCs.) An invalid code just ends its block, and missing
// side bits of the last unit go unnoticed.
//
// Threading: tiles may be decoded at once on any threads, each with its own context, plane region
// and map entries. Nothing is allocated.
using TileDecodeKernel = bool (*)(TileContext* context, const DequantTables* tables,
                                  const std::uint8_t* tileData);

}  // namespace kelvarn
