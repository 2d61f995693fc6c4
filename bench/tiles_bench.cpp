// Tiles, against libjpeg-turbo on a 4:2:0 JPEG of the same picture and bit rate.
#include <turbojpeg.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>

#include "decoding/frame_decoder.h"
#include "suite.h"

namespace bench {
namespace {

using namespace kelvarn;
using Bytes = std::vector<std::uint8_t>;

constexpr int kEncodingThreads = 8;

double bitsPerPixel(const Bytes& bytes) { return 8.0 * bytes.size() / (kWidth * kHeight); }

// Counts the data of the tiles alone, without the frame's header.
double bitsPerPixel(const host::Frame& frame) {
  double sum = 0;
  for (const host::Tile& tile : frame.tiles) sum += bitsPerPixel(tile.data);
  return sum;
}

// Of encode(finest) to encode(coarsest), the one nearest to the rate.
auto encodeAtRate(const char* what, double rate, int finest, int coarsest, auto encode) {
  while (std::abs(coarsest - finest) > 1) {
    const int middle = (finest + coarsest) / 2;
    (bitsPerPixel(encode(middle)) > rate ? finest : coarsest) = middle;
  }
  const auto above = encode(finest), below = encode(coarsest);
  const auto& nearest = bitsPerPixel(above) - rate < rate - bitsPerPixel(below) ? above : below;
  std::printf("%s: %.2f bits per pixel\n", what, bitsPerPixel(nearest));
  return nearest;
}

// With noise and deblocking on, and the middle one of the matrices that are not flat.
const host::Frame& frameAt(const host::Picture& picture, int layout, double rate) {
  // Keeps each encoded frame for the measurements that share its layout and rate. Entries of a
  // std::map do not move on later insertions, so the references handed out stay valid, as
  // tilesToCoefficients needs. The picture is not part of the key, so a process must keep to one.
  static std::map<std::pair<int, double>, host::Frame> frames;
  const auto [entry, isNew] = frames.try_emplace({layout, rate});
  if (isNew) {
    entry->second = encodeAtRate("tiles", rate, 0, 255, [&](int quantScale) {
      return host::encodeFrame(library(), picture, {layout, quantScale, 2}, kEncodingThreads);
    });
  }
  return entry->second;
}

Bytes compressJpeg(const host::Picture& picture, int quality) {
  const std::shared_ptr<void> encoder(tjInitCompress(), tjDestroy);
  Bytes jpeg(tjBufSize(kWidth, kHeight, TJSAMP_420));
  unsigned char* start = jpeg.data();
  unsigned long size = jpeg.size();
  // With TJFLAG_NOREALLOC the library writes into `jpeg` itself, which therefore needs the
  // worst-case size from tjBufSize. `size` goes in as the capacity and comes back as the bytes
  // used.
  if (tjCompress2(encoder.get(), picture.bytes.data(), kWidth, 0, kHeight, TJPF_RGBA, &start, &size,
                  TJSAMP_420, quality, TJFLAG_NOREALLOC) != 0) {
    throw std::runtime_error(tjGetErrorStr2(encoder.get()));
  }
  // Without this cut, bitsPerPixel would count the whole buffer.
  jpeg.resize(size);
  return jpeg;
}

// The JPEG, the decoder and the planes are made once, outside the timing. A pass stops at the
// 4:2:0 planes, with no conversion to RGB. The row alignment of 1 must be the same here and in
// tjBufSizeYUV2.
Work jpegToPlanes(const host::Picture& picture, double rate) {
  return
      [jpeg = encodeAtRate("JPEG", rate, 100, 1, [&](int q) { return compressJpeg(picture, q); }),
       decoder = std::shared_ptr<void>(tjInitDecompress(), tjDestroy),
       planes = Bytes(tjBufSizeYUV2(kWidth, 1, kHeight, TJSAMP_420))]() mutable {
        if (tjDecompressToYUV2(decoder.get(), jpeg.data(), jpeg.size(), planes.data(), kWidth, 1,
                               kHeight, 0) != 0) {
          throw std::runtime_error(tjGetErrorStr2(decoder.get()));
        }
      };
}

Work tilesToSamples(const host::Frame& frame, int scale, int threads) {
  const auto decoder = std::make_shared<host::FrameDecoder>(
      library(), frame, host::DecodeOptions{.scale = scale, .threads = threads});
  // Done once here, so that the passes time the tiles alone; wholeFrame repeats it in each pass.
  decoder->prepareTables();
  return [decoder] { decoder->decodeTiles(); };
}

Work tilesToCoefficients(const host::Frame& frame) {
  DecodeSettings settings{};
  settings.noiseEnabled = 1;
  DequantTables tables;
  library().prepareDequant(&tables, 0, &frame.header, &settings);
  const TileDecodeKernel decode =
      library().tileDecodeKernel(kDecodeToCoefficients, 0, &frame.header);
  const int perUnit = unitSize(frame.header.blockLayout, 0).coefficients;
  return [=, &frame,
          out = std::vector<std::int16_t>(frame.unitsPerRow * frame.unitRows * perUnit)]() mutable {
    for (const host::Tile& tile : frame.tiles) {
      TileContext context = host::describeTile(frame, tile);
      // Units are counted row by row over the frame: with 240 units to a row, a tile at row 2,
      // unit 5 starts at unit 485, which is then multiplied by the coefficients of a unit.
      context.plane0 = &out[(tile.firstUnitRow * frame.unitsPerRow + tile.firstUnit) * perUnit];
      context.edgeMapPitch = frame.unitsPerRow;
      if (!decode(&context, &tables, tile.data.data())) throw std::runtime_error("a tile failed");
    }
  };
}

Work wholeFrame(const host::Frame& frame, int threads) {
  const auto decoder = std::make_shared<host::FrameDecoder>(
      library(), frame, host::DecodeOptions{.threads = threads});
  return [decoder] {
    decoder->prepareTables();
    decoder->decodeTiles();
    decoder->extendPlanes();
    decoder->writeImage();
  };
}

}  // namespace

void addTileMeasurements(Suite& suite) {
  const host::Picture& picture = suite.picture();
  const auto frame = [&](int layout, double rate = 4) -> const host::Frame& {
    return frameAt(picture, layout, rate);
  };
  for (const std::string text : {"1.6", "4"}) {
    const double rate = std::stod(text);
    const std::string peer = "libjpeg-turbo, " + text + " bpp";
    suite.add(peer, [&picture, rate] { return jpegToPlanes(picture, rate); });
    // Layouts from 3 on get an empty bar, so their ratio columns stay blank.
    for (int layout = 0; layout < kBlockLayouts; ++layout) {
      suite.add(
          "Tiles, layout " + std::to_string(layout) + ", " + text + " bpp",
          [=] { return tilesToSamples(frame(layout, rate), 0, 1); },
          layout < 3 ? Bar{peer, 1, 1.5} : Bar{});
    }
  }
  // Must equal the name that the loop above builds for layout 2 and "4", or the bars below find no
  // peer.
  const std::string base = "Tiles, layout 2, 4 bpp";
  suite.add(base + ", scale 2", [=] { return tilesToSamples(frame(2), 2, 1); }, {base, 3, 4});
  suite.add(base + ", 4 threads", [=] { return tilesToSamples(frame(2), 0, 4); }, {base, 3.2, 3.8});
  for (int layout = 0; layout < kBlockLayouts; ++layout) {
    suite.add("Coefficients, layout " + std::to_string(layout) + ", 4 bpp",
              [=] { return tilesToCoefficients(frame(layout)); });
  }
  suite.add("Whole frame, layout 2, 4 bpp", [=] { return wholeFrame(frame(2), 1); });
  suite.add("Whole frame, layout 2, 4 bpp, 8 threads", [=] { return wholeFrame(frame(2), 8); });
}

}  // namespace bench
