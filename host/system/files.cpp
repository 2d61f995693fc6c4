#include "system/files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace host {
namespace {

using std::filesystem::file_type;

// Words as a line goes on with them.
std::string lowerFirst(std::string words) {
  if (!words.empty())
    words[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(words[0])));
  return words;
}

// The C library's own words for an error.
std::string wordsOf(int error) { return lowerFirst(std::strerror(error)); }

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
void closeFile(int file) { _close(file); }

bool underWine() {
  const HMODULE system = GetModuleHandleW(L"ntdll.dll");
  return system != nullptr && GetProcAddress(system, "wine_get_version") != nullptr;
}

// The words that Linux has for a full disk and a file too large, and the system's own for the
// rest.
std::string windowsWords(DWORD error) {
  switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return wordsOf(ENOSPC);
    case ERROR_FILE_TOO_LARGE: return wordsOf(EFBIG);
    // Wine gives this for a write that Linux refuses with an error that Wine has no code for:
    // one past the limit on a file's size, or over the disk quota.
    case ERROR_GEN_FAILURE:
      if (underWine()) return wordsOf(EFBIG) + ", or over the disk quota";
      break;
  }
  return lowerFirst(std::system_category().message(static_cast<int>(error)));
}

HANDLE handleOf(int file) { return reinterpret_cast<HANDLE>(_get_osfhandle(file)); }

// The system, not the C runtime, which says nothing of why a write was taken only in part and
// may give no reason, or a stale one, for one that failed.
std::size_t writeFile(int file, const void* bytes, std::size_t count) {
  DWORD written = 0;
  if (!WriteFile(handleOf(file), bytes, static_cast<DWORD>(std::min<std::size_t>(count, INT_MAX)),
                 &written, nullptr))
    throw std::runtime_error(windowsWords(GetLastError()));
  return written;
}
void flushFile(int file) {
  if (!FlushFileBuffers(handleOf(file))) throw std::runtime_error(windowsWords(GetLastError()));
}
void replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    throw std::runtime_error(windowsWords(GetLastError()));
}
// A file that may be written has no permissions to keep but that one.
void keepMode(const std::filesystem::path&, int) {}
// Windows sends no signal for a write.
void stopFileSizeSignal() {}
// The file that `path` names, past any symbolic links or junctions to it: the system gives the
// path of the file that it opens, where there is one. A name of no file yet is its own.
std::filesystem::path followLinks(const std::filesystem::path& path) {
  const HANDLE file =
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return path;
  std::wstring name(MAX_PATH, L'\0');
  const auto finalName = [&] {
    return GetFinalPathNameByHandleW(file, name.data(), static_cast<DWORD>(name.size()),
                                     FILE_NAME_NORMALIZED);
  };
  DWORD length = finalName();
  // Where the name is longer, the length is what it takes.
  if (length >= name.size()) {
    name.resize(length);
    length = finalName();
  }
  CloseHandle(file);
  if (length == 0 || length >= name.size()) return path;
  name.resize(length);
  return name;
}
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
void closeFile(int file) { close(file); }
std::size_t writeFile(int file, const void* bytes, std::size_t count) {
  for (;;) {
    const long written = ::write(file, bytes, count);
    if (written >= 0) return static_cast<std::size_t>(written);
    if (errno != EINTR) throw std::runtime_error(wordsOf(errno));
  }
}
void flushFile(int file) {
  if (fsync(file) != 0) throw std::runtime_error(wordsOf(errno));
}
void replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) throw std::runtime_error(wordsOf(errno));
}
// The file's mode where it is there; a file system that keeps no modes refuses to change one.
void keepMode(const std::filesystem::path& path, int file) {
  struct stat status;
  if (stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode))
    static_cast<void>(fchmod(file, status.st_mode & 07777));
}
// A write past the limit on a file's size would end the program, not fail with EFBIG.
void stopFileSizeSignal() {
  static const bool kStopped = std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
  static_cast<void>(kStopped);
}
// The file that `path` names, past any symbolic links to it, each relative to its own folder.
std::filesystem::path followLinks(std::filesystem::path path) {
  std::error_code failed;
  for (int links = 0; std::filesystem::is_symlink(std::filesystem::symlink_status(path, failed));
       ++links) {
    const std::filesystem::path target = std::filesystem::read_symlink(path, failed);
    if (failed) throw std::runtime_error(lowerFirst(failed.message()));
    if (links == 40) throw std::runtime_error("too many levels of symbolic links");
    path = path.parent_path() / target;
  }
  return path;
}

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

WholeFile::WholeFile(const std::filesystem::path& path) : path_(followLinks(path)) {
  stopFileSizeSignal();
  // The name is one of its own, and the file is made only where there is none, so that no other
  // is overwritten.
  std::random_device random;
  for (int tries = 1; file_ < 0; ++tries) {
    const std::uint64_t number = std::uint64_t{random()} << 32 | random();
    char name[40];
    std::snprintf(name, sizeof name, ".kelvarn-%016llx.tmp",
                  static_cast<unsigned long long>(number));
    made_ = path_.parent_path() / name;
    file_ = openFile(made_, O_WRONLY | O_CREAT | O_EXCL);
    if (file_ < 0 && (errno != EEXIST || tries == 100))
      throw std::runtime_error("no file can be made in its folder: " + wordsOf(errno));
  }
  keepMode(path_, file_);
}

WholeFile::~WholeFile() {
  if (file_ >= 0) closeFile(file_);
  std::error_code ignored;
  if (!made_.empty()) std::filesystem::remove(made_, ignored);
}

void WholeFile::write(const void* bytes, std::size_t count) {
  const char* next = static_cast<const char*>(bytes);
  while (count > 0) {
    const std::size_t written = writeFile(file_, next, count);
    // A write that takes nothing would be tried for ever.
    if (written == 0) throw std::runtime_error(wordsOf(ENOSPC));
    next += written;
    count -= written;
  }
}

void WholeFile::finish() {
  flushFile(file_);
  closeFile(std::exchange(file_, -1));
  replaceFile(made_, path_);
  made_.clear();
}

}  // namespace host
