#include "resources/UiResources.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(UiResources, TextRowsSkipCommentsAndKeepTheTextWhole) {
  const auto rows = mirvex::ParseUiTexts(
      "# a comment = not a row\n"
      "\n"
      "  Plain =  two words  \r\n"
      "Equals = a = b\n"
      "Lines = first\\nsecond \\\\n\n"
      "NoSeparator\n"
      "Empty =\n");
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows.at("Plain"), "two words");
  EXPECT_EQ(rows.at("Equals"), "a = b");
  EXPECT_EQ(rows.at("Lines"), "first\nsecond \\n");
  EXPECT_EQ(rows.at("Empty"), "");
}

TEST(UiResources, BothLanguagesHaveTheSameKeysAndNoEmptyText) {
  const auto& english = mirvex::UiTextTable(0);
  const auto& japanese = mirvex::UiTextTable(1);
  ASSERT_FALSE(english.empty());
  ASSERT_EQ(english.size(), japanese.size());
  for (const auto& [key, text] : english) {
    SCOPED_TRACE(key);
    ASSERT_EQ(japanese.count(key), 1u);
    EXPECT_FALSE(text.empty());
    EXPECT_FALSE(japanese.at(key).empty());
  }
}

TEST(UiResources, LookupByLanguageAndMissingKeys) {
  EXPECT_EQ(mirvex::UiText(0, "LanguageChangeNotice"), "The language changes after restarting the application.");
  EXPECT_EQ(mirvex::UiText(1, "LanguageChangeNotice"), "アプリケーションを再起動すると言語が変わります。");
  // Any language but 0 is Japanese.
  EXPECT_EQ(mirvex::UiText(7, "AboutCaption"), "バージョン情報");
  EXPECT_EQ(mirvex::UiText(0, "NoSuchKey"), "NoSuchKey");
  EXPECT_FALSE(mirvex::UiResource(0, "ribbon.txt").empty());
  EXPECT_FALSE(mirvex::UiResource(1, "ribbon.txt").empty());
  EXPECT_TRUE(mirvex::UiResource(0, "missing.txt").empty());
}

TEST(UiResources, LinesSplitIntoTrimmedFields) {
  const auto rows = mirvex::SplitResourceLines("# c\n a | 1 |  x y \n\nb|2\n", '|');
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"a", "1", "x y"}));
  EXPECT_EQ(rows[1], (std::vector<std::string>{"b", "2"}));
  const auto limited = mirvex::SplitResourceLines("k = a = b", '=', 2);
  EXPECT_EQ(limited[0], (std::vector<std::string>{"k", "a = b"}));
}

}  // namespace
