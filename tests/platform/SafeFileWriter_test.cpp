#include "platform/SafeFileWriter.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <thread>
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace {

using mirvex::SafeFileWriter;
using mirvex::test::ReadBytes;
using mirvex::test::TempDir;
using mirvex::test::WriteBytes;

int EntryCount(const std::string& folder) {
  int n = 0;
  DIR* d = opendir(folder.c_str());
  while (dirent* e = readdir(d))
    if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") ++n;
  closedir(d);
  return n;
}

TEST(SafeFileWriter, ReplacesTheTargetOnlyOnCommit) {
  TempDir dir;
  const std::string path = dir.File("graph.txt");
  WriteBytes(path, "good old content");
  ::chmod(path.c_str(), 0640);
  {
    SafeFileWriter writer;
    ASSERT_TRUE(writer.Open(path));
    EXPECT_TRUE(writer.Write("half"));
    // Dropped without commit: the old file stays, no temporary is left.
  }
  EXPECT_EQ(ReadBytes(path), "good old content");
  EXPECT_EQ(EntryCount(dir.Path()), 1);

  SafeFileWriter writer;
  ASSERT_TRUE(writer.Open(path));
  std::string big(3 << 20, 'x');  // larger than the internal buffer
  EXPECT_TRUE(writer.Write("head,"));
  EXPECT_TRUE(writer.Write(big));
  EXPECT_TRUE(writer.Commit());
  EXPECT_EQ(ReadBytes(path), "head," + big);
  EXPECT_EQ(EntryCount(dir.Path()), 1);
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // the target keeps its mode
}

TEST(SafeFileWriter, FailsWithoutTouchingAnythingWhereItCannotWrite) {
  TempDir dir;
  SafeFileWriter writer;
  EXPECT_FALSE(writer.Open(dir.File("missing/graph.txt")));
  EXPECT_FALSE(writer.Write("x"));
  EXPECT_FALSE(writer.Commit());
  EXPECT_FALSE(mirvex::WriteFileSafely(dir.File("missing/graph.txt"), "x"));
}

// Runs `body` in a child process without privileges (as "nobody" when the
// tests run as root, so that permissions bind) and answers its exit code.
int RunUnprivileged(const std::function<int()>& body) {
  pid_t child = fork();
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(99);
    _exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

// Every refused save says why with the system's text and leaves the folder
// as it was.
TEST(SafeFileWriter, AFailedSaveGivesTheSystemsReason) {
  TempDir dir;
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
  ASSERT_EQ(::mkdir(dir.File("folder").c_str(), 0777), 0);
  ASSERT_EQ(::mkdir(dir.File("locked").c_str(), 0555), 0);
  WriteBytes(dir.File("readonly.txt"), "kept");
  ASSERT_EQ(::chmod(dir.File("readonly.txt").c_str(), 0444), 0);
  struct Case {
    const char* target;
    int error;
    bool unprivileged;
  };
  const Case cases[] = {
      {"missing/graph.txt", ENOENT, false},
      {"folder", EISDIR, false},
      {"readonly.txt", EACCES, false},  // refused even where permissions do not bind
      {"readonly.txt", EACCES, true},
      {"locked/graph.txt", EACCES, true},
  };
  for (const Case& c : cases) {
    const std::string path = dir.File(c.target);
    auto attempt = [&] {
      std::string why;
      if (mirvex::WriteFileSafely(path, "new", &why)) return 1;
      return why == std::strerror(c.error) ? 0 : 2;
    };
    EXPECT_EQ(c.unprivileged ? RunUnprivileged(attempt) : attempt(), 0) << c.target;
  }
  EXPECT_EQ(ReadBytes(dir.File("readonly.txt")), "kept");
  EXPECT_EQ(EntryCount(dir.Path()), 3);
  EXPECT_EQ(EntryCount(dir.File("folder")), 0);
  EXPECT_EQ(EntryCount(dir.File("locked")), 0);
}

// The replaced file keeps its owner, group, mode and extended attributes.
TEST(SafeFileWriter, TheReplacedFileKeepsWhatBelongedToIt) {
  TempDir dir;
  const std::string path = dir.File("survey.csv");
  WriteBytes(path, "old");
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(path.c_str(), 65534, 50), 0);  // nobody:staff
  }
  ASSERT_EQ(::chmod(path.c_str(), 0660), 0);
  const bool xattrs = ::setxattr(path.c_str(), "user.origin", "survey", 6, 0) == 0;
  struct stat before;
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  ASSERT_TRUE(mirvex::WriteFileSafely(path, "new"));
  struct stat after;
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);  // replaced, not written in place
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  if (root) {  // owner and group that only a privileged process could give
    EXPECT_EQ(after.st_uid, 65534u);
    EXPECT_EQ(after.st_gid, 50u);
  }
  EXPECT_EQ(after.st_mode & 07777, 0660u);
  if (xattrs) {
    char value[16] = {};
    EXPECT_EQ(::getxattr(path.c_str(), "user.origin", value, sizeof value), 6);
    EXPECT_STREQ(value, "survey");
  }
  EXPECT_EQ(ReadBytes(path), "new");
}

