// Files reached by name. An open never waits, as it would without end on a pipe that no other
// program holds open, and what it finds is looked at before a byte is read or written: a picture
// is read from a file or, on Linux, from a device such as /dev/zero, without waiting for it; an
// output is written only to a file, and a library loaded only from one.
#pragma once

#include <cstddef>
#include <filesystem>

namespace host {

// A file open by its descriptor, closed when this goes. What it throws is std::runtime_error in
// words that follow "cannot read NAME: " or "cannot write NAME: ".
class OpenFile {
 public:
  enum class Use {
    kRead,
    kWrite,  // made where there is none, or else opened as it is
    kLoad    // only looked at, as a file that the system's loader reads
  };

  OpenFile(const std::filesystem::path& path, Use use);
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile();

  // At most `count` bytes, and 0 only at the end.
  std::size_t read(void* into, std::size_t count);
  // Whether the open made the file.
  bool made() const { return made_; }

 private:
  int file_ = -1;
  bool made_ = false;
};

// A file written whole or not at all. Its bytes go to a new file of its own, made beside it,
// which takes its place only once they are all written and on the disk, and which is removed
// where anything fails: a disk that fills leaves the file as it was, or not there. A symbolic
// link is followed to the file that it names, and stays a link. The file keeps its permissions,
// and a new one gets those that any new file gets. Throws as OpenFile does.
class WholeFile {
 public:
  explicit WholeFile(const std::filesystem::path& path);
  WholeFile(const WholeFile&) = delete;
  WholeFile& operator=(const WholeFile&) = delete;
  // Removes the new file, unless it took the file's place.
  ~WholeFile();

  void write(const void* bytes, std::size_t count);
  // Puts the new file in the file's place.
  void finish();

 private:
  std::filesystem::path path_, made_;
  int file_ = -1;
};

}  // namespace host
