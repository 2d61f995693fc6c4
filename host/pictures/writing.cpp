#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "pictures/picture.h"
#include "system/file_names.h"
#include "system/files.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace host {
namespace {

// What goes wrong while `work` writes the file is said in one line that names it.
template <class Work>
void writing(const std::string& name, Work work) {
  try {
    work();
  } catch (const std::runtime_error& error) {
    throw std::runtime_error("cannot write " + name + ": " + error.what());
  }
}

}  // namespace

// A file is made only where there is none, so that the one removed after is the one made here;
// one that is there already is opened as it is, not emptied. Nothing asks beforehand whether the
// file is there: only the open itself answers that for certain. The PNG is written to a new file
// beside it, so that one must be made in its folder too.
void checkWritable(const std::string& name) {
  const std::filesystem::path path = pathOf(name);
  bool made = false;
  writing(name, [&] { made = OpenFile(path, OpenFile::Use::kWrite).made(); });
  if (made) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
  writing(name, [&] { const WholeFile trial(path); });
}

// The file is written only once the PNG is made, so a picture that cannot be encoded leaves it as
// it was, and so does one that fills the disk.
void writePng(const Picture& picture, const std::string& name) {
  std::vector<char> png;
  const auto append = [](void* context, void* data, int size) {
    std::vector<char>& bytes = *static_cast<std::vector<char>*>(context);
    const char* const start = static_cast<const char*>(data);
    bytes.insert(bytes.end(), start, start + size);
  };
  const auto [width, height] = picture.size;
  // stb_image_write fails only when its memory runs out.
  if (!stbi_write_png_to_func(append, &png, width, height, 4, picture.bytes.data(), 0)) {
    throw std::bad_alloc();
  }
  writing(name, [&] {
    WholeFile file(pathOf(name));
    file.write(png.data(), png.size());
    file.finish();
  });
}

}  // namespace host
