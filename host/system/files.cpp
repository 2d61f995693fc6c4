#include "system/files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <fstream>
#include <iterator>
#include <mutex>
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

// The new file's name while it is there, for a signal that ends the program to remove it.
std::atomic<const std::filesystem::path::value_type*> pendingFile{nullptr};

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
    case ERROR_ACCESS_DENIED: return wordsOf(EACCES);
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
// A file that is there is replaced by ReplaceFileW, which gives the new file its attributes and its
// access control list; Wine's gives neither, so the attributes are given first. ReplaceFileW
// refuses a read-only file, which Windows lets no one open to be written but Wine lets root, and
// may fail once it has taken the file away (ERROR_UNABLE_TO_MOVE_REPLACEMENT): for those, and
// wherever else it fails, a rename puts the new file in its place, as where there is none. A new
// file that is left is made writable again, to be removed.
void replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  constexpr DWORD kSettable = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                              FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                              FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  const DWORD attributes = GetFileAttributesW(to.c_str());
  const bool there = attributes != INVALID_FILE_ATTRIBUTES;
  if (there) {
    const DWORD kept = attributes & kSettable;
    SetFileAttributesW(from.c_str(), kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL);
    if (ReplaceFileW(to.c_str(), from.c_str(), nullptr,
                     REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr,
                     nullptr))
      return;
  }
  if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD error = GetLastError();
    if (there) SetFileAttributesW(from.c_str(), FILE_ATTRIBUTE_NORMAL);
    throw std::runtime_error(windowsWords(error));
  }
}
void emptyFile(int file) {
  if (!SetEndOfFile(handleOf(file))) throw std::runtime_error(windowsWords(GetLastError()));
}
// A new file, made only where there is none, or -1 where the name is taken; a console's Ctrl+C
// may remove it while it is open. Throws where it cannot be made.
int newFile(const std::filesystem::path& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return -1;
    throw std::runtime_error(windowsWords(error));
  }
  const int descriptor = _open_osfhandle(reinterpret_cast<std::intptr_t>(file), _O_WRONLY);
  if (descriptor < 0) {
    CloseHandle(file);
    throw std::runtime_error(wordsOf(errno));
  }
  return descriptor;
}
// A file that may be written has no permissions to keep but that one.
void keepOwnerAndMode(int, int) {}
// A rename replaces any file that may be written.
bool replaceable(const std::filesystem::path&, int) { return true; }
// Windows sends no signal for a write.
void stopFileSizeSignal() {}
// Ctrl+C, Ctrl+Break and a console that closes end the program, which first removes its new file,
// with the status that the system's own handler gives, and which Wine's does not. The handler runs
// on a thread of its own, and waits while a new file is made and named.
std::mutex pendingLock;
BOOL WINAPI endByControl(DWORD) {
  const std::lock_guard held(pendingLock);
  if (const wchar_t* const name = pendingFile.exchange(nullptr)) DeleteFileW(name);
  ExitProcess(STATUS_CONTROL_C_EXIT);
}
class EndingHeld {
  std::lock_guard<std::mutex> held_{pendingLock};
};
void catchEndingSignals() {
  static const bool kCaught = SetConsoleCtrlHandler(endByControl, TRUE) != 0;
  static_cast<void>(kCaught);
}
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
void emptyFile(int file) {
  if (ftruncate(file, 0) != 0) throw std::runtime_error(wordsOf(errno));
}
// A new file, made only where there is none, or -1 where the name is taken. Throws where it
// cannot be made.
int newFile(const std::filesystem::path& path) {
  const int file = openFile(path, O_WRONLY | O_CREAT | O_EXCL);
  if (file < 0 && errno != EEXIST) throw std::runtime_error(wordsOf(errno));
  return file;
}
// The owner, group and mode of the file open as `from`, given to the file `to` where the process
// may give them: the owner only as root, the group as one of its members. A file system that keeps
// none refuses them. A change of owner takes the set-ID bits, so the mode comes last.
void keepOwnerAndMode(int from, int to) {
  struct stat status;
  if (fstat(from, &status) != 0) return;
  if (fchown(to, status.st_uid, status.st_gid) != 0)
    static_cast<void>(fchown(to, static_cast<uid_t>(-1), status.st_gid));
  static_cast<void>(fchmod(to, status.st_mode & 07777));
}
std::filesystem::path folderOf(const std::filesystem::path& path) {
  return path.has_parent_path() ? path.parent_path() : ".";
}
// Whether the process may act as the owner of any file (CAP_FOWNER).
bool actsForAnyOwner() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("CapEff:")) return std::stoull(line.substr(7), nullptr, 16) >> 3 & 1;
  }
  return geteuid() == 0;
}
// Whether a rename in its folder can put a new file in the place of `file`, open at `path`. It
// cannot where the file is mounted on its own, nor in a sticky folder, which lets a file be
// removed only by its owner or the folder's, where the process is neither and may not act as one.
bool replaceable(const std::filesystem::path& path, int file) {
  struct statx mount;
  if (statx(file, "", AT_EMPTY_PATH, 0, &mount) == 0 &&
      (mount.stx_attributes & mount.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT))
    return false;
  struct stat own, folder;
  if (fstat(file, &own) != 0 || stat(folderOf(path).c_str(), &folder) != 0) return true;
  // Mounted from another file system, where the kernel says nothing of mounts.
  if (own.st_dev != folder.st_dev) return false;
  const uid_t user = geteuid();
  return !(folder.st_mode & S_ISVTX) || own.st_uid == user || folder.st_uid == user ||
         actsForAnyOwner();
}
// A write past the limit on a file's size would end the program, not fail with EFBIG.
void stopFileSizeSignal() {
  static const bool kStopped = std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
  static_cast<void>(kStopped);
}
// INT, TERM and HUP end the program, which first removes its new file; a signal that the program
// was started to ignore stays ignored.
void endBySignal(int signal) {
  if (const char* const name = pendingFile.exchange(nullptr)) unlink(name);
  std::signal(signal, SIG_DFL);
  raise(signal);
}
// The signals held back while a new file is made and named for them.
class EndingHeld {
 public:
  EndingHeld() {
    sigset_t ending;
    sigemptyset(&ending);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, signal);
    pthread_sigmask(SIG_BLOCK, &ending, &before_);
  }
  EndingHeld(const EndingHeld&) = delete;
  EndingHeld& operator=(const EndingHeld&) = delete;
  ~EndingHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

 private:
  sigset_t before_;
};
void catchEndingSignals() {
  static const bool kCaught = [] {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
      struct sigaction action = {};
      if (sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_DFL)
        std::signal(signal, endBySignal);
    }
    return true;
  }();
  static_cast<void>(kCaught);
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

