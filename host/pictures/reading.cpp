// A picture file is read in steps, each refusing what it can before the next reads more: its
// signature, then its header, whose size is checked, and only then the rest, up to what a picture
// of that size can take. So a file of a few bytes that claims a huge picture, or one that never
// ends, is refused without filling memory.
#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <limits>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "pictures/decoders.h"
#include "pictures/picture.h"
#include "system/file_names.h"
#include "system/files.h"

namespace host {
namespace {

using kelvarn::ImageSize;

// No picture file needs more than this besides its samples: headers, tables, profiles and text,
// before its first frame or image data above all.
constexpr std::uint64_t kMostOtherBytes = std::uint64_t{1} << 26;

// Nor more than four times its samples at 16 bits and four channels, and a byte for each row.
// That is the demo's own bound, since a PNG may hold any number of empty chunks. libpng, at its
// least buffer, puts each 6 bytes of its zlib stream in a chunk of 18 bytes: it writes up to 3.14
// times the samples at zlib's least memory and window, and under 200 bytes a row more where it
// flushes zlib after every row. The bound stops at a length that no file has, for sides up to
// 2^31.
std::uint64_t mostBytes(ImageSize size) {
  constexpr std::uint64_t kLongest = std::numeric_limits<std::int64_t>::max();
  const std::uint64_t row = 4 * (std::uint64_t{8} * size.width + 1);
  const std::uint64_t height = size.height;
  return height > (kLongest - kMostOtherBytes) / row ? kLongest : kMostOtherBytes + row * height;
}

class PictureFile final : public FileStart {
 public:
  explicit PictureFile(const std::filesystem::path& path) : file_(path, OpenFile::Use::kRead) {}

  // A reader walking a header asks a few bytes further at each step, so the file is read in
  // blocks that grow with what is read, as far as the header may go.
  std::span<const std::uint8_t> first(std::size_t count) override {
    constexpr std::uint64_t kBlock = 1 << 16, kMost = kMostOtherBytes + 1;
    const std::uint64_t asked = std::min<std::uint64_t>(count, kMost);
    readTo(asked, std::min(std::max({asked, kBlock, 2 * std::uint64_t{bytes_.size()}}), kMost));
    if (bytes_.empty()) throw std::runtime_error("it is empty");
    if (count > kMostOtherBytes && bytes_.size() > kMostOtherBytes) {
      throw std::runtime_error("its header goes on past " + std::to_string(kMostOtherBytes) +
                               " bytes");
    }
    return std::span<const std::uint8_t>(bytes_).first(std::min(count, bytes_.size()));
  }

  // All of it, refused if it goes on past `most` bytes.
  std::span<const std::uint8_t> whole(std::uint64_t most, ImageSize size) {
    for (std::uint64_t step = 1 << 20; !ended_ && bytes_.size() <= most; step *= 2) {
      const std::uint64_t count = std::min(bytes_.size() + step, most + 1);
      readTo(count, count);
    }
    if (bytes_.size() > most) {
      throw std::runtime_error("it goes on past " + std::to_string(most) +
                               " bytes, the most that the demo reads for a picture of " +
                               sizeText(size) + " pixels");
    }
    return bytes_;
  }

 private:
  // At least `count` bytes unless the file ends first, and up to `ahead` where the reads that
  // take the first `count` give more. A device may give less at a time than is asked, and have
  // nothing more yet.
  void readTo(std::uint64_t count, std::uint64_t ahead) {
    if (ended_ || bytes_.size() >= count) return;
    std::size_t got = bytes_.size();
    bytes_.resize(ahead);
    while (got < count) {
      const std::size_t part = file_.read(bytes_.data() + got, ahead - got);
      ended_ = part == 0;
      if (ended_) break;
      got += part;
    }
    bytes_.resize(got);
  }

  OpenFile file_;
  std::vector<std::uint8_t> bytes_;
  bool ended_ = false;
};

const PictureReader& readerFor(std::span<const std::uint8_t> start) {
  for (const PictureReader* reader : {&kJpegReader, &kPngReader}) {
    if (start.size() >= reader->signature.size() &&
        std::ranges::equal(reader->signature, start.first(reader->signature.size())))
      return *reader;
  }
  throw std::runtime_error("it is neither a PNG nor a JPEG picture");
}

// What goes wrong while `work` reads the file is said in one line that names it.
template <class Work>
decltype(auto) reading(const std::string& path, Work work) {
  try {
    return work();
  } catch (const std::runtime_error& error) {
    throw std::runtime_error("cannot read " + path + ": " + error.what());
  }
}

}  // namespace

void failDecoding(const std::string& report) {
  std::string lower = report;
  std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const char* words : {"out of memory", "insufficient memory", "memory allocation fail"})
    if (lower.find(words) != lower.npos) throw std::bad_alloc();
  throw std::runtime_error(report);
}

Picture readPicture(const std::string& path, const SizeCheck& check) {
  PictureFile file = reading(path, [&] { return PictureFile(pathOf(path)); });
  const PictureReader& reader = reading(
      path, [&]() -> auto& { return readerFor(file.first(8)); });
  const PictureHeader header = reading(path, [&] { return reader.header(file); });
  check(header.size);
  return reading(path, [&] {
    if (!header.unread.empty()) throw std::runtime_error(header.unread);
    const std::span<const std::uint8_t> bytes = file.whole(mostBytes(header.size), header.size);
    if (bytes.size() < header.fewestBytes) {
      throw std::runtime_error("it holds " + std::to_string(bytes.size()) +
                               " bytes, and a picture of " + sizeText(header.size) +
                               " pixels takes at least " + std::to_string(header.fewestBytes));
    }
    return reader.decode(bytes, header.size);
  });
}

}  // namespace host
