// The five stages of a frame, as a host drives them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "decoding/plane.h"
#include "encoding/encoder.h"
#include "kelvarn/kelvarn.h"
#include "pictures/picture.h"

namespace host {

enum class KernelFamily { kDirect, kDecoded, kRebuilt };

struct DecodeOptions {
  int scale = 0;
  KernelFamily family = KernelFamily::kDirect;
  int planeCode = 0;  // 0, or a PlaneReconstructCode to run before the output kernel
  int threads = 1;
};

// The largest picture that a frame of this block layout decodes at this scale. The kernels count
// rows and pitches in 16 bits, and each plane is padded to whole units and bordered.
kelvarn::ImageSize largestPicture(int layout, int scale);

// Throws std::runtime_error, naming the picture and the largest size, if it is larger than that.
void checkDecodable(const std::string& name, kelvarn::ImageSize picture, int layout, int scale);

// The bytes that a FrameDecoder holds for a picture: its planes, the planes that a plane kernel
// makes where `planes`, and its image.
std::uint64_t decoderBytes(kelvarn::ImageSize picture, int layout, int scale, bool planes);

// All of a tile's context but where its output goes.
kelvarn::TileContext describeTile(const Frame& frame, const Tile& tile);

// Stages 1 to 4, in the order of its functions. Failures are thrown as std::runtime_error.
class FrameDecoder {
 public:
  FrameDecoder(const kelvarn::KelvarnServices& library, const Frame& frame,
               const DecodeOptions& options);

  void prepareTables();
  void decodeTiles();
  void extendPlanes();
  void reconstructPlanes();
  void writeImage();

  // The image without the padding that the kernels need.
  Picture picture() const { return cropped(image_, visible_); }

 private:
  struct Planes {
    Plane<std::uint16_t> plane0;
    Plane<std::int16_t> plane1, plane2;
  };

  void describePlanes();
  kelvarn::TileContext contextOf(const Tile& tile, std::uint8_t* edgeMap);

  const kelvarn::KelvarnServices& library_;
  const Frame& frame_;
  DecodeOptions options_;
  kelvarn::UnitSize unit_;
  bool subsampled_;
  kelvarn::ImageSize visible_;
  kelvarn::DequantTables tables_{};
  std::unique_ptr<kelvarn::OutputParams> params_;
  Planes decoded_, reconstructed_;
  Picture image_;
};

// Stage 5. resized takes the sizes that checkResizable passes.
Picture turned(const kelvarn::KelvarnServices& library, Picture picture,
               kelvarn::OrvelRotation rotation, int threads);
Picture resized(const kelvarn::KelvarnServices& library, Picture picture, kelvarn::ImageSize size,
                int threads);

// The size of an image after this turn.
kelvarn::ImageSize turnedSize(kelvarn::ImageSize size, kelvarn::OrvelRotation rotation);

// The image that stage 4 writes for a picture of this size: layout 3 comes out twice as tall at
// scales 1 to 3.
kelvarn::ImageSize decodedSize(kelvarn::ImageSize picture, int layout, int scale);

// The size at which a picture decoded at this scale has its own shape.
kelvarn::ImageSize naturalSize(kelvarn::ImageSize picture, int layout, int scale);

// A picture decoded in a block layout at a scale, turned, and resized in `threads` splits.
struct Resize {
  kelvarn::ImageSize picture;
  int layout, scale;
  kelvarn::OrvelRotation rotation;
  kelvarn::ImageSize size;
  int threads;
};

// Throws std::runtime_error, in the words of the picture that `subject` names, if the resizer
// would refuse this resize. It asks the library, with no images, before anything is decoded.
void checkResizable(const kelvarn::KelvarnServices& library, const std::string& subject,
                    const Resize& resize);

}  // namespace host
