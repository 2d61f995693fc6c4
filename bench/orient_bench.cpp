// Turns, against libyuv and against a plain copy, and the resizer.
#include <benchmark/benchmark.h>
#include <libyuv/rotate_argb.h>

#include <cstring>

#include "suite.h"

namespace bench {
namespace {

using namespace kelvarn;
using Move = std::function<void(const std::uint8_t* from, std::uint8_t* to)>;

// The picture's bytes, repeated to fill an image of the format.
Work onImage(const host::Picture& picture, ResourceFormat format, const Move& move) {
  std::vector<std::uint8_t> from(std::size_t{kWidth} * kHeight * bytesPerPixel(format));
  // For rgba this is the picture itself; formats with more bytes to a pixel wrap round to its
  // start.
  for (std::size_t i = 0; i < from.size(); ++i) from[i] = picture.bytes[i % picture.bytes.size()];
  return [from, to = from, move]() mutable {
    move(from.data(), to.data());
    // Makes the compiler treat the output as read, so that it cannot drop writes that nothing here
    // uses.
    benchmark::ClobberMemory();
  };
}

// The converter is made once, when the measurement is listed, so a pass times the conversion
// alone, with all rows in one call.
Move turn(ResourceFormat format, OrvelRotation rotation) {
  const OutputOrientation orientation = {0, rotation, OrvelFlip::kNone};
  return [convert = library().makeConverter(format, &orientation)](auto* from, auto* to) {
    convert(0, kHeight, from, to, kWidth, kHeight);
  };
}

Move libyuvTurn(libyuv::RotationMode mode) {
  return [mode](auto* from, auto* to) {
    // A quarter turn makes rows of kHeight pixels, 4 * 2160 = 8640 bytes, while a half turn keeps
    // 4 * 3840 = 15360.
    const int stride = 4 * (mode == libyuv::kRotate90 ? kHeight : kWidth);
    libyuv::ARGBRotate(from, 4 * kWidth, to, stride, kWidth, kHeight, mode);
  };
}

// The resizer is given its buffers when it is made, so each timed pass includes making one, unlike
// the converter in turn. Items run one after another on this thread until an empty one ends the
// loop.
void resizeToHalf(const std::uint8_t* from, std::uint8_t* to) {
  const auto resizer = library().makeResizer(from, {kWidth, kHeight}, to, {kWidth / 2, kHeight / 2},
                                             ResourceFormat::kRgba, 1);
  while (const auto item = resizer->getNext()) item();
}

}  // namespace

void addOrientMeasurements(Suite& suite) {
  const auto add = [&](const std::string& name, ResourceFormat format, const Move& move,
                       const Bar& bar = {}) {
    suite.add(
        name, [=, &suite] { return onImage(suite.picture(), format, move); }, bar);
    return name;
  };
  constexpr ResourceFormat kRgba = ResourceFormat::kRgba;
  // The inner add is an argument of the outer one and so runs first: the peer is registered, and
  // its row printed, above the row held against it.
  add("Quarter turn, rgba (libyuv's task)", kRgba, turn(kRgba, OrvelRotation::kClockwise),
      {add("libyuv, quarter turn", kRgba, libyuvTurn(libyuv::kRotate90)), 4, 6});
  add("Half turn, rgba (libyuv's task)", kRgba, turn(kRgba, OrvelRotation::kHalfTurn),
      {add("libyuv, half turn", kRgba, libyuvTurn(libyuv::kRotate180)), 1, 1.5});

  const std::pair<std::string, ResourceFormat> kFormats[] = {{"rgba", kRgba},
                                                             {"16il", ResourceFormat::k16il},
                                                             {"16pl", ResourceFormat::k16pl},
                                                             {"f32l", ResourceFormat::kF32l}};
  for (const auto& [name, format] : kFormats) {
    const std::size_t bytes = std::size_t{kWidth} * kHeight * bytesPerPixel(format);
    const std::string copy =
        add("memcpy, " + name, format, [=](auto* from, auto* to) { std::memcpy(to, from, bytes); });
    // A least ratio of 0.2 lets the turn take up to five times as long as a plain copy of the same
    // number of bytes.
    add("Quarter turn, " + name, format, turn(format, OrvelRotation::kClockwise), {copy, 0.2, 0.5});
    add("Half turn, " + name, format, turn(format, OrvelRotation::kHalfTurn), {copy, 0.6, 1});
  }
  add("Resize rgba to half size", kRgba, resizeToHalf);
}

}  // namespace bench
