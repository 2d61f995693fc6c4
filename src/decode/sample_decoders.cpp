/*
 * Decodes a tile into samples for one combination of block layout and scale, and picks the
 * function that does so. Each instantiation runs the shared unit loop with a SampleSink, which
 * transforms each unit and writes it to the planes, and then filters the block edges if the whole
 * tile could be read. The instantiations fill a constant table, and sampleDecoder looks one up by
 * layout, scale and bytes per edge map entry. Layout, scale and filter are thus fixed at compile
 * time, and nothing in the unit loop has to branch on them.
 */
#include "decode/deblock.h"
#include "decode/sample_sink.h"
#include "decode/tile_decoders.h"
#include "decode/unit_loop.h"

namespace kelvarn {
namespace {

void noDeblocking(const TileContext&) {}

template <int Layout, int Scale, DeblockFunction Deblock = noDeblocking>
bool decodeTileToPlanes(TileContext* tile, const DequantTables* tables,
                        const std::uint8_t* tileData) {
  // False means that a code ran past the end of its stream. The units before it are already in the
  // planes and stay there, unfiltered.
  if (!decodeUnits<SampleSink<Layout, Scale>>(*tile, *tables, tileData)) return false;
  // Has to follow the loop, which stores the samples and, where the tile has an edge map, its
  // entries.
  Deblock(*tile);
  return true;
}

constexpr auto decodeTileL0S0Fixed = decodeTileToPlanes<0, 0, deblockFixed8x8>;
constexpr auto decodeTileL0S0ByteMap = decodeTileToPlanes<0, 0, deblockByteMap8x8>;
constexpr auto decodeTileL0S0WordMap = decodeTileToPlanes<0, 0, deblockWordMap8x8>;
constexpr auto decodeTileL0S1 = decodeTileToPlanes<0, 1>;
constexpr auto decodeTileL0S2 = decodeTileToPlanes<0, 2>;
constexpr auto decodeTileL0S3 = decodeTileToPlanes<0, 3>;
constexpr auto decodeTileL1S0Fixed = decodeTileToPlanes<1, 0, deblockFixed8x8>;
constexpr auto decodeTileL1S0ByteMap = decodeTileToPlanes<1, 0, deblockByteMap8x8>;
constexpr auto decodeTileL1S0WordMap = decodeTileToPlanes<1, 0, deblockWordMap8x8>;
constexpr auto decodeTileL1S1 = decodeTileToPlanes<1, 1>;
constexpr auto decodeTileL1S2 = decodeTileToPlanes<1, 2>;
constexpr auto decodeTileL1S3 = decodeTileToPlanes<1, 3>;
// The filter follows the decoded block size, so layout 2 moves from 12x12 here to 8x8 at scale 1
// and has none beyond.
constexpr auto decodeTileL2S0Fixed = decodeTileToPlanes<2, 0, deblockFixed12x12>;
constexpr auto decodeTileL2S0ByteMap = decodeTileToPlanes<2, 0, deblockByteMap12x12>;
constexpr auto decodeTileL2S0WordMap = decodeTileToPlanes<2, 0, deblockWordMap12x12>;
constexpr auto decodeTileL2S1Fixed = decodeTileToPlanes<2, 1, deblockFixed8x8>;
constexpr auto decodeTileL2S1ByteMap = decodeTileToPlanes<2, 1, deblockByteMap8x8>;
constexpr auto decodeTileL2S1WordMap = decodeTileToPlanes<2, 1, deblockWordMap8x8>;
constexpr auto decodeTileL2S2 = decodeTileToPlanes<2, 2>;
constexpr auto decodeTileL2S3 = decodeTileToPlanes<2, 3>;
constexpr auto decodeTileL3S0Fixed = decodeTileToPlanes<3, 0, deblockFixed12x6>;
constexpr auto decodeTileL3S0ByteMap = decodeTileToPlanes<3, 0, deblockByteMap12x6>;
constexpr auto decodeTileL3S0WordMap = decodeTileToPlanes<3, 0, deblockWordMap12x6>;
constexpr auto decodeTileL3S1Fixed = decodeTileToPlanes<3, 1, deblockFixed8x8>;
constexpr auto decodeTileL3S1ByteMap = decodeTileToPlanes<3, 1, deblockByteMap8x8>;
constexpr auto decodeTileL3S1WordMap = decodeTileToPlanes<3, 1, deblockWordMap8x8>;
constexpr auto decodeTileL3S2 = decodeTileToPlanes<3, 2>;
constexpr auto decodeTileL3S3 = decodeTileToPlanes<3, 3>;

constexpr int kEdgeSources = 3;

// Rows go by layout, then scale; columns are fixed edges, one-byte and two-byte map entries. Where
// no filter runs, the three columns repeat one decoder, so the entry size makes no difference.
constexpr TileDecodeKernel kSampleDecoders[kBlockLayouts * kDecodeScales][kEdgeSources] = {
    {decodeTileL0S0Fixed, decodeTileL0S0ByteMap, decodeTileL0S0WordMap},
    {decodeTileL0S1, decodeTileL0S1, decodeTileL0S1},
    {decodeTileL0S2, decodeTileL0S2, decodeTileL0S2},
    {decodeTileL0S3, decodeTileL0S3, decodeTileL0S3},
    {decodeTileL1S0Fixed, decodeTileL1S0ByteMap, decodeTileL1S0WordMap},
    {decodeTileL1S1, decodeTileL1S1, decodeTileL1S1},
    {decodeTileL1S2, decodeTileL1S2, decodeTileL1S2},
    {decodeTileL1S3, decodeTileL1S3, decodeTileL1S3},
    {decodeTileL2S0Fixed, decodeTileL2S0ByteMap, decodeTileL2S0WordMap},
    {decodeTileL2S1Fixed, decodeTileL2S1ByteMap, decodeTileL2S1WordMap},
    {decodeTileL2S2, decodeTileL2S2, decodeTileL2S2},
    {decodeTileL2S3, decodeTileL2S3, decodeTileL2S3},
    {decodeTileL3S0Fixed, decodeTileL3S0ByteMap, decodeTileL3S0WordMap},
    {decodeTileL3S1Fixed, decodeTileL3S1ByteMap, decodeTileL3S1WordMap},
    {decodeTileL3S2, decodeTileL3S2, decodeTileL3S2},
    {decodeTileL3S3, decodeTileL3S3, decodeTileL3S3},
};

}  // namespace

TileDecodeKernel sampleDecoder(int layout, int scale, int edgeBytesPerEntry) {
  if (!isDecodable(layout, scale) || edgeBytesPerEntry >= kEdgeSources) return nullptr;
  // Layout 2 at scale 1 with one-byte entries gives row 1 + 4 * 2 = 9, column 1:
  // decodeTileL2S1ByteMap.
  return kSampleDecoders[scale + kDecodeScales * layout][edgeBytesPerEntry];
}

}  // namespace kelvarn