// A child process in the middle of a save of `path` (`bytes` written, the
// temporary file open); -1 when it could not be started.
pid_t ChildSaving(const std::string& path, size_t bytes) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    SafeFileWriter writer;
    if (!writer.Open(path) || !writer.Write(std::string(bytes, 'z'))) _exit(1);
    if (write(ready[1], "r", 1) != 1) _exit(1);
    for (;;) pause();
  }
  close(ready[1]);
  char c = 0;
  const bool started = child > 0 && read(ready[0], &c, 1) == 1;
  close(ready[0]);
  return started ? child : -1;
}

// A process ended by SIGINT, SIGTERM, SIGHUP, SIGQUIT or SIGPIPE while
// saving leaves no temporary file, and the old file stays. Not under
// ThreadSanitizer: a signal that comes outside a blocking call is handed to
// the handler later, and the signal the handler raises again to end the
// process is then dropped.
#ifndef __SANITIZE_THREAD__
TEST(SafeFileWriter, InterruptedSavesLeaveNoTemporaryFile) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
    struct sigaction current;
    ASSERT_EQ(::sigaction(sig, nullptr, &current), 0);
    if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN) continue;  // ignored here: saves go on
    TempDir dir;
    const std::string path = dir.File("big.xyz");
    WriteBytes(path, "good");
    const pid_t child = ChildSaving(path, 3 << 20);
    ASSERT_GT(child, 0);
    EXPECT_EQ(EntryCount(dir.Path()), 2);  // the temporary file is there while saving
    kill(child, sig);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << strsignal(sig);
    EXPECT_EQ(EntryCount(dir.Path()), 1) << strsignal(sig);
    EXPECT_EQ(ReadBytes(path), "good");
  }
}
#endif

// The rest of a save whose process was killed (no handler runs for SIGKILL)
// goes at the next save of the same target; a save still running keeps its
// file, and other targets' files stay.
TEST(SafeFileWriter, ALaterSaveRemovesTheRestOfASaveThatDied) {
  TempDir dir;
  const std::string path = dir.File("graph.txt");
  WriteBytes(path, "good");
  const pid_t child = ChildSaving(path, 1000);
  ASSERT_GT(child, 0);
  WriteBytes(dir.File(".other.txt.mirvex-save-abcdef"), "another target's");
  // A save of the same target while the other one runs keeps its file.
  ASSERT_TRUE(mirvex::WriteFileSafely(path, "while it runs"));
  EXPECT_EQ(EntryCount(dir.Path()), 3);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(EntryCount(dir.Path()), 3);  // nothing removed it
  ASSERT_TRUE(mirvex::WriteFileSafely(path, "after"));
  EXPECT_EQ(ReadBytes(path), "after");
  EXPECT_EQ(EntryCount(dir.Path()), 2);
  struct stat st;
  EXPECT_EQ(::stat(dir.File(".other.txt.mirvex-save-abcdef").c_str(), &st), 0);
}

