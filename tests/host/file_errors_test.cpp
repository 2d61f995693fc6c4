// What is at a name that cannot be a picture file or an output is said in plain words, after the
// name given once, and nothing there waits or is changed; nor by a write that fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#endif

#include "decoding/library.h"
#include "pictures/picture.h"
#include "support/failure.h"
#include "system/file_names.h"

namespace kelvarn::test {
namespace {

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
      // A link to no file yet is written at its target, where the target's folder is there.
      {"dangling.png", "there is no such file", ""},
      {"dangling-nowhere.png", "there is no such file", "there is no such folder"},
#endif
  };
#ifndef _WIN32
  std::filesystem::create_symlink("loop.png", folder / "loop.png");
  std::filesystem::create_symlink("/dev/null", folder / "null.png");
  std::filesystem::create_symlink("folder.png/new.png", folder / "dangling.png");
  std::filesystem::create_symlink("no-folder/new.png", folder / "dangling-nowhere.png");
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
  EXPECT_TRUE(std::filesystem::is_empty(folder / "folder.png"));
  std::filesystem::remove_all(folder);
}

#ifndef _WIN32
struct Entry {
  std::string link;  // where it leads, if it is a link
  unsigned mode = 0;
  std::string bytes;
  bool operator==(const Entry&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Entry& entry) {
    return out << entry.link << " mode " << std::oct << entry.mode << std::dec << ", "
               << entry.bytes.size() << " bytes";
  }
};

std::map<std::string, Entry> filesIn(const std::filesystem::path& folder) {
  std::map<std::string, Entry> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    Entry& file = files[entry.path().lexically_relative(folder).string()];
    if (entry.is_symlink()) {
      file.link = std::filesystem::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      file.mode = static_cast<unsigned>(entry.status().permissions());
      std::ifstream bytes(entry.path(), std::ios::binary);
      file.bytes.assign(std::istreambuf_iterator<char>(bytes), {});
    }
  }
  return files;
}

struct Output {
  const char* name;
  const char* file;  // that the picture goes to, which is `name` but for links
};

// A write cut short by a limit on a file's size, as by a disk that fills, leaves the folder as
// it was. A whole write puts the picture in the file that the name leads to, which keeps its
// permissions, or has those of any new file, and leaves each link as it was.
TEST(FileErrors, AWriteIsWholeOrLeavesTheOutputAsItWas) {
  const std::filesystem::path folder = freshFolder("kelvarn-whole-writes");
  std::filesystem::create_directory(folder / "in");
  std::ofstream(folder / "in/kept.png") << "a file that was here before";
  std::filesystem::permissions(folder / "in/kept.png", std::filesystem::perms(0640));
  std::filesystem::create_symlink("in/kept.png", folder / "link.png");
  std::filesystem::create_symlink("../link.png", folder / "in/link-to-link.png");
  std::filesystem::create_symlink(folder / "in/kept.png", folder / "absolute-link.png");
  std::filesystem::create_symlink("in/made.png", folder / "dangling.png");
  const Output kOutputs[] = {
      {"in/kept.png", "in/kept.png"},       {"in/new.png", "in/new.png"},
      {"link.png", "in/kept.png"},          {"in/link-to-link.png", "in/kept.png"},
      {"absolute-link.png", "in/kept.png"}, {"dangling.png", "in/made.png"}};
  const mode_t mask = umask(0);
  umask(mask);
  const host::Picture chart = host::makeChart({64, 36});
  for (const Output& output : kOutputs) {
    const std::string name = host::nameOf(folder / output.name);
    SCOPED_TRACE(name);
    std::map<std::string, Entry> before = filesIn(folder);
    rlimit limit;
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit small = {1000, limit.rlim_max};
    setrlimit(RLIMIT_FSIZE, &small);
    const std::string failure = failureOf([&] { host::writePng(chart, name); });
    setrlimit(RLIMIT_FSIZE, &limit);
    EXPECT_EQ(failure, "cannot write " + name + ": file too large");
    EXPECT_EQ(filesIn(folder), before);

    EXPECT_EQ(failureOf([&] { host::checkWritable(name); }), "");
    EXPECT_EQ(filesIn(folder), before);
    host::writePng(chart, name);
    std::map<std::string, Entry> after = filesIn(folder);
    const unsigned mode = before.contains(output.file) ? before[output.file].mode : 0666 & ~mask;
    EXPECT_EQ(after[output.file].mode, mode);
    EXPECT_EQ(after[output.file].bytes.substr(0, 4), "\x89PNG");
    after.erase(output.file);
    before.erase(output.file);
    EXPECT_EQ(after, before);
  }
  std::filesystem::remove_all(folder);
}
#endif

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
