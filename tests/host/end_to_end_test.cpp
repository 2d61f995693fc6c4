// A picture through the encoder and all five stages.
#include <gtest/gtest.h>

#include "checking/plain_orient.h"
#include "checking/psnr.h"
#include "decoding/frame_decoder.h"
#include "support/common.h"

namespace kelvarn::test {
namespace {

using host::KernelFamily;
using host::Picture;

// Turned a quarter, and at the shape of the source.
Picture decode(const host::Frame& frame, const host::DecodeOptions& options) {
  // The stages run in this order because each works on what the ones before it left: tables,
  // tiles, plane edges, reconstructed planes, image.
  host::FrameDecoder decoder(library(), frame, options);
  decoder.prepareTables();
  decoder.decodeTiles();
  decoder.extendPlanes();
  decoder.reconstructPlanes();
  decoder.writeImage();
  const ImageSize size = host::naturalSize(frame.size, frame.header.blockLayout, options.scale);
  const Picture turned =
      host::turned(library(), decoder.picture(), OrvelRotation::kClockwise, options.threads);
  // The quarter turn swaps the sides, so a natural size of 800 x 400 is asked for as 400 x 800.
  return host::resized(library(), turned, {size.height, size.width}, options.threads);
}

// Against the source put through the turn and the resize by the host's plain code.
double psnrAgainst(const Picture& source, const Picture& decoded) {
  // Turns first and resizes second, as decode() does, and to the decoded size. A small scale is
  // therefore judged against a source shrunk as far, not against the full picture.
  const Picture turned = host::plainTurned(source, OrvelRotation::kClockwise);
  return host::psnr(decoded, host::plainResized(turned, decoded.size));
}

// One way through the decoder, with the PSNR in dB that the chart must reach on it. Only the chart
// is held to leastPsnr; the flat pictures further down have a fixed limit of 45.
struct Road {
  int layout, scale;
  KernelFamily family;
  int planeCode;
  double leastPsnr;
};

// Short names for the table below. Its first sixteen rows pair every layout with every scale at
// plane code 0; the last three take the plane codes 1 to 3.
constexpr auto kDirect = KernelFamily::kDirect, kDecoded = KernelFamily::kDecoded,
               kRebuilt = KernelFamily::kRebuilt;

// The smaller the scale, the more of the picture is the chart's sharp colour edges.
constexpr Road kRoads[] = {
    {0, 0, kDirect, 0, 45},  {0, 1, kDirect, 0, 44},  {0, 2, kDecoded, 0, 32},
    {0, 3, kDirect, 0, 31},  {1, 0, kDecoded, 0, 36}, {1, 1, kDirect, 0, 37},
    {1, 2, kRebuilt, 0, 31}, {1, 3, kDecoded, 0, 31}, {2, 0, kRebuilt, 0, 40},
    {2, 1, kDirect, 0, 36},  {2, 2, kDecoded, 0, 31}, {2, 3, kDirect, 0, 28},
    {3, 0, kDirect, 0, 45},  {3, 1, kDirect, 0, 40},  {3, 2, kDirect, 0, 37},
    {3, 3, kDirect, 0, 30},  {1, 0, kDirect, 1, 45},  {2, 0, kDirect, 2, 36},
    {3, 0, kDirect, 3, 40}};

class EndToEnd : public testing::TestWithParam<Road> {};

TEST_P(EndToEnd, GivesTheSourceOnAnyNumberOfThreads) {
  const Road road = GetParam();
  const Picture source = host::makeChart({792, 408});
  const host::Frame frame = host::encodeFrame(library(), source, {.layout = road.layout}, 4);
  // The run on one thread is the reference: it is held to the source here, and the run on five
  // threads must then match it byte for byte, so the result cannot depend on how the work is
  // divided.
  const Picture decoded = decode(frame, {road.scale, road.family, road.planeCode, 1});
  EXPECT_GE(psnrAgainst(source, decoded), road.leastPsnr);
  EXPECT_TRUE(decode(frame, {road.scale, road.family, road.planeCode, 5}).bytes == decoded.bytes);
}

INSTANTIATE_TEST_SUITE_P(, EndToEnd, testing::ValuesIn(kRoads));

TEST(Host, TakesPicturesOfAnySize) {
  // A single pixel, and strips 3 pixels wide or high, leave units that the picture fills only in
  // part.
  for (const ImageSize size : {ImageSize{1, 1}, {3, 50}, {49, 3}}) {
    Picture source(size);
    // A flat grey has no detail to lose at a smaller scale, so 45 dB can be asked even of roads
    // that reach only 28 to 31 on the chart.
    std::ranges::fill(source.bytes, 90);
    for (const Road& road : kRoads) {
      const host::Frame frame = host::encodeFrame(library(), source, {.layout = road.layout}, 1);
      EXPECT_GE(psnrAgainst(source, decode(frame, {road.scale, road.family, road.planeCode})), 45);
    }
  }
}

// The largest pictures take every plane to within one row or column of what the kernels count.
TEST(Host, DecodesPicturesUpToTheLargestSizeAndRefusesLarger) {
  for (const Road& road : kRoads) {
    SCOPED_TRACE(testing::Message() << "layout " << road.layout << ", scale " << road.scale);
    const ImageSize largest = host::largestPicture(road.layout, road.scale);
    const host::DecodeOptions options = {road.scale, road.family, road.planeCode};
    // One side at its limit and the other just 2 pixels: both limits are reached without the
    // memory of a picture that is large both ways.
    for (const ImageSize size : {ImageSize{largest.width, 2}, {2, largest.height}}) {
      Picture source(size);
      std::ranges::fill(source.bytes, 90);
      const host::Frame frame = host::encodeFrame(library(), source, {.layout = road.layout}, 4);
      EXPECT_GE(psnrAgainst(source, decode(frame, options)), 45);
    }
    for (const ImageSize size : {ImageSize{largest.width + 1, 2}, {2, largest.height + 1}}) {
      // Encoded outside the EXPECT_THROW, so that an exception from the encoder fails the test and
      // is not taken for the refusal. One pixel over on either side has to be enough, and the
      // constructor has to refuse before any stage runs.
      const host::Frame frame =
          host::encodeFrame(library(), Picture(size), {.layout = road.layout}, 4);
      EXPECT_THROW(host::FrameDecoder(library(), frame, options), std::runtime_error);
    }
  }
}

TEST(Host, NamesAPictureTooLargeAndTheLargestSize) {
  EXPECT_EQ(host::largestPicture(0, 0).width, 65488);
  EXPECT_EQ(host::largestPicture(3, 1).height, 49122);
  try {
    // The sides are checked against the limit of layout 2 at scale 0, 65496, which the width of
    // 66000 exceeds. The message is compared whole, so a change to its wording has to be made here
    // too.
    host::checkDecodable("big.png", {66000, 2}, 2, 0);
    // Reached only if nothing was thrown. It records a failure without throwing, so the handler
    // below does not swallow it.
    ADD_FAILURE() << "not refused";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(),
                 "big.png is 66000 x 2 pixels; layout 2 decodes at most 65496 x 65496 at scale 0");
  }
}

TEST(Host, ReportsATileThatFails) {
  host::Frame frame = host::encodeFrame(library(), host::makeChart({64, 64}), {}, 1);
  // Halves the size recorded for the first tile's first substream and leaves the rest of the frame
  // as encoded. The failure of this one tile must come out of decode() as an exception, not as a
  // picture.
  frame.tiles[0].substreamSize[0] /= 2;
  EXPECT_THROW(decode(frame, {}), std::runtime_error);
}

}  // namespace
}  // namespace kelvarn::test
