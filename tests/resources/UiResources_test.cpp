#include "resources/UiResources.h"

#include <map>
#include <set>
#include <string>
#include <vector>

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
  const auto& english = mirvex::UiTextTable(mirvex::Language::English);
  const auto& japanese = mirvex::UiTextTable(mirvex::Language::Japanese);
  ASSERT_FALSE(english.empty());
  ASSERT_EQ(english.size(), japanese.size());
  for (const auto& [key, text] : english) {
    SCOPED_TRACE(key);
    ASSERT_EQ(japanese.count(key), 1u);
    EXPECT_FALSE(text.empty());
    EXPECT_FALSE(japanese.at(key).empty());
  }
}

// The placeholders of a text as printf reads them: plain "%s" and "%d"
// counted, "%N$s" by N; "%%" and a lone '%' are none.
struct Placeholders {
  int Strings = 0, Integers = 0;
  std::set<int> Positions;
  bool operator==(const Placeholders& o) const {
    return Strings == o.Strings && Integers == o.Integers && Positions == o.Positions;
  }
};

Placeholders Scan(const std::string& text) {
  Placeholders p;
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '%') continue;
    const char next = text[i + 1];
    if (next == '%') {
      ++i;
    } else if (next == 's') {
      ++p.Strings;
    } else if (next == 'd') {
      ++p.Integers;
    } else if (next >= '1' && next <= '9') {
      const size_t dollar = text.find("$s", i);
      if (dollar != std::string::npos) p.Positions.insert(std::stoi(text.substr(i + 1, dollar - i - 1)));
    }
  }
  return p;
}

// A translation keeps every value its text quotes: the same "%s" and "%d"
// in both languages, and the same numbered values, but where a language
// leaves a value out on purpose.
TEST(UiResources, BothLanguagesQuoteTheSameValues) {
  // The Japanese text leaves out the converter's detail (value 5).
  const std::map<std::string, std::set<int>> leftOut = {{"FailSettingBadValue", {5}}};
  const auto& english = mirvex::UiTextTable(mirvex::Language::English);
  const auto& japanese = mirvex::UiTextTable(mirvex::Language::Japanese);
  for (const auto& [key, text] : english) {
    SCOPED_TRACE(key);
    ASSERT_EQ(japanese.count(key), 1u);
    Placeholders en = Scan(text), ja = Scan(japanese.at(key));
    if (const auto it = leftOut.find(key); it != leftOut.end())
      for (int n : it->second) {
        EXPECT_EQ(en.Positions.count(n), 1u);
        en.Positions.erase(n);
      }
    EXPECT_TRUE(en == ja) << text << " | " << japanese.at(key);
  }
  EXPECT_EQ(Scan("100%% of %s: %d, %2$s %1$s").Strings, 1);
  EXPECT_EQ(Scan("100%% of %s: %d, %2$s %1$s").Positions, (std::set<int>{1, 2}));
}

// Values go in order, numbered ones where the text puts them; a value the
// text has no place for is dropped, a place without a value stays.
TEST(UiResources, FillTextPlacesTheValues) {
  EXPECT_EQ(mirvex::FillText("Graph%d of %s", {"3", "a%sb"}), "Graph3 of a%sb");
  EXPECT_EQ(mirvex::FillText("%3$sの%2$sの値 \"%1$s\"", {"v", "k", "[S]", "extra"}), "[S]のkの値 \"v\"");
  EXPECT_EQ(mirvex::FillText("[%] %s %s %4$s", {"x"}), "[%] x %s %4$s");
  EXPECT_EQ(mirvex::TextValueCount("the value \"%1$s\" (%5$s)"), 5u);
  EXPECT_EQ(mirvex::TextValueCount("%s and %d"), 2u);
  EXPECT_EQ(mirvex::UiText(mirvex::Language::Japanese, "LegendName", {"3"}), "凡例3");
}

