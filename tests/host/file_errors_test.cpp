// What is at a name that cannot be a picture file or an output is said in plain words, after the
// name given once, and nothing there waits or is changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "decoding/library.h"
#include "pictures/picture.h"
#include "system/file_names.h"

namespace kelvarn::test {
namespace {

template <class Work>
std::string failureOf(Work work) {
  try {
    work();
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "";
}

std::filesystem::path freshFolder(const char* name) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

struct Refusal {
  std::string name;
  std::string reading;  // after "cannot read NAME: "
  std::string writing;  // after "cannot write NAME: ", or empty where it can be written
};

TEST(FileErrors, AreSaidInPlainWordsAfterTheName) {
  const std::filesystem::path folder = freshFolder("kelvarn-file-errors");
  std::filesystem::create_directory(folder / "folder.png");
  std::ofstream(folder / "empty.png").close();
  std::ofstream(folder / "file").close();
  const Refusal kRefusals[] = {
      {"missing.png", "there is no such file", ""},
      {"no-folder/missing.png", "there is no such folder", "there is no such folder"},
      {"folder.png", "it is a folder, not a file", "it is a folder, not a file"},
      {"empty.png", "it is empty", ""},
      {std::string(256, 'n') + ".png", "its name is too long", "its name is too long"},
#ifdef _WIN32
      {"nul.png", "it names a device, not a file", "it names a device, not a file"},
      {"Com1 .tar.png", "it names a device, not a file", "it names a device, not a file"},
      {"CON", "it names a device, not a file", "it names a device, not a file"},
      {"a?.png", "the system takes no such name", "the system takes no such name"},
#else
      {"file/missing.png", "a part of its path is a file, not a folder",
       "a part of its path is a file, not a folder"},
      {"loop.png", "too many levels of symbolic links", "too many levels of symbolic links"},
      {"null.png", "it is empty", "it is a device, not a file"},
#endif
  };
#ifndef _WIN32
  std::filesystem::create_symlink("loop.png", folder / "loop.png");
  std::filesystem::create_symlink("/dev/null", folder / "null.png");
#endif
  for (const Refusal& refusal : kRefusals) {
    const std::string name = host::nameOf(folder / refusal.name);
    SCOPED_TRACE(name);
    EXPECT_EQ(failureOf([&] { host::readPicture(name, [](ImageSize) {}); }),
              "cannot read " + name + ": " + refusal.reading);
    EXPECT_EQ(failureOf([&] { host::checkWritable(name); }),
              refusal.writing.empty() ? "" : "cannot write " + name + ": " + refusal.writing);
  }
  EXPECT_FALSE(std::filesystem::exists(folder / "missing.png"));
  std::filesystem::remove_all(folder);
}

// The loader's own words name the library too, as "NAME: invalid ELF header" or "Bad EXE format
// for %1".
TEST(FileErrors, NameALibraryOnce) {
  const std::filesystem::path folder = freshFolder("kelvarn-library-errors");
  std::ofstream(folder / "not-a-library.dll") << "text";
  for (const char* file : {"not-a-library.dll", "missing.dll"}) {
    const std::string name = host::nameOf(folder / file);
    const std::string failure = failureOf([&] { host::loadKelvarn(name); });
    EXPECT_EQ(failure.find("cannot load the Kelvarn library " + name + ": "), 0u) << failure;
    EXPECT_EQ(failure.rfind(name), failure.find(name)) << failure;
    EXPECT_EQ(failure.find('%'), failure.npos) << failure;
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace kelvarn::test
