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
    kLoad  // only looked at, as a file that the system's loader reads
  };

  OpenFile(const std::filesystem::path& path, Use use);
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile();

  // At most `count` bytes, and 0 only at the end.
  std::size_t read(void* into, std::size_t count);

 private:
  int file_ = -1;
};

// The file that a picture is written to. A symbolic link is followed to the file that it names,
// there or not yet there, and stays a link.
//
// The file is written whole or not at all where it can be: its bytes go to a new file of its own,
// made beside it, which takes its place only once they are all written and on the disk, and which
// is removed where anything fails, or where INT, TERM or HUP ends the program. A disk that fills
// leaves the file as it was, or not there. On Linux the file keeps its mode, and its owner and
// group where the process may give them; on Windows its attributes and access control list, though
// under Wine only its attributes, which keep of its mode only whether it may be written. A new one
// gets what any new file gets.
//
// A file that a rename in its folder cannot replace is written in place, where it may be written:
// one mounted on its own, as containers mount a file; another's file in a sticky folder such as
// /tmp, which lets only a file's owner remove it; a file in a folder where no new file can be made.
// Its bytes then go into the file itself, which is emptied as they start, and a write that fails
// leaves it cut short.
//
// Made and dropped unused, this tells whether the file can be written, and changes nothing.
// Throws as OpenFile does.
class OutputFile {
 public:
  explicit OutputFile(const std::filesystem::path& path);
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // Removes the new file, unless it took the file's place.
  ~OutputFile();

  void write(const void* bytes, std::size_t count);
  // Puts the new file in the file's place, or ends the file written in place.
  void finish();

 private:
  std::filesystem::path path_, made_;  // made_ is empty where the file is written in place
  int file_ = -1;
  bool emptied_ = false;
};

}  // namespace host
