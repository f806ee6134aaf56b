#include "AppDataFolders.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

using mirvex::test::ScopedEnv;

TEST(AppDataFolders, UserFolderFollowsXdgConfigHome) {
  {
    ScopedEnv config("XDG_CONFIG_HOME", "/tmp/cfg");
    EXPECT_EQ(mirvex::UserAppDataFolder(), "/tmp/cfg");
  }
  ScopedEnv home("HOME", "/home/someone");
  for (const char* ignored : {"", "relative/cfg"}) {
    ScopedEnv config("XDG_CONFIG_HOME", ignored);
    EXPECT_EQ(mirvex::UserAppDataFolder(), "/home/someone/.config") << ignored;
  }
  ScopedEnv unset("XDG_CONFIG_HOME", nullptr);
  EXPECT_EQ(mirvex::UserAppDataFolder(), "/home/someone/.config");
}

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
