// The plane kernels: the output kernels' reconstructions, stored as 16-bit planes.
#include "output/guided.h"
#include "output/kernels.h"
#include "output/ratio_guided.h"
#include "output/rebuild.h"
#include "output/runs.h"

namespace kelvarn {
namespace {

// Sink for the float runs that reconstructRowPair emits. The three planes share one pitch, counted
// in samples, and stay the caller's: only the pointers are held here.
class OutputPlanes {
 public:
  OutputPlanes(std::uint16_t* plane0, std::int16_t* plane1, std::int16_t* plane2, int pitch)
      : plane0_(plane0), plane1_(plane1), plane2_(plane2), pitch_(pitch) {}

  void store(int row, int column, PixelRun run) const {
    std::ptrdiff_t at = row * pitch_ + column;
    // Two blocks of eight pixels make one step, so a run needs an even number of blocks; run[i +
    // 1] is read without a check.
    for (std::size_t i = 0; i < run.size(); i += 2, at += kStepPixels) {
      storeStep(plane0_ + at, run[i].c0, run[i + 1].c0);
      storeStep(plane1_ + at, run[i].c1, run[i + 1].c1);
      storeStep(plane2_ + at, run[i].c2, run[i + 1].c2);
    }
  }

 private:
  // Without the bound, a huge value would convert to -2^31 and saturate at the wrong end.
  template <class Sample>
  static void storeStep(Sample* to, F32x8 left, F32x8 right) {
    // The signed planes take the same bound, since it only has to keep the conversion to int in
    // range; narrowTo does the rest.
    narrowTo<Sample>(roundToInt(min(k65535, left)), roundToInt(min(k65535, right))).store(to);
  }

  std::uint16_t* plane0_;
  std::int16_t* plane1_;
  std::int16_t* plane2_;
  // Wider than int, so that row * pitch_ cannot overflow for large planes.
  std::ptrdiff_t pitch_;
};

// Plane 0 is left alone, hence the unnamed parameter. With a chromaSiting above 3 the colour
// outputs keep their old contents too.
void reconstructGuidedChromaRows(std::uint16_t*, std::int16_t* out1, std::int16_t* out2,
                                 const std::uint16_t* in0, const std::int16_t* in1,
                                 const std::int16_t* in2, const OutputParams* params,
                                 std::uint16_t width, std::uint16_t firstRow,
                                 std::uint16_t rowCount) {
  for (int row = firstRow; row < firstRow + rowCount; ++row) {
    forEachRun(width, kGuidedBlock, [&](int column, int count) {
      // Widened first: 40000 * 60000 is already too large for an int.
      const std::ptrdiff_t at = std::ptrdiff_t{row} * width + column;
      upsampleChromaGuided(out1 + at, out2 + at, {in0, in1, in2}, width, row, column, count,
                           *params);
    });
  }
}

void reconstructSubsampledRows(std::uint16_t* out0, std::int16_t* out1, std::int16_t* out2,
                               const std::uint16_t* in0, const std::int16_t* in1,
                               const std::int16_t* in2, const OutputParams* params,
                               std::uint16_t width, std::uint16_t firstRow,
                               std::uint16_t rowCount) {
  const OutputPlanes out(out0, out1, out2, width);
  const CellPosition in = {{in0, in1, in2}, width, width / params->chromaFactorX};
  const PairReconstruction reconstruct = ratioGuidedReconstruction(*params);
  // Each pass makes rows row and row + 1 from one row of cells, so firstRow must be even, and an
  // odd rowCount still gets both rows of its last pair.
  for (int row = firstRow; row < firstRow + rowCount; row += 2) {
    reconstructRowPair(
        reconstruct, in.moved(0, row, 0, row / params->chromaFactorY), width, *params,
        [&](int second, int column, PixelRun run) { out.store(row + second, column, run); });
  }
}

// The corners of the active area's cells have the area and a ring of one pixel around them.
void rebuildChromaRows(std::uint16_t* out0, std::int16_t* out1, std::int16_t* out2,
                       const std::uint16_t* in0, const std::int16_t* in1, const std::int16_t* in2,
                       const OutputParams* params, std::uint16_t width, std::uint16_t firstRow,
                       std::uint16_t rowCount) {
  const OutputPlanes out(out0, out1, out2, width);
  const CellPosition in = {{in0, in1, in2}, width, width / params->chromaFactorX};
  const PairReconstruction rebuild = chromaRebuild(*params, RebuildStart::kInFirstCell);
  const int left = params->plane0OriginX;
  int end = firstRow + rowCount;
  // A step stores rows step - 1 and step, so a band ends one row short and the next band fills
  // that in. The last band needs another step: with origin 2 and height 8, end goes from 10 to 12,
  // and steps 2 to 10 store rows 1 to 10.
  if (end == params->plane0OriginY + params->activeHeight) end += 2;
  for (int step = firstRow; step < end; step += 2) {
    // The upper cells start two rows and two columns back, so the corners lie on the area's edge.
    // Rows count from the top of the plane, not of the area.
    const CellPosition at =
        in.moved(left - 2, step - 2, params->chromaOriginX - 1, step / params->chromaFactorY - 1);
    reconstructRowPair(rebuild, at, params->activeWidth + 2, *params,
                       [&](int second, int column, PixelRun run) {
                         // kInFirstCell makes pixels from the second column read, left - 2 + 1.
                         out.store(step - 1 + second, left - 1 + column, run);
                       });
  }
}

}  // namespace

PlaneReconstructKernel planeKernel(std::uint8_t code) {
  switch (code) {
    case kReconstructGuided: return reconstructGuidedChromaRows;
    case kReconstructSubsampled: return reconstructSubsampledRows;
    case kReconstructRebuilt: return rebuildChromaRows;
    default: return nullptr;
  }
}

}  // namespace kelvarn
