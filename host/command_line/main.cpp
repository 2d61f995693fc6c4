// The stand-in host: one picture, encoded and then decoded through the stages that the options ask
// for.
#include <chrono>
#include <cstdio>
#include <exception>
#include <utility>

#include "checking/plain_orient.h"
#include "checking/psnr.h"
#include "command_line/options.h"
#include "decoding/frame_decoder.h"
#include "decoding/library.h"
#include "encoding/encoder.h"

namespace host {
namespace {

using namespace kelvarn;

constexpr ImageSize kChartSize = {960, 540};

void timed(const char* stage, bool runs, auto work) {
  if (!runs) {
    std::printf("%-8s  skipped\n", stage);
    return;
  }
  const auto start = std::chrono::steady_clock::now();
  work();
  const std::chrono::duration<double, std::milli> time = std::chrono::steady_clock::now() - start;
  std::printf("%-8s %8.2f ms\n", stage, time.count());
}

ImageSize finalSize(const Frame& frame, const Options& options) {
  ImageSize size = naturalSize(frame, options.decode.scale);
  if (static_cast<int>(options.rotation) % 2 != 0) std::swap(size.width, size.height);
  return options.size.value_or(size);
}

bool sameSize(ImageSize a, ImageSize b) { return a.width == b.width && a.height == b.height; }

void run(const Options& options) {
  checkWritable(options.output);
  const KelvarnServices& library = loadKelvarn(options.library);
  const int threads = options.decode.threads;
  const std::string name = options.input.empty() ? "the chart" : options.input;
  const SizeCheck checkSize = [&](ImageSize size) {
    checkDecodable(name, size, options.encode.layout, options.decode.scale);
  };
  const Picture source =
      options.input.empty() ? makeChart(kChartSize) : readPicture(options.input, checkSize);
  checkSize(source.size);
  const Frame frame = encodeFrame(library, source, options.encode, threads);
  const ImageSize size = finalSize(frame, options);

  FrameDecoder decoder(library, frame, options.decode);
  std::printf("Kelvarn %s: %d x %d, layout %d, scale %d, %d threads\n", library.simdLevelName(),
              source.size.width, source.size.height, options.encode.layout, options.decode.scale,
              threads);
  timed("tables", true, [&] { decoder.prepareTables(); });
  timed("tiles", true, [&] { decoder.decodeTiles(); });
  timed("borders", true, [&] { decoder.extendPlanes(); });
  timed("planes", options.decode.planeCode != 0, [&] { decoder.reconstructPlanes(); });
  timed("output", true, [&] { decoder.writeImage(); });
  Picture image = decoder.picture();
  timed("turn", options.rotation != OrvelRotation::kNone,
        [&] { image = turned(library, std::move(image), options.rotation, threads); });
  timed("resize", !sameSize(image.size, size),
        [&] { image = resized(library, std::move(image), size, threads); });

  const Picture expected = plainResized(plainTurned(source, options.rotation), size);
  std::printf("PSNR     %8.2f dB, against the source turned and resized by plain host code\n",
              psnr(image, expected));
  writePng(image, options.output);
  std::printf("Wrote %s, %d x %d\n", options.output.c_str(), size.width, size.height);
}

}  // namespace
}  // namespace host

int main(int argc, char** argv) {
  try {
    const host::Options options = host::parseOptions(argc, argv);
    if (options.help) {
      std::fputs(host::kUsage, stdout);
    } else {
      host::run(options);
    }
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kelvarn-demo: %s\n", error.what());
    return 1;
  }
}
