#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "pictures/picture.h"
#include "system/file_names.h"

#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace host {
namespace {

#ifdef _WIN32
int openFile(const std::filesystem::path& path, int flags) {
  return _wopen(path.c_str(), flags | _O_BINARY, _S_IREAD | _S_IWRITE);
}
void closeFile(int file) { _close(file); }
#else
int openFile(const std::filesystem::path& path, int flags) {
  return open(path.c_str(), flags | O_CLOEXEC, 0666);
}
void closeFile(int file) { close(file); }
#endif

[[noreturn]] void cannotWrite(const std::string& name) {
  const std::string why = errno != 0 ? std::string(": ") + std::strerror(errno) : "";
  throw std::runtime_error("cannot write " + name + why);
}

}  // namespace

// A file is made only where there is none, so that the one removed after is the one made here;
// one that is there already is opened as it is, not emptied. Nothing asks beforehand whether the
// file is there: only the open itself answers that for certain.
void checkWritable(const std::string& name) {
  const std::filesystem::path path = pathOf(name);
  int file = openFile(path, O_WRONLY | O_CREAT | O_EXCL);
  const bool made = file >= 0;
  if (!made && errno == EEXIST) file = openFile(path, O_WRONLY);
  if (file < 0) cannotWrite(name);
  closeFile(file);
  if (made) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
}

// The file is opened only once the PNG is made, so a picture that cannot be encoded leaves it as
// it was.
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
  errno = 0;
  std::ofstream file(pathOf(name), std::ios::binary);
  file.write(png.data(), static_cast<std::streamsize>(png.size()));
  file.close();
  if (!file) cannotWrite(name);
}

}  // namespace host
