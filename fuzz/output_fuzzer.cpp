// Feeds the output kernels settings, samples and tables from the input: every family, walk,
// format, scale code, flag and siting. Each plane, the image and the 3D table lie exactly at the
// reach that output.h promises, against a guard page. The rows are filled once as one band and
// once in several bands, which must agree, and no byte outside the rows and blocks that the call
// owns may change.
#include <algorithm>
#include <cstdint>

#include "bands.h"
#include "expect.h"
#include "kelvarn/kelvarn.h"
#include "output_input.h"
#include "plane_window.h"
#include "support/common.h"

namespace fuzz {
namespace {

using namespace kelvarn;

enum class Family { kDirect, kDecoded, kRebuilt };

// The bits of Shape::guards.
enum Buffer { kPlane0Buffer, kPlane1Buffer, kPlane2Buffer, kImageBuffer, kLut3dBuffer };

// Where one call reads its planes, and what it writes.
struct Frame {
  OutputRect rect;
  int pitch;
  int rowStep;            // bands start whole steps apart
  int first, end;         // the input rows of the bands
  Window plane0, chroma;  // chroma: planes 1 and 2 alike
  std::uint16_t plane0Mask;
  int writtenTop, writtenBottom, writtenColumns;  // output rows [top, bottom), columns [0, columns)
};

// What a walk takes: the least width, steps of columns and of rows, and with `tail` an image
// height that need not be a whole number of row steps.
struct Rules {
  int leastWidth, columnStep, rowStep;
  bool tail;
};

// Sizes the image and chooses the rows of the bands.
Frame sized(const Shape& shape, Rules rules) {
  const int width = rules.leastWidth + shape.width % 80 / rules.columnStep * rules.columnStep;
  const int steps = 1 + shape.height % std::max(2, 12 / rules.rowStep);
  const int tail = rules.tail ? shape.height / 16 % rules.rowStep : 0;
  const int first = shape.first % (steps + 1);
  const int end = steps - shape.end % (steps + 1 - first);
  Frame frame{};
  frame.rect.width = width;
  frame.rect.height = steps * rules.rowStep + tail;
  frame.rowStep = rules.rowStep;
  frame.first = first * rules.rowStep;
  frame.end = end * rules.rowStep;
  frame.plane0Mask = 0xFFFF;
  frame.writtenTop = frame.first;
  frame.writtenBottom = frame.end;
  frame.writtenColumns = width;
  return frame;
}

// For the walks that read the planes at the rect.
Frame atRect(const Shape& shape, Rules rules) {
  Frame frame = sized(shape, rules);
  frame.rect.x = shape.x % 8 / rules.columnStep * rules.columnStep;
  frame.rect.y = shape.y % 8;
  frame.pitch = frame.rect.x + frame.rect.width + shape.margin % 8;
  return frame;
}

// For the walks that find plane 0 by OutputParams. They must not read the rect's origin.
Frame byParams(const Shape& shape, Rules rules, OutputParams& params) {
  Frame frame = sized(shape, rules);
  frame.rect.x = frame.rect.y = 1 << 20;
  params.plane0OriginX = shape.x % 6;
  params.plane0OriginY = shape.y % 6;
  frame.pitch = params.plane0OriginX + frame.rect.width + shape.margin % 8;
  return frame;
}

// For the walks on subsampled planes placed by OutputParams.
Frame inCells(const Shape& shape, Rules rules, OutputParams& params) {
  Frame frame = byParams(shape, rules, params);
  keepRatioRules(params);
  params.chromaOriginX = shape.chromaX % 4;
  params.chromaOriginY = shape.chromaY % 4;
  params.chromaWidth = frame.rect.width / 2 + shape.margin / 8 % 10;
  return frame;
}

// A window of the colour planes of inCells, from their origin, in cells.
Window cellWindow(const OutputParams& params, int left, int top, int right, int bottom) {
  const int x = params.chromaOriginX, y = params.chromaOriginY;
  return {params.chromaWidth + 2 * x, x + left, y + top, x + right, y + bottom};
}

// Where the decoded and rebuilt kernels' rows end: 16-column blocks end at `width`, and a row
// takes those up to the one that holds column max(activeWidth, least) - 1, and columns 0 to 15.
int blocksEnd(int width, int activeWidth, int least) {
  int end = 16;
  for (int start = (width - 1) % 16 + 1; start < width && start < std::max(activeWidth, least);
       start += 16) {
    end = start + 16;
  }
  return end;
}

Frame directFull(const Shape& shape) {
  Frame f = atRect(shape, {32, 1, 1, false});
  const int x = f.rect.x, y = f.rect.y, width = f.rect.width;
  f.plane0 = f.chroma = {f.pitch, x, y + f.first, x + width - 1, y + f.end - 1};
  return f;
}

Frame directHalfHeight(const Shape& shape) {
  Frame f = atRect(shape, {32, 1, 1, false});
  const int x = f.rect.x, y = f.rect.y, width = f.rect.width;
  f.pitch = 2 * f.pitch + shape.margin / 8 % 2;
  f.plane0 = {f.pitch, x, y + f.first, x + width - 1, y + f.end - 1};
  f.chroma = {f.pitch / 2, x, (y + f.first) / 2, x + width - 1, (y + f.end - 1) / 2};
  return f;
}

Frame directGuided(const Shape& shape) {
  Frame f = atRect(shape, {32, 2, 1, false});
  const int x = f.rect.x, y = f.rect.y, width = f.rect.width;
  f.plane0 = {f.pitch, x - 1, y + f.first - 1, x + width, y + f.end};
  f.chroma = {f.pitch / 2, x / 2 - 1, (y + f.first - 1) >> 1, (x + width) / 2, (y + f.end) >> 1};
  f.plane0Mask = 0x7FFF;
  return f;
}

Frame decodedFull(const Shape& shape, OutputParams& params) {
  Frame f = byParams(shape, {16, 1, 2, true}, params);
  const int x = params.plane0OriginX, y = params.plane0OriginY;
  const int columns = f.writtenColumns = blocksEnd(f.rect.width, params.activeWidth, 0);
  f.plane0 = f.chroma = {f.pitch, x, y + f.first, x + columns - 1, y + f.end - 1};
  return f;
}

Frame decodedSubsampled(const Shape& shape, OutputParams& params) {
  Frame f = inCells(shape, {16, 2, 2, true}, params);
  const int x = params.plane0OriginX, y = params.plane0OriginY;
  const int columns = f.writtenColumns = blocksEnd(f.rect.width, params.activeWidth, 0);
  f.plane0 = {f.pitch, x - 1, y + f.first - 1, x + columns + 1, y + f.end};
  f.chroma = cellWindow(params, -1, f.first / 2 - 1, columns / 2 + 7, f.end / 2);
  return f;
}

Frame rebuilt(const Shape& shape, OutputParams& params) {
  Frame f = inCells(shape, {18, 2, 2, false}, params);
  const int x = params.plane0OriginX, y = params.plane0OriginY, height = f.rect.height;
  const int columns = f.writtenColumns = blocksEnd(f.rect.width, params.activeWidth, 17);
  // Each band writes one row behind its own, and the last also the image's last row.
  const int lastStep = f.end == height ? f.end : f.end - 2;
  f.writtenTop = f.first - 1;
  f.writtenBottom = std::min(lastStep + 1, height);
  f.plane0 = {f.pitch, x - 2, y + f.first - 2, x + columns + 1, y + lastStep + 1};
  f.chroma = cellWindow(params, -1, f.first / 2 - 1, columns / 2, lastStep / 2);
  return f;
}

Frame scaled(const Shape& shape, const OutputParams& params) {
  const ScaleRatio ratio = scaleRatio(params.verticalScaleCode);
  const int inputs = ratio.denominator, outputs = ratio.numerator;
  Frame f = atRect(shape, {16, 1, inputs, true});
  const int x = f.rect.x, y = f.rect.y;
  f.plane0 = f.chroma = {f.pitch, x, y, x + f.rect.width - 1, y + f.rect.height - 1};
  f.writtenTop = f.first / inputs * outputs;
  f.writtenBottom = f.end / inputs * outputs;
  return f;
}

Frame frameOf(Family family, const Shape& shape, OutputParams& params) {
  if (params.verticalScaleCode > kScale1Of2) {
    Frame f = atRect(shape, {16, 1, 1, false});
    f.writtenBottom = f.writtenTop;
    return f;
  }
  if (params.verticalScaleCode != kScaleNone) return scaled(shape, params);
  switch (family) {
    case Family::kDirect:
      if (params.chromaLayout == kChromaFull) return directFull(shape);
      return params.chromaLayout == kChromaHalf ? directGuided(shape) : directHalfHeight(shape);
    case Family::kDecoded:
      return params.chromaLayout == kChromaFull ? decodedFull(shape, params)
                                                : decodedSubsampled(shape, params);
    case Family::kRebuilt: return rebuilt(shape, params);
  }
  return {};
}

void run(std::span<const std::uint8_t> data) {
  InputBytes input(data);
  const Shape shape = input.take<Shape>();
  OutputParams& params = readSettings(input);
  fillTable<std::uint32_t>(params.lutTable, input.take<TableRecipe>());
  const TableRecipe lut3dRecipe = input.take<TableRecipe>();
  Samples samples(input.rest());

  const auto family = static_cast<Family>(shape.kernel % 3);
  const ResourceFormat format = kelvarn::test::kOutputFormats[shape.format % 10];
  Frame frame = frameOf(family, shape, params);
  // A call that writes nothing reads nothing.
  if (frame.writtenTop >= frame.writtenBottom) frame.plane0 = frame.chroma = Window::none();

  const auto guard = [&](Buffer buffer) {
    return shape.guards >> buffer & 1 ? Guard::kBefore : Guard::kAfter;
  };
  const PlaneWindow<std::uint16_t> plane0("plane0", frame.plane0, guard(kPlane0Buffer));
  const PlaneWindow<std::int16_t> plane1("plane1", frame.chroma, guard(kPlane1Buffer));
  const PlaneWindow<std::int16_t> plane2("plane2", frame.chroma, guard(kPlane2Buffer));
  plane0.fill(samples, frame.plane0Mask);
  plane1.fill(samples);
  plane2.fill(samples);

  const std::uint32_t size = 2 + shape.lut3dSize % 8;
  const bool uses3d = params.flags & kLut3d;
  const Reach<float> lut3d("lut3d", uses3d ? 3 * size * size * size : 0, guard(kLut3dBuffer));
  fillTable<float>(lut3d.readable(), lut3dRecipe, lut3d.readable().data() - lut3d.data());

  const int width = frame.rect.width;
  const int rows = scaleLength(frame.rect.height, params.verticalScaleCode);
  const std::size_t bytes = std::size_t{bytesPerPixel(format)} * width * rows;
  const Reach<std::uint8_t> image("image", bytes, guard(kImageBuffer));
  const Reach<std::uint8_t> oneBand("one band", bytes, Guard::kAfter);
  const OutputKernel kernel = GetKelvarn()->outputKernel(nullptr, family != Family::kDirect,
                                                         family == Family::kRebuilt, format);
  const auto fill = [&](std::uint8_t* out, Band band) {
    kernel(out, &params, plane0.plane(), plane1.plane(), plane2.plane(), &frame.rect, frame.pitch,
           band.first, band.count, uses3d ? lut3d.data() : nullptr, size);
  };
  fill(oneBand.data(), {frame.first, frame.end - frame.first});
  for (const Band band : bandsOf(frame.first, frame.end, frame.rowStep, shape.cuts)) {
    fill(image.data(), band);
  }

  expectSameAsOneBand<std::uint8_t>(image.readable(), image.data(), oneBand.data());
  // Each row of each plane of the image, beyond the columns that it may have been written in.
  const std::size_t rowBytes = std::size_t{bytesPerElement(format)} * width;
  for (int row = 0; row < planeCount(format) * rows; ++row) {
    const int outputRow = params.flags & kBottomUp ? rows - 1 - row % rows : row % rows;
    const bool written = outputRow >= frame.writtenTop && outputRow < frame.writtenBottom;
    const std::uint8_t* const start = image.data() + row * rowBytes;
    const std::size_t from = written ? rowBytes / width * frame.writtenColumns : 0;
    expectUntouched(within(image.readable(), start + from, start + rowBytes),
                    "a byte outside the rows and blocks of the call changed");
  }
}

}  // namespace
}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::run({data, size});
  return 0;
}
