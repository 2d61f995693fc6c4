// libpng, through its full interface: its simplified one turns 16-bit samples, and pictures with a
// gamma of their own, into sRGB. Samples are kept as stored instead: 16-bit ones cut to their high
// byte, and gAMA ignored.
//
// libpng reports a damaged ancillary chunk only as a warning and goes on, so a warning fails here,
// as libjpeg-turbo's do. Once the header is read, what fails is the image data or a chunk after it.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "pictures/decoders.h"

namespace host {
namespace {

// Above libpng's own limit of a million, and beyond any side that the demo takes.
constexpr png_uint_32 kLongestSide = 1 << 24;

struct Source {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
  std::string failure;
};

[[noreturn]] void fail(png_structp png, png_const_charp message) {
  static_cast<Source*>(png_get_error_ptr(png))->failure = message;
  png_longjmp(png, 1);
}

// Bytes after the end of the zlib stream, in the last IDAT chunk, are no part of the picture:
// zlib has found the stream whole, and its checksum right, before libpng warns of them.
void warn(png_structp png, png_const_charp message) {
  if (std::string_view(message).ends_with("Extra compressed data")) return;
  fail(png, message);
}

void readSource(png_structp png, png_bytep data, std::size_t length) {
  Source& source = *static_cast<Source*>(png_get_io_ptr(png));
  if (source.bytes.size() - source.at < length) png_error(png, "the file ends early");
  std::copy_n(&source.bytes[source.at], length, data);
  source.at += length;
}

struct Reader {
  explicit Reader(Source& source)
      : png(png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, fail, warn)),
        info(png ? png_create_info_struct(png) : nullptr) {
    if (!info) throw std::runtime_error("libpng cannot start");
    png_set_read_fn(png, &source, readSource);
    png_set_user_limits(png, kLongestSide, kLongestSide);
    // None on a chunk's length either (libpng's own is 8,000,000 bytes, or the image data that it
    // expects of the size, if more): every chunk is in the file, whose length the demo bounds,
    // and the chunks that are not read below are passed over, not held.
    png_set_chunk_malloc_max(png, 0);
    // Only the chunks that make the pixels are read: the CRCs of all are checked before, and a
    // colour chunk libpng has doubts about is none of the picture's damage.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  ~Reader() { png_destroy_read_struct(&png, &info, nullptr); }

  png_structp png;
  png_infop info;
};

// These return false once libpng has failed; what it said is the source's failure. Between setjmp
// and libpng's longjmp, nothing has a destructor.
bool readHeader(const Reader& reader) {
  if (setjmp(png_jmpbuf(reader.png))) return false;
  png_read_info(reader.png, reader.info);
  png_set_expand(reader.png);  // palettes, grey below 8 bits, and tRNS to alpha
  png_set_strip_16(reader.png);
  png_set_gray_to_rgb(reader.png);
  png_set_add_alpha(reader.png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(reader.png);
  png_read_update_info(reader.png, reader.info);
  return true;
}

bool readImage(const Reader& reader, png_bytepp rows) {
  if (setjmp(png_jmpbuf(reader.png))) return false;
  png_read_image(reader.png, rows);
  png_read_end(reader.png, nullptr);
  return true;
}

Picture decodePng(std::span<const std::uint8_t> bytes, kelvarn::ImageSize size) {
  walkPngChunks(bytes);
  Source source{bytes, 0, {}};
  const Reader reader(source);
  if (!readHeader(reader)) failDecoding(source.failure);
  // The header was checked before, in the same bytes.
  if (png_get_image_width(reader.png, reader.info) != static_cast<png_uint_32>(size.width) ||
      png_get_image_height(reader.png, reader.info) != static_cast<png_uint_32>(size.height))
    throw std::runtime_error("its IHDR chunk is damaged");
  Picture picture(size);
  std::vector<png_bytep> rows(size.height);
  for (int y = 0; y < size.height; ++y) rows[y] = picture.at(0, y);
  if (!readImage(reader, rows.data())) failDecoding("its PNG data is damaged: " + source.failure);
  return picture;
}

PictureHeader header(FileStart& file) {
  const PngHeader png = pngHeader(file);
  return {png.size, png.fewestBytes, {}};
}

}  // namespace

const PictureReader kPngReader = {kPngStart, header, decodePng};

}  // namespace host
