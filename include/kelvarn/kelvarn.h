// Kelvarn: the pixel work of decoding Orvel raw camera video. This header is all a host needs.
//
// A frame passes through up to five stages, each finished before the next starts:
//
//   1. tables   prepareDequant                 frame.h
//   2. tiles    tileDecodeKernel               tile.h
//   3. planes   planeReconstructKernel         output.h   (optional)
//   4. image    outputKernel                   output.h, output_params.h, formats.h
//   5. turn     makeConverter, makeResizer     orient.h   (optional)
//
// The host owns every buffer and every thread. It must see that the processor has AVX2, FMA, BMI2
// and F16C before it calls into the library; loading it is safe anywhere. std::function and
// std::unique_ptr cross the interface, so both sides must share one C++ standard library.
#pragma once

#include <cstdint>
#include <memory>

#include "kelvarn/formats.h"
#include "kelvarn/frame.h"
#include "kelvarn/orient.h"
#include "kelvarn/output.h"
#include "kelvarn/tile.h"

namespace kelvarn {

// The object has no state: every operation may run on any thread at any time, and what it hands
// out is valid while the library stays loaded. The order of the operations is the binary interface.
class KelvarnServices {
 public:
  // The host never destroys the object.
  virtual ~KelvarnServices() = default;

  // fourCharacterCode("avx2").
  virtual std::uint32_t simdLevelTag() const = 0;

  // "AVX2".
  virtual const char* simdLevelName() const = 0;

  // Fills the tables for one frame at one decode scale. Steps are 0 for a scale or block layout
  // outside 0 to 3 and wherever the header names a built-in matrix or entry that does not exist. A
  // step too large for 16.16 fixed point saturates there.
  virtual void prepareDequant(DequantTables* tables, std::int32_t scale, const FrameHeader* header,
                              const DecodeSettings* settings) const = 0;

  // The tile decoder for this header and scale; flags is kDecodeToSamples or
  // kDecodeToCoefficients. Null for a scale or block layout outside 0 to 3, and for samples with
  // 24 side bits a unit.
  virtual TileDecodeKernel tileDecodeKernel(std::uint8_t flags, std::int32_t scale,
                                            const FrameHeader* header) const = 0;

  // The band kernel of a family (see kModeDirect) and a format. Null for the half-float formats,
  // for unknown ones, and for mode 1 with variant 3. The first argument is not read.
  virtual OutputKernel outputKernel(const void* ignored, std::int32_t mode, std::int32_t variant,
                                    ResourceFormat format) const = 0;

  // Null for anything but a PlaneReconstructCode.
  virtual PlaneReconstructKernel planeReconstructKernel(std::uint8_t code) const = 0;

  // Allocates nothing and keeps no pointer to the orientation.
  //
  // 'rgba' and 'bgra' are special: kMirrorColumns mirrors and IGNORES the rotation; kReverseRows,
  // kBoth, and no flip with no rotation have no converter and give an empty function.
  // Every other code gets a converter. It writes nothing if the format is unknown or the rotation
  // or flip is above 3.
  virtual ConvertFunction makeConverter(ResourceFormat format,
                                        const OutputOrientation* orientation) const = 0;

  // Prepares a resize in `splits` items per plane (below 1 counts as 1); neither image is read or
  // written until they run, so a host may pass null images, and run no item, to learn whether it
  // takes the sizes. An output with no pixels gives items that do nothing. An unknown format is
  // taken as 4 bytes a pixel, R, G, B and A, all four sRGB-coded, the colour weighted by the alpha
  // so that a clear pixel lends none; the resampler holds 7 channels a pixel for that. Never null:
  // throws std::bad_alloc, the library's only exception.
  //
  // It throws it too, as std::bad_array_new_length and before building anything, for sizes that
  // the resampler cannot resize right:
  //   - a negative side, or an input with no pixels for an output with some;
  //   - a side above 8,388,608 pixels, where its float positions miss pixels;
  //   - a side that shrinks beyond kSteepestReduction, 4,096, to 1 (input > 4,096 x output). An
  //     output pixel weighs some 4 x input / output pixels, by float positions and float sums,
  //     and the rounding adds up: from about 5,900 to 1 a constant float image can stray by more
  //     than 2^-16 of its value, and where a side near 8,388,608 shrinks to a pixel or two, the
  //     resampler writes past its own lists;
  //   - more than 2^31 - 1 bytes in the rows that a split holds at once. An input row takes 4
  //     bytes for each channel of each pixel and 8 more, an output row 4 bytes for each channel of
  //     each pixel and 4 more (1 channel in planar formats, 7 in unknown ones). Each split keeps a
  //     ring of rows, each the larger of the output row and the input row rounded up to a multiple
  //     of 16, and 192 bytes: 5 rows where the height grows or keeps; c + 1 where it shrinks, and
  //     where c is above 32 (beyond 8 to 1) the fewer of that and ceil(output rows / n), n being
  //     the splits but no more than output rows / 4 rounded down, and at least 1. c is the ceiling
  //     of 4.0f / s, s being output / input rows divided in double and rounded to a float, and the
  //     division by s done in float: 100 to 16 rows gives c = 25 and 6,400 to 256 gives c = 100,
  //     where 4 divided exactly by the same s would round up to 26 and 101. The ring takes no more
  //     than 2^31 - 1 bytes, nor where c is above 32 do n times an input row, an output row and
  //     the ring.
  // So a row of 4 channels may be 8,388,608 pixels wide where the height grows or keeps (a ring of
  // 5 rows of 134,217,744 + 192 bytes), and 4,067,190 where it shrinks to an eighth (33 rows of
  // 65,075,056 + 192 bytes, 2,147,483,184 in all; 4,067,191 pixels would take 2,147,483,712).
  // These bounds hold for each split, and the resampler takes the buffers of all the splits in one
  // allocation, so a resize may take about n times as much: 4,067,190 x 512 to 4,067,190 x 64 in
  // 'rgba' asks for 2,375,248,899 bytes in 1 split and 18,318,638,451 in 8, and is built, but in
  // 16 it asks for 36,539,655,091 and throws std::bad_alloc where the system cannot give that.
  virtual std::unique_ptr<Resizer> makeResizer(const void* input, ImageSize inputSize, void* output,
                                               ImageSize outputSize, ResourceFormat format,
                                               std::int32_t splits) const = 0;
};

// The steepest that makeResizer shrinks a side: it refuses an input side above this many times
// the output side.
inline constexpr std::int32_t kSteepestReduction = 4096;

}  // namespace kelvarn

// The one exported function. Every call, from any thread, returns the same object.
extern "C" kelvarn::KelvarnServices* GetKelvarn();
