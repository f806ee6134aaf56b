// The settings pages in a graph window: the ribbon's six buttons and the
// data tree's hook open them with their captions and tabs in the UI
// language; pages whose grids exist host them, the others show their caption
// only; Close removes every non-fixed pane once its click is handled.
#include "app/SettingPagesView.h"

#include <gtest/gtest.h>

#include "app/CommandIds.h"
#include "app/SettingPropertyGridWindow.h"
#include "app/ViewSectionPane.h"
#include "resources/UiResources.h"
#include "FullFileSystem.h"
#include "PaneSession.h"

using mirvex::Language;

namespace {

using mirvex::test::ClickButton;
using mirvex::test::DataPath;
using mirvex::test::Notebook;
using mirvex::test::SendCommand;
using mirvex::test::Settle;
using mirvex::test::TabClasses;
using mirvex::test::Tabs;
using mirvex::test::ViewSession;

// The pages with their tabs as the user reads them: Japanese, English, kind.
struct ExpectedTab {
  const char* Japanese;
  const char* English;
  int Kind;
};
struct ExpectedPage {
  const char* Class;
  const char* Japanese;
  const char* English;
  std::vector<ExpectedTab> Tabs;
};
const std::vector<ExpectedPage> kPages = {
    {"CSettingScaleFormView", "スケールの設定", "Scale Settings",
     {{"全般", "General", 20}, {"Xｽｹｰﾙ", "X Scale", 21}, {"Yｽｹｰﾙ", "Y Scale", 22}, {"Zｽｹｰﾙ", "Z Scale", 23},
      {"平面", "Plane", 24}}},
    {"CSettingContourBarFormView", "凡例の設定", "Legend Settings",
     {{"全般", "General", 30}, {"凡例(基準)", "Legend (Reference)", 31}, {"凡例(詳細)", "Legend (Details)", 32}}},
    {"CSettingAxisFormView", "軸の設定", "Axis Settings", {{"全般", "General", 40}}},
    {"CSettingTitleFormView", "タイトルの設定", "Title Settings", {{"全般", "General", 50}}},
    {"CSettingBackGroundFormView", "背景の設定", "Background Setting", {{"全般", "General", 60}}},
    {"CSettingSystemFormView", "システムの設定", "System Settings", {{"全般", "General", 70}}},
    {"CSettingSelectFormView", "選択の設定", "Selection Settings", {{"選択", "Selection", 90}, {"表示", "Display", 80}}},
    {"CSettingGroupDataFormView", "グループの設定", "Group Settings", {{"全般", "General", 100}}},
    {"CSettingModelDataFormView", "データの設定", "Data Settings", {{"全般", "General", 1000}}},
    {"CSettingShapeDataFormView", "グラフの設定", "Graph Settings", {{"全般", "General", 1000}}},
};

// The table of pages holds every page with its tab labels in both languages
// and its kinds in tab order.
TEST(SettingPagesView, EveryPageKindAndTabLabelInBothLanguages) {
  const std::vector<SettingPageInfo>& table = SettingPageTable();
  ASSERT_EQ(table.size(), kPages.size());
  for (size_t p = 0; p < kPages.size(); ++p) {
    SCOPED_TRACE(kPages[p].Class);
    EXPECT_STREQ(table[p].ClassName, kPages[p].Class);
    EXPECT_NE(wxClassInfo::FindClass(kPages[p].Class), nullptr);
    ASSERT_EQ(table[p].Tabs.size(), kPages[p].Tabs.size());
    for (size_t t = 0; t < kPages[p].Tabs.size(); ++t) {
      EXPECT_EQ(table[p].Tabs[t].Kind, kPages[p].Tabs[t].Kind);
      EXPECT_EQ(mirvex::UiText(Language::Japanese, table[p].Tabs[t].LabelKey), kPages[p].Tabs[t].Japanese);
      EXPECT_EQ(mirvex::UiText(Language::English, table[p].Tabs[t].LabelKey), kPages[p].Tabs[t].English);
    }
  }
}

const ExpectedPage& PageOf(const wxWindow* pane) {
  const std::string name = wxString(pane->GetClassInfo()->GetClassName()).utf8_string();
  for (const ExpectedPage& page : kPages)
    if (name == page.Class) return page;
  static const ExpectedPage none{"", "", "", {}};
  return none;
}

// Each ribbon button closes the other pages and opens its own with the
// caption, the tabs and grids of the UI language; the section-view pane
// stays beside them.
TEST(SettingPagesView, RibbonButtonsOpenTheirPagesInTheUiLanguage) {
  for (Language language : {Language::Japanese, Language::English}) {
    SCOPED_TRACE(mirvex::LanguageName(language));
    ViewSession s(DataPath("csv/ft1_header.csv"), language == Language::English ? mirvex::test::UseEnglish : std::function<void()>());
    ASSERT_TRUE(s.Ready());
    ASSERT_TRUE(SendCommand(ID_VIEW_SECTION_JP_JP));
    const int commands[] = {ID_SETTING_SCALE_JP, ID_SETTING_AXIS,  ID_SETTING_SELECT,
                            ID_SETTING_BACK_GROUND, ID_SETTING_TITLE, ID_SETTING_SYSTEM};
    for (int id : commands) {
      ASSERT_TRUE(SendCommand(language == Language::Japanese ? id : CommandTwins(id).back()));
      ASSERT_EQ(Notebook(s).GetPageCount(), 3u) << id;
      auto* page = dynamic_cast<CSettingFormView*>(Notebook(s).GetPage(2));
      ASSERT_NE(page, nullptr);
      const ExpectedPage& expected = PageOf(page);
      SCOPED_TRACE(expected.Class);
      EXPECT_EQ(TabClasses(s)[1], "CViewSectionFormView");
      const char* caption = language == Language::Japanese ? expected.Japanese : expected.English;
      EXPECT_EQ(Notebook(s).GetPageText(2).utf8_string(), caption);
      EXPECT_EQ(page->GetCaption().utf8_string(), caption);
      ASSERT_NE(page->GetTabCtrl(), nullptr);
      ASSERT_EQ(page->GetTabCount(), static_cast<int>(expected.Tabs.size()));
      for (int t = 0; t < page->GetTabCount(); ++t) {
        EXPECT_EQ(page->GetTabCtrl()->GetPageText(t).utf8_string(),
                  language == Language::Japanese ? expected.Tabs[t].Japanese : expected.Tabs[t].English);
        SettingPropertyGridWindow* grid = page->GetGrid(t);
        EXPECT_EQ(grid->Grid().PageKind, expected.Tabs[t].Kind);
        EXPECT_EQ(grid->Grid().GetLanguage(), language);
        EXPECT_GT(grid->Grid().GetPropertyCount(), 0);
        // The grid sits in the tab control, the tab control in the page.
        EXPECT_EQ(grid->GetParent(), page->GetTabCtrl());
        EXPECT_EQ(page->GetTabCtrl()->GetParent(), page);
      }
    }
  }
}

// The data tree's hook adds pages beside the open ones, for the item's
// index; Close on any of them removes every pane but the data tree and the
// section-view pane, after its own click has been handled.
TEST(SettingPagesView, TreePagesOpenBesideOthersAndCloseRemovesEveryNonFixedPane) {
  ViewSession s(DataPath("csv/ft1_header.csv"));
  ASSERT_TRUE(s.Ready());
  CGraphDrawCore& core = s.Doc().GetCore();
  ASSERT_TRUE(core.Groups.AddGroup());
  ASSERT_TRUE(SendCommand(ID_VIEW_SECTION_JP_JP));
  // An edit in a page's grid reaches the graph at once; the page opened
  // again shows it.
  ASSERT_TRUE(SendCommand(ID_SETTING_TITLE));
  SettingPropertyGridWindow* grid = dynamic_cast<CSettingFormView*>(Notebook(s).GetPage(2))->GetGrid(0);
  ASSERT_TRUE(grid->ChangePropertyValue(grid->FindRow(0, 1), wxString("Edited Title")));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(core.Title.Title, "Edited Title");
  ASSERT_TRUE(SendCommand(ID_SETTING_TITLE));
  grid = dynamic_cast<CSettingFormView*>(Notebook(s).GetPage(2))->GetGrid(0);
  EXPECT_EQ(grid->FindRow(0, 1)->GetValueAsString(), "Edited Title");
  auto* group = dynamic_cast<CSettingFormView*>(Tabs(s).OpenSettingPage(0, 1));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->GetTargetIndex(), 1);
  EXPECT_EQ(group->GetGrid(0)->Grid().EditIndex, 1);
  auto* data = Tabs(s).OpenSettingPage(1, 0);
  ASSERT_NE(data, nullptr);
  EXPECT_STREQ(data->GetClassInfo()->GetClassName(), L"CSettingShapeDataFormView");
  ASSERT_EQ(TabClasses(s), (std::vector<std::string>{"CFileListTreeView", "CViewSectionFormView", "CSettingTitleFormView",
                                                     "CSettingGroupDataFormView", "CSettingShapeDataFormView"}));
  EXPECT_EQ(Notebook(s).GetPageText(4).utf8_string(), "グラフの設定");
  EXPECT_EQ(Tabs(s).OpenSettingPage(2, 0), nullptr);  // a legend root has no page
  // A page opened without a tree item edits item 0.
  auto* plain = dynamic_cast<CSettingFormView*>(Tabs(s).AddSettingTab(wxCLASSINFO(CSettingGroupDataFormView), "Group Settings"));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->GetTargetIndex(), 0);
  ASSERT_EQ(Notebook(s).GetPageCount(), 6u);

  ClickButton(group, kCloseButtonId);
  EXPECT_EQ(Notebook(s).GetPageCount(), 6u);  // still inside the click
  ASSERT_TRUE(Settle());
  EXPECT_EQ(TabClasses(s), (std::vector<std::string>{"CFileListTreeView", "CViewSectionFormView"}));
  EXPECT_TRUE(core.ViewSection.OnFlg);
}