// Throws unless `type` is a file, or a device where it may be one.
void checkType(file_type type, bool mayBeDevice) {
  const bool device = type == file_type::character || type == file_type::block;
  if (type == file_type::regular || (device && mayBeDevice)) return;
  const char* const kind = type == file_type::directory ? "a folder"
                           : type == file_type::fifo    ? "a pipe"
                           : type == file_type::socket  ? "a socket"
                                                        : "a device";
  throw std::runtime_error(std::string("it is ") + kind + ", not a file");
}

void checkOpened(int file, bool mayBeDevice) {
  try {
    checkType(typeOf(modeOf(file)), mayBeDevice);
  } catch (...) {
    closeFile(file);
    throw;
  }
}

// Windows says only that there is no such file where a part of the path is longer than the 255
// UTF-16 units that its file systems keep.
bool tooLong(const std::filesystem::path& path) {
  return std::ranges::any_of(path, [](const auto& part) { return part.native().size() > 255; });
}

bool folderIsThere(const std::filesystem::path& path) {
  std::error_code failed;
  return !path.has_parent_path() || std::filesystem::is_directory(path.parent_path(), failed);
}

// Why `path` could not be opened. An open fails for some of what is there: Windows will not open
// a folder, and Linux will not open a folder for writing, nor a pipe or socket that no program
// reads.
[[noreturn]] void refuse(const std::filesystem::path& path, bool mayBeDevice, int error) {
  std::error_code failed;
  const file_type type = std::filesystem::status(path, failed).type();
  if (!failed && type != file_type::regular) checkType(type, mayBeDevice);
  if (error == ENAMETOOLONG || (error == ENOENT && tooLong(path)))
    throw std::runtime_error("its name is too long");
  if (error == ENOENT) {
    throw std::runtime_error(folderIsThere(path) ? "there is no such file"
                                                 : "there is no such folder");
  }
  if (error == EINVAL) throw std::runtime_error("the system takes no such name");
  if (error == ENOTDIR) throw std::runtime_error("a part of its path is a file, not a folder");
  throw std::runtime_error(wordsOf(error));
}

