// The pages over a core read from a small settings text: layout in both
// languages, edits and what they record, and round trips without edits.
#include <gtest/gtest.h>

#include <functional>
#include <zlib.h>

#include "GridLayout.h"
#include "GridTestHost.h"
#include "platform/NumberText.h"
#include "settings_grid/CSettingPropertyGridCtrl.h"

namespace {

using mirvex::FormatC;
using mirvex::test::GridTestHost;
using mirvex::test::Layout;
using mirvex::test::LayoutCase;

// Two groups: "Beams" with data sets 0 and 1, "Empty" without members. The
// members are coloured points, whose kind the group page shows no drawing
// groups for.
void AddGroups(GridTestHost& host) {
  CGraphDrawCore& core = host.Core;
  // Starts from no groups, so that "Beams" gets index 0 and "Empty" index 1, the indices the tests
  // use as EditIndex and GroupIndex.
  core.Groups.Clear();
  core.Groups.AppendGroup(true, "Beams");
  core.Groups.AppendGroup(false, "Empty");
  for (int i = 0; i < 2; ++i) {
    core.AddData();
    core.GetDataAt(i)->Data.SetDataKind(4);
    core.GetDataAt(i)->Data.GroupIndex = 0;
    core.GetDataAt(i)->Data.Memo.DrawFlg = true;
  }
  // Comes after the loop because the member lists follow from the GroupIndex of the data sets. The
  // tests that move or add a data set rebuild them for the same reason.
  core.RebuildGroupMembers();
}

// Each case is a page, a language (1 for Japanese) and the expected rows. Colours are stored as
// fractions and shown as whole numbers cut down, not rounded: 0.9 * 255 = 229.5 shows as 229. The
// rotation angle 2.0625 shows with three decimals as 2.062. A font that is not in the list, such
// as "Uninstalled Sans", is still shown as the value.
const LayoutCase kLayouts[] = {
    {50, 0,
     {"0 Title Settings", "0.0 TitleDisplay = Display [Display|Do Not Display]", "0.1 Title = Tension test",
      "1 Title Text", "1.0 Font = Uninstalled Sans [Grid Sans|Grid Serif|ＭＳ ゴシック]", "1.1 Text Size = 14",
      "1.2 Text Color = (127,63,31)"}},
    {50, 1,
     {"0 タイトルの設定", "0.0 タイトルの表示 = 表示する [表示する|表示しない]", "0.1 タイトル = Tension test",
      "1 タイトルの文字", "1.0 フォント = Uninstalled Sans [Grid Sans|Grid Serif|ＭＳ ゴシック]",
      "1.1 文字の大きさ = 14", "1.2 文字の色 = (127,63,31)"}},
    {60, 0,
     {"0 Background Image", "0.0 Background ImageDisplay = Display [Display|Do Not Display]", "0.1 Image File = ",
      "1 Background Color", "1.0 Background Color = (242,229,216)"}},
    {60, 1,
     {"0 背景画像", "0.0 背景画像の表示 = 表示する [表示する|表示しない]", "0.1 画像ファイル = ", "1 背景色",
      "1.0 背景色 = (242,229,216)"}},
    {80, 0, {"0 Selection Settings", "0.0 Selection Frame Color = (127,127,255)"}},
    {80, 1, {"0 選択の設定", "0.0 選択枠の色 = (127,127,255)"}},
    {40, 0,
     {"0 Axis Settings", "0.0 AxisDisplay = Display [Display|Do Not Display]", "0.1 Origin Display = No [Yes|No]",
      "0.2 X-Label = East", "0.3 Y-Label = North", "0.4 Z-Label = Up", "0.5 Color Of The X-Axis = (229,25,25)",
      "0.6 Color Of The Y-Axis = (25,229,25)", "0.7 Color Of The Z-Axis = (25,25,229)", "1 Label Text",
      "1.0 Font = Grid Sans [Grid Sans|Grid Serif|ＭＳ ゴシック]", "1.1 Text Size = 10",
      "1.2 Text Color = (127,127,127)"}},
    {40, 1,
     {"0 軸の設定", "0.0 軸の表示 = 表示する [表示する|表示しない]", "0.1 原点表示 = いいえ [はい|いいえ]",
      "0.2 Ｘラベル = East", "0.3 Ｙラベル = North", "0.4 Ｚラベル = Up", "0.5 Ｘ軸の色 = (229,25,25)",
      "0.6 Ｙ軸の色 = (25,229,25)", "0.7 Ｚ軸の色 = (25,25,229)", "1 ラベルの文字",
      "1.0 フォント = Grid Sans [Grid Sans|Grid Serif|ＭＳ ゴシック]", "1.1 文字の大きさ = 10",
      "1.2 文字の色 = (127,127,127)"}},
    {70, 0,
     {"0 File Loading", "0.0 Load Configuration Data = Load [Load|Do Not Load]",
      "0.1 Scale Reset = Reset [Reset|Do Not Reset]", "0.2 Reload Updated File = No [Yes|No]", "1 Delete Graph",
      "1.0 Scale Reset = Reset [Reset|Do Not Reset]", "2 Configuration Data",
      "2.0 Window Size Change = Valid [Valid|Invalid]", "3 Size Of The Graph",
      "3.0 Window Size Linkage = No [Yes|No]", "4 Rotation Settings",
      "4.0 Mouse Rotation Method = View Rotation [View Rotation|Rotation Around The Xz Axis]",
      "4.1 Keyboard Rotation Angle = 2.062", "5 Clipboard", "5.0 Image Background Transparency = No [Yes|No]",
      "6 Software Startup", "6.0 Multiple Launches = Yes [Yes|No]", "7 Version Of OpenGL",
      "7.0 Version Of OpenGL = 4.5 (disabled)"}},
    {70, 1,
     {"0 ファイル読み込み", "0.0 設定データの読み込み = 読み込む [読み込む|読み込まない]",
      "0.1 スケールのリセット = リセットする [リセットする|リセットしない]",
      "0.2 更新ファイルの再読み込み = いいえ [はい|いいえ]", "1 グラフ削除",
      "1.0 スケールのリセット = リセットする [リセットする|リセットしない]", "2 設定データ",
      "2.0 ウインドウサイズ変更 = 有効 [有効|無効]", "3 グラフの大きさ", "3.0 ウインドウサイズ連動 = いいえ [はい|いいえ]",
      "4 回転設定", "4.0 マウスの回転方法 = ビュー回転 [ビュー回転|ＸＺ軸回転]", "4.1 キーボードの回転角度 = 2.062",
      "5 クリップボード", "5.0 画像背景の透明化 = いいえ [はい|いいえ]", "6 ソフトの起動",
      "6.0 複数起動 = はい [はい|いいえ]", "7 OpenGLのバージョン", "7.0 OpenGLのバージョン = 4.5 (disabled)"}},
    {100, 0,
     {"0 Group Settings", "0.0 GroupDisplay = Display [Display|Do Not Display]", "0.1 Name = Beams",
      "1 Graph Settings", "1.0 NameDisplay = Display [Display|Do Not Display]"}},
    {100, 1,
     {"0 グループの設定", "0.0 グループの表示 = 表示する [表示する|表示しない]", "0.1 名前 = Beams", "1 グラフの設定",
      "1.0 名前の表示 = 表示する [表示する|表示しない]"}},
};

TEST(SettingPages, LayoutInBothLanguages) {
  for (const LayoutCase& c : kLayouts) {
    GridTestHost host;
    // Stops here if the host did not read its settings text, instead of reporting each row of the
    // layouts as different.
    ASSERT_EQ(host.Core.Title.Title, "Tension test");
    AddGroups(host);
    CSettingPropertyGridCtrl grid(c.Language == 1 ? mirvex::Language::Japanese : mirvex::Language::English, &host);
    grid.BuildPropertyPage(c.Kind);
    EXPECT_EQ(Layout(grid), c.Lines) << "page " << c.Kind << " language " << c.Language;
  }
}

TEST(SettingPages, GroupPageOfAGroupWithoutMembersAndOfACadMember) {
  GridTestHost host;
  AddGroups(host);
  CSettingPropertyGridCtrl grid(mirvex::Language::English, &host);
  // Group 1 has no members, so the page ends after the group's own rows: there is no graph whose
  // name display it could show.
  grid.EditIndex = 1;
  grid.BuildPropertyPage(100);
  EXPECT_EQ(Layout(grid), (std::vector<std::string>{"0 Group Settings",
                                                    "0.0 GroupDisplay = Do Not Display [Display|Do Not Display]",
                                                    "0.1 Name = Empty"}));
  // A group whose first member is a CAD drawing shows "Data Settings".
  host.Core.GetDataAt(0)->Data.SetDataKind(6);
  grid.EditIndex = 0;
  grid.BuildPropertyPage(100);
  // An ASSERT, because the next line dereferences the second property.
  ASSERT_EQ(grid.GetPropertyCount(), 2);
  EXPECT_EQ(grid.GetProperty(1)->Label, "Data Settings");
  grid.EditIndex = 5;  // no such group: an empty page that applies nothing
  grid.BuildPropertyPage(100);
  EXPECT_EQ(grid.GetPropertyCount(), 0);
}

// Everything the pages may write, with the doubles in exact hex form.
std::string Snapshot(GridTestHost& host) {
  CGraphDrawCore& c = host.Core;
  // The settings text covers most of what a page can store; the lines added below hold exact
  // values and flags next to it, so that a change too small to show in a rounded number still
  // makes two snapshots differ.
  std::string s = host.SettingsText();
  // Reads three doubles from the pointer, so it may only be given arrays of at least that length.
  auto add3 = [&](const double* v) { s += FormatC("%a %a %a\n", v[0], v[1], v[2]); };
  add3(c.Title.Label.TextColor);
  add3(c.BackColor);
  add3(c.Axis.ColorX);
  add3(c.Axis.Labels[1].Color);
  add3(host.SelectionColor);
  s += FormatC("%a %d %d %d %d %d %d %d %d %d\n", c.View.KeyRotationStep, c.View.RotationMode,
               c.ReadCsvSettingDataFlg, c.ReadAfterScaleResetFlg, c.DeleteAfterScaleResetFlg, c.RunMultiAppFlg,
               c.ImageTransparentFlg, c.View.WindowSizeChangeFlg, c.View.WindowSizeFitFlg, host.WatchFlg);
  for (const GroupEntry& g : c.Groups.Entries) s += g.Name + FormatC(" %d\n", g.DrawFlg);
  // Takes in the data sets outside the edited group as well, so a group page that writes to the
  // wrong one is noticed.
  for (int i = 0; i < c.GetDataCount(); ++i) s += FormatC("memo %d\n", c.GetDataAt(i)->Data.Memo.DrawFlg);
  return s;
}

TEST(SettingPages, RoundTripWithoutEditsChangesNothing) {
  for (int kind : {40, 50, 60, 70, 80, 100}) {
    for (mirvex::Language language : {mirvex::Language::English, mirvex::Language::Japanese}) {
      GridTestHost host;
      AddGroups(host);
      // Codes of the lists only: the others take the page's code at the
      // apply (KeyRowPages.CodesWithoutAnOptionTakeThePagesCodeAtTheNextApply).
      host.Core.Axis.PositionType = 1;
      host.Core.View.RotationMode = 1;
      // Taken after the groups and codes are set and before a grid exists, so that a difference
      // can only come from the page.
      const std::string before = Snapshot(host);
      CSettingPropertyGridCtrl grid(language, &host);
      grid.BuildPropertyPage(kind);
      grid.BuildingFlg = false;
      grid.HandlePropertyChanged();
      grid.BuildPropertyPage(kind);  // applies once more
      EXPECT_EQ(Snapshot(host), before) << kind << " " << mirvex::LanguageName(language);
      EXPECT_TRUE(host.Core.ChangedSettings.empty()) << kind;
      // One "rebuild" for two applies: the apply made by building the page again does not ask the
      // host for it.
      EXPECT_EQ(host.Calls, (std::vector<std::string>{"rebuild"})) << kind;
      EXPECT_FALSE(grid.ValueChangedFlg || grid.DisplayChangedFlg || grid.TreeRebuildFlg) << kind;
    }
  }
}

// One edit: the row at (prop, sub) takes option `option` (combos, so that
// both languages make the same choice), else the text, else the colour.
struct EditCase {
  const char* Name;
  int Kind;
  // The group for page 100, where 1 is the group without members; the other pages' cases leave it
  // at 0.
  int EditIndex;
  int Prop, Sub;
  // An index into the row's options, or -1 to use Text or Colour instead.
  int Option;
  // Null means that the colour is used. An empty string is not null: it is an edit that clears the
  // row, as in "axis empty label".
  const char* Text;
  PropertyColour Colour;
  // The whole set expected after the apply, so a code too many fails as well as a missing one.
  // Empty for edits that record none.
  std::set<int> Codes;
  std::vector<std::string> Calls;  // besides the final "rebuild"
  // May be empty, as for "group same name", where the codes and calls already say everything; the
  // test looks before calling it.
  std::function<void(GridTestHost&)> Check;
};

// Fills the colour field of cases that set an option or a text. RunEdit looks at those two first,
// so it is not read there.
const PropertyColour kNoColour{0, 0, 0};

std::string Repeat(const std::string& text, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += text;
  return out;
}
// Each character takes 3 bytes in UTF-8, so this title has 3,000 bytes. It is expected back whole,
// unlike a group name, which is cut.
const std::string kLongJapaneseText = Repeat("題", 1000);
// Points into the string above, so the order matters: globals of one source file are initialised
// in the order of their definitions, and both must be ready before kEdits copies the pointer.
const char* const kLongJapanese = kLongJapaneseText.c_str();
const PropertyColour kBlue{0, 0, 255};

// What an edit records depends on the row. Text and font edits record their page's code, 50 or 40,
// while hiding the title or the axis records none and asks for "checks" and "invalidate". The
// system page's rows from the rotation method on record 20 and 30 and write the INI file; its
// earlier rows do neither. Option 8 of the text sizes is the 14 already stored, so it counts as no
// change.
const EditCase kEdits[] = {
    {"title text", 50, 0, 0, 1, -1, "New title", kNoColour, {50}, {},
     [](GridTestHost& h) { EXPECT_EQ(h.Core.Title.Title, "New title"); }},
    {"title of 1,000 Japanese characters", 50, 0, 0, 1, -1, kLongJapanese, kNoColour, {50}, {},
     [](GridTestHost& h) { EXPECT_EQ(h.Core.Title.Title, kLongJapanese); }},
    {"title face", 50, 0, 1, 0, 1, nullptr, kNoColour, {50}, {},
     [](GridTestHost& h) { EXPECT_EQ(h.Core.Title.Label.FontName, "Grid Serif"); }},
    {"title size same", 50, 0, 1, 1, 8, nullptr, kNoColour, {}, {},
     [](GridTestHost& h) { EXPECT_EQ(h.Core.Title.Label.FontSize, 14); }},
    {"title size -5", 50, 0, 1, 1, -1, "-5", kNoColour, {50}, {},
     [](GridTestHost& h) { EXPECT_EQ(h.Core.Title.Label.FontSize, 12); }},
    {"title size 12abc", 50, 0, 1, 1, -1, "12abc", kNoColour, {50}, {},
     [](GridTestHost& h) { EXPECT_EQ(h.Core.Title.Label.FontSize, 12); }},
    {"title colour", 50, 0, 1, 2, -1, nullptr, kBlue, {50}, {},
     [](GridTestHost& h) {
       // Blue 255 is stored as 255 / 255 = 1.0 exactly, so the doubles can be compared without a
       // tolerance.
       EXPECT_EQ(h.Core.Title.Label.TextColor[2], 1.0);
       EXPECT_EQ(h.Core.Title.Label.TextColor[0], 0.0);
     }},
    {"title hidden", 50, 0, 0, 0, 1, nullptr, kNoColour, {}, {"checks", "invalidate"},
     [](GridTestHost& h) { EXPECT_FALSE(h.Core.Title.DrawFlg); }},
    {"axis origin", 40, 0, 0, 1, 0, nullptr, kNoColour, {40}, {},
     [](GridTestHost& h) { EXPECT_EQ(h.Core.Axis.PositionType, 1); }},
    {"axis empty label", 40, 0, 0, 2, -1, "", kNoColour, {40}, {},
     [](GridTestHost& h) {
       EXPECT_EQ(h.Core.Axis.Labels[0].Text, "");
       EXPECT_EQ(h.Core.Axis.PositionType, 0);  // 2 has no option: "No" applied
     }},
    {"axis size on all labels", 40, 0, 1, 1, 9, nullptr, kNoColour, {40}, {},
     [](GridTestHost& h) {
       // The page has a single text size row for the axis labels, so the apply has to store it in
       // each of them.
       for (const TextLabelTexture& l : h.Core.Axis.Labels) EXPECT_EQ(l.FontSize, 16);
     }},
    {"axis label colour on all labels", 40, 0, 1, 2, -1, nullptr, kBlue, {40}, {},
     [](GridTestHost& h) {
       for (const TextLabelTexture& l : h.Core.Axis.Labels) EXPECT_EQ(l.Color[2], 1.0);
       // Writing the shown 229 back would give 229 / 255, about 0.898, in place of 0.9.
       EXPECT_EQ(h.Core.Axis.ColorX[0], 0.9);  // untouched axis colour kept exactly
     }},
    {"axis hidden", 40, 0, 0, 0, 1, nullptr, kNoColour, {}, {"checks", "invalidate"},
     [](GridTestHost& h) { EXPECT_FALSE(h.Core.Axis.DrawFlg); }},
    {"background colour", 60, 0, 1, 0, -1, nullptr, kBlue, {}, {},
     [](GridTestHost& h) { EXPECT_EQ(h.Core.BackColor[2], 1.0); }},
    {"selection colour", 80, 0, 0, 0, -1, nullptr, kBlue, {}, {},
     [](GridTestHost& h) { EXPECT_EQ(h.SelectionColor[0], 0.0); }},
    {"system load flag", 70, 0, 0, 0, 1, nullptr, kNoColour, {}, {},
     [](GridTestHost& h) { EXPECT_FALSE(h.Core.ReadCsvSettingDataFlg); }},
    {"system window fit", 70, 0, 3, 0, 0, nullptr, kNoColour, {}, {},
     [](GridTestHost& h) { EXPECT_TRUE(h.Core.View.WindowSizeFitFlg); }},
    {"system file watch", 70, 0, 0, 2, 0, nullptr, kNoColour, {}, {"timer"},
     [](GridTestHost& h) { EXPECT_TRUE(h.WatchFlg); }},
    {"system rotation", 70, 0, 4, 0, 1, nullptr, kNoColour, {20, 30}, {"invalidate", "ini"},
     [](GridTestHost& h) {
       // Changing the method also turns the view, which is why this case expects an "invalidate"
       // before the "ini" that the other rows of this kind ask for alone.
       EXPECT_EQ(h.Core.View.RotationMode, 1);
       // The first preset view, by the new method's angles.
       EXPECT_EQ(h.Core.View.AngleX, 315.0);
       EXPECT_EQ(h.Core.View.AngleZ, 315.0);
     }},
    {"system angle", 70, 0, 4, 1, -1, "12abc", kNoColour, {20, 30}, {"ini"},
     [](GridTestHost& h) { EXPECT_EQ(h.Core.View.KeyRotationStep, 12.0); }},
    {"system angle same value", 70, 0, 4, 1, -1, "2.0625", kNoColour, {}, {},
     [](GridTestHost& h) { EXPECT_EQ(h.Core.View.KeyRotationStep, 2.0625); }},
    {"system angle overflow", 70, 0, 4, 1, -1, "1e400", kNoColour, {20, 30}, {"ini"},
     [](GridTestHost& h) { EXPECT_EQ(h.Core.View.KeyRotationStep, 0.0); }},
    {"system transparency", 70, 0, 5, 0, 0, nullptr, kNoColour, {20, 30}, {"ini"},
     [](GridTestHost& h) { EXPECT_TRUE(h.Core.ImageTransparentFlg); }},
    {"system multiple launches", 70, 0, 6, 0, 1, nullptr, kNoColour, {20, 30}, {"ini"},
     [](GridTestHost& h) { EXPECT_FALSE(h.Core.RunMultiAppFlg); }},
    {"group rename", 100, 0, 0, 1, -1, "Columns", kNoColour, {}, {"tree", "invalidate"},
     [](GridTestHost& h) { EXPECT_EQ(h.Core.Groups.Entries[0].Name, "Columns"); }},
    {"group same name", 100, 0, 0, 1, -1, "Beams", kNoColour, {}, {}, nullptr},
    {"group name labels", 100, 0, 1, 0, 1, nullptr, kNoColour, {}, {"tree", "invalidate", "checks", "invalidate"},
     [](GridTestHost& h) {
       EXPECT_FALSE(h.Core.GetDataAt(0)->Data.Memo.DrawFlg);
       EXPECT_FALSE(h.Core.GetDataAt(1)->Data.Memo.DrawFlg);
     }},
    {"group hidden copies the first label state", 100, 0, 0, 0, 1, nullptr, kNoColour, {},
     {"tree", "invalidate", "checks", "invalidate"},
     [](GridTestHost& h) {
       // Only the group's display row was edited, yet the label states change too: the page's
       // label row shows the first member's state, and the apply gives it to the members. RunEdit
       // cleared the second member's flag beforehand, so finding it set proves the copy.
       EXPECT_FALSE(h.Core.Groups.Entries[0].DrawFlg);
       EXPECT_TRUE(h.Core.GetDataAt(1)->Data.Memo.DrawFlg);
     }},
    {"empty group rename", 100, 1, 0, 1, -1, "Spare", kNoColour, {}, {"tree", "invalidate"},
     [](GridTestHost& h) { EXPECT_EQ(h.Core.Groups.Entries[1].Name, "Spare"); }},
};

// Does one edit from start to end on a host the caller owns, so that the caller can inspect what
// was stored, recorded and called. The host must be new, because the codes and calls of an earlier
// edit would add up.
void RunEdit(const EditCase& c, mirvex::Language language, GridTestHost& host) {
  AddGroups(host);
  host.Core.GetDataAt(1)->Data.Memo.DrawFlg = false;  // differs from the first member
  CSettingPropertyGridCtrl grid(language, &host);
  grid.EditIndex = c.EditIndex;
  grid.BuildPropertyPage(c.Kind);
  PropertyNode* row = grid.FindProperty(c.Prop, c.Sub);
  ASSERT_NE(row, nullptr) << c.Name;
  // The order decides which field counts: an option first, then a text that is not null, and the
  // colour only when neither is given.
  if (c.Option >= 0)
    row->Value = row->Options.at(static_cast<size_t>(c.Option));
  else if (c.Text)
    row->Value = c.Text;
  else
    row->Colour = c.Colour;
  grid.HandlePropertyChanged();
}

TEST(SettingPages, EditsStoreTheirValueAndRecordTheirCodes) {
  for (const EditCase& c : kEdits) {
    GridTestHost host;
    RunEdit(c, mirvex::Language::English, host);
    EXPECT_EQ(host.Core.ChangedSettings, c.Codes) << c.Name;
    // The table leaves out the "rebuild" that ends the calls of each apply, so it is added to a
    // copy here. The order of the calls is compared too.
    std::vector<std::string> calls = c.Calls;
    calls.push_back("rebuild");
    EXPECT_EQ(host.Calls, calls) << c.Name;
    if (c.Check) {
      SCOPED_TRACE(c.Name);
      c.Check(host);
    }
  }
}

// The checks in the table run on the English host in the test before. Here the Japanese page only
// has to leave the same snapshot, codes and calls, which also covers values that a case's own
// check does not look at.
TEST(SettingPages, JapaneseTwinStoresTheSameValues) {
  for (const EditCase& c : kEdits) {
    GridTestHost english, japanese;
    RunEdit(c, mirvex::Language::English, english);
    RunEdit(c, mirvex::Language::Japanese, japanese);
    EXPECT_EQ(Snapshot(japanese), Snapshot(english)) << c.Name;
    EXPECT_EQ(japanese.Core.ChangedSettings, english.Core.ChangedSettings) << c.Name;
    EXPECT_EQ(japanese.Calls, english.Calls) << c.Name;
  }
}

TEST(SettingPages, GroupNameIsCutAtACharacterBoundary) {
  GridTestHost host;
  AddGroups(host);
  CSettingPropertyGridCtrl grid(mirvex::Language::Japanese, &host);
  grid.BuildPropertyPage(100);
  std::string name;
  for (int i = 0; i < 1000; ++i) name += "梁";  // 3 bytes each
  // The leading "a" shifts the characters so that the limit falls inside one: 1 + 84 * 3 = 253
  // bytes fit, and an 85th character would need 256. Without it, 85 * 3 = 255 would fit exactly
  // and a plain cut at the byte limit would pass unnoticed.
  grid.FindProperty(0, 1)->Value = "a" + name;
  grid.HandlePropertyChanged();
  const std::string& stored = host.Core.Groups.Entries[0].Name;
  EXPECT_EQ(stored.size(), 253u);  // "a" and 84 whole characters fit in 255 bytes
  EXPECT_EQ(stored, "a" + name.substr(0, 252));
}

// The page keeps rows built for a target that may be gone by the time of the apply. Index 0 can
// then mean another group, or the same group with other members, so the pending edits must be
// dropped instead of stored there.
TEST(SettingPages, ApplyAfterTheTargetChangedWritesNothing) {
  // The group was deleted, or a member came or went, while the page showed it.
  const std::function<void(CGraphDrawCore&)> changes[] = {
      [](CGraphDrawCore& c) { c.Groups.RemoveGroup(0); c.RebuildGroupMembers(); },
      [](CGraphDrawCore& c) { c.GetDataAt(1)->Data.GroupIndex = 1; c.RebuildGroupMembers(); },
      [](CGraphDrawCore& c) { c.AddData(); c.RebuildGroupMembers(); },
  };
  for (size_t i = 0; i < std::size(changes); ++i) {
    GridTestHost host;
    AddGroups(host);
    CSettingPropertyGridCtrl grid(mirvex::Language::English, &host);
    grid.BuildPropertyPage(100);
    // Both a group row and a member row are edited, so that a write to either kind of target would
    // show in the snapshot.
    grid.FindProperty(0, 1)->Value = "Renamed";
    grid.FindProperty(1, 0)->Value = "Do Not Display";
    changes[i](host.Core);
    // Taken after the change to the core, so that only what the apply itself writes can make a
    // difference.
    const std::string before = Snapshot(host);
    const int builds = grid.GetBuildCount();
    grid.HandlePropertyChanged();
    EXPECT_EQ(Snapshot(host), before) << i;
    EXPECT_EQ(grid.GetBuildCount(), builds + 1) << i;  // the page shows the target as it is now
    EXPECT_TRUE(host.Core.ChangedSettings.empty());
    // The page may be empty when its target is gone; the row can be looked up only when there is
    // one.
    if (grid.GetPropertyCount() > 0) {
      EXPECT_NE(grid.FindProperty(0, 1)->Value, "Renamed") << i;
    }
  }
}

// A PNG signature and header chunk claiming `width` x `height` pixels.
std::string PngHeader(uint32_t width, uint32_t height) {
  // PNG stores its integers with the most significant byte first, whatever the byte order of the
  // machine.
  auto be = [](uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
  };
  // The length 5 is given because the literal contains zero bytes, at the first of which a string
  // made from a plain literal would end.
  std::string chunk = "IHDR" + be(width) + be(height) + std::string("\x08\x06\x00\x00\x00", 5);
  // A chunk's CRC covers its type and data but not its length field: 4 + 13 = 17 bytes here. It
  // has to be right, or the file could be refused for a bad checksum before its size is looked at.
  const uint32_t crc = static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(chunk.data()), static_cast<uInt>(chunk.size())));
  // 13 is the length of the data alone: 4 bytes of width, 4 of height and the 5 after them,
  // without the "IHDR".
  return std::string("\x89PNG\r\n\x1a\n", 8) + be(13) + chunk + be(crc);
}

