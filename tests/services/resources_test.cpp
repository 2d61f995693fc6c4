// What the library promises about the heap, the stack and very large images.
#include <pthread.h>
#include <sys/mman.h>

#include "support/output_fixture.h"
#include "support/tile_fixture.h"

namespace {

// Every allocation of the process, operator new's too, passes through the two functions below.
int allocations = 0;
// Blocks handed out and not yet freed. It returns to an earlier value only if everything allocated
// since then was released.
int liveBlocks = 0;
// The number of the allocation that is to fail, counted from 0 at the start of the process. The
// count never equals -1 in practice, so -1 lets all succeed.
int failingAllocation = -1;

}  // namespace

extern "C" {
// The C library's own entry points. Calling malloc or free from the replacements below would only
// call the replacements again.
void* __libc_malloc(std::size_t);
void __libc_free(void*);

void* malloc(std::size_t size) noexcept {
  // A refused allocation is counted too, so its number is used up and the next request succeeds.
  // It leaves no live block.
  if (allocations++ == failingAllocation) return nullptr;
  ++liveBlocks;
  return __libc_malloc(size);
}

void free(void* block) noexcept {
  // Freeing null is legal and releases nothing, so it must not lower the count.
  liveBlocks -= block != nullptr;
  __libc_free(block);
}
}

