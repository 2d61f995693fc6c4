// The colours of a JPEG's components, which a frame header does not give: a decoder takes them
// from a JFIF segment, an Adobe segment's colour transform and the components' ids, and
// libjpeg-turbo and stb_image weigh these otherwise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace host {

// One component is grey; three are YCbCr or RGB; four are inks as they are stored, or YCCK.
enum class JpegColours { kGrey, kYCbCr, kRgb, kInks, kYcck };

// Where a segment stands in a stream: from its marker to past its end.
struct JpegSegment {
  std::size_t start, end;
};

// The JFIF and Adobe segments of a stream, as each decoder finds them: libjpeg-turbo those before
// the first scan, stb_image all of them.
class JpegColourMarks {
 public:
  void segment(std::uint8_t marker, std::span<const std::uint8_t> data, JpegSegment where);
  // libjpeg-turbo decides the colours here, and reads no more of these segments.
  void firstScan() { scanned_ = true; }

  // libjpeg-turbo's: a JFIF segment means YCbCr; otherwise an Adobe segment's colour transform
  // decides; otherwise ids 'R', 'G' and 'B' mean RGB. Four components are inks without an Adobe
  // segment.
  JpegColours libjpeg(std::span<const std::uint8_t> ids) const;
  // stb_image's: ids 'R', 'G' and 'B' mean RGB, and so does an Adobe segment of transform 0
  // where there is no JFIF segment; four components are YCbCr without an Adobe segment of
  // transform 0 or 2. Where there are several Adobe segments, the last decides.
  JpegColours stb(std::span<const std::uint8_t> ids) const;

  // The colour transform of libjpeg-turbo's Adobe segment, if it found one.
  std::optional<std::uint8_t> adobeTransform() const { return libjpeg_.adobe; }
  // Those that stb_image finds.
  const std::vector<JpegSegment>& stbSegments() const { return stbSegments_; }

 private:
  struct Marks {
    bool jfif = false;
    std::optional<std::uint8_t> adobe;  // its colour transform
  };
  Marks libjpeg_, stb_;
  bool scanned_ = false;
  std::vector<JpegSegment> stbSegments_;
};

// Whether a frame's ids are 'R', 'G' and 'B', in that order.
bool namesRgb(std::span<const std::uint8_t> ids);

}  // namespace host