TEST(SettingPages, BackgroundImageName) {
  GridTestHost host;
  host.WritePictures("back.png");
  // Claims 100,000 * 100,000 = 10,000,000,000 pixels, more than 32 bits can count, in a file with
  // no image data at all.
  mirvex::test::WriteBytes(host.File("huge.png"), PngHeader(100000, 100000));
  const struct {
    std::string Name;
    std::set<int> Codes;
    std::vector<std::string> Calls;
    int Width;
  } cases[] = {
      {host.File("back.png"), {60}, {"rebuild"}, 2},
      {host.File("broken.png"), {}, {"drop texture", "box Image Open Error", "rebuild"}, 0},
      {host.File("huge.png"), {}, {"drop texture", "box Image Open Error", "rebuild"}, 0},
      {host.File("missing.png"), {}, {"drop texture", "box Image Open Error", "rebuild"}, 0},
      {"", {}, {"drop texture", "box Image Open Error", "rebuild"}, 0},  // an emptied name opens none
  };
  for (mirvex::Language language : {mirvex::Language::English, mirvex::Language::Japanese}) {
    for (const auto& c : cases) {
      host.Core.BackImage.FileName = "old.png";
      // A width that none of the pictures has: 2 afterwards means the new picture was loaded, and
      // 0 that the old pixels were dropped with the failed one.
      host.Core.BackImage.Pixels.Width = 7;
      host.Core.ChangedSettings.clear();
      host.Calls.clear();
      CSettingPropertyGridCtrl grid(language, &host);
      grid.BuildPropertyPage(60);
      grid.FindProperty(0, 1)->Value = c.Name;
      grid.HandlePropertyChanged();
      EXPECT_EQ(host.Core.BackImage.FileName, c.Name);  // kept even when it fails
      // Only a picture that opens records code 60. A failed name is reported in a box and drops
      // the texture, but counts as no change of the page.
      EXPECT_EQ(host.Core.ChangedSettings, c.Codes) << c.Name;
      EXPECT_EQ(host.Calls, c.Calls) << c.Name;
      EXPECT_EQ(host.Core.BackImage.Pixels.Width, c.Width) << c.Name;
      // The same name again reloads nothing and shows nothing.
      host.Calls.clear();
      // This works for failed names too, because the name is stored even then: the row equals the
      // stored name, so the error box does not come up a second time.
      grid.BuildPropertyPage(60);
      grid.HandlePropertyChanged();
      EXPECT_EQ(host.Calls, (std::vector<std::string>{"rebuild"})) << c.Name;
    }
  }
}

