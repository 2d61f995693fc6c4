/*
 * Instantiates the unit loop with a coefficient sink for each pair of block layout and scale, and
 * hands out the matching function at run time. Layout and scale are template arguments, so the
 * choice costs one table lookup per request and none inside the loop.
 */
#include "decode/coefficient_sink.h"
#include "decode/tile_decoders.h"
#include "decode/unit_loop.h"

namespace kelvarn {
namespace {

// Gives each instantiation the plain signature that the table stores. Both tile and tables are
// dereferenced untested, so neither may be null.
template <int Layout, int Scale>
bool decodeTileToCoefficients(TileContext* tile, const DequantTables* tables,
                              const std::uint8_t* tileData) {
  return decodeUnits<CoefficientSink<Layout, Scale>>(*tile, *tables, tileData);
}

constexpr auto decodeCoefficientsL0S0 = decodeTileToCoefficients<0, 0>;
constexpr auto decodeCoefficientsL0S1 = decodeTileToCoefficients<0, 1>;
constexpr auto decodeCoefficientsL0S2 = decodeTileToCoefficients<0, 2>;
constexpr auto decodeCoefficientsL0S3 = decodeTileToCoefficients<0, 3>;
constexpr auto decodeCoefficientsL1S0 = decodeTileToCoefficients<1, 0>;
constexpr auto decodeCoefficientsL1S1 = decodeTileToCoefficients<1, 1>;
constexpr auto decodeCoefficientsL1S2 = decodeTileToCoefficients<1, 2>;
constexpr auto decodeCoefficientsL1S3 = decodeTileToCoefficients<1, 3>;
constexpr auto decodeCoefficientsL2S0 = decodeTileToCoefficients<2, 0>;
constexpr auto decodeCoefficientsL2S1 = decodeTileToCoefficients<2, 1>;
constexpr auto decodeCoefficientsL2S2 = decodeTileToCoefficients<2, 2>;
constexpr auto decodeCoefficientsL2S3 = decodeTileToCoefficients<2, 3>;
constexpr auto decodeCoefficientsL3S0 = decodeTileToCoefficients<3, 0>;
constexpr auto decodeCoefficientsL3S1 = decodeTileToCoefficients<3, 1>;
constexpr auto decodeCoefficientsL3S2 = decodeTileToCoefficients<3, 2>;
constexpr auto decodeCoefficientsL3S3 = decodeTileToCoefficients<3, 3>;

// The layout selects a row and the scale an entry in it, so the order here must match the index
// below: layout 2, scale 1 is 1 + 4 * 2 = 9, decodeCoefficientsL2S1.
constexpr TileDecodeKernel kCoefficientDecoders[kBlockLayouts * kDecodeScales] = {
    decodeCoefficientsL0S0, decodeCoefficientsL0S1, decodeCoefficientsL0S2, decodeCoefficientsL0S3,
    decodeCoefficientsL1S0, decodeCoefficientsL1S1, decodeCoefficientsL1S2, decodeCoefficientsL1S3,
    decodeCoefficientsL2S0, decodeCoefficientsL2S1, decodeCoefficientsL2S2, decodeCoefficientsL2S3,
    decodeCoefficientsL3S0, decodeCoefficientsL3S1, decodeCoefficientsL3S2, decodeCoefficientsL3S3};

}  // namespace

TileDecodeKernel coefficientDecoder(int layout, int scale) {
  // The pair is tested before it becomes an index. A refused pair yields null, which the caller
  // must check before calling.
  return isDecodable(layout, scale) ? kCoefficientDecoders[scale + kDecodeScales * layout]
                                    : nullptr;
}

}  // namespace kelvarn
