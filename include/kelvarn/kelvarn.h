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

  // Prepares a resize in `splits` items per plane (below 1 counts as 1); nothing is resized until
  // they run. An image with no pixels gives items that do nothing. An unknown format is taken as
  // 8-bit sRGB with alpha. Never null: throws std::bad_alloc, the library's only exception.
  //
  // It throws it too, as std::bad_array_new_length and before building anything, for sizes that
  // the resampler cannot address: a side above 8,388,608 pixels, where its float positions miss
  // pixels, or more than 2^31 - 1 bytes in the rows that it holds at once. A row holds 4 bytes for
  // each channel of each pixel (1 channel in planar formats, 7 in unknown ones). Of the larger of
  // an input and an output row it holds 5 where the height grows or keeps, ceil(4 x in / out) + 1
  // where it shrinks by up to 8, and beyond 8 the fewer of that and a split's output rows; there,
  // too, the splits together hold no more than 2^31 - 1 bytes, each an input row, an output row and
  // those rows. So a row of 4 channels may be 8,388,608 pixels wide where the height grows or
  // keeps, and 4,067,190 where it shrinks to an eighth.
  virtual std::unique_ptr<Resizer> makeResizer(const void* input, ImageSize inputSize, void* output,
                                               ImageSize outputSize, ResourceFormat format,
                                               std::int32_t splits) const = 0;
};

}  // namespace kelvarn

// The one exported function. Every call, from any thread, returns the same object.
extern "C" kelvarn::KelvarnServices* GetKelvarn();