TEST(SettingPages, SystemPageKeepsUntouchedRoundedAngleAndWritesIniOnlyForLaterRows) {
  GridTestHost host;
  // If the apply wrote back the shown text of a row nobody edited, the step would become 2.123.
  host.Core.View.KeyRotationStep = 2.12345;  // shown as 2.123
  CSettingPropertyGridCtrl grid(mirvex::Language::English, &host);
  grid.BuildPropertyPage(70);
  for (int g = 0; g <= 3; ++g) {  // every flag of the first four groups
    PropertyNode* row = grid.FindProperty(g, 0);
    // Turns row 0 of each group to its other option, whichever it shows, so flags go both ways:
    // the window size linkage starts at "No" and ends set, the others end cleared. The remaining
    // rows of group 0 stay as they are.
    row->Value = row->Options[row->Value == row->Options[0] ? 1 : 0];
  }
  grid.HandlePropertyChanged();
  EXPECT_EQ(host.Core.View.KeyRotationStep, 2.12345);
  EXPECT_TRUE(host.Core.ChangedSettings.empty());
  EXPECT_EQ(std::count(host.Calls.begin(), host.Calls.end(), "ini"), 0);
  EXPECT_FALSE(host.Core.ReadCsvSettingDataFlg);
  EXPECT_FALSE(host.Core.DeleteAfterScaleResetFlg);
  EXPECT_FALSE(host.Core.View.WindowSizeChangeFlg);
  EXPECT_TRUE(host.Core.View.WindowSizeFitFlg);
}

