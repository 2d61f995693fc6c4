// Stage 5: finished images to turned, mirrored or resized ones.
//
// Both take and give the tightly packed layout of formats.h, so they chain in either order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace kelvarn {

enum class OrvelRotation : std::uint32_t {
  kNone = 0,
  kClockwise = 1,
  kHalfTurn = 2,
  kAnticlockwise = 3,
};

// A flip acts on the source, before the rotation.
enum class OrvelFlip : std::uint32_t {
  kNone = 0,
  kMirrorColumns = 1,
  kReverseRows = 2,
  kBoth = 3,
};

struct OutputOrientation {
  std::uint32_t host0;  // not read
  OrvelRotation rotation;
  OrvelFlip flip;
};
static_assert(offsetof(OutputOrientation, rotation) == 4);
static_assert(offsetof(OutputOrientation, flip) == 8);

// Moves source rows [firstRow, firstRow + rowCount) of a width x height image to their places in
// the destination, which after a quarter turn is height x width. It touches no other byte and
// allocates nothing. The two images must not overlap. Disjoint ranges, of any size, may run at
// once on any threads.
//
// A converter checks no argument. The host keeps 0 <= firstRow and firstRow + rowCount <= height,
// with width, height and rowCount not negative: a range outside the image reads and writes outside
// the buffers.
using ConvertFunction =
    std::function<void(std::int32_t firstRow, std::int32_t rowCount, const std::uint8_t* source,
                       std::uint8_t* destination, std::int32_t width, std::int32_t height)>;

struct ImageSize {
  std::int32_t width, height;
};
static_assert(sizeof(ImageSize) == 8);

// One resize of one image, Catmull-Rom with clamped edges, handed out as items of work. The
// Resizer and both images must outlive every run of an item.
class Resizer {
 public:
  virtual ~Resizer() = default;

  // The next item, plane by plane and split by split, or an empty function once all are out. One
  // thread at a time calls this; the items may run in any order and at once on any threads, and
  // the result depends neither on that nor on the split count. Some items may have nothing to do:
  // a split takes at least four output rows, and an image that grows taller is one split a plane.
  virtual std::function<void()> getNext() = 0;
};

}  // namespace kelvarn
