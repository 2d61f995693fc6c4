/*
 * Builds callables that turn or mirror an image one band of source rows at a time. converterFor
 * picks a fixed function for the two 8-bit formats and a closure over format and orientation for
 * the rest; both end in moveElements. There a quarter turn becomes a strip transposition, and
 * other orientations copy or reverse whole rows. A pixel's place does not depend on the band, so
 * bands can be converted in any order.
 */
#include "orient/converters.h"

#include <algorithm>
#include <cstring>

#include "orient/move_elements.h"
#include "orient/orientation.h"

namespace kelvarn {
namespace {

// One call of a converter, on one plane.
struct Move {
  std::ptrdiff_t firstRow, rowCount;
  const std::uint8_t* source;
  std::uint8_t* destination;
  std::ptrdiff_t width, height;
  OrvelRotation rotation;
  OrvelFlip flip;

  const std::uint8_t* sourceRow(std::ptrdiff_t y, int size) const {
    return source + y * width * size;
  }

  // Where the row's first pixel lands, which is its highest address if a row comes out reversed.
  // In a 4 x 3 image of 4-byte pixels, a half turn puts row 0 at (2 x 4 + 3) x 4 = 44.
  std::uint8_t* placeOfRow(std::ptrdiff_t y, int size) const {
    return destination + orientedRowOffset(y, rotation, flip, width, height, size);
  }
};

template <int Size>
void moveAlongRows(const Move& move) {
  for (std::ptrdiff_t y = move.firstRow; y < move.firstRow + move.rowCount; ++y) {
    if (reversesColumns(move.rotation, move.flip)) {
      // reverseRow wants the row's lowest address, so this steps back over width - 1 elements: 44
      // - 12 = 32 in that half turn.
      reverseRow<Size>(move.placeOfRow(y, Size) - (move.width - 1) * Size, move.sourceRow(y, Size),
                       move.width);
    } else {
      std::memcpy(move.placeOfRow(y, Size), move.sourceRow(y, Size), move.width * Size);
    }
  }
}

// A strip is taken from the row that comes first in the destination, so that every turn is a plain
// transposition between rows that run up or down.
template <int Size>
void moveAcrossRows(const Move& move) {
  // A multiple of the tile side for each element size used here (16 down to 2), so full strips
  // need no overlapping tiles along the rows.
  constexpr std::ptrdiff_t kStripRows = 32;
  const bool upward = reversesRows(move.rotation, move.flip);
  const std::ptrdiff_t sourceStride = (upward ? -Size : Size) * move.width;
  const std::ptrdiff_t step = orientedStep(move.rotation, move.flip, move.height, Size);
  for (std::ptrdiff_t done = 0; done < move.rowCount; done += kStripRows) {
    const std::ptrdiff_t rows = std::min(kStripRows, move.rowCount - done);
    // Going upward, a strip's last source row lands leftmost. Clockwise, unflipped and 100 rows
    // high, the first strip starts from y = 31, at destination column 100 - 1 - 31 = 68, and rows
    // 30 to 0 fill columns 69 to 99.
    const std::ptrdiff_t y = move.firstRow + done + (upward ? rows - 1 : 0);
    transposeStrip<Size>({move.placeOfRow(y, Size), step}, {move.sourceRow(y, Size), sourceStride},
                         rows, move.width);
  }
}

template <int Size>
void moveElements(const Move& move) {
  // A negative width would become a huge size_t in memcpy.
  if (move.width <= 0) return;
  (isQuarterTurn(move.rotation) ? moveAcrossRows<Size> : moveAlongRows<Size>)(move);
}

template <OrvelRotation Rotation, OrvelFlip Flip>
void movePixels32(std::int32_t firstRow, std::int32_t rowCount, const std::uint8_t* source,
                  std::uint8_t* destination, std::int32_t width, std::int32_t height) {
  moveElements<4>({firstRow, rowCount, source, destination, width, height, Rotation, Flip});
}

constexpr auto rotate90Pixels32 = movePixels32<OrvelRotation::kClockwise, OrvelFlip::kNone>;
constexpr auto rotate180Pixels32 = movePixels32<OrvelRotation::kHalfTurn, OrvelFlip::kNone>;
constexpr auto rotate270Pixels32 = movePixels32<OrvelRotation::kAnticlockwise, OrvelFlip::kNone>;
constexpr auto mirrorPixels32 = movePixels32<OrvelRotation::kNone, OrvelFlip::kMirrorColumns>;

ConvertFunction pixels32Converter(OrvelRotation rotation, OrvelFlip flip) {
  if (flip == OrvelFlip::kMirrorColumns) return mirrorPixels32;
  if (flip != OrvelFlip::kNone) return {};
  switch (rotation) {
    case OrvelRotation::kClockwise: return rotate90Pixels32;
    case OrvelRotation::kHalfTurn: return rotate180Pixels32;
    case OrvelRotation::kAnticlockwise: return rotate270Pixels32;
    default: return {};
  }
}

// An unknown format has elements of no size.
void convertInterleaved(const Move& move, ResourceFormat format) {
  // Without this, the orientation helpers would match none of their cases and treat such a value
  // as kNone.
  if (move.rotation > OrvelRotation::kAnticlockwise || move.flip > OrvelFlip::kBoth) return;
  switch (bytesPerElement(format)) {
    case 2: return moveElements<2>(move);
    case 4: return moveElements<4>(move);
    case 6: return moveElements<6>(move);
    case 8: return moveElements<8>(move);
    case 12: return moveElements<12>(move);
    case 16: return moveElements<16>(move);
  }
}

// Each plane is an image of one-sample pixels.
void convertPlanar(const Move& move, ResourceFormat format) {
  // A turn swaps the sides but keeps their product, so planes start at equal offsets in source and
  // destination: at 1920 x 1080 with 2-byte samples, plane 1 starts 4,147,200 bytes in.
  const std::ptrdiff_t planeBytes = move.width * move.height * bytesPerChannel(format);
  for (int plane = 0; plane < planeCount(format); ++plane) {
    Move inPlane = move;
    inPlane.source += plane * planeBytes;
    inPlane.destination += plane * planeBytes;
    convertInterleaved(inPlane, format);
  }
}

// Twelve trivially copyable bytes, which std::function keeps inside itself.
template <void (*Convert)(const Move&, ResourceFormat)>
ConvertFunction boundConverter(ResourceFormat format, OrvelRotation rotation, OrvelFlip flip) {
  return [=](std::int32_t firstRow, std::int32_t rowCount, const std::uint8_t* source,
             std::uint8_t* destination, std::int32_t width, std::int32_t height) {
    Convert({firstRow, rowCount, source, destination, width, height, rotation, flip}, format);
  };
}

}  // namespace

ConvertFunction converterFor(ResourceFormat format, OrvelRotation rotation, OrvelFlip flip) {
  if (format == ResourceFormat::kRgba || format == ResourceFormat::kBgra) {
    return pixels32Converter(rotation, flip);
  }
  // Unlike the 8-bit path, this does not return an empty function: an orientation out of range
  // gives a converter that writes nothing.
  return isPlanar(format) ? boundConverter<convertPlanar>(format, rotation, flip)
                          : boundConverter<convertInterleaved>(format, rotation, flip);
}

}  // namespace kelvarn
