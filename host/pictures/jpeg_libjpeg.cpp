// libjpeg-turbo decodes JPEG through libjpeg's own interface, which reads every sampling whose
// ratios are whole, up to its own limit on a side. It reports a stream whose data is corrupt as a
// warning and makes up the rest of the picture; such a warning is taken as an error instead. Rows
// are decoded straight into the picture, so memory grows with the rows decoded.
//
// Of a progressive stream, it decodes the coefficients that the scans code, and takes those that
// none codes for 0. By default libjpeg-turbo would instead estimate the lowest of them from the DC
// values of the blocks around, which gives a picture that the file does not hold.
//
// It gives a CMYK or YCCK picture only as the stored ink values. As print software writes them,
// they are inverted, 255 being no ink, so red is cyan times black over 255, and so on; they are
// decoded a row at a time and turned into the picture's row.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

// After <cstdio>: it names FILE and size_t without declaring them.
#include <jpeglib.h>
// After <jpeglib.h>, whose types it names.
#include <jerror.h>

#include "pictures/decoders.h"
#include "pictures/jpeg_markers.h"

namespace host {
namespace {

// libjpeg reports an error by calling error_exit, which must not return: it leaves by longjmp
// back to the start of the decoding, with libjpeg's words for what went wrong.
struct Errors {
  jpeg_error_mgr manager;
  std::jmp_buf start;
  char report[JMSG_LENGTH_MAX];
};

[[noreturn]] void leave(j_common_ptr jpeg) {
  Errors& errors = *reinterpret_cast<Errors*>(jpeg->err);
  jpeg->err->format_message(jpeg, errors.report);
  std::longjmp(errors.start, 1);
}

// Three warnings are of header fields that leave every pixel as it is: a JFIF segment of a
// revision other than 1, whose fields are the same; a scan of a sequential frame whose header
// gives a spectral selection or successive approximation, which only progressive scans have, when
// all 64 coefficients of each block are decoded all the same; and an Adobe segment's colour
// transform of no known code for three components, which are taken for YCbCr. Of the second, a
// last coefficient other than 63 alone passes; the marker walk has refused the rest before, in the
// demo's words. Every other warning is of data cut short or damaged: an early end, bytes where a
// marker should be, a bad code, a restart marker out of its order, scans of a progressive frame
// out of their order, a colour transform of no known code for four components, which leaves the
// inks a guess.
bool letsPass(const jpeg_decompress_struct& jpeg) {
  switch (jpeg.err->msg_code) {
    case JWRN_JFIF_MAJOR: return true;
    case JWRN_NOT_SEQUENTIAL: return jpeg.Ss == 0 && jpeg.Ah == 0 && jpeg.Al == 0;
    case JWRN_ADOBE_XFORM: return jpeg.num_components == 3;
    default: return false;
  }
}

// Level -1 is a warning; the others are traces. Only a decompressor is made here.
void stopAtDamage(j_common_ptr jpeg, int level) {
  if (level < 0 && !letsPass(*reinterpret_cast<j_decompress_ptr>(jpeg))) leave(jpeg);
}

void inksToRgba(const std::uint8_t* inks, std::uint8_t* rgba, int width) {
  for (int x = 0; x < 4 * width; x += 4) {
    for (int c = 0; c < 3; ++c) rgba[x + c] = (inks[x + c] * inks[x + 3] + 127) / 255;
    rgba[x + 3] = 255;
  }
}

class Decompressor {
 public:
  Decompressor() {
    jpeg_.err = jpeg_std_error(&errors_.manager);
    errors_.manager.error_exit = leave;
    errors_.manager.emit_message = stopAtDamage;
  }
  ~Decompressor() { jpeg_destroy_decompress(&jpeg_); }
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;

  // Into the rows of a picture of `size`, through a row of `inks` for CMYK and YCCK; gives what
  // went wrong, or nothing. Since an error leaves by longjmp, nothing here has a destructor.
  const char* decode(std::span<const std::uint8_t> bytes, kelvarn::ImageSize size,
                     std::uint8_t** rows, std::uint8_t* inks) {
    if (setjmp(errors_.start)) return errors_.report;
    jpeg_create_decompress(&jpeg_);
    jpeg_mem_src(&jpeg_, bytes.data(), bytes.size());
    jpeg_read_header(&jpeg_, TRUE);
    if (jpeg_.image_width != static_cast<JDIMENSION>(size.width) ||
        jpeg_.image_height != static_cast<JDIMENSION>(size.height)) {
      return "its frame header is damaged";
    }
    const bool inked = jpeg_.jpeg_color_space == JCS_CMYK || jpeg_.jpeg_color_space == JCS_YCCK;
    jpeg_.out_color_space = inked ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_.do_block_smoothing = FALSE;
    jpeg_start_decompress(&jpeg_);
    while (jpeg_.output_scanline < jpeg_.output_height) {
      const JDIMENSION y = jpeg_.output_scanline;
      if (inked) {
        jpeg_read_scanlines(&jpeg_, &inks, 1);
        inksToRgba(inks, rows[y], size.width);
      } else {
        jpeg_read_scanlines(&jpeg_, rows + y, jpeg_.output_height - y);
      }
    }
    jpeg_finish_decompress(&jpeg_);
    return nullptr;
  }

 private:
  jpeg_decompress_struct jpeg_{};
  Errors errors_{};
};

// Lossless and hierarchical JPEG are named before libjpeg-turbo is asked, which reads neither,
// and so is a side longer than it reads, though a frame header may give up to 65,535.
PictureHeader frameHeader(FileStart& file) {
  const JpegFrame frame = jpegFrame(file);
  const JpegCoding coding = jpegCoding(frame.marker);
  if (coding == JpegCoding::kLossless || coding == JpegCoding::kHierarchical) {
    return {frame.size, frame.fewestBytes,
            std::string("it is ") +
                (coding == JpegCoding::kLossless ? "lossless" : "hierarchical") +
                ", and this build reads only 8-bit baseline, extended and progressive JPEG"};
  }
  if (std::max(frame.size.width, frame.size.height) > JPEG_MAX_DIMENSION) {
    return {frame.size, frame.fewestBytes,
            "its picture is " + sizeText(frame.size) +
                " pixels, and this build reads JPEG of at most " +
                std::to_string(JPEG_MAX_DIMENSION) + " pixels a side"};
  }
  return {frame.size, frame.fewestBytes, {}};
}

// The header was found before, by the same rule as libjpeg's.
Picture decodeJpeg(std::span<const std::uint8_t> bytes, kelvarn::ImageSize size) {
  walkJpegStream(bytes);
  Picture picture(size);
  std::vector<std::uint8_t*> rows(size.height);
  for (int y = 0; y < size.height; ++y) rows[y] = picture.at(0, y);
  std::vector<std::uint8_t> inks(std::size_t{4} * size.width);
  Decompressor decompressor;
  if (const char* report = decompressor.decode(bytes, size, rows.data(), inks.data()))
    failDecoding(report);
  return picture;
}

}  // namespace

const PictureReader kJpegReader = {kJpegStart, frameHeader, decodeJpeg};

}  // namespace host
