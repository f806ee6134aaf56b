// The scale pages (general, X/Y/Z axis, planes) and the legend pages
// (general, reference and detail colours) over a core read from a small
// settings text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>

#include "GridLayout.h"
#include "GridTestHost.h"
#include "platform/NumberText.h"
#include "settings_grid/CSettingPropertyGridCtrl.h"

namespace {

using mirvex::FormatC;
using mirvex::test::GridTestHost;
using mirvex::test::Layout;
using mirvex::test::LayoutCase;

// The text sets up the odd states that the later tests rely on. X is scaled by hand and by
// interval, while Y is auto-scaled with a fractional count. The label font is one that the font
// combo does not list, and the YZ plane has type 7, which matches none of the three options. Keys
// left out show their defaults, such as Size on the Y axis, which appears as 100.
const char* const kScaleSettingsText =
    "[ScaleDraw]\n"
    "DrawFlg=1\n"
    "SameDataScaleFlg=0\n"
    "ValueFontName=Grid Sans\n"
    "ValueFontSize=9\n"
    "ValueFontColor=0.5 0.5 0.5\n"
    "LabelFontName=Uninstalled Sans\n"
    "LabelFontSize=14\n"
    "LabelFontColor=0.2 0.4 0.6\n"
    "UnitFontName=Grid Serif\n"
    "UnitFontSize=8\n"
    "UnitFontColor=1 0 0\n"
    "[ScaleX]\n"
    "ScaleMin=0\n"
    "ScaleMax=10\n"
    "ScaleStep=2.5\n"
    "ScaleSubStep=0.5\n"
    "ScaleInputTypeStep=0\n"
    "ScaleCountStep=4\n"
    "ScaleCountSubStep=5\n"
    "Size=100\n"
    "Label=Length\n"
    "Unit=mm\n"
    "ValueFontPrintValueType=2\n"
    "ValueFontPrintValueFiguret=1\n"
    "ScaleColor=0.5 0.5 0.5\n"
    "ScaleSubColor=0.7 0.7 0.7\n"
    "DrawSubScaleFlg=1\n"
    "DrawValueFlg=1\n"
    "ReverseFlg=0\n"
    "LogScaleFlg=0\n"
    "AutoScaleFlg=0\n"
    "[ScaleY]\n"
    "ScaleMin=-2\n"
    "ScaleMax=2\n"
    "ScaleInputTypeStep=1\n"
    "ScaleCountStep=7.6\n"
    "ScaleCountSubStep=2\n"
    "ValueFontPrintValueType=0\n"
    "AutoScaleFlg=1\n"
    "[ScalePlaneDrawXY]\n"
    "PlaneType=1\n"
    "PlaneColor=0.9 0.8 0.7\n"
    "[ScalePlaneDrawXZ]\n"
    "PlaneType=2\n"
    "ImageFileName=plane.png\n"
    "ImageSpecifyPositionFlg=1\n"
    "ImagePosition0=1 2\n"
    "ImagePosition1=1000000 3\n"
    "[ScalePlaneDrawYZ]\n"
    "PlaneType=7\n"
    "Plane2DScaleType=1\n";

// One edit on a built page: the row at the position takes the text (or,
// for a combo given an option index, that option), then the change handler.
struct Edit {
  std::vector<int> Path;  // prop, sub[, subsub[, subsubsub]]
  std::string Text;
  // An index into the row's options picks the text that the built page offers, so one edit serves
  // both languages. With -1 the row takes Text as it stands, even an empty one.
  int Option = -1;
};

// A path needs at least two levels, since at() throws on a shorter one. Levels left out are passed
// as -1, so {0, 3} asks for the row itself and not for one of its children.
PropertyNode* Row(const CSettingPropertyGridCtrl& grid, const std::vector<int>& path) {
  return grid.FindProperty(path.at(0), path.at(1), path.size() > 2 ? path[2] : -1, path.size() > 3 ? path[3] : -1);
}

// This writes Value alone, so colour edits set Colour on the row and call the handler themselves.
// A row that is not found ends only this helper, because ASSERT_NE returns from the function it
// stands in; the calling test goes on.
void Commit(CSettingPropertyGridCtrl& grid, const Edit& e) {
  PropertyNode* row = Row(grid, e.Path);
  ASSERT_NE(row, nullptr);
  // at() turns an option index that the page does not offer into an exception. An edit can
  // therefore not pass unnoticed when a combo loses an entry.
  row->Value = e.Option >= 0 ? row->Options.at(static_cast<size_t>(e.Option)) : e.Text;
  grid.HandlePropertyChanged();
}

// A host over the scale settings with one legend of three data items.
struct ScaleHost : GridTestHost {
  // Data type 3 takes the colours from a data item, and index 0 makes that item "Stress". The
  // range set in slot 3 (2 to 8) differs from the item's own 1 to 9, so the tests can tell the
  // stored range from the data range. One item is named "X" on purpose, to clash with the X
  // coordinate, whose data range is -1 to 11.
  ScaleHost() : GridTestHost(kScaleSettingsText) {
    Core.Legends.CreateContourLegend(2);
    ContourScale& s = Core.Legends.Legends[0].Scale;
    s.DataItems = {{"Stress", 1.0, 9.0}, {"X", -4.0, 4.0}, {"Strain", 0.01, 0.05}};
    s.HasDataItemsFlg = true;
    s.ScaleDataType = 3;
    s.SelectValueIndex = 0;
    s.ScaleMin[3] = 2.0;
    s.ScaleMax[3] = 8.0;
    s.DataMin[0] = -1.0;
    s.DataMax[0] = 11.0;
    s.ChangedFlg = false;  // the colour table is up to date
    Core.Legends.Legends[0].Name = "Main";
  }
  // The reference points into the legend list and needs that list to hold an entry. A test that
  // clears the list must not call this afterwards.
  ContourLegend& Legend() { return Core.Legends.Legends[0]; }
};

// An entry holds the page kind, the language (1 is Japanese, 0 English) and the expected lines:
// path, label, value, the options in brackets, then a mark for a hidden or disabled row. Colours
// show as bytes cut down, not rounded: 0.5 * 255 = 127.5 gives 127, and 0.7 * 255 = 178.5 gives
// 178.
const LayoutCase kScaleLegendLayouts[] = {
    {20, 0,
     {"0 Scale Settings", "0.0 ScaleDisplay = Display [Display|Do Not Display]",
      "0.1 Scale Interval = Different [Same|Different]", "1 Scale Text",
      "1.0 Font = Grid Sans [Grid Sans|Grid Serif|ＭＳ ゴシック]", "1.1 Text Size = 9", "1.2 Text Color = (127,127,127)",
      "2 Label Text", "2.0 Font = Uninstalled Sans [Grid Sans|Grid Serif|ＭＳ ゴシック]", "2.1 Text Size = 14",
      "2.2 Text Color = (51,102,153)", "3 Unit Characters", "3.0 Font = Grid Serif [Grid Sans|Grid Serif|ＭＳ ゴシック]",
      "3.1 Text Size = 8", "3.2 Text Color = (255,0,0)"}},
    {20, 1,
     {"0 スケールの設定", "0.0 スケールの表示 = 表示する [表示する|表示しない]", "0.1 スケールの数値間隔 = 違う [同じ|違う]",
      "1 目盛の文字", "1.0 フォント = Grid Sans [Grid Sans|Grid Serif|ＭＳ ゴシック]", "1.1 文字の大きさ = 9",
      "1.2 文字の色 = (127,127,127)", "2 ラベルの文字", "2.0 フォント = Uninstalled Sans [Grid Sans|Grid Serif|ＭＳ ゴシック]",
      "2.1 文字の大きさ = 14", "2.2 文字の色 = (51,102,153)", "3 単位の文字",
      "3.0 フォント = Grid Serif [Grid Sans|Grid Serif|ＭＳ ゴシック]", "3.1 文字の大きさ = 8", "3.2 文字の色 = (255,0,0)"}},
    {21, 0,
     {"0 X-Scale", "0.0 Minimum Value Of The Scale (0.0) = 0", "0.1 Maximum Value Of The Scale (0.0) = 10",
      "0.2 Scale-Setting Method = Interval [Interval|Number Of Divisions]", "0.3 Scale Interval = 2.5",
      "0.4 Interval Of Auxiliary Scales = 0.5", "0.5 Number Of Scale Divisions = 4 (disabled)",
      "0.6 Number Of Auxiliary Scale Divisions = 5 (disabled)", "0.7 Size (%) = 100", "0.8 Label = Length",
      "0.9 Unit = mm", "0.10 Scale-Display Format = Real Numbers [Automatic|Integer|Real Numbers|Exponent]",
      "0.11 Decimal Places = 1", "0.12 Scale Color = (127,127,127)", "0.13 Auxiliary Scale Color = (178,178,178)",
      "0.14 Display Auxiliary Scales = Yes [Yes|No]", "0.15 Display Numerical Value = Yes [Yes|No]",
      "0.16 Invert Axis = No [Yes|No]", "0.17 Logarithmic Scale = No [Yes|No] (disabled)",
      "0.18 Auto-Scale = No [Yes|No]"}},
    {21, 1,
     {"0 Ｘスケール", "0.0 目盛の最小値 (0.0) = 0", "0.1 目盛の最大値 (0.0) = 10", "0.2 目盛の指定方法 = 間隔 [間隔|分割数]",
      "0.3 目盛の間隔 = 2.5", "0.4 補助目盛の間隔 = 0.5", "0.5 目盛の分割数 = 4 (disabled)",
      "0.6 補助目盛の分割数 = 5 (disabled)", "0.7 大きさ(%) = 100", "0.8 ラベル = Length", "0.9 単位 = mm",
      "0.10 目盛の表示形式 = 実数 [自動|整数|実数|指数]", "0.11 小数点の桁数 = 1", "0.12 目盛の色 = (127,127,127)",
      "0.13 補助目盛の色 = (178,178,178)", "0.14 補助目盛の表示 = はい [はい|いいえ]", "0.15 数値の表示 = はい [はい|いいえ]",
      "0.16 軸の反転 = いいえ [はい|いいえ]", "0.17 対数目盛 = いいえ [はい|いいえ] (disabled)",
      "0.18 自動スケール = いいえ [はい|いいえ]"}},
    // Auto-scale: the range, method, intervals and counts are disabled; a
    // count of 7.6 shows as 8; "Automatic" disables the decimal places.
    {22, 0,
     {"0 Y-Scale", "0.0 Minimum Value Of The Scale (0.000) = -2.000 (disabled)",
      "0.1 Maximum Value Of The Scale (0.000) = 2 (disabled)",
      "0.2 Scale-Setting Method = Number Of Divisions [Interval|Number Of Divisions] (disabled)",
      "0.3 Scale Interval = 0.000 (disabled)", "0.4 Interval Of Auxiliary Scales = 0.000 (disabled)",
      "0.5 Number Of Scale Divisions = 8 (disabled)", "0.6 Number Of Auxiliary Scale Divisions = 2 (disabled)",
      "0.7 Size (%) = 100", "0.8 Label = ", "0.9 Unit = ",
      "0.10 Scale-Display Format = Automatic [Automatic|Integer|Real Numbers|Exponent]",
      "0.11 Decimal Places = 3 (disabled)", "0.12 Scale Color = (127,127,127)",
      "0.13 Auxiliary Scale Color = (178,178,178)", "0.14 Display Auxiliary Scales = No [Yes|No]",
      "0.15 Display Numerical Value = Yes [Yes|No]", "0.16 Invert Axis = No [Yes|No]",
      "0.17 Logarithmic Scale = No [Yes|No] (disabled)", "0.18 Auto-Scale = Yes [Yes|No]"}},
    {24, 0,
     {"0 Xy Plane", "0.0 Type = Fixed Color [Standard|Fixed Color|Image]",
      "0.1 ScaleDisplay = Display [Display|Do Not Display]",
      "0.2 Plane Diagram Scales = Standard [Standard|Display In Front]", "0.3 Fixed Color",
      "0.3.0 Fixed Color = (229,204,178)", "0.4 Image (hidden)", "0.4.0 Image File = ",
      "0.4.1 Image Position = Do Not Specify [Specify|Do Not Specify]", "0.4.2 Image Bottom-Left Position (hidden)",
      "0.4.2.0 Horizontal Position = 0.000000", "0.4.2.1 Vertical Position = 0.000000",
      "0.4.3 Image Top-Right Position (hidden)", "0.4.3.0 Horizontal Position = 0.000000",
      "0.4.3.1 Vertical Position = 0.000000", "1 Xz Plane", "1.0 Type = Image [Standard|Fixed Color|Image]",
      "1.1 ScaleDisplay = Display [Display|Do Not Display]",
      "1.2 Plane Diagram Scales = Standard [Standard|Display In Front]", "1.3 Fixed Color (hidden)",
      "1.3.0 Fixed Color = (216,216,216)", "1.4 Image", "1.4.0 Image File = plane.png",
      "1.4.1 Image Position = Specify [Specify|Do Not Specify]", "1.4.2 Image Bottom-Left Position",
      "1.4.2.0 Horizontal Position = 1.000000", "1.4.2.1 Vertical Position = 2.000000",
      "1.4.3 Image Top-Right Position", "1.4.3.0 Horizontal Position = 1.000000e+06",
      "1.4.3.1 Vertical Position = 3.000000", "2 Yz Plane", "2.0 Type =  [Standard|Fixed Color|Image]",
      "2.1 ScaleDisplay = Display [Display|Do Not Display]",
      "2.2 Plane Diagram Scales = Display In Front [Standard|Display In Front]", "2.3 Fixed Color (hidden)",
      "2.3.0 Fixed Color = (216,216,216)", "2.4 Image", "2.4.0 Image File = ",
      "2.4.1 Image Position = Do Not Specify [Specify|Do Not Specify]", "2.4.2 Image Bottom-Left Position (hidden)",
      "2.4.2.0 Horizontal Position = 0.000000", "2.4.2.1 Vertical Position = 0.000000",
      "2.4.3 Image Top-Right Position (hidden)", "2.4.3.0 Horizontal Position = 0.000000",
      "2.4.3.1 Vertical Position = 0.000000"}},
    {24, 1,
     {"0 XY平面", "0.0 種類 = 固定色 [標準|固定色|画像]", "0.1 目盛の表示 = 表示する [表示する|表示しない]",
      "0.2 平面図の目盛 = 標準 [標準|手前に表示]", "0.3 固定色", "0.3.0 固定色 = (229,204,178)", "0.4 画像 (hidden)",
      "0.4.0 画像ファイル = ", "0.4.1 画像位置 = 指定しない [指定する|指定しない]", "0.4.2 画像左下の位置 (hidden)",
      "0.4.2.0 横位置 = 0.000000", "0.4.2.1 縦位置 = 0.000000", "0.4.3 画像右上の位置 (hidden)",
      "0.4.3.0 横位置 = 0.000000", "0.4.3.1 縦位置 = 0.000000"}},
    // The data items make "[X]"; the legend's range names show the data
    // range of the selected item.
    {30, 0,
     {"0 Legend Settings", "0.0 LegendDisplay = Display [Display|Do Not Display]", "0.1 Name = Main",
      "0.2 Type = Standard [Standard|Logarithm|Absolute Value|Tolerance|Numerical Input]",
      "0.3 Legend Color Data = Stress [[X]|Y|Z|Stress|X|Strain]", "0.4 Display Position: X = 200",
      "0.5 Display Position: Y = 0", "0.6 Width = 20", "0.7 Height = 350", "0.8 Frame Color = (0,0,0)",
      "0.9 Label = ", "0.10 Auto Label = No [Yes|No]", "1 Scale",
      "1.0 Minimum Value Of The Scale (1.000000) = 2.000000", "1.1 Maximum Value Of The Scale (9.000000) = 8.000000",
      "1.2 Minimum Tolerance = 0.000 (hidden)", "1.3 Maximum Tolerance = 0.000 (hidden)",
      "1.4 Number Of Divisions (2–512) = 20", "1.5 Maximum Number Of Scale Divisions (1–50) = 20",
      "1.6 Scale-Display Format = Automatic [Automatic|Integer|Real Numbers|Exponent]", "1.7 Decimal Places = 3",
      "1.8 Invert Color = No [Yes|No]", "1.9 Auto-Scale = No [Yes|No]", "1.10 Display Within Range = No [Yes|No]",
      "2 Frequency Distribution", "2.0 Type = None [None|Line Graph|Bar Graph]",
      "2.1 Frequency Distribution Size = 30", "2.2 Frequency Distribution Color = (127,127,127)", "3 Scale Text",
      "3.0 Font = ＭＳ Ｐゴシック [Grid Sans|Grid Serif|ＭＳ ゴシック]", "3.1 Text Size = 12", "3.2 Text Color = (0,0,0)", "4 Label Text",
      "4.0 Font = ＭＳ Ｐゴシック [Grid Sans|Grid Serif|ＭＳ ゴシック]", "4.1 Text Size = 12", "4.2 Text Color = (0,0,0)"}},
    {30, 1,
     {"0 凡例の設定", "0.0 凡例の表示 = 表示する [表示する|表示しない]", "0.1 名前 = Main",
      "0.2 種類 = 標準 [標準|対数|絶対値|公差|数値入力]", "0.3 凡例色データ = Stress [[X]|Y|Z|Stress|X|Strain]",
      "0.4 表示位置：X = 200", "0.5 表示位置：Y = 0", "0.6 幅 = 20", "0.7 高さ = 350", "0.8 枠の色 = (0,0,0)",
      "0.9 ラベル = ", "0.10 自動ラベル = いいえ [はい|いいえ]", "1 目盛", "1.0 目盛の最小値 (1.000000) = 2.000000",
      "1.1 目盛の最大値 (9.000000) = 8.000000", "1.2 公差の最小値 = 0.000 (hidden)", "1.3 公差の最大値 = 0.000 (hidden)",
      "1.4 分割数(2～512) = 20", "1.5 目盛数値の最大分割数(1～50) = 20", "1.6 目盛の表示形式 = 自動 [自動|整数|実数|指数]",
      "1.7 小数点の桁数 = 3", "1.8 色の反転 = いいえ [はい|いいえ]", "1.9 自動スケール = いいえ [はい|いいえ]",
      "1.10 範囲内表示 = いいえ [はい|いいえ]", "2 度数分布", "2.0 種類 = なし [なし|折れ線グラフ|棒グラフ]",
      "2.1 度数分布の大きさ = 30", "2.2 度数分布の色 = (127,127,127)", "3 目盛の文字", "3.0 フォント = ＭＳ Ｐゴシック [Grid Sans|Grid Serif|ＭＳ ゴシック]",
      "3.1 文字の大きさ = 12", "3.2 文字の色 = (0,0,0)", "4 ラベルの文字", "4.0 フォント = ＭＳ Ｐゴシック [Grid Sans|Grid Serif|ＭＳ ゴシック]",
      "4.1 文字の大きさ = 12", "4.2 文字の色 = (0,0,0)"}},
};

// A new host and grid for each entry keep one page's state out of the next. The expected lines
// depend on the settings text and on the legend values set in ScaleHost, so a change to either has
// to be followed in the table.
TEST(ScaleLegendPages, LayoutInBothLanguages) {
  for (const LayoutCase& c : kScaleLegendLayouts) {
    ScaleHost host;
    CSettingPropertyGridCtrl grid(c.Language == 1 ? mirvex::Language::Japanese : mirvex::Language::English, &host);
    grid.BuildPropertyPage(c.Kind);
    std::vector<std::string> lines = Layout(grid, 6);
    // Only a page longer than its table entry is cut to the entry's length. A page that comes out
    // shorter is left alone, so the comparison still reports the missing lines.
    if (c.Lines.size() < lines.size()) lines.resize(c.Lines.size());  // the Japanese plane page: its first group
    EXPECT_EQ(lines, c.Lines) << "page " << c.Kind << " language " << c.Language;
  }
}

// Both grids share one host but hold their own rows. Building another page on a grid replaces the
// rows of the page before, so the row pointers below are fetched after the build they belong to.
TEST(ScaleLegendPages, DescriptionsOfBothLanguages) {
  ScaleHost host;
  CSettingPropertyGridCtrl en(mirvex::Language::English, &host), ja(mirvex::Language::Japanese, &host);
  en.BuildPropertyPage(21);
  ja.BuildPropertyPage(21);
  EXPECT_EQ(en.FindProperty(0, 17)->Description,
            "Specify Whether To Use Logarithmic Scale; Not Selectable If Data Includes Values Below Zero");
  EXPECT_EQ(ja.FindProperty(0, 17)->Description, "対数目盛にするか指定します\nゼロ以下のデータがある場合、選択できません");
  EXPECT_EQ(ja.FindProperty(0, 5)->Description, "目盛の分割数を指定します　※対数目盛では指定できません");
  en.BuildPropertyPage(24);
  // Path 1, 4, 0 is the image file row of the XZ plane: second group, fifth row, first child.
  const PropertyNode* file = en.FindProperty(1, 4, 0);
  EXPECT_EQ(file->Kind, PropertyKind::File);
  // The first 64 characters reach just past the bar, so the check covers the shown name of the
  // filter and only the first character of its pattern part.
  EXPECT_EQ(file->FileFilter.substr(0, 64), "Image File (*.png,*.png,*.jpg,*.jpeg,*.gif,*.bmp,*.tif,*.tiff)|*");
  const PropertyNode* colour = en.FindProperty(0, 3, 0);
  EXPECT_EQ(colour->AutomaticText, "Automatic");  // offered by no button
  EXPECT_EQ(colour->AutomaticColour, (PropertyColour{255, 255, 255}));
  en.BuildPropertyPage(31);
  // The numbers in the descriptions count from 1 while rows count from 0: row 0 speaks of colour
  // 1, and row 19 of colour 20.
  EXPECT_EQ(en.FindProperty(0, 0)->Description, "Specify The 1 Color Of Legend Color (Baseline)");
  ja.BuildPropertyPage(31);
  EXPECT_EQ(ja.FindProperty(0, 19)->Description, "凡例色(基準)の20番の色を指定します");
}

// Building a page turns stored numbers into text and applying it reads them back, so a value could
// lose digits on the way, as 7.6 would when the Y page shows it as 8. The settings text must come
// out the same, which holds only if rows that nobody edited are not written back.
TEST(ScaleLegendPages, RoundTripWithoutEditsChangesNothing) {
  for (int kind : {20, 21, 22, 23, 24, 30, 31, 32}) {
    for (mirvex::Language language : {mirvex::Language::English, mirvex::Language::Japanese}) {
      ScaleHost host;
      host.Legend().Scale.ContourType = 4;  // page 32 with values
      host.Core.ScalePlanes[2].PlaneType = 2;  // a code of the list (7 is none)
      // The text is taken after the two changes above, since these belong to the starting state
      // and not to what the grid did.
      const std::string before = host.SettingsText();
      CSettingPropertyGridCtrl grid(language, &host);
      grid.BuildPropertyPage(kind);
      grid.HandlePropertyChanged();
      grid.BuildPropertyPage(kind);
      EXPECT_EQ(host.SettingsText(), before) << kind << " " << mirvex::LanguageName(language);
      EXPECT_TRUE(host.Core.ChangedSettings.empty()) << kind;
      // The single "rebuild" comes from the one apply, which reports it even when nothing was
      // edited. The two page builds add no call of their own.
      EXPECT_EQ(host.Calls, (std::vector<std::string>{"rebuild"})) << kind;
    }
  }
}

// The numeric filter on every range field of the X page: the number is
// the text's leading number, the text is kept only when it is a plain
// unsigned decimal (with an exponent).
TEST(ScaleAxisPage, TypedTextsThroughTheNumericFilter) {
  // Number and text are judged apart. "12abc" gives 12 from its leading digits but is not a plain
  // number, so no text is kept. "-5" gives -5 and loses its text to the sign. "1e400" is well
  // formed and keeps its text, although it is too large for a double and is stored as 0.
  const struct {
    const char* Typed;
    double Number;
    const char* Kept;
  } texts[] = {{"-5", -5.0, ""}, {"2.5e-3", 0.0025, "2.5e-3"}, {"12abc", 12.0, ""}, {"abc", 0.0, ""},
               {"7", 7.0, "7"}, {"1e400", 0.0, "1e400"}};
  // Pointers to members let one loop check the number and its text for four rows. Row 2 is left
  // out because it is the combo for the scale-setting method, not a typed number.
  const struct {
    int Row;
    double ScaleSetting::*Number;
    std::string ScaleSetting::*Text;
  } fields[] = {{0, &ScaleSetting::ScaleMin, &ScaleSetting::ScaleMinText},
                {1, &ScaleSetting::ScaleMax, &ScaleSetting::ScaleMaxText},
                {3, &ScaleSetting::ScaleStep, &ScaleSetting::ScaleStepText},
                {4, &ScaleSetting::ScaleSubStep, &ScaleSetting::ScaleSubStepText}};
  for (const auto& f : fields) {
    for (const auto& t : texts) {
      ScaleHost host;
      CSettingPropertyGridCtrl grid(mirvex::Language::English, &host);
      grid.BuildPropertyPage(21);
      Commit(grid, {{0, f.Row}, t.Typed});
      const ScaleSetting& x = host.Core.AxisScales[0];
      EXPECT_EQ(x.*f.Number, t.Number) << f.Row << " " << t.Typed;
      EXPECT_EQ(x.*f.Text, t.Kept) << f.Row << " " << t.Typed;
      // The change is noticed even when the number stays the same. The X minimum is loaded as 0,
      // and typing "abc" gives 0 again, yet code 20 is expected, so the number alone cannot decide
      // whether the row was edited.
      EXPECT_EQ(host.Core.ChangedSettings, (std::set<int>{20})) << f.Row << " " << t.Typed;
    }
  }
  // The shown text typed again is no change; the other rows stay untouched.
  ScaleHost host;
  CSettingPropertyGridCtrl grid(mirvex::Language::English, &host);
  grid.BuildPropertyPage(21);
  Commit(grid, {{0, 3}, "2.5"});
  EXPECT_TRUE(host.Core.ChangedSettings.empty());
}

// Values out of range are pulled to the nearest limit and not refused. A size of 0.5 becomes 1,
// and "big" also ends at 1. Decimal places of -4 become 0. The count 7.6 is stored unrounded,
// although its row is disabled while the method is Interval, so the handler applies a row whatever
// its enabled state. In the Yes/No combos option 0 is Yes, so index 1 turns a flag off.
TEST(ScaleAxisPage, OtherRowsAndTheirLimits) {
  const struct {
    Edit E;
    std::function<void(const ScaleSetting&)> Check;
  } cases[] = {
      {{{0, 2}, "", 1}, [](const ScaleSetting& s) { EXPECT_EQ(s.ScaleInputTypeStep, 1); }},
      {{{0, 5}, "7.6"}, [](const ScaleSetting& s) { EXPECT_EQ(s.ScaleCountStep, 7.6); }},
      {{{0, 7}, "0.5"}, [](const ScaleSetting& s) { EXPECT_EQ(s.Size, 1.0); }},
      {{{0, 7}, "big"}, [](const ScaleSetting& s) { EXPECT_EQ(s.Size, 1.0); }},
      {{{0, 8}, "Width"}, [](const ScaleSetting& s) { EXPECT_EQ(s.Label, "Width"); }},
      {{{0, 10}, "", 3}, [](const ScaleSetting& s) { EXPECT_EQ(s.ValueLabel.PrintType, 3); }},
      {{{0, 11}, "-4"}, [](const ScaleSetting& s) { EXPECT_EQ(s.ValueLabel.Figures, 0); }},
      {{{0, 14}, "", 1}, [](const ScaleSetting& s) { EXPECT_FALSE(s.DrawSubScaleFlg); }},
      {{{0, 16}, "", 0}, [](const ScaleSetting& s) { EXPECT_TRUE(s.ReverseFlg); }},
      {{{0, 18}, "", 0}, [](const ScaleSetting& s) { EXPECT_TRUE(s.AutoScaleFlg); }},
  };
  for (mirvex::Language language : {mirvex::Language::English, mirvex::Language::Japanese}) {
    for (const auto& c : cases) {
      ScaleHost host;
      CSettingPropertyGridCtrl grid(language, &host);
      grid.BuildPropertyPage(21);
      Commit(grid, c.E);
      SCOPED_TRACE(c.E.Path[1]);
      c.Check(host.Core.AxisScales[0]);
      EXPECT_EQ(host.Core.ChangedSettings, (std::set<int>{20}));
      // The count 7.6 from the settings text makes a good witness. The Y page would show it as 8,
      // so a stray write of shown values to the wrong axis would be seen here.
      EXPECT_EQ(host.Core.AxisScales[1].ScaleCountStep, 7.6);  // the Y axis is not this page's
    }
  }
}

// The edits build on one another in a single host: the method first, then the display format, then
// auto-scale. Auto-scale comes last because it overrides the method and disables the count rows
// that the first edit had enabled.
TEST(ScaleAxisPage, StatesFollowTheStoredChoicesAfterEachEdit) {
  ScaleHost host;
  CSettingPropertyGridCtrl grid(mirvex::Language::English, &host);
  grid.BuildPropertyPage(21);
  // The row is looked up again on each call, so the answer is the state after the latest refresh
  // and does not rest on an older pointer.
  auto enabled = [&](int row) { return grid.FindProperty(0, row)->Enabled; };
  EXPECT_TRUE(enabled(3) && enabled(4) && !enabled(5) && !enabled(6));
  Commit(grid, {{0, 2}, "", 1});  // Number Of Divisions
  EXPECT_TRUE(!enabled(3) && !enabled(4) && enabled(5) && enabled(6));
  Commit(grid, {{0, 10}, "", 1});  // Integer
  EXPECT_FALSE(enabled(11));
  Commit(grid, {{0, 10}, "", 3});  // Exponent
  EXPECT_TRUE(enabled(11));
  Commit(grid, {{0, 18}, "", 0});  // Auto-Scale
  // Rows 0 to 6 are the range, the method, the intervals and the counts. Size in row 7 does not
  // depend on auto-scale and stays enabled.
  for (int row = 0; row <= 6; ++row) EXPECT_FALSE(enabled(row)) << row;
  EXPECT_TRUE(enabled(7));
  // The refresh's values count as built: applying again records nothing.
  host.Core.ChangedSettings.clear();
  grid.HandlePropertyChanged();
  EXPECT_TRUE(host.Core.ChangedSettings.empty());
}

// The general page shows a single set of fonts for three axes, so one edit has to be written three
// times. The blocks use separate hosts, because the change codes and the list of calls would
// otherwise add up.
TEST(ScaleGeneralPage, EditsReachAllThreeAxes) {
  {
    ScaleHost host;
    CSettingPropertyGridCtrl grid(mirvex::Language::English, &host);
    grid.BuildPropertyPage(20);
    Commit(grid, {{0, 0}, "", 1});  // only the display choice
    EXPECT_FALSE(host.Core.ScaleAxes.DrawFlg);
    // The display choice raises both flags: it counts as a change of value and as a change of what
    // is displayed. The second shows in the calls too, where "checks" comes before the closing
    // "rebuild".
    EXPECT_TRUE(grid.DisplayChangedFlg && grid.ValueChangedFlg);
    EXPECT_EQ(host.Core.ChangedSettings, (std::set<int>{20}));
    EXPECT_EQ(host.Calls, (std::vector<std::string>{"checks", "rebuild"}));
  }
  {
    ScaleHost host;
    CSettingPropertyGridCtrl grid(mirvex::Language::Japanese, &host);
    grid.BuildPropertyPage(20);
    // An empty size falls back to 12 and does not keep the loaded 14. Group 2 is the label text,
    // so the unit size 8 and the value size 9 must stay as they were read.
    Commit(grid, {{2, 1}, ""});  // an empty label size
    for (int a = 0; a < 3; ++a) {
      EXPECT_EQ(host.Core.ScaleAxes.NameLabels[a].FontSize, 12);
      EXPECT_EQ(host.Core.ScaleAxes.UnitLabels[a].FontSize, 8);
      EXPECT_EQ(host.Core.AxisScales[a].ValueLabel.FontSize, 9);
      EXPECT_EQ(host.Core.ScaleAxes.UnitLabels[a].Color[0], 1.0);
    }
    EXPECT_EQ(host.Core.ChangedSettings, (std::set<int>{20}));
  }
  {
    ScaleHost host;
    CSettingPropertyGridCtrl grid(mirvex::Language::English, &host);
    grid.BuildPropertyPage(20);
    // A colour row carries its value in Colour, which Commit does not write, so the rows are set
    // by hand. Two edits then go through one apply, which shows that the handler does not stop at
    // the first changed row.
    grid.FindProperty(1, 2)->Colour = PropertyColour{0, 0, 255};
    grid.FindProperty(0, 1)->Value = "Same";
    grid.HandlePropertyChanged();
    EXPECT_TRUE(host.Core.SameDataScaleFlg);
    for (int a = 0; a < 3; ++a) {
      EXPECT_EQ(host.Core.AxisScales[a].ValueLabel.Color[2], 1.0);
      EXPECT_EQ(host.Core.ScaleAxes.NameLabels[a].Color[0], 0.2);  // untouched: kept exactly
    }
  }
}

TEST(ScalePlanePage, VisibilityFollowsTheStoredType) {
  // Type 0 shows neither group and type 1 the colour. Any other type tested, even 7 and -1, shows
  // the image group. The corner rows are stricter: they need type 2 itself and the Specify choice,
  // so type 7 with Specify shows the image group without its corners.
  const struct {
    int Type;
    bool Specify;
    bool Colour, Image, Corners;
  } cases[] = {{0, true, false, false, false}, {1, true, true, false, false}, {2, false, false, true, false},
               {2, true, false, true, true},   {7, true, false, true, false}, {-1, false, false, true, false}};
  for (const auto& c : cases) {
    ScaleHost host;
    host.Core.ScalePlanes[1].PlaneType = c.Type;
    host.Core.ScalePlanes[1].ImageSpecifyPositionFlg = c.Specify;
    CSettingPropertyGridCtrl grid(mirvex::Language::English, &host);
    grid.BuildPropertyPage(24);
    SCOPED_TRACE(c.Type);
    EXPECT_TRUE(grid.FindProperty(1, 0)->Shown && grid.FindProperty(1, 1)->Shown && grid.FindProperty(1, 2)->Shown);
    EXPECT_EQ(grid.FindProperty(1, 3)->Shown, c.Colour);
    EXPECT_EQ(grid.FindProperty(1, 4)->Shown, c.Image);
    EXPECT_EQ(grid.FindProperty(1, 4, 2)->Shown, c.Corners);
    EXPECT_EQ(grid.FindProperty(1, 4, 3)->Shown, c.Corners);
  }
  // After an edit the rows follow the stored choice at once.
  ScaleHost host;
  CSettingPropertyGridCtrl grid(mirvex::Language::Japanese, &host);
  grid.BuildPropertyPage(24);
  // The XY plane starts as a fixed colour with no image position. Choosing Image swaps the two
  // groups but leaves the corner rows hidden; only the second edit, which stores Specify, brings
  // them up.
  Commit(grid, {{0, 0}, "", 2});  // XY: Image
  EXPECT_FALSE(grid.FindProperty(0, 3)->Shown);
  EXPECT_TRUE(grid.FindProperty(0, 4)->Shown);
  EXPECT_FALSE(grid.FindProperty(0, 4, 2)->Shown);
  Commit(grid, {{0, 4, 1}, "", 0});  // Specify
  EXPECT_TRUE(grid.FindProperty(0, 4, 2)->Shown);
  EXPECT_EQ(host.Core.ScalePlanes[0].PlaneType, 2);
  EXPECT_TRUE(host.Core.ScalePlanes[0].ImageSpecifyPositionFlg);
}

TEST(ScalePlanePage, CodesAndStoredValues) {
  // This host supplies the paths of the picture files and is never given to a grid. It is declared
  // before the loops so that it outlives the hosts that read those files.
  ScaleHost probe;
  probe.WritePictures("plane.png");
  // The cases edit the XZ plane, index 1. Code 22 stands for the ordinary edits and 24 for a
  // picture that was read. A picture that cannot be read, or an emptied name, drops the plane's
  // image first, then shows a message box and records 22. Typing "1" over the shown "1.000000"
  // records nothing, since the two are the same number.
  const struct {
    const char* Name;
    Edit E;
    std::set<int> Codes;
    // Only the calls before the closing "rebuild", which the loop adds to the list for each case.
    std::vector<std::string> Calls;
    std::function<void(const CScalePlaneDraw&)> Check;
  } cases[] = {
      {"type", {{1, 0}, "", 0}, {22}, {}, [](const CScalePlaneDraw& p) { EXPECT_EQ(p.PlaneType, 0); }},
      {"diagram", {{1, 2}, "", 1}, {22}, {}, [](const CScalePlaneDraw& p) { EXPECT_EQ(p.Plane2DScaleType, 1); }},
      {"scale hidden", {{1, 1}, "", 1}, {22}, {}, [](const CScalePlaneDraw& p) { EXPECT_FALSE(p.PlaneScaleDrawFlg); }},
      {"same position", {{1, 4, 2, 0}, "1"}, {}, {}, [](const CScalePlaneDraw& p) { EXPECT_EQ(p.ImagePosition0[0], 1.0); }},
      {"position 1e6", {{1, 4, 2, 1}, "1e6"}, {22}, {},
       [](const CScalePlaneDraw& p) { EXPECT_EQ(p.ImagePosition0[1], 1e6); }},
      {"position not a number", {{1, 4, 3, 0}, "left"}, {22}, {},
       [](const CScalePlaneDraw& p) { EXPECT_EQ(p.ImagePosition1[0], 0.0); }},
      {"picture", {{1, 4, 0}, ""}, {24}, {},
       [](const CScalePlaneDraw& p) { EXPECT_EQ(p.ImagePixels.Width, 2); }},
      {"broken picture", {{1, 4, 0}, ""}, {22}, {"drop plane 1", "box Image Open Error"},
       [](const CScalePlaneDraw& p) { EXPECT_EQ(p.ImagePixels.Width, 0); }},
      {"emptied name", {{1, 4, 0}, ""}, {22}, {"drop plane 1", "box Image Open Error"},
       [](const CScalePlaneDraw& p) { EXPECT_EQ(p.ImageFileName, ""); }},
      {"same name", {{1, 4, 0}, "plane.png"}, {}, {}, nullptr},
  };
  for (mirvex::Language language : {mirvex::Language::English, mirvex::Language::Japanese}) {
    for (const auto& c : cases) {
      ScaleHost host;
      // The width 9 tells three results apart: 2 after the new picture is read, 0 after the old
      // one is dropped, and 9 if the pixels were not touched at all.
      host.Core.ScalePlanes[1].ImagePixels.Width = 9;  // a picture shown before
      CSettingPropertyGridCtrl grid(language, &host);
      grid.BuildPropertyPage(24);
      // The edit is copied because the two picture cases get their paths only here. The empty text
      // in their table entries is filled in before the commit, while "emptied name" keeps it and
      // really commits an empty name.
      Edit e = c.E;
      if (std::string(c.Name) == "picture") e.Text = probe.File("plane.png");
      if (std::string(c.Name) == "broken picture") e.Text = probe.File("broken.png");
      Commit(grid, e);
      SCOPED_TRACE(c.Name);
      EXPECT_EQ(host.Core.ChangedSettings, c.Codes);
      std::vector<std::string> calls = c.Calls;
      calls.push_back("rebuild");
      EXPECT_EQ(host.Calls, calls);
      if (c.Check) c.Check(host.Core.ScalePlanes[1]);
      EXPECT_EQ(host.Core.ScalePlanes[0].PlaneType, 1);  // the other planes keep theirs
    }
  }
}

// Which page-30 edits ask for a new colour table: the scale is updated and
// the detail tab, then the reference tab, are built again.
TEST(LegendGeneralPage, ColorTableChangedMatrix) {
  const std::vector<std::string> kTabs{"tab 32", "tab 31", "rebuild"};
  const std::vector<std::string> kNone{"rebuild"};
  // Counts are held to 2 to 512 and bar values to 1 to 50, the limits shown in the row labels, so
  // 600 becomes 512 and 0 becomes 1. A new range asks for a table only with type 4, numerical
  // input. A minimum moved from 2 to 2.0001 is stored but is too small a step to record a code.
  const struct {
    const char* Name;
    int Type;  // ContourType before the edit
    Edit E;
    bool Table;
    // Empty for the name and the display choice. These two report through calls instead, "tree" or
    // "checks" followed by "invalidate".
    std::set<int> Codes;
    std::vector<std::string> Calls;
    std::function<void(const ContourLegend&)> Check;
  } cases[] = {
      {"type", 0, {{0, 2}, "", 3}, true, {30}, {}, [](const ContourLegend& l) { EXPECT_EQ(l.Scale.ContourType, 3); }},
      {"count", 0, {{1, 4}, "30"}, true, {30}, {}, [](const ContourLegend& l) { EXPECT_EQ(l.Scale.ColorCount, 30); }},
      {"count 600", 0, {{1, 4}, "600"}, true, {30}, {},
       [](const ContourLegend& l) { EXPECT_EQ(l.Scale.ColorCount, 512); }},
      {"count 1", 0, {{1, 4}, "1"}, true, {30}, {}, [](const ContourLegend& l) { EXPECT_EQ(l.Scale.ColorCount, 2); }},
      {"count 12abc", 0, {{1, 4}, "12abc"}, true, {30}, {},
       [](const ContourLegend& l) { EXPECT_EQ(l.Scale.ColorCount, 12); }},
      {"invert", 0, {{1, 8}, "", 0}, true, {30}, {}, [](const ContourLegend& l) { EXPECT_TRUE(l.Scale.ReverseFlg); }},
      {"range, numerical input", 4, {{1, 0}, "3"}, true, {30}, {},
       [](const ContourLegend& l) { EXPECT_EQ(l.Scale.ScaleMin[3], 3.0); }},
      {"tolerance, numerical input", 4, {{1, 2}, "5"}, true, {30}, {}, nullptr},
      {"range, standard", 0, {{1, 1}, "-5"}, false, {30}, {},
       [](const ContourLegend& l) { EXPECT_EQ(l.Scale.ScaleMax[3], -5.0); }},
      {"range finer than shown", 0, {{1, 0}, "2.0001"}, false, {}, {},
       [](const ContourLegend& l) { EXPECT_EQ(l.Scale.ScaleMin[3], 2.0001); }},
      {"bar values 0", 0, {{1, 5}, "0"}, false, {30}, {},
       [](const ContourLegend& l) { EXPECT_EQ(l.Scale.ContourBarValueMax, 1); }},
      {"bar values 99", 0, {{1, 5}, "99"}, false, {30}, {},
       [](const ContourLegend& l) { EXPECT_EQ(l.Scale.ContourBarValueMax, 50); }},
      {"width", 0, {{0, 6}, "0.5"}, false, {30}, {}, [](const ContourLegend& l) { EXPECT_EQ(l.Width, 1.0); }},
      {"frequency size", 0, {{2, 1}, "abc"}, false, {30}, {},
       [](const ContourLegend& l) { EXPECT_EQ(l.FrequencyGraphSize, 1.0); }},
      {"frequency type", 0, {{2, 0}, "", 2}, false, {30}, {},
       [](const ContourLegend& l) { EXPECT_EQ(l.FrequencyGraphType, 2); }},
      {"decimals", 0, {{1, 7}, "-3"}, false, {30}, {},
       [](const ContourLegend& l) { EXPECT_EQ(l.ValueLabels.Template.Figures, 0); }},
      {"value size", 0, {{3, 1}, ""}, false, {30}, {},
       [](const ContourLegend& l) { EXPECT_EQ(l.ValueLabels.Template.FontSize, 12); }},
      {"auto scale", 0, {{1, 9}, "", 0}, false, {30}, {}, [](const ContourLegend& l) { EXPECT_TRUE(l.Scale.AutoScaleFlg); }},
      {"name", 0, {{0, 1}, "Other"}, false, {}, {"tree", "invalidate"},
       [](const ContourLegend& l) { EXPECT_EQ(l.Name, "Other"); }},
      {"display only", 0, {{0, 0}, "", 1}, false, {}, {"checks", "invalidate"},
       [](const ContourLegend& l) { EXPECT_FALSE(l.DrawFlg); }},
  };
  for (mirvex::Language language : {mirvex::Language::English, mirvex::Language::Japanese}) {
    for (const auto& c : cases) {
      ScaleHost host;
      // The type is set straight in the scale, without raising ChangedFlg. A new table can
      // therefore only come from the edit under test and not from this preparation.
      host.Legend().Scale.ContourType = c.Type;
      CSettingPropertyGridCtrl grid(language, &host);
      grid.BuildPropertyPage(30);
      Commit(grid, c.E);
      SCOPED_TRACE(c.Name);
      // The case's own calls come first, then the two tabs if a table was asked for, and "rebuild"
      // at the end. The whole list is compared, so the order counts too.
      std::vector<std::string> calls = c.Calls;
      for (const std::string& call : c.Table ? kTabs : kNone) calls.push_back(call);
      EXPECT_EQ(host.Calls, calls);
      EXPECT_EQ(host.Core.ChangedSettings, c.Codes);
      EXPECT_FALSE(host.Legend().Scale.ChangedFlg);  // the table was made again, or never asked for
      if (c.Check) c.Check(host.Legend());
      // The refresh shows the stored count at once.
      EXPECT_EQ(grid.FindProperty(1, 4)->Value, std::to_string(host.Legend().Scale.ColorCount));
    }
  }
}

// The steps share one host, and each starts from the choice made before it. Slot 3 of the range
// arrays serves all data items together, while the X coordinate has slot 0, which is why the range
// of "Strain" is still there after the switch to "[X]".
TEST(LegendGeneralPage, ColourDataChoices) {
  ScaleHost host;
  ContourScale& scale = host.Legend().Scale;
  CSettingPropertyGridCtrl grid(mirvex::Language::English, &host);
  grid.BuildPropertyPage(30);
  // Another item starts from its own data range, not from the one shown.
  Commit(grid, {{0, 3}, "Strain"});
  EXPECT_EQ(scale.ScaleDataType, 3);
  EXPECT_EQ(scale.SelectValueIndex, 2);
  EXPECT_EQ(scale.ScaleMin[3], 0.01);
  EXPECT_EQ(scale.ScaleMax[3], 0.05);
  // The label shows the minimum of the chosen item's data with six decimals, so 0.01 appears as
  // 0.010000. It changes with the choice, together with the value in the row.
  EXPECT_EQ(grid.FindProperty(1, 0)->Label, "Minimum Value Of The Scale (0.010000)");
  EXPECT_EQ(grid.FindProperty(1, 1)->Value, "0.050000");
  EXPECT_EQ(host.Core.ChangedSettings, (std::set<int>{30}));
  // "[X]" is the coordinate, "X" the data item of that name.
  Commit(grid, {{0, 3}, "[X]"});
  EXPECT_EQ(scale.ScaleDataType, 0);
  EXPECT_EQ(scale.ScaleMin[3], 0.01);  // the item's range stays with it
  EXPECT_EQ(grid.FindProperty(1, 0)->Label, "Minimum Value Of The Scale (-1.000000)");
  Commit(grid, {{0, 3}, "X"});
  EXPECT_EQ(scale.ScaleDataType, 3);
  EXPECT_EQ(scale.SelectValueIndex, 1);
  // The step from "[X]" to "X" selects another item, so slot 3 takes that item's own range. Its
  // maximum becomes 4 and the 0.05 of "Strain" is gone.
  EXPECT_EQ(scale.ScaleMax[3], 4.0);
  // Auto label: the row shows the colour data's name, disabled, and stores it.
  Commit(grid, {{0, 10}, "", 0});
  EXPECT_EQ(grid.FindProperty(0, 9)->Value, "X");
  EXPECT_FALSE(grid.FindProperty(0, 9)->Enabled);
  // The width edit is there to run the handler once more. By then the disabled label row shows
  // "X", and that text must have reached the legend's stored label.
  Commit(grid, {{0, 6}, "30"});
  EXPECT_EQ(host.Legend().Label, "X");
}

// The combo offers the three coordinates and the data items, which are types 0 to 3. Types 4 to 8
// have no entry in it, so the row shows a name outside its own list. Applying the page must not
// take that name for a new choice and change the type or its range.
TEST(LegendGeneralPage, StoredTypesBeyondThePageAreShownAndKept) {
  for (int type = 4; type <= 8; ++type) {
    ScaleHost host;
    host.Legend().Scale.ScaleDataType = type;
    host.Legend().Scale.ScaleMin[type] = -3.0;
    CSettingPropertyGridCtrl grid(mirvex::Language::English, &host);
    grid.BuildPropertyPage(30);
    const char* const names[] = {"Vector Value", "Vector X", "Vector Y", "Vector Z", "Second Value"};
    // The names start at type 4, so type 6 is names[2], "Vector Y".
    EXPECT_EQ(grid.FindProperty(0, 3)->Value, names[type - 4]);
    EXPECT_EQ(grid.FindProperty(1, 0)->Value, "-3.000000");
    Commit(grid, {{0, 6}, "40"});  // an unrelated edit
    EXPECT_EQ(host.Legend().Scale.ScaleDataType, type);
    EXPECT_EQ(host.Legend().Scale.ScaleMin[type], -3.0);
    EXPECT_EQ(host.Legend().Width, 40.0);
  }
}

// Absolute Value hides the range and the tolerance rows, and Tolerance shows them both. Auto-scale
// works differently: it leaves the range rows in view and only disables them.
TEST(LegendGeneralPage, RowsShownByTypeAndAutoScale) {
  ScaleHost host;
  CSettingPropertyGridCtrl grid(mirvex::Language::English, &host);
  grid.BuildPropertyPage(30);
  Commit(grid, {{0, 2}, "", 2});  // Absolute Value
  EXPECT_FALSE(grid.FindProperty(1, 0)->Shown);
  EXPECT_FALSE(grid.FindProperty(1, 2)->Shown);
  Commit(grid, {{0, 2}, "", 3});  // Tolerance: the band from the scale update
  const ContourScale& scale = host.Legend().Scale;
  EXPECT_TRUE(grid.FindProperty(1, 0)->Shown);
  EXPECT_TRUE(grid.FindProperty(1, 2)->Shown && grid.FindProperty(1, 3)->Shown);
  // The band is worked out by the scale update, so the expected text is made from the stored
  // number with the grid's formatter and not written out as a constant.
  EXPECT_EQ(grid.FindProperty(1, 2)->Value, FormatGridNumber(scale.ContourToleranceMin));
  Commit(grid, {{1, 9}, "", 0});  // Auto-Scale
  EXPECT_FALSE(grid.FindProperty(1, 0)->Enabled || grid.FindProperty(1, 1)->Enabled);
  // A legend whose data do not allow logarithms is offered none.
  host.Legend().Scale.DataItems[0].Minimum = 0.0;
  grid.BuildPropertyPage(30);
  EXPECT_EQ(grid.FindProperty(0, 2)->Options.size(), 4u);
}

// With the list empty, the three legend pages come out without a single row. The handler is still
// called on such a page and must return without reaching for a legend or recording a change.
TEST(LegendPages, NoLegendBuildsAndAppliesNothing) {
  ScaleHost host;
  host.Core.Legends.Legends.clear();
  for (int kind : {30, 31, 32}) {
    CSettingPropertyGridCtrl grid(mirvex::Language::English, &host);
    grid.BuildPropertyPage(kind);
    EXPECT_EQ(grid.GetPropertyCount(), 0);
    grid.HandlePropertyChanged();
  }
  EXPECT_TRUE(host.Core.ChangedSettings.empty());
}

TEST(LegendReferencePage, ItemsTopFirstAndANewColourTable) {
  // The type decides which table the page edits: Tolerance has 5 colours of its own, and the
  // standard type uses the 20 base colours.
  for (int type : {0, 3}) {
    ScaleHost host;
    ContourScale& scale = host.Legend().Scale;
    scale.ContourType = type;
    const int count = type == 3 ? 5 : 20;
    CSettingPropertyGridCtrl grid(mirvex::Language::English, &host);
    grid.BuildPropertyPage(31);
    ASSERT_EQ(grid.GetProperty(0)->GetChildCount(), count);
    // The first index is the colour channel, 0 being red, and the second runs from the bottom of
    // the scale to the top. Rows run the other way: row r stands for entry count - 1 - r, so row 0
    // is entry 19 of 20 or 4 of 5.
    const double* const table = type == 3 ? scale.ToleranceColor[0] : scale.BaseColor[0];
    EXPECT_EQ(grid.FindProperty(0, 0)->Colour.Red, ColourByte(table[count - 1]));  // the top of the scale
    EXPECT_EQ(grid.FindProperty(0, 0)->Label, "1");
    grid.FindProperty(0, 0)->Colour = PropertyColour{10, 20, 30};
    grid.HandlePropertyChanged();
    EXPECT_EQ(table[count - 1], 10 / 255.0);
    EXPECT_EQ(host.Core.ChangedSettings, (std::set<int>{30}));
    // Only the detail tab is built again. The edit was made on the reference page itself, which
    // already shows the new colour.
    EXPECT_EQ(host.Calls, (std::vector<std::string>{"tab 32", "rebuild"}));
    // The detail colours were made again from the reference colours.
    const int top = scale.ColorCount - 1;
    // The topmost detail colour must match the topmost reference colour. It is the result of a
    // calculation, so a tiny rounding difference is allowed here, unlike for the reference colour
    // itself.
    EXPECT_NEAR(scale.DetailColor[0][top], 10 / 255.0, 1e-12) << type;
  }
}

TEST(LegendDetailPage, NumericalInputShowsTwoNPlusOneItemsAndRefusesBadTables) {
  ScaleHost host;
  ContourScale& scale = host.Legend().Scale;
  scale.ContourType = 4;
  // ScaleHost marks the colour table as up to date, so the flag is raised again first; the update
  // then fills in the detail values for the new type.
  scale.ChangedFlg = true;
  scale.UpdateScale();  // values 2 .. 8 in 20 even steps
  CSettingPropertyGridCtrl grid(mirvex::Language::English, &host);
  grid.BuildPropertyPage(32);
  const PropertyNode* group = grid.GetProperty(0);
  // With N = 20 colours there are 21 limits, which makes 41 rows: even rows hold values and odd
  // rows the colours between them, top first. Row 2k is value 20 - k and row 2k + 1 is colour 19 -
  // k. The step is (8 - 2) / 20 = 0.3, so row 2 shows 7.7.
  ASSERT_EQ(group->GetChildCount(), 41);
  EXPECT_EQ(group->GetChild(0)->Kind, PropertyKind::Text);
  EXPECT_EQ(group->GetChild(0)->Label, "");
  EXPECT_EQ(group->GetChild(0)->Value, "8.000000");
  EXPECT_EQ(group->GetChild(0)->Description, "Specifies The Value Of 1");
  EXPECT_EQ(group->GetChild(1)->Kind, PropertyKind::Colour);
  EXPECT_EQ(group->GetChild(1)->Label, "1");
  EXPECT_EQ(group->GetChild(2)->Value, "7.700000");
  EXPECT_EQ(group->GetChild(2)->Description, "Specifies The Value Of 2");
  EXPECT_EQ(group->GetChild(40)->Value, "2.000000");
  EXPECT_EQ(group->GetChild(40)->Description, "Specifies The Value Of 21");

  // Row 2 is value 19, whose neighbours are 8 above and 7.4 below. A new number is taken only if
  // the values still rise strictly, which is why 7.9 passes further down and 8 does not.
  const double before = scale.GetDetailValues()[19];
  for (const char* bad : {"8.5", "8", "7.4", "abc"}) {  // above, equal to the value above, below the one under it
    // The codes are cleared on each pass, so a code recorded for one text cannot be blamed on the
    // next.
    host.Core.ChangedSettings.clear();
    grid.FindProperty(0, 2)->Value = bad;
    grid.HandlePropertyChanged();
    EXPECT_EQ(scale.GetDetailValues()[19], before) << bad;
    EXPECT_TRUE(host.Core.ChangedSettings.empty()) << bad;
    EXPECT_EQ(grid.FindProperty(0, 2)->Value, bad);  // shown until the page is built again
  }
  grid.FindProperty(0, 2)->Value = "7.9";
  grid.HandlePropertyChanged();
  EXPECT_EQ(scale.GetDetailValues()[19], 7.9);
  EXPECT_EQ(host.Core.ChangedSettings, (std::set<int>{30}));
  // A colour edited here survives the next scale update.
  host.Core.ChangedSettings.clear();
  grid.FindProperty(0, 3)->Colour = PropertyColour{0, 255, 0};
  grid.HandlePropertyChanged();
  // Row 3 is colour 18, and channel 1 is green, where the byte 255 is stored as 1.0.
  EXPECT_EQ(scale.DetailColor[1][18], 1.0);
  // The flag has to stay down after a colour edit. Were it raised, the next update would make the
  // detail colours again and the edited one would be lost.
  EXPECT_FALSE(scale.ChangedFlg);
  EXPECT_EQ(host.Core.ChangedSettings, (std::set<int>{30}));
  scale.UpdateScale();
  EXPECT_EQ(scale.DetailColor[1][18], 1.0);
  EXPECT_EQ(scale.GetDetailValues()[19], 7.9);
  EXPECT_EQ(host.Calls.back(), "rebuild");
  // The detail page never asks for its own tab to be built again, even though its edits change the
  // colour table.
  EXPECT_EQ(std::count(host.Calls.begin(), host.Calls.end(), "tab 32"), 0);
}

TEST(LegendDetailPage, FiveHundredTwelveColoursWithUnsortedValues) {
  ScaleHost host;
  ContourScale& scale = host.Legend().Scale;
  scale.ContourType = 4;
  scale.ColorCount = 512;
  // There is one more value than there are colours, hence the limit of 512 inclusive. The sequence
  // starts 0, 37, 74, 10, so it already falls at the fourth value.
  for (int i = 0; i <= 512; ++i) scale.SetDetailValue(i, (i * 37) % 101);  // not rising
  CSettingPropertyGridCtrl grid(mirvex::Language::Japanese, &host);
  grid.BuildPropertyPage(32);
  ASSERT_EQ(grid.GetProperty(0)->GetChildCount(), 1025);
  EXPECT_EQ(grid.FindProperty(0, 1024)->Description, "513番の数値を指定します");
  // All 513 values are copied, because a refused table must leave every one of them alone, not
  // just the row that was typed.
  const std::vector<double> before(scale.GetDetailValues(), scale.GetDetailValues() + 513);
  // Both rows go through the same apply. Row 512 is even and stands for value 512 - 256 = 256; row
  // 1023 is odd and stands for colour 511 - 511 = 0. The values are refused because the table does
  // not rise, while the colour is still stored, and code 30 comes from the colour alone.
  grid.FindProperty(0, 512)->Value = "1e6";
  grid.FindProperty(0, 1023)->Colour = PropertyColour{1, 2, 3};
  grid.HandlePropertyChanged();
  EXPECT_EQ(std::vector<double>(scale.GetDetailValues(), scale.GetDetailValues() + 513), before);
  EXPECT_EQ(scale.DetailColor[2][0], 3 / 255.0);  // the bottom colour
  EXPECT_EQ(host.Core.ChangedSettings, (std::set<int>{30}));
  // Any other type lists the colours alone.
  scale.ContourType = 0;
  grid.BuildPropertyPage(32);
  EXPECT_EQ(grid.GetProperty(0)->GetChildCount(), 512);
}

}  // namespace