namespace kelvarn::test {
namespace {

// What one piece of work cost: calls to malloc, and the depth of stack it reached.
struct Cost {
  int allocations;
  std::ptrdiff_t stackBytes;
};

// Runs the work on a painted stack and looks how much of the paint is gone.
Cost costOf(const std::function<void()>& work) {
  // Carries the work into the thread and the results out, through the single pointer that a thread
  // function receives.
  struct Run {
    const std::function<void()>& work;
    int allocations;
    const std::uint8_t* top;
  } run = {work, 0, nullptr};
  const auto measure = [](void* argument) -> void* {
    Run& run = *static_cast<Run*>(argument);
    // The stack grows downwards, so what the work uses lies below this frame.
    run.top = static_cast<std::uint8_t*>(__builtin_frame_address(0));
    // Read inside the thread, right before the work, so that what pthread_create allocates is not
    // charged to the work.
    const int before = allocations;
    run.work();
    run.allocations = allocations - before;
    return nullptr;
  };
  const Guarded<std::uint8_t> stack(1 << 18);
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  // Takes the lowest address of the stack, not its top. The memory has to outlive the thread,
  // which the join below ensures.
  pthread_attr_setstack(&attributes, stack.data(), stack.size());
  pthread_t thread;
  EXPECT_EQ(pthread_create(&thread, &attributes, measure, &run), 0);
  pthread_join(thread, nullptr);
  // The search runs from the lowest address upwards, so the first byte that lost its paint marks
  // the deepest point. The distance from there up to the thread's frame is the stack used.
  return {run.allocations,
          run.top - &*std::ranges::find_if(stack, [](int b) { return b != kUntouched; })};
}

TEST(Resources, BandKernelsStayUnder16KbOfStackAndOffTheHeap) {
  Random random(1);
  const auto params = randomParams(random);
  const RandomPlanes planes(random, {640, 0, 0, 639, 31}, {640, 0, 0, 639, 31}, Guard::kAfter);
  const PlaneView in = planes.from(0, 0, 0, 0);
  params->activeWidth = params->chromaWidth = 600;
  params->plane0OriginX = params->plane0OriginY = params->chromaOriginX = params->chromaOriginY = 2;
  const OutputRect rect = {2, 2, 600, 18};
  const float lut3d[24] = {};
  // Allocated ahead of the measured work, like all other buffers here. It has 327,680 bytes, and
  // 600 x 18 pixels of 16 bytes need 172,800.
  std::vector<std::int16_t> out(640 * 32 * 8);

  const Cost cost = costOf([&] {
    // Counts through 4 flag sets, 2 chroma layouts and scale codes 0 to 6. For i = 13 these are
    // flags 0x1, layout 1 and code 1.
    for (int i = 0; i < 4 * 2 * 7; ++i) {
      params->flags = std::array{0x0, 0x1, 0x19E, 0x19F}[i % 4];
      params->chromaLayout = i / 4 % 2;
      params->verticalScaleCode = i / 8;
      for (int kernel = 0; kernel < 30; ++kernel) {
        // The tens pick the family and the units the format, so kernel 17 is family 1 with format
        // 7.
        kernelOf(static_cast<Family>(kernel / 10), kOutputFormats[kernel % 10])(
            reinterpret_cast<std::uint8_t*>(out.data()), params.get(), in.plane0, in.colour[0],
            in.colour[1], &rect, 640, 0, 18, lut3d, 2);
      }
      for (const int code : {1, 2, 3}) {
        // The three output planes lie 640 x 32 samples apart in the same buffer.
        library().planeReconstructKernel(code)(reinterpret_cast<std::uint16_t*>(&out[0]),
                                               &out[640 * 32], &out[640 * 64], in.plane0,
                                               in.colour[0], in.colour[1], params.get(), 640, 4, 4);
      }
    }
  });
  EXPECT_EQ(cost.allocations, 0);
  EXPECT_LT(cost.stackBytes, 16000);
  RecordProperty("stackBytes", cost.stackBytes);
}

TEST(Resources, TileDecodersStayUnder16KbOfStackAndOffTheHeap) {
  Random random(3);
  std::vector<TileCase> tiles;
  for (int layout = 0; layout < kBlockLayouts; ++layout) {
    for (int scale = 0; scale < kDecodeScales; ++scale) {
      // One tile for each pair of layout and scale, so that every decoder of the two loops below
      // is run.
      tiles.push_back(randomTile(random, layout, scale, false));
    }
  }
  std::vector<DequantTables> tables;
  for (const TileCase& tile : tiles) tables.push_back(tile.tables());
  // Room for any of these tiles' streams with their margins, planes and map.
  std::size_t gap = 0;
  for (const TileCase& tile : tiles) {
    // The gap is the longest stream plus its margin. With stream s copied to s * gap, each stream
    // has at least the margin behind it before the next begins.
    for (const auto& stream : tile.streams)
      gap = std::max(gap, stream.size() + kSingleStreamMargin);
  }
  std::vector<std::uint8_t> data(kMaxSubstreams * gap), map(1 << 12);
  std::vector<std::int16_t> plane0(1 << 16), plane1(1 << 14), plane2(1 << 14);

  const Cost cost = costOf([&] {
    for (std::size_t i = 0; i < tiles.size(); ++i) {
      const TileCase& tile = tiles[i];
      TileContext context{};
      context.plane0 = plane0.data(), context.plane1 = plane1.data();
      context.plane2 = plane2.data(), context.edgeMap = map.data();
      context.header = &tile.header;
      for (int s = 0; s < kMaxSubstreams; ++s) {
        context.substreamOffset[s] = s * gap;
        context.substreamSize[s] = tile.streams[s].size();
        std::ranges::copy(tile.streams[s], &data[s * gap]);
      }
      context.unitsPerRow = context.edgeMapPitch = tile.unitsPerRow;
      context.unitRows = tile.unitRows;
      context.edgeBitsPerUnit = tile.sideBits;
      context.edgeBytesPerEntry = tile.entryBytes();
      context.plane0Stride = tile.unitsPerRow * tile.unit().width;
      context.chromaStride = tile.unitsPerRow * tile.unit().chromaWidth;
      for (const std::uint8_t flags : {kDecodeToSamples, kDecodeToCoefficients}) {
        // The decoder gets a pointer it may write through, so each of the two runs starts from its
        // own context.
        TileContext copy = context;
        // This check is part of the measured work, so it too must pass without allocating.
        EXPECT_TRUE(library().tileDecodeKernel(flags, tile.scale, &tile.header)(&copy, &tables[i],
                                                                                data.data()));
      }
    }
  });
  EXPECT_EQ(cost.allocations, 0);
  EXPECT_LT(cost.stackBytes, 16000);
  RecordProperty("stackBytes", cost.stackBytes);
}

TEST(Resources, ConvertersAndWorkItemsStayOffTheHeap) {
  std::vector<std::uint8_t> in(40 * 40 * 16), out(in.size());
  // Made outside the measured work, because building a resizer does allocate, as the next test
  // relies on.
  const auto resizer =
      library().makeResizer(in.data(), {40, 40}, out.data(), {20, 30}, formatOf("f32p"), 2);
  // The work items come as std::function, whose target must fit its internal buffer. One kept on
  // the heap would show up in the count.
  const Cost cost = costOf([&] {
    const OutputOrientation orientation = {0, OrvelRotation::kClockwise, OrvelFlip::kNone};
    for (const ResourceFormat format : kAllFormats) {
      library().makeConverter(format, &orientation)(0, 40, in.data(), out.data(), 40, 40);
    }
    while (const std::function<void()> item = resizer->getNext()) item();
  });
  EXPECT_EQ(cost.allocations, 0);
}

TEST(Resources, ResizerWithoutMemoryThrowsAndKeepsNothing) {
  std::vector<std::uint8_t> in(40 * 40 * 12), out(in.size());
  for (int failing = 0; failing < 4; ++failing) {  // the object, then each plane
    const int before = liveBlocks;
    bool threw = false;
    // Counts on from the present total: at 500 allocations, failing = 2 lets 500 and 501 succeed
    // and refuses 502. The first two must then be given back.
    failingAllocation = allocations + failing;
    try {
      library().makeResizer(in.data(), {40, 40}, out.data(), {20, 30}, formatOf("f32p"), 2);
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    // Reset before the checks, whose messages may allocate. The exception has been released by
    // now, so its own memory no longer counts as live.
    failingAllocation = -1;
    EXPECT_EQ(liveBlocks, before);
    EXPECT_TRUE(threw) << failing;
  }
}

// Only the pages that are touched take memory.
class HugeImage {
 public:
  static constexpr int kWidth = 16384, kHeight = 20000;
  // Widened before multiplying, as the sizes in bytes do not fit an int: 327,680,000 pixels of 16
  // bytes are 5,242,880,000 bytes.
  static constexpr std::size_t kPixels = std::size_t{kWidth} * kHeight;

  ~HugeImage() {
    if (mapped()) munmap(bytes, kPixels * 16);
  }

  bool mapped() const { return bytes != MAP_FAILED; }

  // The first of the four floats of a pixel. The index is a size_t, so the offset does not wrap.
  float& red(std::size_t pixel) const { return reinterpret_cast<float*>(bytes)[4 * pixel]; }

  std::uint8_t* const bytes =
      static_cast<std::uint8_t*>(mmap(nullptr, kPixels * 16, PROT_READ | PROT_WRITE,
                                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0));
};

TEST(Resources, OffsetsBeyond4GibDoNotWrap) {
  constexpr int kWidth = HugeImage::kWidth, kLast = HugeImage::kHeight - 1;
  const HugeImage image, turned;
  // The two take 10,485,760,000 bytes of address space, which a process may not be given.
  if (!image.mapped() || !turned.mapped()) {
    GTEST_SKIP() << "the process may not map two images of " << HugeImage::kPixels * 16 << " bytes";
  }

  Random random(2);
  const auto params = randomParams(random);
  // Only the last row of the planes exists, though the kernel addresses it from the top of the
  // image.
  const Reach lastRow = {kWidth, 0, kLast, kWidth - 1, kLast};
  const RandomPlanes planes(random, lastRow, lastRow, Guard::kAfter);
  const PlaneView in = planes.from(0, 0, 0, 0);
  const OutputRect rect = {0, 0, kWidth, HugeImage::kHeight};
  kernelOf(Family::kDirect, formatOf("f32l"))(image.bytes, params.get(), in.plane0, in.colour[0],
                                              in.colour[1], &rect, kWidth, kLast, 1, nullptr, 0);
  const float last = image.red(HugeImage::kPixels - 1);
  // Fresh anonymous memory reads as zero, so any other value was written by the kernel. The pixel
  // starts at byte 5,242,879,984, and an offset cut to 32 bits would have landed elsewhere.
  EXPECT_NE(last, 0);

  const OutputOrientation clockwise = {0, OrvelRotation::kClockwise, OrvelFlip::kNone};
  library().makeConverter(formatOf("f32l"), &clockwise)(kLast, 1, image.bytes, turned.bytes, kWidth,
                                                        HugeImage::kHeight);
  // A clockwise turn makes the last row the first column. Its last pixel becomes the start of the
  // last turned row, and turned rows are as long as the image was high.
  EXPECT_EQ(turned.red(HugeImage::kPixels - HugeImage::kHeight), last);

  // Taller, as three float planes, its last plane ends beyond 4 GiB. Reversed rows take the last
  // row of each plane to the plane's first.
  constexpr int kPlanarHeight = 24000;
  constexpr std::size_t kPlane = std::size_t{kWidth} * kPlanarHeight;
  // The three planes take 4,718,592,000 bytes, which is above 4 GiB and still within the
  // 5,242,880,000 that are mapped.
  static_assert(3 * kPlane * 4 <= HugeImage::kPixels * 16 && 3 * kPlane * 4 > std::size_t{1} << 32);
  reinterpret_cast<float*>(image.bytes)[3 * kPlane - 1] = 5;
  const OutputOrientation reversed = {0, OrvelRotation::kNone, OrvelFlip::kReverseRows};
  library().makeConverter(formatOf("f32p"), &reversed)(kPlanarHeight - 1, 1, image.bytes,
                                                       turned.bytes, kWidth, kPlanarHeight);
  EXPECT_EQ(reinterpret_cast<float*>(turned.bytes)[2 * kPlane + kWidth - 1], 5);
}

}  // namespace
}  // namespace kelvarn::test
