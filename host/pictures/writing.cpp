#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>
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

// The file to write, made and dropped unused, finds out for certain whether it can be written,
// and makes no file but one of its own name, which it removes.
void checkWritable(const std::string& name) {
  writing(name, [&] { const OutputFile trial(pathOf(name)); });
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
    OutputFile file(pathOf(name));
    file.write(png.data(), png.size());
    file.finish();
  });
}

}  // namespace host
