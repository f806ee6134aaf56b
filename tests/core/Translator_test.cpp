/*
 * Checks the table that turns English interface texts into Japanese and the choice of language
 * that goes with it. BuildTable fills the table from the two languages' text resources, and
 * TranslateText looks a text up in it according to the Language member. Further tests compare the
 * table with the resources and with the literals found in the program's sources. The last two
 * cover loading and saving the language, where the user's INI file comes first, then the all-users
 * file, then the locale variables.
 */
#include "core/Translator.h"

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "files/CIniFile.h"
#include "resources/UiResources.h"
#include "IniTestFolders.h"
#include "TestSupport.h"

using mirvex::test::IniTestFolders;
using mirvex::test::ScopedEnv;
using mirvex::test::WriteBytes;
using mirvex::Language;

namespace {

constexpr Language E = Language::English, J = Language::Japanese;
// No language: shows that the call set one.
constexpr Language kUnset = static_cast<Language>(-1);

TEST(Translator, LookupIsExactAndOnlyInJapanese) {
  Translator t;
  EXPECT_EQ(t.TranslateText("Open"), "Open");  // empty table
  t.BuildTable();
  t.Language = mirvex::Language::Japanese;
  // A text must match exactly: "open" and "Open " differ from "Open" in case or by a space and
  // come back unchanged, as does "Open Error", which has no row.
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
               {"Are you sure you want to initialize?", "初期化をしますか？"},
               {"The setting of custom section (specified 3 points) is invalid", "任意断面（３点指定）の設定が不正です"},
               {"Open Error", "Open Error"},
               {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(t.TranslateText(c.english), c.shown) << c.english;
  t.Language = mirvex::Language::English;
  // The table is still filled here, so it is the language that makes each text come back as it is.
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
    // Bytes of 0x80 and above occur in UTF-8 just in non-ASCII characters. The cast is needed
    // because a plain char may be signed, and such bytes would then be negative.
    EXPECT_TRUE(std::any_of(japanese.begin(), japanese.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        << english;
    // Everything from the first bar on must be the same in both texts, for example "|*.csv|",
    // since that part is the filter's patterns. The assertion on shownBar comes first because
    // substr would throw for a bar that was not found.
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

// The two languages' files name the same rows, and no two rows share an
// English text, so every row of either file is one row of the table.
TEST(Translator, BothLanguagesGiveEveryRow) {
  const auto english = mirvex::ParseUiTexts(mirvex::UiResource(E, "translations.txt"));
  const auto japanese = mirvex::ParseUiTexts(mirvex::UiResource(J, "translations.txt"));
  ASSERT_FALSE(english.empty());
  std::set<std::string> englishKeys, japaneseKeys, texts;
  for (const auto& row : english) englishKeys.insert(row.first), texts.insert(row.second);
  for (const auto& row : japanese) japaneseKeys.insert(row.first);
  EXPECT_EQ(englishKeys, japaneseKeys);
  // The table is keyed by the English text, so two rows sharing one would collapse into a single
  // entry. The set of texts would then be smaller than the list.
  EXPECT_EQ(texts.size(), english.size());
  Translator t;
  t.BuildTable();
  EXPECT_EQ(t.Table.size(), english.size());
}

// Every fixed text the program hands to the translator has a row: the
// literals of Translate(...) and TranslateText(...) calls in app/.
TEST(Translator, EveryTextTheProgramTranslatesHasARow) {
  Translator t;
  t.BuildTable();
  // Matches calls whose whole argument is one string literal, and allows escaped characters inside
  // it. Calls with a variable or with several joined literals are passed over.
  const std::regex call(R"re(Translate(?:Text)?\("((?:[^"\\]|\\.)*)"\))re");
  int found = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(MIRVEX_SOURCE_DIR) + "/app")) {
    if (entry.path().extension() != ".cpp") continue;
    const std::string text = mirvex::test::ReadBytes(entry.path().string());
    for (auto it = std::sregex_iterator(text.begin(), text.end(), call); it != std::sregex_iterator(); ++it) {
      std::string literal = (*it)[1];
      // Undoes the escapes as the compiler would for these texts: backslash and n become a line
      // break, any other pair its second character. Moving on by one after each replacement keeps
      // a backslash that came from an escaped one from being taken as a new escape.
      for (size_t at = 0; (at = literal.find('\\', at)) != std::string::npos; ++at)
        literal.replace(at, 2, literal[at + 1] == 'n' ? "\n" : literal.substr(at + 1, 1));
      ++found;
      EXPECT_EQ(t.Table.count(literal), 1u) << entry.path().filename() << ": " << literal;
    }
  }
  // Guards against a pattern or folder that finds nothing, with which the loop above would pass
  // without checking a text.
  EXPECT_GT(found, 10);
}

TEST(Translator, LanguageFromUserThenAllUsersFile) {
  IniTestFolders folders;
  Translator t;
  // Neither file: the user's locale decides, LC_ALL before LC_MESSAGES before LANG.
  const struct {
    const char *all, *messages, *lang;
    Language language;
  } locales[] = {{"", "", "ja_JP.UTF-8", J}, {"", "", "C", E},          {"", "", "", E},
                 {"", "", "de_DE.UTF-8", E}, {"", "ja_JP", "en_US", J}, {"C", "ja_JP", "ja_JP", E},
                 {"ja", "", "en_US.UTF-8", J}};
  for (const auto& c : locales) {
    ScopedEnv all("LC_ALL", c.all), messages("LC_MESSAGES", c.messages), lang("LANG", c.lang);
    Language language = kUnset;
    t.LoadLocalizationType(language);
    EXPECT_EQ(language, c.language) << c.all << "/" << c.messages << "/" << c.lang;
  }
  Language language = E;

  CIniFile user;
  std::string commonFolder = folders.Common() + "/MirvexPlus";
  ASSERT_TRUE(mirvex::EnsureFolder(commonFolder));
  WriteBytes(commonFolder + "/MirvexPlus_x64.ini", "[Setting]\nLocalizationType=ENGLISH\n");
  // Case does not matter, but the whole word does: "Englishx" is not taken as English. A longer
  // unknown word such as "Deutsch" gives Japanese rather than the all-users value.
  const struct {
    const char* user;
    Language language;
  } cases[] = {{"english", E}, {"English", E}, {"Japanese", J}, {"Deutsch", J},
               {"En", E},       // ignored: the all-users value decides
               {"", E},         {"Englishx", J}};
  for (const auto& c : cases) {
    user.WriteString("Setting", "LocalizationType", c.user);
    language = kUnset;
    t.LoadLocalizationType(language);
    EXPECT_EQ(language, c.language) << c.user;
  }
}

TEST(Translator, SaveWritesUserFileOnly) {
  IniTestFolders folders;
  Translator t;
  Language language = kUnset;
  t.SaveLocalizationType(E);
  t.LoadLocalizationType(language);
  EXPECT_EQ(language, E);
  t.SaveLocalizationType(J);
  t.LoadLocalizationType(language);
  EXPECT_EQ(language, J);
  EXPECT_EQ(CIniFile().GetString("Setting", "LocalizationType", ""), "Japanese");
  // A value that is neither language is stored as English. Japanese was saved just before, so the
  // change is visible.
  t.SaveLocalizationType(static_cast<Language>(5));
  EXPECT_EQ(CIniFile().GetString("Setting", "LocalizationType", ""), "English");
}

}  // namespace
