#include "system/files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cwctype>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace host {
namespace {

using std::filesystem::file_type;

#ifdef _WIN32
int openFile(const std::filesystem::path& path, int flags) {
  return _wopen(path.c_str(), flags | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}
unsigned modeOf(int file) {
  struct _stat64 status;
  return _fstat64(file, &status) == 0 ? status.st_mode : 0;
}
long readFile(int file, void* into, std::size_t count) {
  return _read(file, into, static_cast<unsigned>(std::min<std::size_t>(count, INT_MAX)));
}
long writeFile(int file, const void* bytes, std::size_t count) {
  return _write(file, bytes, static_cast<unsigned>(std::min<std::size_t>(count, INT_MAX)));
}
void closeFile(int file) { _close(file); }
// Reading the console would wait for its user.
constexpr bool kReadsDevices = false;

// Windows keeps these names for its devices in every folder, in any case, and before any
// extension or spaces: "nul.png" and "Com1 .tar.png" are devices. They are known by name, as some
// cannot even be opened to be looked at, and would be refused for a reason that misleads: "there
// is no such file" for a printer port that is not there.
bool namesDevice(const std::filesystem::path& path) {
  std::wstring name = path.filename().wstring();
  name.erase(std::min(name.find(L'.'), name.size()));
  name.erase(name.find_last_not_of(L' ') + 1);
  for (wchar_t& letter : name) letter = static_cast<wchar_t>(std::towupper(letter));
  static constexpr std::wstring_view kNames[] = {L"CON", L"PRN",    L"AUX",
                                                 L"NUL", L"CONIN$", L"CONOUT$"};
  if (std::ranges::find(kNames, name) != std::end(kNames)) return true;
  // COM and LPT with a digit, or with a superscript 1, 2 or 3.
  const bool port = name.size() == 4 && (name.starts_with(L"COM") || name.starts_with(L"LPT"));
  return port &&
         (std::iswdigit(name[3]) ||
          std::wstring_view(L"\u00B9\u00B2\u00B3").find(name[3]) != std::wstring_view::npos);
}
#else
// A pipe opened without O_NONBLOCK waits in the open for the program at its other end, and a
// device may wait in a read; so the open does not wait, and a device is read without waiting.
int openFile(const std::filesystem::path& path, int flags) {
  return open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
}
unsigned modeOf(int file) {
  struct stat status;
  return fstat(file, &status) == 0 ? status.st_mode : 0;
}
long readFile(int file, void* into, std::size_t count) { return ::read(file, into, count); }
long writeFile(int file, const void* bytes, std::size_t count) {
  return ::write(file, bytes, count);
}
void closeFile(int file) { close(file); }
constexpr bool kReadsDevices = true;
// Linux keeps no names for devices outside of their folders.
bool namesDevice(const std::filesystem::path&) { return false; }
#endif

file_type typeOf(unsigned mode) {
  switch (mode & S_IFMT) {
    case S_IFREG: return file_type::regular;
    case S_IFDIR: return file_type::directory;
    case S_IFIFO: return file_type::fifo;
#ifndef _WIN32
    case S_IFSOCK: return file_type::socket;
#endif
    default: return file_type::character;
  }
}

// Throws unless `type` is a file, or a device that is read.
void checkType(file_type type, OpenFile::Use use) {
  const bool device = type == file_type::character || type == file_type::block;
  if (type == file_type::regular || (device && use == OpenFile::Use::kRead && kReadsDevices))
    return;
  const char* const kind = type == file_type::directory ? "a folder"
                           : type == file_type::fifo    ? "a pipe"
                           : type == file_type::socket  ? "a socket"
                                                        : "a device";
  throw std::runtime_error(std::string("it is ") + kind + ", not a file");
}

// The system's own words for an error, as a line goes on with them.
std::string wordsOf(int error) {
  std::string words = std::strerror(error);
  if (!words.empty())
    words[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(words[0])));
  return words;
}

// Why `path` could not be opened. An open fails for some of what is there: Windows will not open
// a folder, and Linux will not open a folder for writing, nor a pipe or socket that no program
// reads.
[[noreturn]] void refuse(const std::filesystem::path& path, OpenFile::Use use, int error) {
  std::error_code failed;
  const file_type type = std::filesystem::status(path, failed).type();
  if (!failed && type != file_type::regular) checkType(type, use);
  // Windows says only that there is no such file where a part of the path is longer than the
  // 255 UTF-16 units that its file systems keep.
  const bool tooLong =
      std::ranges::any_of(path, [](const auto& part) { return part.native().size() > 255; });
  if (error == ENAMETOOLONG || (error == ENOENT && tooLong))
    throw std::runtime_error("its name is too long");
  if (error == ENOENT) {
    const std::filesystem::path folder = path.parent_path();
    const bool inFolder = folder.empty() || std::filesystem::is_directory(folder, failed);
    throw std::runtime_error(inFolder ? "there is no such file" : "there is no such folder");
  }
  if (error == EINVAL) throw std::runtime_error("the system takes no such name");
  if (error == ENOTDIR) throw std::runtime_error("a part of its path is a file, not a folder");
  throw std::runtime_error(wordsOf(error));
}

}  // namespace

OpenFile::OpenFile(const std::filesystem::path& path, Use use) {
  if (namesDevice(path)) throw std::runtime_error("it names a device, not a file");
  switch (use) {
    case Use::kRead:
    case Use::kLoad: file_ = openFile(path, O_RDONLY); break;
    case Use::kWrite:
      file_ = openFile(path, O_WRONLY | O_CREAT | O_EXCL);
      made_ = file_ >= 0;
      if (!made_ && errno == EEXIST) file_ = openFile(path, O_WRONLY);
      break;
    case Use::kOverwrite: file_ = openFile(path, O_WRONLY | O_CREAT | O_TRUNC); break;
  }
  if (file_ < 0) refuse(path, use, errno);
  try {
    checkType(typeOf(modeOf(file_)), use);
  } catch (...) {
    closeFile(file_);
    throw;
  }
}

OpenFile::~OpenFile() { closeFile(file_); }

std::size_t OpenFile::read(void* into, std::size_t count) {
  for (;;) {
    const long got = readFile(file_, into, count);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      throw std::runtime_error("it is a device with nothing to read yet");
    }
    if (errno != EINTR) throw std::runtime_error("it cannot be read: " + wordsOf(errno));
  }
}

void OpenFile::write(const void* bytes, std::size_t count) {
  const char* next = static_cast<const char*>(bytes);
  while (count > 0) {
    const long written = writeFile(file_, next, count);
    if (written < 0 && errno == EINTR) continue;
    // A write that takes nothing would be tried for ever.
    if (written <= 0) throw std::runtime_error(wordsOf(written < 0 ? errno : ENOSPC));
    next += written;
    count -= static_cast<std::size_t>(written);
  }
}

}  // namespace host
