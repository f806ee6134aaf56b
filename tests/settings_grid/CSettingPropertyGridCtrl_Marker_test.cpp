// The marker and label page (90): layout in both languages, limits, the
// decimal-places states, the code of the edited tool, and applies that find
// nothing changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GridLayout.h"
#include "GridTestHost.h"
#include "settings_grid/CSettingPropertyGridCtrl.h"

namespace {

using mirvex::test::GridTestHost;
using mirvex::test::Layout;

// Each language gets a host and a grid of its own, so nothing one page stores can reach the other
// layout. The two lists hold the same rows in the same order.
TEST(MarkerPage, LayoutInBothLanguages) {
  const std::vector<std::string> english = {
      "0 Marker", "0.0 Color = (255,0,0)", "0.1 Size (%) = 100", "0.2 Shadow = Display [Display|Do Not Display]",
      "1 Label", "1.0 Type = Label Display (Based On Label Position)", "1.1 Number",
      "1.1.0 Display Number = Display [Display|Do Not Display]", "1.2 Coordinates",
      "1.2.0 Display Coordinates = Display [Display|Do Not Display]", "1.2.1 Display Format = Automatic",
      "1.2.2 Decimal Places = 3 (disabled)", "1.3 Data", "1.3.0 Data Display = Display [Display|Do Not Display]",
      "1.3.1 Data Name = Display [Display|Do Not Display]", "1.3.2 Display Format = Real Numbers",
      "1.3.3 Decimal Places = 3", "1.4 Font = Grid Serif [Grid Sans|Grid Serif|ＭＳ ゴシック]", "1.5 Text Size = 12",
      "1.6 Text Color = (0,0,0)", "1.7 Frame Color = (0,0,0)", "1.8 Frame Thickness = 1.00",
      "1.9 Background Color = (255,255,255)", "1.10 Specifies The Color Of The Leader Line = (0,0,0)",
      "1.11 Specifies The Thickness Of The Leader Line = 1.00"};
  const std::vector<std::string> japanese = {
      "0 マーカー", "0.0 色 = (255,0,0)", "0.1 大きさ(%) = 100", "0.2 影 = 表示する [表示する|表示しない]", "1 ラベル",
      "1.0 種類 = ラベル表示(ラベル位置基準)", "1.1 番号", "1.1.0 番号の表示 = 表示する [表示する|表示しない]",
      "1.2 座標", "1.2.0 座標の表示 = 表示する [表示する|表示しない]", "1.2.1 表示形式 = 自動",
      "1.2.2 小数点の桁数 = 3 (disabled)", "1.3 データ", "1.3.0 データの表示 = 表示する [表示する|表示しない]",
      "1.3.1 データ名 = 表示する [表示する|表示しない]", "1.3.2 表示形式 = 実数", "1.3.3 小数点の桁数 = 3",
      "1.4 フォント = Grid Serif [Grid Sans|Grid Serif|ＭＳ ゴシック]", "1.5 文字の大きさ = 12",
      "1.6 文字の色 = (0,0,0)", "1.7 枠の色 = (0,0,0)", "1.8 枠の太さ = 1.00", "1.9 背景色 = (255,255,255)",
      "1.10 引き出し線の色 = (0,0,0)", "1.11 引き出し線の太さ = 1.00"};
  for (mirvex::Language language : {mirvex::Language::English, mirvex::Language::Japanese}) {
    GridTestHost host;
    // Type 2 shows as "Real Numbers" and enables the data group's decimals row, while the
    // coordinate group stays on "Automatic" with its row disabled, so one layout covers both
    // states.
    host.Core.SelectPoints[0].LabelDataPrintValueType = 2;
    host.Core.SelectPoints[0].Template.FontFace = "Grid Serif";
    CSettingPropertyGridCtrl grid(language, &host);
    grid.BuildPropertyPage(90);
    EXPECT_EQ(Layout(grid), language == mirvex::Language::English ? english : japanese);
  }
}

struct MarkerEdit {
  const char* Name;
  // SubSub is -1 for a row directly below the property, such as the size at (0, 1). The decimals
  // rows sit one level deeper, such as (1, 2, 2).
  int Prop, Sub, SubSub;
  int Option;  // -1: Text
  // Null for rows set by option. It must not be null when Option is -1, because RunMarkerEdit then
  // assigns it to the row's string.
  const char* Text;
  std::function<void(const SelectMarkerStyle&)> Check;
};

// Numbers below a limit end at the limit: size 0 becomes 1, a leader width of -3 becomes 1 and -2
// decimals become 0, while 2.5 and 6 pass unchanged. A size that is no number also ends at 1, but
// a text size of 0 ends at 12.
const MarkerEdit kMarkerEdits[] = {
    {"size 0", 0, 1, -1, -1, "0", [](const SelectMarkerStyle& m) { EXPECT_EQ(m.MarkerSize, 1.0); }},
    {"size not a number", 0, 1, -1, -1, "big", [](const SelectMarkerStyle& m) { EXPECT_EQ(m.MarkerSize, 1.0); }},
    {"frame 0.5", 1, 8, -1, -1, "0.5", [](const SelectMarkerStyle& m) { EXPECT_EQ(m.LabelEdgeWidth, 1.0); }},
    {"leader -3", 1, 11, -1, -1, "-3", [](const SelectMarkerStyle& m) { EXPECT_EQ(m.LabelLineWidth, 1.0); }},
    {"leader 2.5", 1, 11, -1, -1, "2.5", [](const SelectMarkerStyle& m) { EXPECT_EQ(m.LabelLineWidth, 2.5); }},
    {"decimals -2", 1, 2, 2, -1, "-2",
     [](const SelectMarkerStyle& m) { EXPECT_EQ(m.LabelCoordinatePrintValueFiguret, 0); }},
    {"data decimals 6", 1, 3, 3, -1, "6", [](const SelectMarkerStyle& m) { EXPECT_EQ(m.LabelDataPrintValueFiguret, 6); }},
    {"text size 0", 1, 5, -1, -1, "0", [](const SelectMarkerStyle& m) { EXPECT_EQ(m.Template.FontSize, 12); }},
    {"face", 1, 4, -1, 2, nullptr, [](const SelectMarkerStyle& m) { EXPECT_EQ(m.Template.FontFace, "ＭＳ ゴシック"); }},
    {"shadow off", 0, 2, -1, 1, nullptr, [](const SelectMarkerStyle& m) { EXPECT_FALSE(m.MarkerShadeFlg); }},
    {"no data name", 1, 3, 1, 1, nullptr, [](const SelectMarkerStyle& m) { EXPECT_FALSE(m.LabelDataNameDrawFlg); }},
    {"exponent coordinates", 1, 2, 1, 3, nullptr,
     [](const SelectMarkerStyle& m) { EXPECT_EQ(m.LabelCoordinatePrintValueType, 3); }},
    {"screen labels", 1, 0, -1, 5, nullptr,
     [](const SelectMarkerStyle& m) {
       // Stored types start at 1, so option index 5 is stored as 6. The previous type is the one
       // in force before the apply, and the nonzero rebuild state asks for the labels to be placed
       // again.
       EXPECT_EQ(m.MarkerType, 6);
       EXPECT_EQ(m.PreviousMarkerType, 2);
       EXPECT_EQ(m.MarkerRebuildState, 3);
     }},
};

// A failed ASSERT_NE leaves only this function, not the calling test, so the caller still runs its
// checks on a host that was not edited.
void RunMarkerEdit(const MarkerEdit& c, mirvex::Language language, int tool, GridTestHost& host) {
  CSettingPropertyGridCtrl grid(language, &host);
  // Set before the page is built, so that the rows are filled from this tool's style.
  grid.EditIndex = tool;
  grid.BuildPropertyPage(90);
  PropertyNode* row = grid.FindProperty(c.Prop, c.Sub, c.SubSub);
  ASSERT_NE(row, nullptr) << c.Name;
  // Choosing by index makes the same choice in both languages, whose option texts differ.
  if (c.Option >= 0)
    row->Value = row->Options.at(static_cast<size_t>(c.Option));
  else
    row->Value = c.Text;
  grid.BuildingFlg = false;
  grid.HandlePropertyChanged();
}

TEST(MarkerPage, EditsAreLimitedAndRecordTheToolsCode) {
  for (const MarkerEdit& c : kMarkerEdits) {
    for (int tool : {0, 1}) {
      SCOPED_TRACE(std::string(c.Name) + " tool " + std::to_string(tool));
      // New hosts for each case and tool, since a code left by an earlier edit would spoil the
      // exact comparison of the change sets.
      GridTestHost english, japanese;
      RunMarkerEdit(c, mirvex::Language::English, tool, english);
      RunMarkerEdit(c, mirvex::Language::Japanese, tool, japanese);
      c.Check(english.Core.SelectPoints[tool]);
      c.Check(japanese.Core.SelectPoints[tool]);
      // The code names the tool: 75 for tool 0, 76 for tool 1. A limited entry counts as a change
      // even where the value ends as it was shown: the frame width shows 1.00, takes "0.5" and is
      // stored as 1.0, yet the code is recorded.
      EXPECT_EQ(english.Core.ChangedSettings, (std::set<int>{75 + tool}));
      EXPECT_EQ(japanese.Core.ChangedSettings, english.Core.ChangedSettings);
    }
  }
}

TEST(MarkerPage, DecimalPlacesFollowTheFormatAfterTheApply) {
  GridTestHost host;
  CSettingPropertyGridCtrl grid(mirvex::Language::English, &host);
  grid.BuildPropertyPage(90);
  // Both pointers are used again after the applies below, so the test relies on an apply updating
  // these rows in place instead of building new ones.
  PropertyNode* coordinates = grid.FindProperty(1, 2, 2);
  PropertyNode* data = grid.FindProperty(1, 3, 3);
  EXPECT_FALSE(coordinates->Enabled);
  EXPECT_FALSE(data->Enabled);
  grid.BuildingFlg = false;
  // From the disabled start, 2 enables the row, 3 must keep it enabled, 1 disables it and 0 must
  // keep it disabled.
  for (int option : {2, 3, 1, 0}) {
    grid.FindProperty(1, 2, 1)->Value = grid.FindProperty(1, 2, 1)->Options[static_cast<size_t>(option)];
    grid.HandlePropertyChanged();
    EXPECT_EQ(coordinates->Enabled, option >= 2) << option;
    EXPECT_FALSE(data->Enabled);  // the data group on its own
  }
  // A stored type outside 0..3 leaves the state as it was.
  host.Core.SelectPoints[0].LabelDataPrintValueType = 9;
  // The row was disabled until now. Only from the enabled state can "left alone" be told from
  // "disabled".
  data->Enabled = true;
  // Called directly, with no apply in between that could store the row's own choice over the 9.
  grid.UpdateMarkerStates();
  EXPECT_TRUE(data->Enabled);
}

TEST(MarkerPage, ApplyWithoutChangesRequestsNothing) {
  GridTestHost host;
  SelectMarkerStyle& m = host.Core.SelectPoints[0];
  m.MarkerType = 4;
  m.PreviousMarkerType = 4;
  CSettingPropertyGridCtrl grid(mirvex::Language::Japanese, &host);
  grid.BuildPropertyPage(90);
  // A change flag left over from an earlier apply does not count again.
  grid.ValueChangedFlg = true;
  grid.BuildingFlg = false;
  grid.HandlePropertyChanged();
  // Building the page again applies the shown one once more, so the checks below cover two
  // applies.
  grid.BuildPropertyPage(90);
  EXPECT_TRUE(host.Core.ChangedSettings.empty());
  // The same display method again asks for no label placement, so the
  // labels stay where they are.
  EXPECT_EQ(m.MarkerRebuildState, 0);
  EXPECT_EQ(m.MarkerType, 4);
  EXPECT_EQ(m.PreviousMarkerType, 4);
  // A stored method outside 1..6 shows empty and reads back as 1.
  m.MarkerType = 9;
  // A new grid, because building on the old one would first apply its rows, which still show
  // method 4, over the 9.
  CSettingPropertyGridCtrl fresh(mirvex::Language::English, &host);
  fresh.BuildPropertyPage(90);
  EXPECT_EQ(fresh.FindProperty(1, 0)->Value, "");
  fresh.BuildingFlg = false;
  fresh.HandlePropertyChanged();
  EXPECT_EQ(m.MarkerType, 1);
  EXPECT_EQ(m.PreviousMarkerType, 9);
  // A tool that does not exist: an empty page.
  grid.EditIndex = 2;
  grid.BuildPropertyPage(90);
  EXPECT_EQ(grid.GetPropertyCount(), 0);
}

// Page 80 records no change code even for a real edit, so the flag itself has to be checked here.
TEST(SelectionPage, ChangeFlagOfAnEarlierApplyDoesNotCount) {
  GridTestHost host;
  CSettingPropertyGridCtrl grid(mirvex::Language::English, &host);
  grid.BuildPropertyPage(80);
  grid.ValueChangedFlg = true;
  grid.BuildingFlg = false;
  grid.HandlePropertyChanged();
  EXPECT_FALSE(grid.ValueChangedFlg);
}

}  // namespace