// A change on the System page whose INI file can't be written (a full
// disk) stays applied and tells the user once, with the system's reason;
// the file stays as it was.
TEST(SettingPagesView, ASystemPageApplyOnAFullDiskSaysOnceThatTheSettingsWereNotSaved) {
  mirvex::test::FullFileSystem disk;
  if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
  std::string ini, before;
  // Outlives the session: its close on the full disk has a box of its own.
  mirvex::test::MessageBoxRecorder boxes;
  ViewSession s(DataPath("csv/ft1_header.csv"), [&] {
    ::setenv("XDG_CONFIG_HOME", disk.Path().c_str(), 1);  // the session's own folders restore it
    mirvex::test::UseEnglish();
    ini = CIniFile().GetPath();
    before = mirvex::test::ReadBytes(ini);
    disk.Fill();
  });
  ASSERT_TRUE(s.Ready());
  ASSERT_TRUE(boxes.Texts.empty());
  ASSERT_TRUE(SendCommand(ID_SETTING_SYSTEM));
  wxNotebook& tabs = Notebook(s);
  auto* page = dynamic_cast<CSettingFormView*>(tabs.GetPage(tabs.GetPageCount() - 1));
  ASSERT_NE(page, nullptr);
  SettingPropertyGridWindow* grid = page->GetGrid(0);
  ASSERT_TRUE(grid->ChangePropertyValue(grid->FindRow(5, 0), wxVariant(0L)));  // transparent copies: "Yes"
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(s.Doc().GetCore().ImageTransparentFlg);
  ASSERT_EQ(boxes.Texts.size(), 1u);
  EXPECT_EQ(boxes.Texts[0],
            "The system settings were not saved; the INI file keeps its earlier ones.\n"
            "Can't save MirvexPlus_x64.ini: No space left on device.");
  EXPECT_EQ(mirvex::test::ReadBytes(ini), before);
}

}  // namespace