// An apply whose INI file can't be written tells the user once, in the
// words the document gave; the values stay applied.
TEST(SettingPages, SystemPageThatCannotWriteTheIniFileSaysSoOnce) {
  GridTestHost host;
  // With this text set, the host's attempt to write the INI file fails and hands the text back as
  // the reason.
  host.IniFailure = "The system settings were not saved.\nCan't save MirvexPlus.ini: No space left on device.";
  CSettingPropertyGridCtrl grid(mirvex::Language::English, &host);
  grid.BuildPropertyPage(70);
  // The row starts at "No", so option 0 is a real change, and one on a row that writes the INI
  // file.
  grid.FindProperty(5, 0)->Value = grid.FindProperty(5, 0)->Options[0];  // the transparent background
  grid.HandlePropertyChanged();
  ASSERT_EQ(std::count(host.Calls.begin(), host.Calls.end(), "ini"), 1);
  // rfind with position 0 can match only at the start of the string, so this tests for the prefix
  // "box ".
  auto isBox = [](const std::string& call) { return call.rfind("box ", 0) == 0; };
  // The first count allows one box of whatever text, the second requires that box to carry the
  // host's message unaltered. Either alone would miss a second box or a wrong text.
  EXPECT_EQ(std::count_if(host.Calls.begin(), host.Calls.end(), isBox), 1);
  EXPECT_EQ(std::count(host.Calls.begin(), host.Calls.end(), "box " + host.IniFailure), 1);
}

}  // namespace
