/*
 * Builds settings pages over a recording host, edits rows found by position, and then either reads
 * single rows or lets the grid apply the whole page to the core. The outcome shows in the core's
 * settings and ChangedSettings, in the grid's two change flags and in the host's list of calls.
 * Tests lower ValueChangedFlg by hand between reads, because a flag left up by an earlier read
 * would hide the result of the next. The two number format tests at the start need no grid.
 */
#include "settings_grid/CSettingPropertyGridCtrl.h"

#include <gtest/gtest.h>

#include <cstring>

#include "GridTestHost.h"
#include "render/TextLabelTexture.h"

namespace {

using mirvex::test::GridTestHost;

// The fixed form holds for magnitudes from 0.00001 to 100000, both ends included: 100000.5 and
// 0.000009 already take the exponent. Zero is fixed and keeps its sign, and 1e-320 counts as zero
// although it lies below the lower end.
TEST(FormatGridNumber, FixedInsideTheRangeExponentOutside) {
  const struct {
    double Value;
    const char* Text;
  } cases[] = {
      {100000.0, "100000.000000"}, {100000.5, "1.000005e+05"}, {0.0, "0.000000"},     {-0.0, "-0.000000"},
      {0.00001, "0.000010"},       {0.000009, "9.000000e-06"}, {-2.5, "-2.500000"},   {1e-320, "0.000000"},
      {-1e6, "-1.000000e+06"},     {0.1, "0.100000"},          {2.0625, "2.062500"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatGridNumber(c.Value), c.Text) << c.Value;
}

TEST(FormatLabelNumber, UsesTheLabelsPrintTypeAndFigures) {
  TextLabelTexture label;
  label.PrintType = 2;
  label.Figures = 1;
  // 2.25 is exact in binary, so one decimal is a true tie, and 2.2 shows that it goes to the even
  // digit.
  EXPECT_EQ(FormatLabelNumber(label, 2.25), "2.2");
  label.PrintType = 3;
  // The label's exponent has no leading zero, unlike the e+03 that the grid's own format would
  // give.
  EXPECT_EQ(FormatLabelNumber(label, 1234.0), "1.2e+3");
}

TEST(SettingPropertyGrid, DisplayBuilderJoinsPrefixWithoutBlank) {
  GridTestHost host;
  for (mirvex::Language language : {mirvex::Language::English, mirvex::Language::Japanese}) {
    // The language is given at construction, so each pass needs its own grid.
    CSettingPropertyGridCtrl grid(language, &host);
    grid.BuildPropertyPage(50);
    const PropertyNode* row = grid.FindProperty(0, 0);
    ASSERT_NE(row, nullptr);
    if (language == mirvex::Language::English) {
      EXPECT_EQ(row->Label, "TitleDisplay");
      EXPECT_EQ(row->Options, (std::vector<std::string>{"Display", "Do Not Display"}));
      EXPECT_EQ(row->Description, "TitleSpecifies Whether To Display Or Not Display");
    } else {
      EXPECT_EQ(row->Label, "タイトルの表示");
      EXPECT_EQ(row->Options, (std::vector<std::string>{"表示する", "表示しない"}));
      EXPECT_EQ(row->Description, "タイトルを表示するか、表示しないか指定します");
    }
    EXPECT_EQ(row->Kind, PropertyKind::Combo);
  }
}

TEST(SettingPropertyGrid, DisplayFormatBuilderAndReader) {
  GridTestHost host;
  CSettingPropertyGridCtrl grid(mirvex::Language::English, &host);
  grid.BuildPropertyPage(50);  // any page: the builders only need a parent
  // Page 50 fills top positions 0 and 1, so this group lands at 2, the position the reads below
  // use.
  PropertyNode* group = grid.AddGroupProperty("G");
  const char* const values[] = {"Automatic", "Integer", "Real Numbers", "Exponent", "", ""};
  const int types[] = {0, 1, 2, 3, 4, -1};
  for (int i = 0; i < 6; ++i) {
    const PropertyNode* row = grid.AddDisplayFormatProperty(group, types[i], "Value");
    EXPECT_EQ(row->Value, values[i]) << types[i];
    EXPECT_EQ(row->Label, "ValueDisplay Format");
    EXPECT_EQ(row->Options.size(), 4u);
  }
  // Type 4 gave an empty text, which is none of the four options.
  EXPECT_TRUE(group->GetChild(4)->IsOffList());
  // The reader maps the option texts back; a stored type outside 0..3 that
  // nobody touched stays as it was.
  group->GetChild(0)->Value = "Exponent";
  grid.ValueChangedFlg = false;
  EXPECT_EQ(grid.ReadDisplayFormatProperty(2, 0, 0), 3);
  EXPECT_TRUE(grid.ValueChangedFlg);
  grid.ValueChangedFlg = false;
  // The row was built from 4 but 7 is passed as the stored type: an untouched row gives back the
  // argument, not anything taken from its text.
  EXPECT_EQ(grid.ReadDisplayFormatProperty(2, 4, 7), 7);
  EXPECT_FALSE(grid.ValueChangedFlg);
}

TEST(SettingPropertyGrid, FontAndSizeCachesComeFromTheCoreOnce) {
  GridTestHost host;
  CSettingPropertyGridCtrl grid(mirvex::Language::English, &host);
  grid.BuildPropertyPage(50);
  EXPECT_EQ(grid.FontNameCache, host.Core.FontNames);
  EXPECT_EQ(grid.TextSizeCache.size(), 21u);
  const PropertyNode* size = grid.FindProperty(1, 1);
  EXPECT_EQ(size->Value, "14");
  EXPECT_EQ(size->Options.front(), "5");
  EXPECT_EQ(size->Options.back(), "48");
  // The core now has four names, while the cache keeps the three it took at the first build.
  host.Core.FontNames.push_back("Later Face");
  grid.BuildPropertyPage(50);
  EXPECT_EQ(grid.FontNameCache.size(), 3u);  // never refilled while the grid lives
}

// Reader rules on the title page's rows: untouched rows give back the stored
// value exactly; edited rows are converted and compared as the page shows them.
TEST(SettingPropertyGrid, ReadersKeepUntouchedValuesAndCompareEditedOnes) {
  GridTestHost host;
  CSettingPropertyGridCtrl grid(mirvex::Language::English, &host);
  grid.BuildPropertyPage(50);
  const double stored[3] = {0.5, 0.25, 0.123};
  double out[3];
  grid.ValueChangedFlg = false;
  grid.ReadColorProperty(1, 2, out, stored);
  EXPECT_EQ(std::memcmp(out, stored, sizeof out), 0);  // 0.5 stays 0.5, not 127/255
  EXPECT_EQ(grid.ReadIntProperty(1, 1, 14), 14);
  EXPECT_FALSE(grid.ValueChangedFlg);

  // A colour edited to the same bytes is no change, but is stored as bytes.
  PropertyNode* colour = grid.FindProperty(1, 2);
  // These are the bytes already shown, with fractions cut off: 0.5 * 255 = 127.5 gives 127, 63.75
  // gives 63 and 31.365 gives 31. IsEdited compares with what was shown, so assigning equal bytes
  // is no edit.
  colour->Colour = PropertyColour{127, 63, 31};
  EXPECT_EQ(colour->IsEdited(), false);
  colour->Colour = PropertyColour{128, 63, 31};
  grid.ReadColorProperty(1, 2, out, stored);
  EXPECT_TRUE(grid.ValueChangedFlg);
  EXPECT_EQ(out[0], 128 / 255.0);

  // A number edited below the shown precision is stored but is no change.
  PropertyNode* size = grid.FindProperty(1, 1);
  // The text differs from the shown 14, so it is converted; its leading number is 14 again, which
  // equals the stored value and leaves the flag down.
  size->Value = "14abc";
  grid.ValueChangedFlg = false;
  EXPECT_EQ(grid.ReadIntProperty(1, 1, 14), 14);
  EXPECT_FALSE(grid.ValueChangedFlg);
  // With six decimals both 0.1 and 0.1000001 show as 0.100000, so the flag stays down though the
  // exact number is returned. 0.100001 differs in the last shown decimal and raises it.
  size->Value = "0.1000001";
  EXPECT_EQ(grid.ReadDoubleProperty(1, 1, -1, 0.1), 0.1000001);
  EXPECT_FALSE(grid.ValueChangedFlg);
  size->Value = "0.100001";
  grid.ReadDoubleProperty(1, 1, -1, 0.1);
  EXPECT_TRUE(grid.ValueChangedFlg);

  // Positions that name nothing read the stored value.
  grid.ValueChangedFlg = false;
  EXPECT_EQ(grid.ReadIntProperty(5, 0, 3), 3);
  EXPECT_EQ(grid.ReadTextProperty(0, 9, "kept"), "kept");
  EXPECT_FALSE(grid.ValueChangedFlg);
}

TEST(SettingPropertyGrid, BuildingAPageAppliesTheShownPageFirst) {
  GridTestHost host;
  CSettingPropertyGridCtrl grid(mirvex::Language::English, &host);
  grid.BuildPropertyPage(50);
  grid.FindProperty(0, 1)->Value = "Renamed";
  // The rows of page 50 are applied before they are replaced, so the code recorded is that of the
  // page being left, not of page 40.
  grid.BuildPropertyPage(40);
  EXPECT_EQ(host.Core.Title.Title, "Renamed");
  EXPECT_EQ(host.Core.ChangedSettings, (std::set<int>{50}));
  EXPECT_EQ(grid.PageKind, 40);
  EXPECT_FALSE(grid.BuildingFlg);
  // After a reset that removed every row nothing is applied.
  grid.FindProperty(0, 2)->Value = "Lost";
  grid.RemoveAll();
  // With the rows gone and a kind that has no page, the next build has nothing to apply, and the
  // first axis label stays East.
  grid.PageKind = 10;
  grid.BuildPropertyPage(40);
  EXPECT_EQ(host.Core.Axis.Labels[0].Text, "East");
}

TEST(SettingPropertyGrid, ChangeWhileBuildingIsIgnored) {
  GridTestHost host;
  CSettingPropertyGridCtrl grid(mirvex::Language::English, &host);
  grid.BuildPropertyPage(50);
  grid.FindProperty(0, 1)->Value = "Changed";
  // While this flag is up a change notice returns without applying. The edit stays in the row, so
  // the same call succeeds once the flag is down.
  grid.BuildingFlg = true;
  grid.HandlePropertyChanged();
  EXPECT_EQ(host.Core.Title.Title, "Tension test");
  EXPECT_TRUE(host.Calls.empty());
  grid.BuildingFlg = false;
  grid.HandlePropertyChanged();
  EXPECT_EQ(host.Core.Title.Title, "Changed");
  EXPECT_EQ(host.Calls, (std::vector<std::string>{"rebuild"}));
  EXPECT_FALSE(grid.BuildingFlg);
}

TEST(SettingPropertyGrid, DisplayOnlyChangeRecordsNoCode) {
  GridTestHost host;
  CSettingPropertyGridCtrl grid(mirvex::Language::Japanese, &host);
  grid.BuildPropertyPage(50);
  grid.FindProperty(0, 0)->Value = "表示しない";
  grid.HandlePropertyChanged();
  EXPECT_FALSE(host.Core.Title.DrawFlg);
  EXPECT_TRUE(grid.DisplayChangedFlg);
  EXPECT_FALSE(grid.ValueChangedFlg);
  // Turning the display off goes through MemoRebuildFlg instead of a page code, and the host is
  // called in the exact order listed below.
  EXPECT_TRUE(host.Core.ChangedSettings.empty());
  EXPECT_TRUE(host.Core.MemoRebuildFlg);
  EXPECT_EQ(host.Calls, (std::vector<std::string>{"checks", "invalidate", "rebuild"}));
}

// With single-data display on, a display change on any page shows the data
// set at the grid's EditIndex alone; a value change does not.
TEST(SettingPropertyGrid, DisplayChangeShowsTheDataSetAtEditIndexInSingleView) {
  GridTestHost host;
  for (int i = 0; i < 3; ++i) host.Core.AddData();
  host.Core.SetSingleViewFlg(true);
  CSettingPropertyGridCtrl grid(mirvex::Language::English, &host);
  grid.EditIndex = 2;
  grid.BuildPropertyPage(40);
  // A label is a value, so this change leaves data set 0 drawn even with single view on; only the
  // display row below hides sets 0 and 1.
  grid.FindProperty(0, 2)->Value = "Longitude";
  grid.HandlePropertyChanged();
  EXPECT_TRUE(host.Core.GetDataAt(0)->Data.GetDrawFlg());
  grid.FindProperty(0, 0)->Value = "Do Not Display";
  grid.HandlePropertyChanged();
  EXPECT_FALSE(host.Core.GetDataAt(0)->Data.GetDrawFlg());
  EXPECT_FALSE(host.Core.GetDataAt(1)->Data.GetDrawFlg());
  EXPECT_TRUE(host.Core.GetDataAt(2)->Data.GetDrawFlg());
}

TEST(SettingPropertyGrid, KindsWithoutAPageAndAGridWithoutCoreDoNothing) {
  GridTestHost host;
  CSettingPropertyGridCtrl grid(mirvex::Language::English, &host);
  for (int kind : {10, 25, 1000, 7}) {  // 1000 without data sets: empty
    grid.BuildPropertyPage(kind);
    EXPECT_EQ(grid.GetPropertyCount(), 0) << kind;
    // Applying an empty page must be harmless; the check of Calls at the end of the test covers
    // these rounds too.
    grid.ApplyPropertyPage();
  }
  grid.BuildPropertyPage(50);
  grid.FindProperty(0, 1)->Value = "Changed";
  // GetCore now answers null, so the apply must stop before it touches the title or calls the
  // host.
  host.NoCore = true;
  grid.ApplyPropertyPage();
  host.NoCore = false;
  EXPECT_EQ(host.Core.Title.Title, "Tension test");
  EXPECT_TRUE(host.Calls.empty());
}

}  // namespace
