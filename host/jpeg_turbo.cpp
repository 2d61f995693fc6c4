// libjpeg-turbo reports a stream that ends early, or whose data is corrupt, as a warning and makes
// up the rest of the picture; it is told to stop at the first warning instead.
#include <turbojpeg.h>

#include <memory>
#include <stdexcept>

#include "decoders.h"

namespace host {

Picture decodeJpeg(std::span<const std::uint8_t> bytes) {
  const std::unique_ptr<void, int (*)(tjhandle)> decoder(tjInitDecompress(), tjDestroy);
  if (!decoder) throw std::runtime_error(tjGetErrorStr2(nullptr));
  const auto fail = [&] { throw std::runtime_error(tjGetErrorStr2(decoder.get())); };
  kelvarn::ImageSize size{};
  int subsampling = 0, colourSpace = 0;
  if (tjDecompressHeader3(decoder.get(), bytes.data(), bytes.size(), &size.width, &size.height,
                          &subsampling, &colourSpace) != 0) {
    fail();
  }
  Picture picture(size);
  if (tjDecompress2(decoder.get(), bytes.data(), bytes.size(), picture.bytes.data(), size.width, 0,
                    size.height, TJPF_RGBA, TJFLAG_STOPONWARNING) != 0) {
    fail();
  }
  return picture;
}

}  // namespace host
