#include "platform/SafeFileWriter.h"

#include <atomic>
#include <csignal>
#include <fstream>
#include <thread>
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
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
    bool committed = mirvex::WriteFileSafely(path, std::string(5000, 'y'));
    _exit(committed ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a truncated save was reported as success";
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