// The file that the output names, past any links, where it names none of the devices that Windows
// keeps names for.
std::filesystem::path outputPath(const std::filesystem::path& path) {
  if (namesDevice(path)) throw std::runtime_error("it names a device, not a file");
  return followLinks(path);
}

// The output as it is, opened to be written but not emptied; or -1 where there is no file yet, in
// a folder that is there, under a name that the system takes. An open that makes no file tells
// this for certain, and leaves the name free for any other program that writes it meanwhile.
int openOutput(const std::filesystem::path& path) {
  const int file = openFile(path, O_WRONLY);
  if (file >= 0) {
    checkOpened(file, false);
    return file;
  }
  if (errno == ENOENT && !tooLong(path) && folderIsThere(path)) return -1;
  refuse(path, false, errno);
}

// A new file of a name of its own beside `path`, made only where there is none, so that no other
// is overwritten: its descriptor, with its name in `made`.
int newFileBeside(const std::filesystem::path& path, std::filesystem::path& made) {
  std::random_device random;
  for (int tries = 0; tries < 100; ++tries) {
    const std::uint64_t number = std::uint64_t{random()} << 32 | random();
    char name[40];
    std::snprintf(name, sizeof name, ".kelvarn-%016llx.tmp",
                  static_cast<unsigned long long>(number));
    made = path.parent_path() / name;
    const int file = newFile(made);
    if (file >= 0) return file;
  }
  throw std::runtime_error(wordsOf(EEXIST));
}

}  // namespace

OpenFile::OpenFile(const std::filesystem::path& path, Use use) {
  if (namesDevice(path)) throw std::runtime_error("it names a device, not a file");
  const bool mayBeDevice = use == Use::kRead && kReadsDevices;
  file_ = openFile(path, O_RDONLY);
  if (file_ < 0) refuse(path, mayBeDevice, errno);
  checkOpened(file_, mayBeDevice);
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

// The file is written through a new one where there is none yet, or where a rename can replace
// it, and where a new file can be made beside it; otherwise in place, where it is there.
OutputFile::OutputFile(const std::filesystem::path& path) : path_(outputPath(path)) {
  stopFileSizeSignal();
  catchEndingSignals();
  const int output = openOutput(path_);
  const EndingHeld held;  // till the new file, where there is one, is named for them
  if (output < 0 || replaceable(path_, output)) {
    try {
      file_ = newFileBeside(path_, made_);
    } catch (const std::runtime_error& error) {
      if (output < 0) {
        throw std::runtime_error(std::string("no file can be made in its folder: ") + error.what());
      }
      made_.clear();
    }
  }
  if (file_ < 0) {
    file_ = output;
    return;
  }
  pendingFile = made_.c_str();
  if (output >= 0) {
    keepOwnerAndMode(output, file_);
    closeFile(output);
  }
}

OutputFile::~OutputFile() {
  if (file_ >= 0) closeFile(file_);
  if (made_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove(made_, ignored);
  pendingFile = nullptr;
}

void OutputFile::write(const void* bytes, std::size_t count) {
  if (made_.empty() && !emptied_) {
    emptyFile(file_);
    emptied_ = true;
  }
  const char* next = static_cast<const char*>(bytes);
  while (count > 0) {
    const std::size_t written = writeFile(file_, next, count);
    // A write that takes nothing would be tried for ever.
    if (written == 0) throw std::runtime_error(wordsOf(ENOSPC));
    next += written;
    count -= written;
  }
}

void OutputFile::finish() {
  write(nullptr, 0);  // which empties a file written in place, even of nothing
  flushFile(file_);
  closeFile(std::exchange(file_, -1));
  if (made_.empty()) return;
  // Till the new file has its name: a replacement may take the file away first, and a signal that
  // removed the new file then would leave neither.
  const EndingHeld held;
  replaceFile(made_, path_);
  pendingFile = nullptr;
  made_.clear();
}

}  // namespace host
