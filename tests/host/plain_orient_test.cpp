// The host's plain turn and resize, which the demo's PSNR rests on, against the library's.
#include "checking/plain_orient.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "decoding/frame_decoder.h"
#include "support/common.h"

namespace kelvarn::test {
namespace {

// The fixed seed gives the same bytes on each run, so a failure can be repeated.
host::Picture randomPicture(ImageSize size) {
  host::Picture picture(size);
  Random(7).fill(picture.bytes, 0, 255);
  return picture;
}

TEST(PlainOrient, TurnsAsTheLibraryDoes) {
  // Unequal sides expose a quarter turn that fails to swap them: 37 x 20 must come back 20 wide.
  const host::Picture picture = randomPicture({37, 20});
  for (const OrvelRotation rotation : {OrvelRotation::kNone, OrvelRotation::kClockwise,
                                       OrvelRotation::kHalfTurn, OrvelRotation::kAnticlockwise}) {
    SCOPED_TRACE(static_cast<int>(rotation));
    const host::Picture plain = host::plainTurned(picture, rotation);
    const host::Picture turned = host::turned(library(), picture, rotation, 1);
    EXPECT_EQ(plain.size.width, turned.size.width);
    EXPECT_TRUE(plain.bytes == turned.bytes);
  }
}

TEST(PlainOrient, ResizesAsTheLibraryDoesToALevel) {
  const host::Picture picture = randomPicture({120, 90});
  // In turn: no change, width alone shrunk, height alone grown, both shrunk, and width grown while
  // height shrinks.
  for (const ImageSize size : {ImageSize{120, 90}, {61, 90}, {120, 200}, {13, 7}, {250, 11}}) {
    SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
    const host::Picture plain = host::plainResized(picture, size);
    const host::Picture resized = host::resized(library(), picture, size, 1);
    // The two may round one level apart. A difference in length fails too, as ranges::equal is
    // false for it, and the int parameters let a - b go negative.
    EXPECT_TRUE(std::ranges::equal(plain.bytes, resized.bytes,
                                   [](int a, int b) { return std::abs(a - b) <= 1; }));
  }
}

}  // namespace
}  // namespace kelvarn::test
