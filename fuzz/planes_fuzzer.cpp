// Feeds the plane kernels settings and samples from the input, codes 1 to 3. Each input plane lies
// exactly at its promised reach and each output exactly over what the band may write, against a
// guard page. The rows are reconstructed once as one band and once in several, which must agree;
// nothing outside the band's rows and columns may change, and without kDecodePlanes plane 0
// passes through as it is.
#include <cstdint>

#include "bands.h"
#include "expect.h"
#include "kelvarn/kelvarn.h"
#include "output_input.h"
#include "plane_window.h"

namespace fuzz {
namespace {

using namespace kelvarn;

// The bits of Shape::guards.
enum Buffer { kIn0Buffer, kIn1Buffer, kIn2Buffer, kOut0Buffer, kOut1Buffer, kOut2Buffer };

// Where one call reads and may write.
struct Call {
  int width;                      // the kernel's argument: the pitch of plane 0 and of the outputs
  int rowStep;                    // bands start whole steps apart
  int first, end;                 // the rows of the bands
  Window in0, chroma, out0, out;  // chroma: both colour inputs; out: both colour outputs
  bool writes;
};

// Rows within [0, steps * step), in whole steps.
Call withRows(const Shape& shape, int width, int steps, int step) {
  const int first = shape.first % (steps + 1);
  const int end = steps - shape.end % (steps + 1 - first);
  Call call{};
  call.width = width;
  call.rowStep = step;
  call.first = first * step;
  call.end = end * step;
  call.writes = true;
  return call;
}

Call guided(const Shape& shape, const OutputParams& params) {
  const int w = 32 + 2 * (shape.width % 40);
  Call c = withRows(shape, w, 1 + shape.height % 12, 1);
  c.in0 = {w, -1, c.first - 1, w, c.end};
  c.chroma = {w / 2, -1, (c.first - 1) >> 1, w / 2, c.end >> 1};
  c.out0 = Window::none();
  c.out = {w, 0, c.first, w - 1, c.end - 1};
  c.writes = params.chromaSiting <= kSitingUpperLeft;
  return c;
}

Call subsampled(const Shape& shape, OutputParams& params) {
  keepRatioRules(params);
  const int w = 16 + 2 * (shape.width % 40);
  Call c = withRows(shape, w, 1 + shape.height % 6, 2);
  c.in0 = {w, -1, c.first - 1, w + 1, c.end};
  c.chroma = {w / 2, -1, c.first / 2 - 1, w / 2 + 7, c.end / 2};
  c.out0 = c.out = {w, 0, c.first, w - 1, c.end - 1};
  return c;
}

// The active area starts at (left, top), and the ring around it is written too.
Call rebuiltRing(const Shape& shape, OutputParams& params) {
  keepRatioRules(params);
  const int width = params.activeWidth = 14 + 2 * (shape.width % 40);
  const int height = params.activeHeight = 2 + 2 * (shape.height % 6);
  const int left = params.plane0OriginX = 1 + shape.x % 6;
  const int top = params.plane0OriginY = 2 * (shape.y % 3);
  const int chromaLeft = params.chromaOriginX = shape.chromaX % 4;
  const int pitch = left + width + 2 + shape.margin % 8;
  Call c = withRows(shape, pitch, height / 2, 2);
  c.first += top, c.end += top;
  // Each band writes one row behind its own, and the last also the two rows after the area.
  const int lastStep = c.end == top + height ? c.end : c.end - 2;
  c.in0 = {pitch, left - 2, c.first - 2, left + width + 1, lastStep + 1};
  c.chroma = {pitch / 2, chromaLeft - 1, c.first / 2 - 1, chromaLeft + width / 2, lastStep / 2};
  c.out0 = c.out = {pitch, left - 1, c.first - 1, left + width, lastStep};
  return c;
}

// An output plane, and the same rows made as one band.
template <class Sample>
struct Output {
  Output(const char* name, const Window& window, Guard guard)
      : window(window), pieces(name, window, guard), oneBand("one band", window, Guard::kAfter) {}

  void expectKept(bool writes) const {
    expectSameAsOneBand<Sample>(pieces.readable(), pieces.plane(), oneBand.plane());
    constexpr const char* kWhat = "a sample outside the rows and columns of the band changed";
    if (!writes) return expectUntouched<Sample>(pieces.readable(), kWhat);
    // Between the end of each row of the window and the start of the next.
    const Sample* const plane = pieces.plane();
    for (std::ptrdiff_t row = window.top; row < window.bottom; ++row) {
      expectUntouched(within(pieces.readable(), plane + row * window.pitch + window.right + 1,
                             plane + (row + 1) * window.pitch + window.left),
                      kWhat);
    }
  }

  Window window;
  PlaneWindow<Sample> pieces, oneBand;
};

void run(std::span<const std::uint8_t> data) {
  InputBytes input(data);
  const Shape shape = input.take<Shape>();
  // The plane kernels have no use for lutTable.
  OutputParams& params = readSettings(input);
  Samples samples(input.rest());

  const std::uint8_t code = 1 + shape.kernel % 3;
  Call call = code == kReconstructGuided       ? guided(shape, params)
              : code == kReconstructSubsampled ? subsampled(shape, params)
                                               : rebuiltRing(shape, params);
  // A band that writes nothing reads nothing.
  if (call.out.count() == 0) call.in0 = call.chroma = Window::none();

  const auto guard = [&](Buffer buffer) {
    return shape.guards >> buffer & 1 ? Guard::kBefore : Guard::kAfter;
  };
  const PlaneWindow<std::uint16_t> in0("in0", call.in0, guard(kIn0Buffer));
  const PlaneWindow<std::int16_t> in1("in1", call.chroma, guard(kIn1Buffer));
  const PlaneWindow<std::int16_t> in2("in2", call.chroma, guard(kIn2Buffer));
  // Guided upsampling takes plane-0 samples below 32768.
  in0.fill(samples, code == kReconstructGuided ? 0x7FFF : 0xFFFF);
  in1.fill(samples);
  in2.fill(samples);

  const Output<std::uint16_t> out0("out0", call.out0, guard(kOut0Buffer));
  const Output<std::int16_t> out1("out1", call.out, guard(kOut1Buffer));
  const Output<std::int16_t> out2("out2", call.out, guard(kOut2Buffer));
  const PlaneReconstructKernel kernel = GetKelvarn()->planeReconstructKernel(code);
  const auto reconstruct = [&](bool asOneBand, Band band) {
    const auto to = [&](const auto& out) { return (asOneBand ? out.oneBand : out.pieces).plane(); };
    kernel(to(out0), to(out1), to(out2), in0.plane(), in1.plane(), in2.plane(), &params, call.width,
           band.first, band.count);
  };
  reconstruct(true, {call.first, call.end - call.first});
  for (const Band band : bandsOf(call.first, call.end, call.rowStep, shape.cuts)) {
    reconstruct(false, band);
  }

  out0.expectKept(call.writes);
  out1.expectKept(call.writes);
  out2.expectKept(call.writes);
  if (params.flags & kDecodePlanes) return;
  for (const std::uint16_t& sample : out0.pieces.readable()) {
    const std::ptrdiff_t at = out0.pieces.indexOf(sample);
    if (out0.window.holds(at)) expect(sample == in0.plane()[at], "plane 0 changed undecoded");
  }
}

}  // namespace
}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::run({data, size});
  return 0;
}
