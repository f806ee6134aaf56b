/*
 * Checks that the English and Japanese tables agree in their keys, that the language value picks
 * the table, and how the parser splits raw lines into keys and texts.
 */
#include "settings_grid/GridTextTable.h"

#include <gtest/gtest.h>

namespace {

TEST(GridTextTable, BothLanguagesHoldTheSameKeysWithTexts) {
  const GridTextTable en(mirvex::Language::English), ja(mirvex::Language::Japanese);
  // Without this an empty table would skip the loop and pass unchecked.
  ASSERT_FALSE(en.All().empty());
  EXPECT_EQ(en.All().size(), ja.All().size());
  for (const auto& [key, text] : en.All()) {
    // Text gives a missing key back as its own text, so the check for a non-empty text can't
    // notice a gap; Has can.
    EXPECT_TRUE(ja.Has(key)) << key;
    EXPECT_FALSE(text.empty()) << key;
    EXPECT_FALSE(ja.Text(key).empty()) << key;
  }
}

TEST(GridTextTable, LanguageChoosesTheTable) {
  EXPECT_EQ(GridTextTable(mirvex::Language::English).Text("DisplayOn"), "Display");
  EXPECT_EQ(GridTextTable(mirvex::Language::Japanese).Text("DisplayOn"), "表示する");
  EXPECT_EQ(GridTextTable(static_cast<mirvex::Language>(2)).Text("DisplayOn"), "Display");  // any value but 1 is English
  // Texts the Part keeps English in both languages.
  EXPECT_EQ(GridTextTable(mirvex::Language::Japanese).Text("ImageOpenError"), "Image Open Error");
  EXPECT_EQ(GridTextTable(mirvex::Language::Japanese).Text("ImageFileFilter"), GridTextTable(mirvex::Language::English).Text("ImageFileFilter"));
  // A missing key shows itself.
  EXPECT_EQ(GridTextTable(mirvex::Language::English).Text("NoSuchKey"), "NoSuchKey");
}

TEST(GridTextTable, ParsesKeyTabTextLines) {
  // Four entries remain: the comment, the blank line and the line without a tab are dropped. Only
  // the first tab splits.
  const auto texts = ParseGridTexts("# comment\nA\tone two\r\nB\t\nnotab\n\nC\ta\tb\nD\tup\\ndown\\n\n");
  EXPECT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts.at("D"), "up\ndown\n");
  EXPECT_EQ(texts.at("A"), "one two");
  EXPECT_EQ(texts.at("B"), "");
  EXPECT_EQ(texts.at("C"), "a\tb");
}

}  // namespace