// Messages of the graph, its windows and the link, filled in both languages
// as the program has always worded them.
TEST(UiResources, MessagesFillInBothLanguages) {
  using mirvex::Language;
  const struct {
    const char* key;
    std::vector<std::string> values;
    const char* english;
    const char* japanese;
  } cases[] = {
      {"PictureTooLarge", {"/p/big.png", "16384", "33554432"},
       "Image File Error: /p/big.png: the picture is larger than a texture may be (16384 pixels a side, 33554432 "
       "pixels in all)",
       "Image File Error: /p/big.png: 画像が大きすぎます (一辺16384画素、全体で33554432画素まで)"},
      {"SelectPointsDropped", {"2"}, "2 selected point(s) name data that does not exist and were left out",
       "選択点 2 個はデータにない点を指すため読みませんでした"},
      {"GroupName", {"12"}, "Graph12", "グラフ12"},
      {"LinkLoadFailed", {"/a b.csv"}, "The file could not be read: /a b.csv", "ファイルを読み込めませんでした: /a b.csv"},
      {"LinkSaveFailed", {"o.png"}, "The file could not be saved: o.png", "ファイルを保存できませんでした: o.png"},
      {"LinkSettingsFailed", {"s.txt"}, "The settings file could not be read: s.txt",
       "設定ファイルを読み込めませんでした: s.txt"},
      {"LinkNoSelection", {"l.csv"}, "No points are selected, so no list of selected points was saved: l.csv",
       "点が選択されていないため、選択点の一覧を保存しませんでした: l.csv"},
      {"LinkRequestFailed", {"unknown error"}, "The request of another program failed: unknown error",
       "他のプログラムからの要求を実行できませんでした: unknown error"},
      {"LinkUnavailable", {"no socket"}, "Other programs cannot drive this program: no socket",
       "他のプログラムからは操作できません: no socket"},
      {"DeleteQuestion", {"g 1"}, "Do you want to delete [g 1]", "[g 1] を削除しますか"},
      {"CsvCadUnreadable", {"p.dxf"}, "The CAD file can't be read: p.dxf", "CADファイルを読めません: p.dxf"},
      {"ModelExportPercent", {}, "[%]", "[%]"},
      {"PointListData", {}, "Data", "データ"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(mirvex::UiText(Language::English, c.key, c.values), c.english);
    EXPECT_EQ(mirvex::UiText(Language::Japanese, c.key, c.values), c.japanese);
  }
}

TEST(UiResources, LookupByLanguageAndMissingKeys) {
  EXPECT_EQ(mirvex::UiText(mirvex::Language::English, "LanguageChangeNotice"),
            "The language changes after restarting the application.");
  EXPECT_EQ(mirvex::UiText(mirvex::Language::Japanese, "LanguageChangeNotice"),
            "アプリケーションを再起動すると言語が変わります。");
  // Any language but 0 is Japanese.
  EXPECT_EQ(mirvex::UiText(static_cast<mirvex::Language>(7), "AboutCaption"), "バージョン情報");
  EXPECT_EQ(mirvex::UiText(mirvex::Language::English, "NoSuchKey"), "NoSuchKey");
  EXPECT_FALSE(mirvex::UiResource(mirvex::Language::English, "ribbon.txt").empty());
  EXPECT_FALSE(mirvex::UiResource(mirvex::Language::Japanese, "ribbon.txt").empty());
  EXPECT_TRUE(mirvex::UiResource(mirvex::Language::English, "missing.txt").empty());
}

// The text files of a language make one table: no key is in two of them,
// so no file's row hides another's.
TEST(UiResources, TextFilesShareNoKey) {
  for (const mirvex::Language language : {mirvex::Language::English, mirvex::Language::Japanese}) {
    size_t rows = 0;
    for (const char* name : mirvex::kUiTextFiles) {
      SCOPED_TRACE(name);
      const auto file = mirvex::ParseUiTexts(mirvex::UiResource(language, name));
      EXPECT_FALSE(file.empty());
      rows += file.size();
    }
    EXPECT_EQ(mirvex::UiTextTable(language).size(), rows);
  }
}

// The settings grids' texts come through the same lookup, texts with line
// breaks and those kept English in both languages included.
TEST(UiResources, GridTextsByLanguage) {
  using mirvex::Language;
  EXPECT_EQ(mirvex::UiText(Language::English, "DisplayOn"), "Display");
  EXPECT_EQ(mirvex::UiText(Language::Japanese, "DisplayOn"), "表示する");
  EXPECT_EQ(mirvex::UiText(Language::Japanese, "ImageOpenError"), "Image Open Error");
  EXPECT_EQ(mirvex::UiText(Language::Japanese, "ImageFileFilter"), mirvex::UiText(Language::English, "ImageFileFilter"));
  EXPECT_EQ(mirvex::UiText(Language::English, "RadiusAsScaleDesc"),
            "Specifies Whether The Bubble Radius Is The Same As The Scale\n*Invalid When Log Scale Is Selected");
  EXPECT_EQ(mirvex::UiText(Language::Japanese, "ScaleLogDesc"),
            "対数目盛にするか指定します\nゼロ以下のデータがある場合、選択できません");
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
