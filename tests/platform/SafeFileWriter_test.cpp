#include "platform/SafeFileWriter.h"

#include <csignal>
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

}  // namespace