// A folder under `root` whose path is `length` bytes long, made of 200-byte
// names.
std::string DeepFolder(const std::string& root, size_t length) {
  std::string folder = root;
  while (folder.size() < length) {
    const size_t name = std::min<size_t>(200, length - folder.size() - 1);
    folder += "/" + std::string(name, 'd');
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return "";
  }
  return folder;
}

// A target whose path just fits under the system's limit, or whose name
// is as long as a name may be, is saved like any other, interrupted saves
// of it leave nothing, and a path past the limit is refused with the
// system's reason.
TEST(SafeFileWriter, PathsAndNamesUpToTheSystemsLimitsAreSaved) {
  TempDir dir;
  const std::string folder = DeepFolder(dir.Path(), 4000);
  ASSERT_EQ(folder.size(), 4000u);
  for (size_t length : {4080, 4094}) {
    const std::string path = folder + "/" + std::string(length - folder.size() - 1, 'f');
    ASSERT_EQ(path.size(), length);
    WriteBytes(path, "old");
    std::string why;
    EXPECT_TRUE(mirvex::WriteFileSafely(path, "saved", &why)) << length << ": " << why;
    EXPECT_EQ(ReadBytes(path), "saved");
    EXPECT_EQ(EntryCount(folder), 1);
    ::unlink(path.c_str());
  }
  const std::string longName = dir.File(std::string(NAME_MAX, 'n'));
  WriteBytes(longName, "old");
  ASSERT_TRUE(mirvex::WriteFileSafely(longName, "saved"));
  EXPECT_EQ(ReadBytes(longName), "saved");
  ::unlink(longName.c_str());

  const std::string path = folder + "/" + std::string(93, 'f');
  WriteBytes(path, "good");
#ifndef __SANITIZE_THREAD__  // (see InterruptedSavesLeaveNoTemporaryFile)
  const pid_t child = ChildSaving(path, 1000);
  ASSERT_GT(child, 0);
  EXPECT_EQ(EntryCount(folder), 2);
  kill(child, SIGTERM);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(EntryCount(folder), 1);
  EXPECT_EQ(ReadBytes(path), "good");
#endif

  std::string why;
  EXPECT_FALSE(mirvex::WriteFileSafely(folder + "/" + std::string(95, 'f'), "x", &why));
  EXPECT_EQ(why, std::strerror(ENAMETOOLONG));
  EXPECT_FALSE(mirvex::WriteFileSafely(dir.File(std::string(NAME_MAX + 1, 'n')), "x", &why));
  EXPECT_EQ(why, std::strerror(ENAMETOOLONG));
  EXPECT_EQ(EntryCount(folder), 1);
}

