/*
 * Checks which folders are given for settings and which path names the running program. The folder
 * tests change environment variables through ScopedEnv before each query, so the expected answers
 * need the variables to be read anew at every call. The last test runs its body in two processes,
 * which pass data through environment variables and files in a TempDir.
 */
#include "platform/AppDataFolders.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TestSupport.h"

using mirvex::test::ReadBytes;
using mirvex::test::ScopedEnv;
using mirvex::test::TempDir;
using mirvex::test::WriteBytes;

TEST(AppDataFolders, UserFolderFollowsXdgConfigHome) {
  {
    ScopedEnv config("XDG_CONFIG_HOME", "/tmp/cfg");
    EXPECT_EQ(mirvex::UserAppDataFolder(), "/tmp/cfg");
  }
  ScopedEnv home("HOME", "/home/someone");
  // A relative XDG_CONFIG_HOME is passed over like an unset one, and the answer is then .config
  // below the HOME set above.
  for (const char* ignored : {"", "relative/cfg"}) {
    ScopedEnv config("XDG_CONFIG_HOME", ignored);
    EXPECT_EQ(mirvex::UserAppDataFolder(), "/home/someone/.config") << ignored;
  }
  ScopedEnv unset("XDG_CONFIG_HOME", nullptr);
  EXPECT_EQ(mirvex::UserAppDataFolder(), "/home/someone/.config");
}

// Entries are tried from left to right and relative ones skipped: "rel:/opt/a:/opt/b" gives
// /opt/a, while "a:b" has no absolute entry and falls back to /etc/xdg.
TEST(AppDataFolders, CommonFolderIsFirstAbsoluteConfigDir) {
  const struct {
    const char* dirs;
    const char* expected;
  } cases[] = {{nullptr, "/etc/xdg"}, {"", "/etc/xdg"}, {"rel:/opt/a:/opt/b", "/opt/a"}, {"/x", "/x"}, {"a:b", "/etc/xdg"}};
  for (const auto& c : cases) {
    ScopedEnv dirs("XDG_CONFIG_DIRS", c.dirs);
    EXPECT_EQ(mirvex::CommonAppDataFolder(), c.expected) << (c.dirs ? c.dirs : "(unset)");
  }
}

TEST(AppDataFolders, ProgramFilePathCanBeChosen) {
  std::string running = mirvex::ProgramFilePath();
  EXPECT_NE(running.find("platform_tests"), std::string::npos);
  mirvex::SetProgramFilePath("/opt/MirvexPlus_x64.exe");
  EXPECT_EQ(mirvex::ProgramFilePath(), "/opt/MirvexPlus_x64.exe");
  mirvex::SetProgramFilePath("");
  EXPECT_EQ(mirvex::ProgramFilePath(), running);
}

// A program file replaced or removed while it runs (a package upgrade) still
// names the program, so its settings stay where they were. The test runs a
// copy of itself that removes its own file and reports the path it sees.
TEST(AppDataFolders, ProgramFileRemovedWhileRunning) {
  // The started copy finds this variable set and takes this branch; without the return it would go
  // on to start a copy of its own.
  if (const char* report = std::getenv("MIRVEX_TEST_REMOVED_PROGRAM_REPORT")) {
    // The file has to be gone before the path is asked for: on Linux the /proc/self/exe link then
    // reads as the old path with " (deleted)" added, which must not reach the report.
    ASSERT_EQ(::unlink(std::getenv("MIRVEX_TEST_REMOVED_PROGRAM")), 0);
    WriteBytes(report, mirvex::ProgramFilePath());
    return;
  }
  TempDir dir;
  const std::string copy = dir.File("MirvexPlus_x64"), report = dir.File("report");
  WriteBytes(copy, ReadBytes("/proc/self/exe"));
  ASSERT_EQ(::chmod(copy.c_str(), 0700), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  // execl returns only on failure, and 127 tells the parent so; _exit leaves without running the
  // exit handlers inherited from the parent.
  if (pid == 0) {
    ::setenv("MIRVEX_TEST_REMOVED_PROGRAM", copy.c_str(), 1);
    ::setenv("MIRVEX_TEST_REMOVED_PROGRAM_REPORT", report.c_str(), 1);
    ::execl(copy.c_str(), copy.c_str(), "--gtest_filter=AppDataFolders.ProgramFileRemovedWhileRunning",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 127) GTEST_SKIP() << "the temporary folder does not run programs";
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadBytes(report), copy);
}
