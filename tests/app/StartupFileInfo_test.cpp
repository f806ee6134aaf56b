#include "app/StartupFileInfo.h"
#include "files/SettingText.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace {

using mirvex::test::TempDir;
using mirvex::test::WriteBytes;

std::string Lines(int count, const std::string& text) {
  std::string out;
  for (int i = 0; i < count; ++i) out += text + "\n";
  return out;
}

// Kinds by extension, and by the first section line of other files.
TEST(StartupFileInfo, ClassifiesByExtensionThenByFirstSectionLine) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string bytes;
    int kind;
  };
  const std::vector<Case> cases = {
      {"RUN.CSV", "[CommandLine]\nGraphFileName=a.csv\n", 1},  // a key file named .csv is data
      {"graph.Mirvex", "", 1},
      {"picture.JPEG", "", 2},
      {"run.tif", "II*\0binary", 0},  // TIFF is no image here; no section line
      {"look.MirvexSetting", "", 3},
      {"settings.ini", "\n\n[GraphDraw]\nDrawFlg=1\n", 3},
      {"blank.txt", "[CommandLine] \nGraphFileName=a.csv\n", 3},  // not the exact section name
      {"nine.txt", Lines(9, "x") + "[CommandLine]\n", 4},
      {"ten.txt", Lines(10, "x") + "[CommandLine]\n", 0},
      {"empty lines.txt", Lines(30, "") + "\r\n[CommandLine]\r\n", 4},  // empty lines do not count
      {"keys.ini", "[CommandLine]\n", 4},
      {"plain", "no sections here\n", 0},
      {"empty", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File(c.name);
    WriteBytes(path, c.bytes);
    StartupFileInfo info(path);
    EXPECT_TRUE(info.ClassifyStartupFile());
    EXPECT_EQ(info.StartupFileKind, c.kind);
  }
  // Only an unknown extension is opened: a missing data file still
  // classifies, a missing or unreadable other file does not.
  StartupFileInfo missingData(dir.File("gone.stl"));
  EXPECT_TRUE(missingData.ClassifyStartupFile());
  EXPECT_EQ(missingData.StartupFileKind, 1);
  for (const std::string& path : {dir.File("gone.txt"), dir.Path()}) {
    StartupFileInfo info(path);
    EXPECT_FALSE(info.ClassifyStartupFile());
    EXPECT_EQ(info.StartupFileKind, 0);
  }
}

TEST(StartupFileInfo, KeysAreTakenAsWrittenFromEveryKeySection) {
  TempDir dir;
  const std::string path = dir.File("job.txt");
  const std::string longValue(512, 'a');
  WriteBytes(path,
             "[CommandLine]\r\n"
             "GraphFileName = spaced.csv\r\n"          // key "GraphFileName ": not recognised
             "SettingFileName=first.txt\r\n"
             "SettingFileName=look=2.txt\r\n"          // later line wins; split at the first '='
             "BackGroundImageFileName=" + longValue + "\r\n"  // 512 characters: kept whole
             "OutputImageFileName= out.png\r\n"        // value kept with its blank
             "graphfilename=lower.csv\r\n"             // keys are case-sensitive
             "=value\r\nno equals sign\r\n"
             "[Other]\r\nGraphFileName=other.csv\r\n"  // other sections are ignored
             "[CommandLine]\r\nGraphFileName=\x8f\x6f\x97\xcd.csv\r\n");  // CP932 "出力"
  StartupFileInfo info(path);
  ASSERT_TRUE(info.ClassifyStartupFile());
  EXPECT_EQ(info.StartupFileKind, 4);
  EXPECT_EQ(info.GraphFileName, "出力.csv");
  EXPECT_EQ(info.SettingFileName, "look=2.txt");
  EXPECT_EQ(info.BackGroundImageFileName, longValue);
  EXPECT_EQ(info.OutputImageFileName, " out.png");
  EXPECT_FALSE(info.ApplicationCloseFlg);
  EXPECT_EQ(info.RefusedLine, 0);  // lines without a key are no key lines

  // A key line too long to be read marks the file, at its line.
  WriteBytes(path, "[CommandLine]\n\nGraphFileName=a.csv\nOutputImageFileName=" +
                       std::string(kSettingValueChars + 1, 'o') + "\n" + std::string(600, 'K') + "=1\n");
  ASSERT_TRUE(info.ClassifyStartupFile());
  EXPECT_EQ(info.StartupFileKind, 4);
  EXPECT_EQ(info.GraphFileName, "a.csv");
  EXPECT_EQ(info.RefusedLine, 4);
  WriteBytes(path, "[CommandLine]\n" + std::string(600, 'K') + "=1\n");
  ASSERT_TRUE(info.ClassifyStartupFile());
  EXPECT_EQ(info.RefusedLine, 2);
  // A file that is a settings file gives no keys.
  WriteBytes(path, "[GraphDraw]\n[CommandLine]\nGraphFileName=a.csv\n");
  ASSERT_TRUE(info.ClassifyStartupFile());
  EXPECT_EQ(info.StartupFileKind, 3);
  EXPECT_EQ(info.GraphFileName, "");
}

// The C library's integer reading of the value decides.
TEST(StartupFileInfo, CloseFlagIsTheIntegerOne) {
  TempDir dir;
  const std::string path = dir.File("job.txt");
  const std::vector<std::pair<const char*, bool>> cases = {
      {"1", true}, {"01", true}, {"1.5", true}, {" 1", true}, {"+1", true},
      {"true", false}, {"2", false}, {"0", false}, {"", false}, {"11", false}, {"99999999999999999999", false},
  };
  for (const auto& [value, closes] : cases) {
    SCOPED_TRACE(value);
    WriteBytes(path, std::string("[CommandLine]\nApplicationCloseFlg=") + value + "\n");
    StartupFileInfo info(path);
    ASSERT_TRUE(info.ClassifyStartupFile());
    EXPECT_EQ(info.ApplicationCloseFlg, closes);
  }
}

}  // namespace