// A target that is a loop of links is refused with the system's reason; the
// links stay as they were.
TEST(SafeFileWriter, ALoopOfLinksIsRefused) {
  TempDir dir;
  ASSERT_EQ(::symlink("b.txt", dir.File("a.txt").c_str()), 0);
  ASSERT_EQ(::symlink("a.txt", dir.File("b.txt").c_str()), 0);
  std::string why;
  EXPECT_FALSE(mirvex::WriteFileSafely(dir.File("a.txt"), "data", &why));
  EXPECT_EQ(why, std::strerror(ELOOP));
  struct stat st;
  ASSERT_EQ(::lstat(dir.File("a.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(EntryCount(dir.Path()), 2);
}

// A write that fails halfway (file size limit) reports failure and keeps the target.
TEST(SafeFileWriter, AFailedWriteKeepsTheOldFile) {
  TempDir dir;
  const std::string path = dir.File("graph.txt");
  WriteBytes(path, "good");
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string why;
    bool committed = mirvex::WriteFileSafely(path, std::string(5000, 'y'), &why);
    _exit(committed ? 1 : why == std::strerror(EFBIG) ? 0 : 2);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a truncated save was reported as success, or without its reason";
  EXPECT_EQ(ReadBytes(path), "good");
  EXPECT_EQ(EntryCount(dir.Path()), 1);
}

// Settings files are often links into a dotfiles folder: saving through the
// link updates the real file and keeps the link.
TEST(SafeFileWriter, SavingThroughALinkUpdatesTheRealFile) {
  TempDir dir;
  ASSERT_EQ(::mkdir(dir.File("real").c_str(), 0700), 0);
  const std::string real = dir.File("real/settings.ini");
  WriteBytes(real, "old");
  ASSERT_EQ(::symlink("real/settings.ini", dir.File("hop").c_str()), 0);  // relative
  ASSERT_EQ(::symlink(dir.File("hop").c_str(), dir.File("link.ini").c_str()), 0);  // absolute, to a link
  ASSERT_TRUE(mirvex::WriteFileSafely(dir.File("link.ini"), "new"));
  EXPECT_EQ(ReadBytes(real), "new");
  struct stat st;
  ASSERT_EQ(::lstat(dir.File("link.ini").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::lstat(dir.File("hop").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(EntryCount(dir.File("real")), 1);  // no temporary left beside the real file
  EXPECT_EQ(EntryCount(dir.Path()), 3);
}

// A link whose relative target climbs out of a deep folder and down into
// another is saved through as an ordinary open writes through it, though
// the link's folder and its target together are longer than a path may
// be; a dangling one of the same kind makes the file it names.
TEST(SafeFileWriter, SavingThroughALinkWithALongRelativeTarget) {
  TempDir dir;
  ASSERT_EQ(::mkdir(dir.File("a").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(dir.File("b").c_str(), 0700), 0);
  const std::string from = DeepFolder(dir.File("a"), 2600), to = DeepFolder(dir.File("b"), 2600);
  ASSERT_FALSE(from.empty());
  ASSERT_FALSE(to.empty());
  std::string up;  // from `from` back to dir
  for (size_t k = std::count(from.begin() + static_cast<std::ptrdiff_t>(dir.Path().size()), from.end(), '/'); k > 0; --k)
    up += "../";
  const std::string down = to.substr(dir.Path().size() + 1) + "/";
  struct Case {
    const char* real;
    bool exists;
  };
  for (const Case& c : {Case{"real.mirvex", true}, Case{"new.mirvex", false}}) {
    SCOPED_TRACE(c.real);
    const std::string target = up + down + c.real, link = from + "/l.mirvex";
    ASSERT_GT(from.size() + 1 + target.size(), static_cast<size_t>(PATH_MAX));
    if (c.exists) WriteBytes(to + "/" + c.real, "old");
    ::unlink(link.c_str());
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    // The system's own open follows it.
    if (c.exists) {
      EXPECT_EQ(ReadBytes(link), "old");
    }
    std::string why;
    ASSERT_TRUE(mirvex::WriteFileSafely(link, "saved", &why)) << why;
    EXPECT_EQ(ReadBytes(to + "/" + c.real), "saved");
    struct stat st;
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(EntryCount(from), 1);
  }
  EXPECT_EQ(EntryCount(to), 2);  // the two files, no temporary
}

// New files get 0666 under the umask, and saving never changes the umask
// (other threads create files meanwhile).
TEST(SafeFileWriter, NewFilesFollowTheUmaskWithoutChangingIt) {
  TempDir dir;
  const mode_t old = ::umask(027);
  std::atomic<bool> done{false};
  std::atomic<int> zeroSeen{0};
  std::thread watcher([&] {
    while (!done) {
      std::ifstream status("/proc/self/status");
      std::string line;
      while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0 && line.find("0000") != std::string::npos) ++zeroSeen;
    }
  });
  for (int i = 0; i < 300; ++i) ASSERT_TRUE(mirvex::WriteFileSafely(dir.File("n" + std::to_string(i)), "x"));
  done = true;
  watcher.join();
  struct stat st;
  ASSERT_EQ(::stat(dir.File("n0").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(zeroSeen, 0);
  ::umask(old);
}

}  // namespace
