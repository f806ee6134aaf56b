#include "core/Translator.h"

#include <algorithm>
#include <filesystem>
#include <regex>

#include <gtest/gtest.h>

#include "files/CIniFile.h"
#include "IniTestFolders.h"
#include "TestSupport.h"

using mirvex::test::IniTestFolders;
using mirvex::test::ScopedEnv;
using mirvex::test::WriteBytes;

namespace {

TEST(Translator, LookupIsExactAndOnlyInJapanese) {
  Translator t;
  EXPECT_EQ(t.TranslateText("Open"), "Open");  // empty table
  t.BuildTable();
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
  const auto first = t.Table;
  t.BuildTable();  // refilled, not doubled
  EXPECT_EQ(t.Table, first);
}

// Every row is a translation: both texts given, the Japanese one not the
// English one again and holding Japanese characters, a dialog filter's
// patterns and a text's line breaks kept.
TEST(Translator, EveryRowIsATranslationThatKeepsPatternsAndLineBreaks) {
  Translator t;
  t.BuildTable();
  ASSERT_FALSE(t.Table.empty());
  for (const auto& [english, japanese] : t.Table) {
    EXPECT_FALSE(english.empty());
    EXPECT_FALSE(japanese.empty()) << english;
    EXPECT_NE(japanese, english);
    EXPECT_TRUE(std::any_of(japanese.begin(), japanese.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        << english;
    const size_t bar = english.find('|');
    if (bar != std::string::npos) {
      const size_t shownBar = japanese.find('|');
      ASSERT_NE(shownBar, std::string::npos) << english;
      EXPECT_EQ(japanese.substr(shownBar), english.substr(bar)) << english;
    }
    EXPECT_EQ(std::count(japanese.begin(), japanese.end(), '\n'), std::count(english.begin(), english.end(), '\n'))
        << english;
  }
}

// Every fixed text the program hands to the translator has a row: the
// literals of Translate(...) and TranslateText(...) calls in app/.
TEST(Translator, EveryTextTheProgramTranslatesHasARow) {
  Translator t;
  t.BuildTable();
  const std::regex call(R"re(Translate(?:Text)?\("((?:[^"\\]|\\.)*)"\))re");
  int found = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(MIRVEX_SOURCE_DIR) + "/app")) {
    if (entry.path().extension() != ".cpp") continue;
    const std::string text = mirvex::test::ReadBytes(entry.path().string());
    for (auto it = std::sregex_iterator(text.begin(), text.end(), call); it != std::sregex_iterator(); ++it) {
      std::string literal = (*it)[1];
      for (size_t at = 0; (at = literal.find('\\', at)) != std::string::npos; ++at)
        literal.replace(at, 2, literal[at + 1] == 'n' ? "\n" : literal.substr(at + 1, 1));
      ++found;
      EXPECT_EQ(t.Table.count(literal), 1u) << entry.path().filename() << ": " << literal;
    }
  }
  EXPECT_GT(found, 10);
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
