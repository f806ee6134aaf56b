// The header and the Close behaviour that every pane of the settings column
// shares: square header buttons, the Apply button only where asked for, the
// caption font; Close removes panes only after its own event, so a rebuild
// running meanwhile still finds them, and a window closed with panes open
// (or with a removal still queued) tears down cleanly.
#include "app/CommandFormViewBase.h"

#include <gtest/gtest.h>

#include <wx/settings.h>
#include <wx/stattext.h>

#include "app/CommandIds.h"
#include "app/MemoPane.h"
#include "app/SectionLinePane.h"
#include "app/SettingPagesView.h"
#include "app/ViewSectionPane.h"
#include "PaneSession.h"

namespace {

using mirvex::test::ClickButton;
using mirvex::test::DataPath;
using mirvex::test::RunningProgram;
using mirvex::test::SendCommand;
using mirvex::test::Settle;
using mirvex::test::TabClasses;
using mirvex::test::Tabs;
using mirvex::test::ViewSession;

TEST(CommandFormView, HeaderButtonsAreSquareAndApplyOnlyWhereAsked) {
  ViewSession s(DataPath("csv/ft1_header.csv"));
  ASSERT_TRUE(s.Ready());
  ASSERT_TRUE(SendCommand(ID_SETTING_TITLE));
  wxWindow* title = Tabs(s).GetTabWindow()->GetPage(1);
  wxWindow* line = Tabs(s).OpenSettingPage(4, 0);
  ASSERT_TRUE(Settle());
  for (wxWindow* pane : {title, line}) {
    wxWindow* close = pane->FindWindow(kCloseButtonId);
    ASSERT_NE(close, nullptr);
    const wxSize size = close->GetSize();
    EXPECT_EQ(size.GetWidth(), size.GetHeight());
    EXPECT_GE(size.GetWidth(), 14);
    auto* caption = dynamic_cast<wxStaticText*>(pane->FindWindow(kCaptionId));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->GetFont().GetPointSize(), 12);
    EXPECT_EQ(pane->FindWindow(kHeaderBoxId)->GetBackgroundColour(), wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    EXPECT_EQ(pane->GetBackgroundColour(), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  }
  EXPECT_EQ(title->FindWindow(kApplyButtonId), nullptr);
  wxWindow* apply = line->FindWindow(kApplyButtonId);
  ASSERT_NE(apply, nullptr);
  EXPECT_EQ(apply->GetSize(), line->FindWindow(kCloseButtonId)->GetSize());
  EXPECT_GT(apply->GetPosition().x, line->FindWindow(kCloseButtonId)->GetPosition().x);
}

TEST(CommandFormView, CloseWaitsForItsEventAndWindowCloseTearsDownCleanly) {
  ViewSession s(DataPath("csv/ft1_header.csv"));
  ASSERT_TRUE(s.Ready());
  CGraphDrawCore& core = s.Doc().GetCore();
  wxWindow* section = mirvex::test::OpenViewSection(s);
  ASSERT_NE(section, nullptr);
  // A rebuild right after the click still reaches the pane, which goes after.
  ClickButton(section, kCloseButtonId);
  s.View().RebuildGraphWithImages();
  EXPECT_EQ(dynamic_cast<wxWindow*>(Tabs(s).FindViewSectionPane()), section);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Tabs(s).FindViewSectionPane(), nullptr);
  EXPECT_FALSE(core.ViewSection.OnFlg);

  // The window closes with every kind of pane open and a removal queued.
  ASSERT_TRUE(SendCommand(ID_VIEW_SECTION_JP_JP));
  Tabs(s).OpenMemoPane(false);
  Tabs(s).OpenSettingPage(4, 0);
  ASSERT_TRUE(SendCommand(ID_SETTING_AXIS));
  Tabs(s).OpenSettingPage(0, 0);
  ASSERT_EQ(TabClasses(s).size(), 4u);
  ClickButton(Tabs(s).GetTabWindow()->GetPage(3), kCloseButtonId);
  wxDocManager* manager = wxDocManager::GetDocumentManager();
  ASSERT_TRUE(manager->CloseDocument(&s.Doc(), true));
  ASSERT_TRUE(s.Program().PumpUntil([] { return RunningProgram::Documents().empty(); }));
  ASSERT_TRUE(Settle());
}

}  // namespace
