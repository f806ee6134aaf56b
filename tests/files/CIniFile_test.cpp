/*
 * Checks where an ini file is placed and how its typed values are written, parsed and defaulted.
 * Each test creates an IniTestFolders object before any CIniFile, and the expected paths are built
 * from the folders it supplies. Values enter through the Write methods or as raw bytes put at
 * GetPath(), and come back through the typed getters. A missing key gives the caller's default,
 * while a key with junk text mostly gives zero or the part that could be read.
 */
#include "files/CIniFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "IniTestFolders.h"
#include "TestSupport.h"

using mirvex::test::IniTestFolders;
using mirvex::test::ReadBytes;
using mirvex::test::WriteBytes;

namespace {

// A missing path counts as no folder: stat() fails first, so the unfilled st is not read.
bool IsFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder name stops at the first '_' or '.', while the file name loses only its extension:
// "MirvexPlus_Demo_2" gives folder "MirvexPlus" but file "MirvexPlus_Demo_2.ini".
TEST(CIniFile, PathFollowsProgramFileName) {
  const struct {
    const char* program;
    const char* folder;
    const char* file;
  } cases[] = {{"/opt/MirvexPlus_x64.exe", "MirvexPlus", "MirvexPlus_x64.ini"},
               {"/opt/MirvexPlus", "MirvexPlus", "MirvexPlus.ini"},
               {"/opt/MirvexPlus_Demo_2", "MirvexPlus", "MirvexPlus_Demo_2.ini"},
               {"/opt/Viewer.bin", "Viewer", "Viewer.ini"}};
  for (const auto& c : cases) {
    IniTestFolders folders(c.program);
    CIniFile user;
    EXPECT_EQ(user.GetFolderName(), c.folder);
    EXPECT_EQ(user.GetPath(), folders.User() + "/" + c.folder + "/" + c.file);
    // Nothing has been written yet, so the user folder must come from constructing the object or
    // asking for its path.
    EXPECT_TRUE(IsFolder(folders.User() + "/" + c.folder));
    CIniFile common(1);
    EXPECT_EQ(common.GetPath(), folders.Common() + "/" + c.folder + "/" + c.file);
    EXPECT_FALSE(IsFolder(folders.Common() + "/" + c.folder));  // never created: only read
  }
}

TEST(CIniFile, MissingConfigHomeIsCreated) {
  IniTestFolders folders;
  // Declared before ini so that the variable is already set when the constructor runs and is
  // released only after ini is gone.
  mirvex::test::ScopedEnv config("XDG_CONFIG_HOME", (folders.User() + "/new").c_str());
  CIniFile ini;
  ini.WriteInt("S", "k", 7);
  EXPECT_EQ(ini.GetInt("S", "k", 0), 7);
  EXPECT_EQ(ini.GetPath(), folders.User() + "/new/MirvexPlus/MirvexPlus_x64.ini");
}

TEST(CIniFile, OtherLocationHasNoFile) {
  IniTestFolders folders;
  CIniFile ini(2);
  EXPECT_EQ(ini.GetPath(), "");
  // With an empty path the write is dropped, so the read below gives its default 3 and not 7.
  ini.WriteInt("S", "k", 7);
  EXPECT_EQ(ini.GetInt("S", "k", 3), 3);
}

TEST(CIniFile, MissingKeysGiveDefaultsAfterTheirTextForm) {
  IniTestFolders folders;
  CIniFile ini;
  EXPECT_EQ(ini.GetString("S", "k", "text"), "text");
  EXPECT_EQ(ini.GetInt("S", "k", -12), -12);
  EXPECT_TRUE(ini.GetBool("S", "k", true));
  EXPECT_FALSE(ini.GetBool("S", "k", false));
  // The default goes through "%.5f" like a stored value.
  EXPECT_DOUBLE_EQ(ini.GetDouble("S", "k", 2.1234567), 2.12346);
  auto v = ini.GetVector3("S", "k", 0.5, 0.25, 1.0);
  EXPECT_DOUBLE_EQ(v[0], 0.5);
  EXPECT_DOUBLE_EQ(v[1], 0.25);
  EXPECT_DOUBLE_EQ(v[2], 1.0);
}

TEST(CIniFile, WritesReadBack) {
  IniTestFolders folders;
  CIniFile ini;
  ini.WriteInt("System", "TimeStep", -42);
  ini.WriteBool("System", "Flag", true);
  ini.WriteDouble("DrawData", "KeySettingRotateDelta", 2.5);
  ini.WriteVector3("DrawSelect", "LineColor", 0.1, 0.2, 0.3);
  ini.WriteString("Setting", "LocalizationType", "English");
  // Sections stand in order of first write with a blank line between them. Doubles get five
  // decimals, vector parts six.
  EXPECT_EQ(ReadBytes(ini.GetPath()),
            "[System]\nTimeStep=-42\nFlag=1\n\n[DrawData]\nKeySettingRotateDelta=2.50000\n\n"
            "[DrawSelect]\nLineColor=0.100000,0.200000,0.300000\n\n[Setting]\nLocalizationType=English\n");
  CIniFile again;
  // Lower-case names find the mixed-case entries, so lookup ignores case for both section and key.
  EXPECT_EQ(again.GetInt("system", "timestep", 0), -42);
  EXPECT_TRUE(again.GetBool("System", "Flag", false));
  EXPECT_DOUBLE_EQ(again.GetDouble("DrawData", "KeySettingRotateDelta", 0), 2.5);
  auto v = again.GetVector3("DrawSelect", "LineColor", 0, 0, 0);
  EXPECT_DOUBLE_EQ(v[1], 0.2);
}

// Hand-edited values of the wrong form.
TEST(CIniFile, JunkValues) {
  IniTestFolders folders;
  CIniFile ini;
  WriteBytes(ini.GetPath(),
             "[S]\nint=12abc\nneg= -7 \nword=abc\nhuge=99999999999\nbool=2\nboolword=yes\n"
             "dbl=1.5e1x\ndblword=x1\ncomma=1,5\n"
             "two=1,2\nfour=1,2,3,4\nloose=,1,,2,3,\nbad3=a,b,c\n"
             "nan=nan\ninf=-inf\noverflow=1e999\nnan3=1,nan,1e999\nlong=" +
                 std::string(300, 'x') + "\n");
  EXPECT_EQ(ini.GetInt("S", "int", 5), 12);
  EXPECT_EQ(ini.GetInt("S", "neg", 5), -7);
  // The key exists, so text without digits counts as 0; the default 5 is for missing keys only.
  EXPECT_EQ(ini.GetInt("S", "word", 5), 0);
  // Too large for an int: the value stops at the upper limit instead of wrapping.
  EXPECT_EQ(ini.GetInt("S", "huge", 5), 2147483647);
  EXPECT_TRUE(ini.GetBool("S", "bool", false));
  EXPECT_FALSE(ini.GetBool("S", "boolword", true));
  EXPECT_DOUBLE_EQ(ini.GetDouble("S", "dbl", 0), 15.0);
  EXPECT_DOUBLE_EQ(ini.GetDouble("S", "dblword", 3), 0.0);
  EXPECT_DOUBLE_EQ(ini.GetDouble("S", "comma", 3), 1.0);  // '.' is the decimal point
  // A vector needs exactly three parts. Two or four give the whole default, not a partly filled
  // result.
  for (const char* key : {"two", "four", "comma"}) {
    auto v = ini.GetVector3("S", key, 7, 8, 9);
    EXPECT_EQ(v, (std::array<double, 3>{7, 8, 9})) << key;
  }
  // Empty parts are skipped before counting, so ",1,,2,3," still has three.
  EXPECT_EQ(ini.GetVector3("S", "loose", 7, 8, 9), (std::array<double, 3>{1, 2, 3}));
  // Three parts are present, so the count passes and each word converts to 0 on its own.
  EXPECT_EQ(ini.GetVector3("S", "bad3", 7, 8, 9), (std::array<double, 3>{0, 0, 0}));
  // Values that are no finite number are malformed numbers too.
  for (const char* key : {"nan", "inf", "overflow"}) EXPECT_EQ(ini.GetDouble("S", key, 3), 0.0) << key;
  EXPECT_EQ(ini.GetVector3("S", "nan3", 7, 8, 9), (std::array<double, 3>{1, 0, 0}));
  EXPECT_EQ(ini.GetString("S", "long", ""), std::string(259, 'x'));
}

TEST(CIniFile, StringLimitCountsCharacters) {
  IniTestFolders folders;
  CIniFile ini;
  std::string kana;
  for (int i = 0; i < 300; ++i) kana += "グ";
  // Each kana takes three bytes in UTF-8, so 259 characters are 777 bytes. A limit of 259 bytes
  // would cut inside the 87th character.
  ini.WriteString("S", "k", kana);
  std::string read = ini.GetString("S", "k", "");
  EXPECT_EQ(read.size(), 259u * 3);
}

}  // namespace
