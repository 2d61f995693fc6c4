// The output at its edges. On Linux: a file that a rename cannot replace, a signal that ends the
// program while the picture is written, an owner to keep, and the check's own trial file. On
// Windows: the attributes to keep.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <grp.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>

#include "pictures/picture.h"
#include "support/failure.h"
#include "system/file_names.h"
#include "system/files.h"

namespace kelvarn::test {
namespace {

const std::string kKeptText = "a file that was here before";

std::filesystem::path freshFolder(const char* name) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

std::set<std::string> namesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

std::string textOf(const std::filesystem::path& file) {
  std::ifstream bytes(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(bytes), {}};
}

// What a child process says: `enter` makes it what the case needs and gives "" or why it cannot,
// and `work` then gives its words.
template <class Enter, class Work>
std::string saidByAChild(Enter enter, Work work) {
  int channel[2];
  if (pipe(channel) != 0) return "skip: no pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    const std::string cannot = enter();
    const std::string said = cannot.empty() ? work() : "skip: " + cannot;
    const bool whole = write(channel[1], said.data(), said.size()) == ssize_t(said.size());
    _exit(whole ? 0 : 1);
  }
  close(channel[1]);
  std::string said = child < 0 ? "no child process" : "";
  char buffer[512];
  for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;) said.append(buffer, got);
  close(channel[0]);
  if (child > 0) waitpid(child, nullptr, 0);
  return said;
}

constexpr uid_t kNobody = 65534;

struct Unreplaceable {
  const char* what;
  unsigned folderMode;
  uid_t owner;  // of the folder's out.png, and its group
  unsigned mode;
  unsigned long mount;  // flags of a bind mount of mounted.png over out.png, or 0
  uid_t user;           // who writes it
  const char* refusal;  // that the check gives, after "cannot write NAME: "; or "" where written
  bool inPlace;         // or replaced by a new file
};

// An output that a rename cannot replace is written in place where it may be written, and
// otherwise refused before any stage; one that a rename can replace still is, and keeps its owner.
TEST(OutputFiles, ThatARenameCannotReplaceAreWrittenInPlace) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to mount a file and to act as another user";
  constexpr unsigned long kBind = MS_BIND, kReadOnly = MS_BIND | MS_RDONLY;
  const Unreplaceable kCases[] = {
      {"a file mounted on its own", 0755, 0, 0644, kBind, 0, "", true},
      {"a read-only file mounted on its own", 0755, 0, 0644, kReadOnly, 0, "read-only file system",
       false},
      {"another's file in a sticky folder", 01777, 0, 0666, 0, kNobody, "", true},
      {"another's read-only file in a sticky folder", 01777, 0, 0644, 0, kNobody,
       "permission denied", false},
      {"a file in a folder that takes no new file", 0755, 0, 0666, 0, kNobody, "", true},
      {"one's own file in a sticky folder", 01777, kNobody, 0644, 0, kNobody, "", false},
      {"another's file in a sticky folder, as root", 01777, kNobody, 0644, 0, 0, "", false},
  };
  const host::Picture chart = host::makeChart({64, 36});
  std::string skipped;
  for (const Unreplaceable& item : kCases) {
    SCOPED_TRACE(item.what);
    const std::filesystem::path folder = freshFolder("kelvarn-unreplaceable");
    const std::filesystem::path output = folder / "out.png";
    std::ofstream(output) << kKeptText;
    std::ofstream(folder / "mounted.png") << kKeptText;
    const std::filesystem::path written = item.mount ? folder / "mounted.png" : output;
    ASSERT_EQ(chown(output.c_str(), item.owner, item.owner), 0);
    ASSERT_EQ(chmod(output.c_str(), item.mode), 0);
    ASSERT_EQ(chmod(folder.c_str(), item.folderMode), 0);
    struct stat before;
    ASSERT_EQ(stat(written.c_str(), &before), 0);

    const auto enter = [&]() -> std::string {
      if (item.mount) {
        const std::string source = (folder / "mounted.png").string();
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount(source.c_str(), output.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            ((item.mount & MS_RDONLY) &&
             mount(nullptr, output.c_str(), nullptr, item.mount | MS_REMOUNT, nullptr) != 0))
          return std::string("cannot mount a file here: ") + std::strerror(errno);
      }
      if (item.user != 0 &&
          (setgroups(0, nullptr) != 0 || setgid(item.user) != 0 || setuid(item.user) != 0))
        return std::string("cannot act as another user: ") + std::strerror(errno);
      return "";
    };
    const std::string name = host::nameOf(output);
    const std::string said = saidByAChild(enter, [&] {
      const std::string refusal = failureOf([&] { host::checkWritable(name); });
      return refusal.empty() ? failureOf([&] { host::writePng(chart, name); })
                             : "check: " + refusal;
    });
    if (said.starts_with("skip: ")) {
      skipped = said.substr(6);
      continue;
    }
    const std::string refusal =
        *item.refusal ? "check: cannot write " + name + ": " + item.refusal : "";
    EXPECT_EQ(said, refusal);
    EXPECT_EQ(textOf(written).substr(0, 4), *item.refusal ? kKeptText.substr(0, 4) : "\x89PNG");
    EXPECT_EQ(namesIn(folder), (std::set<std::string>{"mounted.png", "out.png"}));
    struct stat after;
    ASSERT_EQ(stat(written.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino == before.st_ino, item.inPlace || *item.refusal);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_mode, before.st_mode);
    std::filesystem::remove_all(folder);
  }
  if (!skipped.empty()) GTEST_SKIP() << skipped;
}

