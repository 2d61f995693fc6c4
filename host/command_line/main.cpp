// The stand-in host: one picture, encoded and then decoded through the stages that the options ask
// for.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "checking/plain_orient.h"
#include "checking/psnr.h"
#include "command_line/memory_need.h"
#include "command_line/options.h"
#include "decoding/frame_decoder.h"
#include "decoding/library.h"
#include "encoding/encoder.h"
#include "system/console.h"
#include "system/file_names.h"
#include "system/memory.h"
#include "system/program.h"

namespace host {
namespace {

using namespace kelvarn;

constexpr ImageSize kChartSize = {960, 540};

void timed(const char* stage, bool runs, auto work) {
  if (!runs) {
    print("%-8s  skipped\n", stage);
    return;
  }
  const auto start = std::chrono::steady_clock::now();
  work();
  const std::chrono::duration<double, std::milli> time = std::chrono::steady_clock::now() - start;
  print("%-8s %8.2f ms\n", stage, time.count());
}

ImageSize finalSize(ImageSize picture, const Options& options) {
  const ImageSize natural = naturalSize(picture, options.encode.layout, options.decode.scale);
  return options.size.value_or(turnedSize(natural, options.rotation));
}

bool sameSize(ImageSize a, ImageSize b) { return a.width == b.width && a.height == b.height; }

std::int64_t pixels(ImageSize size) { return std::int64_t{size.width} * size.height; }

// The picture, as the demo's lines name it: its size is known once its header is read, and so is
// the size it is resized to, which is named too where it takes more memory than the picture.
struct Subject {
  std::string name;
  std::optional<ImageSize> size, output;

  std::string text() const {
    if (!size) return name;
    const std::string picture = name + ", " + sizeText(*size) + " pixels";
    if (!output || pixels(*output) <= pixels(*size)) return picture;
    return picture + ", resized to " + sizeText(*output);
  }
};

// Refuses a run that needs more memory than this process may have, by what it holds at its most.
void checkMemory(const Subject& subject, const Run& run) {
  if (const auto shortfall = shortfallOf(memoryNeed(run), processMemory())) {
    throw std::runtime_error("cannot decode " + subject.text() + ": it needs about " +
                             bytesText(shortfall->need) + " of memory, and this process may have " +
                             bytesText(shortfall->allowed));
  }
}

// Each refusal that the sizes alone decide comes before the picture is read on: the memory that
// they need last, since the others hold on any machine.
void decodeAndWrite(const KelvarnServices& library, const Options& options, Subject& subject) {
  const int threads = options.decode.threads;
  const int layout = options.encode.layout, scale = options.decode.scale;
  const SizeCheck checkSize = [&](ImageSize size) {
    subject.size = size;
    checkDecodable(subject.name, size, layout, scale);
    const ImageSize output = finalSize(size, options);
    checkResizable(library, subject.text(),
                   {size, layout, scale, options.rotation, output, threads});
    subject.output = output;
    checkMemory(subject, {size, layout, scale, options.decode.planeCode != 0, options.rotation,
                          output, threads});
  };
  const Picture source =
      options.input.empty() ? makeChart(kChartSize) : readPicture(options.input, checkSize);
  checkSize(source.size);
  const Frame frame = encodeFrame(library, source, options.encode, threads);
  const ImageSize size = finalSize(source.size, options);

  FrameDecoder decoder(library, frame, options.decode);
  print("Kelvarn %s: %d x %d, layout %d, scale %d, %d thread%s\n", library.simdLevelName(),
        source.size.width, source.size.height, options.encode.layout, options.decode.scale, threads,
        threads == 1 ? "" : "s");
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
  print("PSNR     %8.2f dB, against the source turned and resized by plain host code\n",
        psnr(image, expected));
  writePng(image, options.output);
  writeText(stdout, "Wrote " + shown(options.output) + ", " + sizeText(size) + "\n");
  flushStandardOutput();
}

// Memory can run out at any step, and the line that says so names the picture.
void run(const Options& options) {
  Subject subject = {options.input.empty() ? "the chart" : options.input, std::nullopt,
                     std::nullopt};
  try {
    checkWritable(options.output);
    decodeAndWrite(loadKelvarn(options.library), options, subject);
  } catch (const std::bad_alloc&) {
    throw std::runtime_error("memory ran out for " + subject.text());
  }
}

}  // namespace
}  // namespace host

int main(int argc, char** argv) {
  try {
    const host::Options options = host::parseOptions(host::commandWords(argc, argv));
    if (options.help) {
      host::print("%s", host::usage().c_str());
    } else {
      host::run(options);
    }
    return 0;
  } catch (const std::bad_alloc&) {  // before there is a picture to name
    host::writeText(stderr, "kelvarn-demo: memory ran out\n");
    return 1;
  } catch (const std::exception& error) {
    // One line, whatever the names in it hold.
    host::writeText(stderr, "kelvarn-demo: " + host::shown(error.what()) + "\n");
    return 1;
  }
}
