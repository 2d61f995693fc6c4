// libjpeg-turbo reports a stream that ends early, or whose data is corrupt, as a warning and makes
// up the rest of the picture; it is told to stop at the first warning instead.
//
// It gives a CMYK or YCCK picture only as the stored ink values. As print software writes them,
// they are inverted, 255 being no ink, so red is cyan times black over 255, and so on.
#include <turbojpeg.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "pictures/decoders.h"
#include "pictures/jpeg_markers.h"

namespace host {
namespace {

using Decoder = std::unique_ptr<void, int (*)(tjhandle)>;

void decompress(const Decoder& decoder, std::span<const std::uint8_t> bytes, std::uint8_t* pixels,
                kelvarn::ImageSize size, TJPF format) {
  if (tjDecompress2(decoder.get(), bytes.data(), bytes.size(), pixels, size.width, 0, size.height,
                    format, TJFLAG_STOPONWARNING) != 0) {
    failDecoding(tjGetErrorStr2(decoder.get()));
  }
}

void inksToRgba(std::span<const std::uint8_t> inks, Picture& picture) {
  for (std::size_t i = 0; i < inks.size(); i += 4) {
    for (int c = 0; c < 3; ++c) picture.bytes[i + c] = (inks[i + c] * inks[i + 3] + 127) / 255;
    picture.bytes[i + 3] = 255;
  }
}

// Lossless and hierarchical JPEG are named before libjpeg-turbo is asked, which reads neither.
PictureHeader frameHeader(FileStart& file) {
  const JpegFrame frame = jpegFrame(file);
  const JpegCoding coding = jpegCoding(frame.marker);
  if (coding == JpegCoding::kLossless || coding == JpegCoding::kHierarchical) {
    return {frame.size, frame.fewestBytes,
            std::string("it is ") + nameOf(coding) +
                ", and this build reads only baseline, extended and progressive JPEG"};
  }
  return {frame.size, frame.fewestBytes, {}};
}

// The header was found before, by the same rule as libjpeg-turbo's.
Picture decodeJpeg(std::span<const std::uint8_t> bytes, kelvarn::ImageSize size) {
  walkJpegStream(bytes);
  const Decoder decoder(tjInitDecompress(), tjDestroy);
  if (!decoder) failDecoding(tjGetErrorStr2(nullptr));
  kelvarn::ImageSize read{};
  int subsampling = 0, colourSpace = 0;
  if (tjDecompressHeader3(decoder.get(), bytes.data(), bytes.size(), &read.width, &read.height,
                          &subsampling, &colourSpace) != 0) {
    failDecoding(tjGetErrorStr2(decoder.get()));
  }
  if (read.width != size.width || read.height != size.height)
    throw std::runtime_error("its frame header is damaged");
  Picture picture(size);
  if (colourSpace != TJCS_CMYK && colourSpace != TJCS_YCCK) {
    decompress(decoder, bytes, picture.bytes.data(), size, TJPF_RGBA);
    return picture;
  }
  std::vector<std::uint8_t> inks(picture.bytes.size());
  decompress(decoder, bytes, inks.data(), size, TJPF_CMYK);
  inksToRgba(inks, picture);
  return picture;
}

}  // namespace

const PictureReader kJpegReader = {kJpegStart, frameHeader, decodeJpeg};

}  // namespace host
