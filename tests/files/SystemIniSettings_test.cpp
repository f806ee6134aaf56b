/*
 * Checks the small pieces of state kept in the ini files: the last filter and folder of a file
 * dialog, and the language setting. Dialog state is written under a section name and read back
 * into variables that keep their value when nothing is stored for the folder. The language is read
 * from the user's file first and from the all-users file when the user's entry is missing or too
 * short; writing goes to the user's file.
 */
#include "files/SystemIniSettings.h"

#include <string>

#include <gtest/gtest.h>

#include "files/CIniFile.h"
#include "IniTestFolders.h"
#include "util/StringHelpers.h"
#include "TestSupport.h"

using mirvex::test::IniTestFolders;
using mirvex::test::ReadBytes;
using mirvex::test::WriteBytes;

namespace {

TEST(SystemIniSettings, FileDialogState) {
  IniTestFolders folders;
  CIniFile ini;
  int filter = 0;
  std::string dir = "/start/";
  ReadFileDialogState(ini, "OpenShapeData", true, filter, dir);
  // Nothing is stored yet, so the filter becomes 1, whatever the variable held.
  EXPECT_EQ(filter, 1);
  EXPECT_EQ(dir, "/start/");  // no stored folder: unchanged

  std::string file = folders.User() + "/data.csv";
  WriteBytes(file, "1,2,3\n");
  WriteFileDialogState(ini, "OpenShapeData", true, 3, file);
  ReadFileDialogState(ini, "OpenShapeData", true, filter, dir);
  EXPECT_EQ(filter, 3);
  // Only the folder of the written file is kept, with a '/' at its end.
  EXPECT_EQ(dir, folders.User() + "/");

  // A save that failed: the nearest folder that exists, never a folder that
  // no dialog can open.
  WriteFileDialogState(ini, "SaveAnimationImage", false, 5, folders.User() + "/gone/deeper/out.png");
  ReadFileDialogState(ini, "SaveAnimationImage", false, filter, dir);
  // With false the filter is neither stored nor read: the 5 is dropped, and the 3 left in the
  // variable becomes 1.
  EXPECT_EQ(filter, 1);
  EXPECT_EQ(dir, folders.User() + "/");
  EXPECT_EQ(ini.GetString("SaveAnimationImage", "FilterIndex", "none"), "none");

  WriteFileDialogState(ini, "SaveAnimationImage", false, 1, folders.User() + "/");
  WriteFileDialogState(ini, "SaveAnimationImage", false, 1, "");  // keeps the folder
  ReadFileDialogState(ini, "SaveAnimationImage", false, filter, dir);
  EXPECT_EQ(dir, folders.User() + "/");
}

TEST(SystemIniSettings, LocalizationTypeFallsBackToAllUsersCopy) {
  IniTestFolders folders;
  // Neither file has an entry yet, so the result is empty.
  EXPECT_EQ(ReadLocalizationType(), "");
  std::string commonFolder = folders.Common() + "/MirvexPlus";
  ASSERT_TRUE(mirvex::EnsureFolder(commonFolder));
  WriteBytes(commonFolder + "/MirvexPlus_x64.ini", "[Setting]\nLocalizationType=English\n");
  EXPECT_EQ(ReadLocalizationType(), "English");
  CIniFile user;
  const struct {
    const char* stored;
    const char* read;
  } cases[] = {{"En", "English"}, {"J", "English"}, {"Jap", "Jap"}, {"日本語", "日本語"}, {"Japanese", "Japanese"}};
  // Entries of one or two characters count as missing and give the all-users value. From three
  // characters on the text is returned as it stands, even "Jap", which names no language in full.
  for (const auto& c : cases) {
    user.WriteString("Setting", "LocalizationType", c.stored);
    EXPECT_EQ(ReadLocalizationType(), c.read) << c.stored;
  }
  WriteLocalizationType(mirvex::Language::English);
  // This object was created before the write and not handed to it, yet it reads the new value.
  EXPECT_EQ(user.GetString("Setting", "LocalizationType", ""), "English");
  WriteLocalizationType(static_cast<mirvex::Language>(7));
  EXPECT_EQ(user.GetString("Setting", "LocalizationType", ""), "English");
  WriteLocalizationType(mirvex::Language::Japanese);
  EXPECT_EQ(user.GetString("Setting", "LocalizationType", ""), "Japanese");
  // The all-users copy is never written.
  EXPECT_EQ(ReadBytes(commonFolder + "/MirvexPlus_x64.ini"), "[Setting]\nLocalizationType=English\n");
}

}  // namespace
