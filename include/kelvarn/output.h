// Stages 3 and 4: planes to full-resolution planes, and planes to finished images.
//
// The kernels check no argument. They give edges no treatment of their own: whatever the host has
// in a margin enters the pixels next to it. They allocate nothing, use under 16 KB of stack and
// need no buffer aligned. Bands that follow their kernel's rules write disjoint rows, so they may
// run at once on any threads while the inputs stay unchanged, and give the same result however
// the rows are divided.
#pragma once

#include <cstdint>

#include "kelvarn/output_params.h"

namespace kelvarn {

// The mode and variant of KelvarnServices::outputKernel. Any mode but 0 acts as
// kModeReconstructing and any variant but 0 as kVariantRebuilt, except that mode 1 with variant 3
// has no kernel.
inline constexpr std::int32_t kModeDirect = 0;  // whatever the variant
inline constexpr std::int32_t kModeReconstructing = 1;
inline constexpr std::int32_t kVariantDecoded = 0;
inline constexpr std::int32_t kVariantRebuilt = 1;

struct OutputRect {
  std::uint32_t x, y;           // origin in the planes: direct kernels and vertical scaling only
  std::uint32_t width, height;  // of the image; the height before vertical scaling
};
static_assert(sizeof(OutputRect) == 16);

// Fills the band [firstRow, firstRow + rowCount) of the tightly packed image that starts at `out`,
// width x scaleLength(height) pixels. The band lies inside rect->height. The plane pointers are
// those of column 0 of row 0; `pitch` is in samples.
//
// lut3d is read with kLut3d alone: N x N x N entries of three floats, that of grid point (r, g, b)
// at entry (r * N + g) * N + b, with N = lut3dSize from 2 to 894.
//
// Direct kernels. The planes are read at the rect; width >= 32; any division into bands.
//   kChromaFull        planes 1 and 2 lie like plane 0.
//   kChromaHalf        their pitch is pitch / 2, and they are upsampled with plane 0 as the guide
//                      (samples below 32768). x and width are even; the sites count from the
//                      planes' origin. Reads one sample beyond the rect on every side of each
//                      plane. A chromaSiting above 3 takes the colour differences as 0.
//   kChromaHalfHeight  their pitch is pitch / 2, and their row j serves rows 2j and 2j + 1.
//
// Decoded kernels. Plane 0 is read at (plane0OriginX, plane0OriginY); width >= 16; rowCount is
// even. Rows are written in blocks of 16 that end at `width`, up to the block that holds column
// activeWidth - 1, and always in columns 0 to 15; set activeWidth to width for whole rows.
//   kChromaFull        planes 1 and 2 lie like plane 0.
//   otherwise          they are read at (chromaOriginX, chromaOriginY) with a pitch of chromaWidth
//                      + 2 * chromaOriginX, and filled in so that the ratio of colour to plane 0
//                      is kept. Plane 2 stands on the upper-left site of each cell and plane 1 on
//                      the lower-right one; kDecodePlanes SWAPS the two. firstRow and width are
//                      even. May read one row above and below and one column to the left in each
//                      plane; to the right two columns of plane 0 and eight of the others.
//
// Rebuilt kernels. The planes lie as for subsampled decoded kernels, whatever chromaLayout says,
// and every colour value is rebuilt from the four nearest cells. width is even and >= 18; height,
// firstRow and rowCount are even. Rows are written in the decoded kernels' blocks, up to the one
// that holds column activeWidth - 1 but at least to the one that holds column 16. Reads two samples
// beyond the image on every side of plane 0 and one in the others. A band writes its rows ONE ROW
// BEHIND its range, firstRow - 1 to firstRow + rowCount - 2, and the band that ends at `height`
// also writes the last row: even a band of 0 rows at firstRow = height does.
//
// Vertical scaling, in all three families. All planes have full resolution and are read at the
// rect, never beyond it; width >= 16. Bands count input rows and start on a multiple of the
// ratio's denominator. The decoded and rebuilt kernels apply kDecodePlanes only with kChromaFull;
// otherwise they take the planes as already decoded.
using OutputKernel = void (*)(std::uint8_t* out, const OutputParams* params,
                              const std::uint16_t* plane0, const std::int16_t* plane1,
                              const std::int16_t* plane2, const OutputRect* rect,
                              std::uint16_t pitch, std::uint16_t firstRow, std::uint16_t rowCount,
                              const float* lut3d, std::uint32_t lut3dSize);

// The codes of KelvarnServices::planeReconstructKernel. Each makes, from colour planes of half the
// width and height with a pitch of width / 2, what the direct kernels read with kChromaFull.
enum PlaneReconstructCode : std::uint8_t {
  // The direct kernels' guided upsampling. Writes planes 1 and 2 of the band and leaves out0
  // alone; with a chromaSiting above 3, nothing. width is even and >= 32; any division into bands.
  // The planes have no border, so each needs one row and one sample readable before and after it.
  kReconstructGuided = 1,

  // The decoded kernels' reconstruction, on planes with no border. Writes all three planes of the
  // band, decoded with kDecodePlanes. width is even and >= 16; firstRow and rowCount are even.
  // May read one row and one sample before each plane; after it, one row and two samples of plane
  // 0, and one row and eight samples of the others.
  kReconstructSubsampled = 2,

  // The rebuilt kernels' reconstruction, with their margins. Writes all three planes, decoded with
  // kDecodePlanes, in the layout of the plane-0 input: the active area and a ring of one pixel.
  // Rows count from the top of the plane, and colour row j stands for rows 2j and 2j + 1 whatever
  // chromaOriginY says. activeWidth is even and >= 14; activeHeight, plane0OriginY, firstRow and
  // rowCount are even. A band writes rows firstRow - 1 to firstRow + rowCount - 2; the band that
  // ends at plane0OriginY + activeHeight writes two more.
  kReconstructRebuilt = 3,
};

// `width` is the pitch, in samples, of in0 and of the three outputs, none of which may overlap
// another plane. Values are rounded to nearest, ties to even, and saturated.
using PlaneReconstructKernel = void (*)(std::uint16_t* out0, std::int16_t* out1, std::int16_t* out2,
                                        const std::uint16_t* in0, const std::int16_t* in1,
                                        const std::int16_t* in2, const OutputParams* params,
                                        std::uint16_t width, std::uint16_t firstRow,
                                        std::uint16_t rowCount);

}  // namespace kelvarn
