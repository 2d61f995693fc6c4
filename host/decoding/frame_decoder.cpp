/*
 * Decodes an encoded frame into an RGBA picture with the library's kernels, and turns and resizes
 * pictures. The FrameDecoder constructor checks the options and allocates the planes; then
 * prepareTables(), decodeTiles(), extendPlanes(), reconstructPlanes() and writeImage() have to run
 * in that order, since the later ones read what the earlier ones left in the shared tables and
 * planes. Tiles and bands of rows are spread over threads with parallelFor(). The functions for
 * sizes and memory work from the unit sizes alone, so a picture can be refused before anything is
 * decoded.
 */
#include "decoding/frame_decoder.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <stdexcept>
#include <string>

#include "decoding/plain_params.h"
#include "system/parallel.h"

namespace host {
namespace {

using namespace kelvarn;

constexpr int kBorder = 16;      // half of it on subsampled planes: enough for every kernel
constexpr int kLeastWidth = 32;  // of the direct kernels
constexpr int kBandRows = 32;    // even, as the reconstructing kernels need

int scaled(int length, int numerator, int denominator) {
  // Rounds to the nearest, halves up, and never gives 0: at 1 to 8, 100 becomes (100 + 4) / 8 =
  // 13, and 3 becomes 0, raised to 1.
  return std::max(1, (length * numerator + denominator / 2) / denominator);
}

// Even each way, and wide enough for every kernel.
ImageSize padded(ImageSize size) {
  return {std::max(size.width + size.width % 2, kLeastWidth), size.height + size.height % 2};
}

template <class Work>
void forEachBand(int threads, int rows, Work work) {
  // 70 rows make three bands, starting at rows 0, 32 and 64, the last with 6 rows. Bands may run
  // at the same time and in any order, so the work of one must not depend on another's.
  parallelFor(threads, (rows + kBandRows - 1) / kBandRows, [&](int band) {
    work(band * kBandRows, std::min(kBandRows, rows - band * kBandRows));
  });
}

// The most units of `kept` samples that an even, bordered side of a plane holds.
int unitsInPlane(int kept) { return (0xFFFF - 2 * kBorder - 1) / kept; }

bool fits(ImageSize size, ImageSize largest) {
  return size.width <= largest.width && size.height <= largest.height;
}

// Digits in threes, as the messages write large numbers: 4,096.
std::string grouped(int number) {
  std::string text = std::to_string(number);
  // Goes from the right, so that an inserted comma does not shift the places still to come:
  // 1234567 becomes 1234,567 and then 1,234,567. Stopping above 0 keeps a comma from leading 384.
  for (int at = static_cast<int>(text.size()) - 3; at > 0; at -= 3) text.insert(at, ",");
  return text;
}

// The sizes of the planes of a frame of so many units: plane 0, which a plane kernel's planes
// share, and each colour plane with its border.
struct PlaneShapes {
  ImageSize area, colour;
  int colourBorder;
};

// The colour size comes from the padded area, not from the units, so that both widths stay in
// step. One unit of 16x16 with 8x8 chroma gives an area of 32x16, and colour planes of 16x8 with a
// border of 8.
PlaneShapes planeShapes(UnitSize unit, int unitsPerRow, int unitRows) {
  const ImageSize area = padded({unitsPerRow * unit.width, unitRows * unit.height});
  const int factor = unit.chromaWidth < unit.width ? 2 : 1;
  return {
      area, {area.width / factor, area.height * unit.chromaHeight / unit.height}, kBorder / factor};
}

// The leading 64-bit 1 makes the whole product 64-bit; 65502 x 65502 would overflow an int.
std::uint64_t pixels(ImageSize size) { return std::uint64_t{1} * size.width * size.height; }

// The smallest size that the resizer takes from this one.
ImageSize smallestFrom(ImageSize size) {
  return {(size.width + kSteepestReduction - 1) / kSteepestReduction,
          (size.height + kSteepestReduction - 1) / kSteepestReduction};
}

}  // namespace

ImageSize largestPicture(int layout, int scale) {
  // The limit lies in the planes at the decode scale, but the answer is in pixels of the picture.
  // Units 16 wide when coded and 2 when kept would allow 65502 / 2 = 32751 units, so 524016
  // pixels.
  const UnitSize coded = unitSize(layout, 0), kept = unitSize(layout, scale);
  return {unitsInPlane(kept.width) * coded.width, unitsInPlane(kept.height) * coded.height};
}

void checkDecodable(const std::string& name, ImageSize picture, int layout, int scale) {
  const ImageSize largest = largestPicture(layout, scale);
  if (!fits(picture, largest)) {
    throw std::runtime_error(name + " is " + sizeText(picture) + " pixels; layout " +
                             std::to_string(layout) + " decodes at most " + sizeText(largest) +
                             " at scale " + std::to_string(scale));
  }
}

// Mirrors the allocations of the FrameDecoder constructor and has to change with them: one
// full-size plane, three more for a plane kernel, two colour planes, all of 2-byte samples, and an
// image of 4 bytes a pixel. Units are rounded up, so a part of a unit at the edge counts as a
// whole one.
std::uint64_t decoderBytes(ImageSize picture, int layout, int scale, bool planes) {
  const UnitSize coded = unitSize(layout, 0);
  const PlaneShapes shapes =
      planeShapes(unitSize(layout, scale), (picture.width + coded.width - 1) / coded.width,
                  (picture.height + coded.height - 1) / coded.height);
  const std::uint64_t plane = Plane<std::uint16_t>::samplesOf(shapes.area, kBorder);
  const std::uint64_t colour = Plane<std::int16_t>::samplesOf(shapes.colour, shapes.colourBorder);
  const std::uint64_t samples = (planes ? 4 : 1) * plane + 2 * colour;
  return sizeof(std::int16_t) * samples + 4 * pixels(padded(decodedSize(picture, layout, scale)));
}

TileContext describeTile(const Frame& frame, const Tile& tile) {
  TileContext context{};
  context.header = &frame.header;
  // A seed of its own makes a tile's noise independent of the order of decoding.
  context.noiseState[0] = 0x9E3779B97F4A7C15 * (tile.firstUnit + 1);
  context.noiseState[1] = 0xD1B54A32D192ED03 * (tile.firstUnitRow + 1);
  std::copy_n(tile.substreamOffset, kMaxSubstreams, context.substreamOffset);
  std::copy_n(tile.substreamSize, kMaxSubstreams, context.substreamSize);
  context.unitsPerRow = tile.unitsPerRow;
  context.unitRows = tile.unitRows;
  context.edgeBitsPerUnit = edgeBitsPerUnit(frame.header);
  context.edgeBytesPerEntry = edgeBytesPerEntry(frame.header);
  return context;
}

FrameDecoder::FrameDecoder(const KelvarnServices& library, const Frame& frame,
                           const DecodeOptions& options)
    : library_(library),
      frame_(frame),
      options_(options),
      unit_(unitSize(frame.header.blockLayout, options.scale)),
      subsampled_(unit_.chromaWidth < unit_.width),
      params_(makePlainParams()) {
  const bool planes = options.planeCode != 0;
  if ((planes || options.family == KernelFamily::kRebuilt) && !subsampled_) {
    throw std::runtime_error("this layout and scale has no half-size colour planes");
  }
  if (planes && options.family != KernelFamily::kDirect) {
    throw std::runtime_error("only the direct kernels read the planes that a plane kernel makes");
  }
  // Comes before the planes are allocated, so that a picture too large fails with this message and
  // not in an allocation.
  checkDecodable("the picture", frame.size, frame.header.blockLayout, options.scale);
  const PlaneShapes shapes = planeShapes(unit_, frame.unitsPerRow, frame.unitRows);
  visible_ = decodedSize(frame.size, frame.header.blockLayout, options.scale);
  image_ = Picture(padded(visible_));

  const Plane<std::int16_t> colour(shapes.colour, shapes.colourBorder);
  decoded_ = {{shapes.area, kBorder}, colour, colour};
  if (options.planeCode != 0) {
    reconstructed_ = {{shapes.area, kBorder}, {shapes.area, kBorder}, {shapes.area, kBorder}};
  }
  describePlanes();
}

void FrameDecoder::describePlanes() {
  OutputParams& params = *params_;
  params.activeWidth = image_.size.width;
  params.activeHeight = image_.size.height;
  params.plane0OriginX = params.plane0OriginY = kBorder;
  params.chromaOriginX = params.chromaOriginY = kBorder / 2;
  // The origins and this width are those of half-size planes, whose borders of 8 a side add up to
  // kBorder across a row. chromaLayout describes the planes that writeImage() reads: those of a
  // plane kernel are full size, even where the decoded ones are half.
  params.chromaWidth = decoded_.plane1.pitch() - kBorder;
  params.chromaFactorX = params.chromaFactorY = 2;
  params.chromaLayout = subsampled_ && options_.planeCode == 0 ? kChromaHalf : kChromaFull;
}

void FrameDecoder::prepareTables() {
  DecodeSettings settings{};
  settings.noiseEnabled = 1;
  library_.prepareDequant(&tables_, options_.scale, &frame_.header, &settings);
}

TileContext FrameDecoder::contextOf(const Tile& tile, std::uint8_t* edgeMap) {
  TileContext context = describeTile(frame_, tile);
  const int chromaX = tile.firstUnit * unit_.chromaWidth;
  const int chromaY = tile.firstUnitRow * unit_.chromaHeight;
  // Places are counted in units of the decode scale: a tile whose first unit is 10, with units 8
  // samples wide, starts at sample 80.
  context.plane0 =
      decoded_.plane0.at(tile.firstUnit * unit_.width, tile.firstUnitRow * unit_.height);
  context.plane1 = decoded_.plane1.at(chromaX, chromaY);
  context.plane2 = decoded_.plane2.at(chromaX, chromaY);
  context.plane0Stride = decoded_.plane0.pitch();
  context.chromaStride = decoded_.plane1.pitch();
  context.edgeMap = edgeMap;
  context.edgeMapPitch = tile.unitsPerRow;
  return context;
}

void FrameDecoder::decodeTiles() {
  const TileDecodeKernel decode =
      library_.tileDecodeKernel(kDecodeToSamples, options_.scale, &frame_.header);
  if (decode == nullptr) throw std::runtime_error("the library has no decoder for this frame");
  // Holds -1 while no tile has failed. A failure does not stop the other tiles, and where several
  // fail, the message names the one stored last, which can differ between runs.
  std::atomic<int> failed = -1;
  parallelFor(options_.threads, std::ssize(frame_.tiles), [&](int i) {
    const Tile& tile = frame_.tiles[i];
    std::vector<std::uint8_t> edgeMap(tile.unitsPerRow * tile.unitRows *
                                      edgeBytesPerEntry(frame_.header));
    TileContext context = contextOf(tile, edgeMap.data());
    if (!decode(&context, &tables_, tile.data.data())) failed = i;
  });
  if (failed >= 0) throw std::runtime_error("tile " + std::to_string(failed) + " is damaged");
}

void FrameDecoder::extendPlanes() {
  // Takes the size that the tiles filled, which can be less than the plane's: one unit 16 wide
  // fills 16 columns of a plane padded to 32.
  decoded_.plane0.extend({frame_.unitsPerRow * unit_.width, frame_.unitRows * unit_.height});
  for (Plane<std::int16_t>* plane : {&decoded_.plane1, &decoded_.plane2}) {
    ImageSize filled = {frame_.unitsPerRow * unit_.chromaWidth,
                        frame_.unitRows * unit_.chromaHeight};
    // No kernel reads the half-width, full-height planes of layout 3 at scale 0.
    if (subsampled_ && unit_.chromaHeight == unit_.height) {
      // Has to come before extend(), which then starts from the rows that are kept: 64 filled rows
      // become 32. A second call of extendPlanes() on the same planes would halve them again.
      plane->halveRows(filled);
      filled.height /= 2;
    }
    plane->extend(filled);
  }
}

// Codes 1 and 2 know of no borders, so they are run across the borders too.
void FrameDecoder::reconstructPlanes() {
  if (options_.planeCode == 0) return;
  const PlaneReconstructKernel kernel = library_.planeReconstructKernel(options_.planeCode);
  forEachBand(options_.threads, image_.size.height, [&](int firstRow, int rowCount) {
    // Rows count from the top of the bordered plane here, so the band at image row 32 starts at
    // plane row 48. writeImage() passes firstRow alone, as its rect carries the border.
    kernel(reconstructed_.plane0.data(), reconstructed_.plane1.data(), reconstructed_.plane2.data(),
           decoded_.plane0.data(), decoded_.plane1.data(), decoded_.plane2.data(), params_.get(),
           decoded_.plane0.pitch(), kBorder + firstRow, rowCount);
  });
}

void FrameDecoder::writeImage() {
  // The direct and decoded families ask for the same variant and differ in the mode; decoded and
  // rebuilt share the mode and differ in the variant.
  const OutputKernel kernel = library_.outputKernel(
      nullptr, options_.family == KernelFamily::kDirect ? kModeDirect : kModeReconstructing,
      options_.family == KernelFamily::kRebuilt ? kVariantRebuilt : kVariantDecoded,
      ResourceFormat::kRgba);
  Planes& colour = options_.planeCode != 0 ? reconstructed_ : decoded_;
  // After the guided kernel, plane 0 is still read from the decoded planes and just the colour
  // from the reconstructed ones.
  Planes& luma = options_.planeCode == kReconstructGuided ? decoded_ : colour;
  const OutputRect rect = {kBorder, kBorder, static_cast<std::uint32_t>(image_.size.width),
                           static_cast<std::uint32_t>(image_.size.height)};
  forEachBand(options_.threads, image_.size.height, [&](int firstRow, int rowCount) {
    kernel(image_.bytes.data(), params_.get(), luma.plane0.data(), colour.plane1.data(),
           colour.plane2.data(), &rect, luma.plane0.pitch(), firstRow, rowCount, nullptr, 0);
  });
}

Picture turned(const KelvarnServices& library, Picture picture, OrvelRotation rotation,
               int threads) {
  const OutputOrientation orientation = {0, rotation, OrvelFlip::kNone};
  const ConvertFunction convert = library.makeConverter(ResourceFormat::kRgba, &orientation);
  if (!convert) return picture;  // no turn
  const ImageSize size = picture.size;
  Picture result(rotation == OrvelRotation::kHalfTurn ? size : ImageSize{size.height, size.width});
  forEachBand(threads, size.height, [&](int firstRow, int rowCount) {
    convert(firstRow, rowCount, picture.bytes.data(), result.bytes.data(), size.width, size.height);
  });
  return result;
}

Picture resized(const KelvarnServices& library, Picture picture, ImageSize size, int threads) {
  if (size.width == picture.size.width && size.height == picture.size.height) return picture;
  Picture result(size);
  const std::unique_ptr<Resizer> resizer =
      library.makeResizer(picture.bytes.data(), picture.size, result.bytes.data(), size,
                          ResourceFormat::kRgba, threads);
  // The resizer is asked for items in one thread until it gives an empty function, and just then
  // do they run in parallel. It stays alive, with both pictures, until the last item is done.
  std::vector<std::function<void()>> items;
  while (std::function<void()> item = resizer->getNext()) items.push_back(item);
  parallelFor(threads, std::ssize(items), [&](int i) { items[i](); });
  return result;
}

ImageSize turnedSize(ImageSize size, OrvelRotation rotation) {
  const bool quarter = static_cast<int>(rotation) % 2 != 0;
  return quarter ? ImageSize{size.height, size.width} : size;
}

// Each side has its own ratio here, while naturalSize() applies that of the width to both. In
// layout 3 at scale 1, which keeps 2/3 of the width but decodes twice as tall, a 300x300 picture
// decodes to 200x400 and has a natural size of 200x200.
ImageSize decodedSize(ImageSize picture, int layout, int scale) {
  const UnitSize kept = unitSize(layout, scale), coded = unitSize(layout, 0);
  return {scaled(picture.width, kept.width, coded.width),
          scaled(picture.height, kept.height, coded.height)};
}

ImageSize naturalSize(ImageSize picture, int layout, int scale) {
  const int kept = unitSize(layout, scale).width, coded = unitSize(layout, 0).width;
  return {scaled(picture.width, kept, coded), scaled(picture.height, kept, coded)};
}

// The resizer takes the image as stage 4 writes it, which in layout 3 is not the picture's shape,
// so the smallest size is given for the picture, in its layout and at its scale.
void checkResizable(const KelvarnServices& library, const std::string& subject,
                    const Resize& resize) {
  const ImageSize from =
      turnedSize(decodedSize(resize.picture, resize.layout, resize.scale), resize.rotation);
  // resized() makes no resizer for equal sizes, so there is nothing to refuse.
  if (from.width == resize.size.width && from.height == resize.size.height) return;
  const std::string refusal = "cannot resize " + subject + ", to " + sizeText(resize.size);
  const ImageSize smallest = smallestFrom(from);
  if (resize.size.width < smallest.width || resize.size.height < smallest.height) {
    throw std::runtime_error(
        refusal + ": the resizer shrinks each side at most " + grouped(kSteepestReduction) +
        " to 1, and in layout " + std::to_string(resize.layout) + " at scale " +
        std::to_string(resize.scale) + " the smallest size it takes is " + sizeText(smallest));
  }
  try {
    // Made just to see whether it can be, without pixels, and dropped at once; no item is fetched,
    // so nothing is resized. The answer holds for this number of threads alone, so resized() has
    // to be given the same. Other exceptions, a plain std::bad_alloc among them, pass through.
    library.makeResizer(nullptr, from, nullptr, resize.size, ResourceFormat::kRgba, resize.threads);
  } catch (const std::bad_array_new_length&) {
    throw std::runtime_error(refusal + " in " + std::to_string(resize.threads) +
                             " splits, one a thread: the rows that the resizer holds at once "
                             "would pass 2 GiB; fewer threads hold fewer");
  }
}

}  // namespace host