// INT, TERM and HUP while the picture is written remove the new file beside the output, and end
// the program as the signal asks; a signal that the program was started to ignore stays ignored.
TEST(OutputFiles, AnEndingSignalLeavesNoNewFile) {
  struct Case {
    int signal;
    bool ignored;
  };
  for (const Case item :
       {Case{SIGINT, false}, Case{SIGTERM, false}, Case{SIGHUP, false}, Case{SIGHUP, true}}) {
    SCOPED_TRACE(strsignal(item.signal) + std::string(item.ignored ? ", ignored" : ""));
    const std::filesystem::path folder = freshFolder("kelvarn-signalled");
    std::ofstream(folder / "kept.png") << kKeptText;
    const pid_t child = fork();
    if (child == 0) {
      if (item.ignored) std::signal(item.signal, SIG_IGN);
      host::OutputFile file(folder / "kept.png");
      file.write("part", 4);
      raise(item.signal);
      file.write(" and the rest", 13);
      file.finish();
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(namesIn(folder), std::set<std::string>{"kept.png"});
    if (item.ignored) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      EXPECT_EQ(textOf(folder / "kept.png"), "part and the rest");
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == item.signal) << status;
      EXPECT_EQ(textOf(folder / "kept.png"), kKeptText);
    }
    std::filesystem::remove_all(folder);
  }
}

// The check before the stages makes no file of the output's name, which a run that writes that
// name meanwhile would lose, but only its own trial file.
TEST(OutputFiles, TheCheckMakesOnlyAFileOfItsOwnName) {
  const std::filesystem::path folder = freshFolder("kelvarn-checked");
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, folder.c_str(), IN_CREATE), 0);
  host::checkWritable(host::nameOf(folder / "new.png"));
  alignas(inotify_event) char events[4096];
  const ssize_t length = read(watch, events, sizeof events);
  close(watch);
  std::set<std::string> made;
  for (ssize_t at = 0; at < length;) {
    const auto* event = reinterpret_cast<const inotify_event*>(events + at);
    made.insert(event->name);
    at += sizeof(inotify_event) + event->len;
  }
  ASSERT_EQ(made.size(), 1u);
  EXPECT_TRUE(made.begin()->starts_with(".kelvarn-")) << *made.begin();
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace kelvarn::test
#else
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "pictures/picture.h"
#include "system/file_names.h"

namespace kelvarn::test {
namespace {

// An output that is there keeps its attributes.
TEST(OutputFiles, KeepTheirAttributes) {
  constexpr DWORD kShown = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / "kelvarn-attributes";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::filesystem::path output = folder / "out.png";
  const host::Picture chart = host::makeChart({64, 36});
  for (const DWORD attributes :
       {FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM}) {
    SCOPED_TRACE(attributes);
    SetFileAttributesW(output.c_str(), FILE_ATTRIBUTE_NORMAL);
    std::ofstream(output) << "a file that was here before";
    ASSERT_TRUE(SetFileAttributesW(output.c_str(), attributes));
    // Wine keeps them only where the file system keeps extended attributes.
    if ((GetFileAttributesW(output.c_str()) & kShown) != attributes)
      GTEST_SKIP() << "the file system keeps no attributes";
    host::writePng(chart, host::nameOf(output));
    EXPECT_EQ(GetFileAttributesW(output.c_str()) & kShown, attributes);
    std::ifstream written(output, std::ios::binary);
    std::string start(4, '\0');
    written.read(start.data(), 4);
    EXPECT_EQ(start, "\x89PNG");
  }
  SetFileAttributesW(output.c_str(), FILE_ATTRIBUTE_NORMAL);
  std::filesystem::remove(output);
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  std::filesystem::remove(folder);
}

}  // namespace
}  // namespace kelvarn::test
#endif
