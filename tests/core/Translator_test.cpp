#include "core/Translator.h"

#include <gtest/gtest.h>

#include "files/CIniFile.h"
#include "IniTestFolders.h"
#include "TestSupport.h"

using mirvex::test::IniTestFolders;
using mirvex::test::ScopedEnv;
using mirvex::test::WriteBytes;

namespace {

TEST(Translator, TableRowsAndLookup) {
  Translator t;
  EXPECT_EQ(t.TranslateText("Open"), "Open");  // empty table
  t.BuildTable();
  EXPECT_EQ(t.Table.size(), 43u);
  t.Language = 1;
  const struct {
    const char* english;
    const char* shown;
  } cases[] = {{"Open", "開く"},
               {"open", "open"},
               {"Open ", "Open "},
               {"Graph", "グラフ"},
               {"Point Data File (*.csv)|*.csv|", "点データファイル (*.csv)|*.csv|"},
               {"No memo have been entered. \nAre you sure you want to delete it?",
                "メモが入力されていません。\n削除しますか？"},
               {"Do you want to delete the selected data?", "選択したデータを削除しますか"},
               {"Open Error", "Open Error"},
               {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(t.TranslateText(c.english), c.shown) << c.english;
  t.Language = 0;
  for (const auto& row : t.Table) EXPECT_EQ(t.TranslateText(row.first), row.first);
  t.BuildTable();  // refilled, not doubled
  EXPECT_EQ(t.Table.size(), 43u);
}

TEST(Translator, LanguageFromUserThenAllUsersFile) {
  IniTestFolders folders;
  Translator t;
  // Neither file: the user's locale decides, LC_ALL before LC_MESSAGES before LANG.
  const struct {
    const char *all, *messages, *lang;
    int language;
  } locales[] = {{"", "", "ja_JP.UTF-8", 1}, {"", "", "C", 0},          {"", "", "", 0},
                 {"", "", "de_DE.UTF-8", 0}, {"", "ja_JP", "en_US", 1}, {"C", "ja_JP", "ja_JP", 0},
                 {"ja", "", "en_US.UTF-8", 1}};
  for (const auto& c : locales) {
    ScopedEnv all("LC_ALL", c.all), messages("LC_MESSAGES", c.messages), lang("LANG", c.lang);
    int language = -1;
    t.LoadLocalizationType(language);
    EXPECT_EQ(language, c.language) << c.all << "/" << c.messages << "/" << c.lang;
  }
  int language = 0;

  CIniFile user;
  std::string commonFolder = folders.Common() + "/MirvexPlus";
  ASSERT_TRUE(mirvex::EnsureFolder(commonFolder));
  WriteBytes(commonFolder + "/MirvexPlus_x64.ini", "[Setting]\nLocalizationType=ENGLISH\n");
  const struct {
    const char* user;
    int language;
  } cases[] = {{"english", 0}, {"English", 0}, {"Japanese", 1}, {"Deutsch", 1},
               {"En", 0},       // ignored: the all-users value decides
               {"", 0},         {"Englishx", 1}};
  for (const auto& c : cases) {
    user.WriteString("Setting", "LocalizationType", c.user);
    language = -1;
    t.LoadLocalizationType(language);
    EXPECT_EQ(language, c.language) << c.user;
  }
}

TEST(Translator, SaveWritesUserFileOnly) {
  IniTestFolders folders;
  Translator t;
  int language = -1;
  t.SaveLocalizationType(0);
  t.LoadLocalizationType(language);
  EXPECT_EQ(language, 0);
  t.SaveLocalizationType(1);
  t.LoadLocalizationType(language);
  EXPECT_EQ(language, 1);
  EXPECT_EQ(CIniFile().GetString("Setting", "LocalizationType", ""), "Japanese");
  t.SaveLocalizationType(5);
  EXPECT_EQ(CIniFile().GetString("Setting", "LocalizationType", ""), "English");
}

}  // namespace
