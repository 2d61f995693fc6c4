// The readers behind readPicture, one for each kind of picture file, in each build. A reader
// works in two steps, so that a picture's size is known, and checked, before anything of that
// size is made or read:
//   header  the size, from the header at the start of the file, which it reads as far as it
//           needs; and whether this build's decoder can read such a picture;
//   decode  the whole file, whose header gave that size.
// Each throws std::runtime_error, saying what is wrong, or std::bad_alloc when memory runs out.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "pictures/picture.h"

namespace host {

// The start of a file, read as far as a reader asks.
class FileStart {
 public:
  // The first `count` bytes, or all that the file holds if it is shorter.
  virtual std::span<const std::uint8_t> first(std::size_t count) = 0;

 protected:
  ~FileStart() = default;
};

struct PictureHeader {
  kelvarn::ImageSize size;
  std::uint64_t fewestBytes;  // that a whole file of such a picture holds
  std::string unread;         // why this build's decoder cannot read the picture, if it cannot
};

struct PictureReader {
  std::span<const std::uint8_t> signature;  // how every file of the kind starts
  PictureHeader (*header)(FileStart& file);
  Picture (*decode)(std::span<const std::uint8_t> bytes, kelvarn::ImageSize size);
};

extern const PictureReader kJpegReader, kPngReader;

// The first bytes of every JPEG and every PNG file.
inline constexpr std::uint8_t kJpegStart[] = {0xFF, 0xD8, 0xFF},
                              kPngStart[] = {0x89, 'P', 'N', 'G'};

// Shared by the readers.

// A decoder's own report that memory ran out (libpng's, zlib's or libjpeg-turbo's words for it)
// becomes std::bad_alloc; any other, the error.
[[noreturn]] void failDecoding(const std::string& report);

// The width and height of a JPEG's first frame header, and its marker, which names the coding.
struct JpegFrame {
  kelvarn::ImageSize size;
  std::uint8_t marker;
  std::uint64_t fewestBytes;  // that a whole stream of the frame holds
};
JpegFrame jpegFrame(FileStart& file);

// The size that a PNG file's header chunk gives, once the signature, the chunk's CRC and its
// fields are found right.
struct PngHeader {
  kelvarn::ImageSize size;
  std::uint64_t fewestBytes;  // that a whole file of the picture holds
};
PngHeader pngHeader(FileStart& file);

// Refuses a PNG file cut short, or any of whose chunks fails its CRC check.
void walkPngChunks(std::span<const std::uint8_t> bytes);

}  // namespace host
