// A JFIF segment is APP0 with "JFIF" and a 0, then 9 bytes of its revision, units and density;
// an Adobe segment is APP14 with "Adobe", then a byte of its version, 4 of flags and a byte of
// its colour transform: 0 for components as they are, 1 for YCbCr, 2 for YCCK. libjpeg-turbo
// takes only a whole JFIF segment for one, and stb_image one of just the name and its 0; stb_image
// takes only an Adobe segment whose name a 0 ends.
#include "pictures/jpeg_colours.h"

#include <algorithm>
#include <string_view>

namespace host {
namespace {

using namespace std::string_view_literals;

constexpr std::uint8_t kJfif = 0xE0, kAdobe = 0xEE;

bool starts(std::span<const std::uint8_t> data, std::string_view name, std::size_t least) {
  return data.size() >= least && std::ranges::equal(data.first(name.size()), name);
}

}  // namespace

void JpegColourMarks::segment(std::uint8_t marker, std::span<const std::uint8_t> data,
                              JpegSegment where) {
  const bool stbJfif = marker == kJfif && starts(data, "JFIF\0"sv, 5),
             stbAdobe = marker == kAdobe && starts(data, "Adobe\0"sv, 12);
  if (stbJfif) stb_.jfif = true;
  if (stbAdobe) stb_.adobe = data[11];
  if (stbJfif || stbAdobe) stbSegments_.push_back(where);
  if (scanned_) return;
  if (marker == kJfif && starts(data, "JFIF\0"sv, 14)) libjpeg_.jfif = true;
  if (marker == kAdobe && starts(data, "Adobe"sv, 12)) libjpeg_.adobe = data[11];
}

JpegColours JpegColourMarks::libjpeg(std::span<const std::uint8_t> ids) const {
  if (ids.size() == 4) return libjpeg_.adobe == 2 ? JpegColours::kYcck : JpegColours::kInks;
  if (ids.size() != 3) return JpegColours::kGrey;
  if (libjpeg_.jfif) return JpegColours::kYCbCr;
  if (libjpeg_.adobe) return *libjpeg_.adobe == 0 ? JpegColours::kRgb : JpegColours::kYCbCr;
  return namesRgb(ids) ? JpegColours::kRgb : JpegColours::kYCbCr;
}

JpegColours JpegColourMarks::stb(std::span<const std::uint8_t> ids) const {
  if (ids.size() == 4) {
    if (stb_.adobe == 0) return JpegColours::kInks;
    return stb_.adobe == 2 ? JpegColours::kYcck : JpegColours::kYCbCr;
  }
  if (ids.size() != 3) return JpegColours::kGrey;
  return namesRgb(ids) || (stb_.adobe == 0 && !stb_.jfif) ? JpegColours::kRgb : JpegColours::kYCbCr;
}

bool namesRgb(std::span<const std::uint8_t> ids) { return std::ranges::equal(ids, "RGB"sv); }

}  // namespace host
