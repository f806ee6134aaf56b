// The draw view's rebuild steps around opened files: the window size stored
// in a settings file, the view-section pane, and the point list object each
// window owns.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <wx/clipbrd.h>
#include <wx/docview.h>
#include <wx/notebook.h>
#include <wx/panel.h>

#include <gtest/gtest.h>

#include "app/GraphSelectInformationDialog.h"
#include "app/MainFrame.h"
#include "app/MirvexPlusDoc.h"
#include "app/MirvexPlusDrawView.h"
#include "app/MirvexPlusTabView.h"
#include "core/CGraphDrawCore.h"
#include "files/CIniFile.h"
#include "resources/UiResources.h"
#include "ProgramHarness.h"
#include "TestSupport.h"
#include "ViewSession.h"

namespace {

using mirvex::test::DataPath;
using mirvex::test::MessageBoxRecorder;
using mirvex::test::RunningProgram;
using mirvex::test::TempDir;
using mirvex::test::ViewSession;
using mirvex::test::WriteBytes;

// The size events of some windows, counted from its making. (The count
// stays bound to the windows: an unbound handler leaves a gap in their
// tables that a nested size event as the program closes trips over.)
class SizeEvents {
 public:
  explicit SizeEvents(const std::vector<wxWindow*>& windows) {
    for (wxWindow* w : windows)
      w->Bind(wxEVT_SIZE, [seen = seen_](wxSizeEvent& event) {
        ++*seen;
        event.Skip();
      });
  }
  int Seen() const { return *seen_; }

 private:
  std::shared_ptr<int> seen_ = std::make_shared<int>(0);
};

// Handles events until the size events stop: the program went quiet and no
// size event came while it did.
::testing::AssertionResult SizesStopped(const SizeEvents& sizes) {
  const auto end = std::chrono::steady_clock::now() + mirvex::test::kStateWait;
  for (;;) {
    const int seen = sizes.Seen();
    ::testing::AssertionResult quiet = RunningProgram::HandleAll();
    if (!quiet) return quiet << " (while the window resized)";
    if (sizes.Seen() == seen) return ::testing::AssertionSuccess();
    if (std::chrono::steady_clock::now() > end)
      return ::testing::AssertionFailure() << "the size events did not stop: " << sizes.Seen() << " so far";
  }
}

// With WindowSizeChangeFlg on, a settings file's WindowSize becomes the
// view's client size and the picture keeps its scale, although the window
// fit (WindowSizeFitFlg) would rescale it on an ordinary resize; a size
// beyond the screen keeps the window on the screen, a size of nothing keeps
// the view usable; with the flag off nothing resizes.
TEST(DrawViewFiles, StoredWindowSizeResizesTheWindowWithoutRescaling) {
  TempDir dir;
  ViewSession s(DataPath("csv/ft1_header.csv"), [] { CIniFile().WriteBool("System", "WindowSizeFitFlg", true); });
  ASSERT_TRUE(s.Ready());
  ASSERT_TRUE(s.Camera().WindowSizeChangeFlg);
  ASSERT_TRUE(s.Camera().WindowSizeFitFlg);
  int files = 0;
  auto settings = [&](const std::string& size) {
    const std::string path = dir.File("size" + std::to_string(++files) + ".MirvexSetting");
    WriteBytes(path, "[Window]\nWindowSize=" + size + "\n");
    return path;
  };
  MessageBoxRecorder boxes;
  CMainFrame* frame = GetMainFrame();
  ASSERT_TRUE(frame);
  const SizeEvents sizes({frame, &s.View()});
  const double scale = s.Camera().Scale;
  ASSERT_NE(s.View().GetClientSize(), wxSize(600, 450));
  ASSERT_TRUE(s.View().OpenSettingFile(-1, settings("600 450")));
  EXPECT_TRUE(s.Program().PumpUntil([&] { return s.View().GetClientSize() == wxSize(600, 450); },
                                    mirvex::test::kStateWait));
  ASSERT_TRUE(SizesStopped(sizes));
  EXPECT_EQ(s.View().GetClientSize(), wxSize(600, 450));
  EXPECT_EQ(s.Camera().WindowWidth, 600);
  EXPECT_EQ(s.Camera().WindowHeight, 450);
  EXPECT_EQ(s.Camera().Scale, scale);
  EXPECT_FALSE(s.Camera().HoldScaleFlg);

  // An ordinary resize still follows the window fit.
  // (The view's size event may come after its new size: the camera tells.)
  frame->SetSize(frame->GetSize() + wxSize(0, 90));
  EXPECT_TRUE(s.Program().PumpUntil(
      [&] { return s.View().GetClientSize() == wxSize(600, 540) && s.Camera().WindowHeight == 540; },
      mirvex::test::kStateWait));
  EXPECT_NEAR(s.Camera().Scale, scale * 540.0 / 450.0, 1e-9);

  // A size from the file far beyond the screen (1280 x 1024).
  const double bigScale = s.Camera().Scale;
  ASSERT_TRUE(s.View().OpenSettingFile(-1, settings("100000 90000")));
  EXPECT_TRUE(s.Program().PumpUntil([&] { return !s.Camera().HoldScaleFlg; }, mirvex::test::kStateWait));
  ASSERT_TRUE(SizesStopped(sizes));
  EXPECT_LE(frame->GetSize().GetWidth(), 1280);
  EXPECT_LE(frame->GetSize().GetHeight(), 1024);
  EXPECT_GT(s.View().GetClientSize().GetWidth(), 600);
  EXPECT_EQ(s.Camera().Scale, bigScale);
  EXPECT_FALSE(s.Camera().HoldScaleFlg);

  // A size of nothing (a graph saved without a window) leaves a usable view.
  const double smallScale = s.Camera().Scale;
  ASSERT_TRUE(s.View().OpenSettingFile(-1, settings("0 0")));
  EXPECT_TRUE(s.Program().PumpUntil([&] { return !s.Camera().HoldScaleFlg; }, mirvex::test::kStateWait));
  ASSERT_TRUE(SizesStopped(sizes));
  EXPECT_GE(s.View().GetClientSize().GetWidth(), 100);
  EXPECT_GE(s.View().GetClientSize().GetHeight(), 100);
  // The frame's least size keeps the view above the nothing stored: the
  // frame went down to it.
  EXPECT_LE(frame->GetSize().GetHeight(), frame->GetMinSize().GetHeight() + 30);
  EXPECT_LT(s.View().GetClientSize().GetHeight(), frame->GetMinSize().GetHeight() - 150);
  EXPECT_EQ(s.Camera().Scale, smallScale);
  EXPECT_FALSE(s.Camera().HoldScaleFlg);

  // With the flag off the window stays as it is.
  s.Camera().WindowSizeChangeFlg = false;
  const wxSize frameSize = frame->GetSize();
  const wxSize client = s.View().GetClientSize();
  const int seen = sizes.Seen();
  ASSERT_TRUE(s.View().OpenSettingFile(-1, settings("500 400")));
  ASSERT_TRUE(SizesStopped(sizes));
  EXPECT_EQ(sizes.Seen(), seen);
  EXPECT_EQ(frame->GetSize(), frameSize);
  EXPECT_EQ(s.View().GetClientSize(), client);
  EXPECT_TRUE(boxes.Texts.empty()) << boxes.Texts.front();
}

// A graph that no file gave a window size (a data file opened before the
// view was ever sized: the camera holds 0 x 0) leaves the window as it is.
TEST(DrawViewFiles, AGraphWithoutAStoredSizeKeepsTheWindow) {
  ViewSession s(DataPath("csv/ft1_header.csv"));
  ASSERT_TRUE(s.Ready());
  ASSERT_TRUE(s.Camera().WindowSizeChangeFlg);
  CMainFrame* frame = GetMainFrame();
  ASSERT_TRUE(frame);
  const SizeEvents sizes({frame, &s.View()});
  ASSERT_TRUE(SizesStopped(sizes));
  const wxSize frameSize = frame->GetSize();
  s.Camera().WindowWidth = s.Camera().WindowHeight = 0;
  ASSERT_TRUE(s.View().ReadDataFile(DataPath("csv/ft2_grid.csv"), true));
  s.Camera().WindowWidth = s.Camera().WindowHeight = 0;
  const int seen = sizes.Seen();
  s.View().RebuildGraph();
  ASSERT_TRUE(SizesStopped(sizes));
  EXPECT_EQ(sizes.Seen(), seen);
  EXPECT_EQ(frame->GetSize(), frameSize);
  EXPECT_GT(s.View().GetClientSize().GetHeight(), 200);
}

// A pane of the tab view that answers as the view-section pane.
class SectionPaneStandIn : public wxPanel, public ViewSectionPane {
 public:
  explicit SectionPaneStandIn(wxWindow* parent) : wxPanel(parent) {}
  void OnApplyPosition() override { ++Applied; }
  int Applied = 0;
};

// Both rebuilds ask the view-section pane to apply its position again, only
// while the view section is on; without such a pane nothing happens.
TEST(DrawViewFiles, RebuildsRefreshTheViewSectionPaneOnlyWithTheSectionOn) {
  ViewSession s(DataPath("csv/ft1_header.csv"));
  ASSERT_TRUE(s.Ready());
  CGraphDrawCore& core = s.Doc().GetCore();
  core.ViewSection.OnFlg = true;
  s.View().RebuildGraph();  // no pane among the tabs
  wxNotebook* tabs = s.Doc().GetTabView()->GetTabWindow();
  auto* pane = new SectionPaneStandIn(tabs);
  tabs->AddPage(pane, "section");
  ASSERT_EQ(s.Doc().GetTabView()->FindViewSectionPane(), pane);
  core.ViewSection.OnFlg = false;
  s.View().RebuildGraph();
  s.View().RebuildGraphWithImages();
  EXPECT_EQ(pane->Applied, 0);
  core.ViewSection.OnFlg = true;
  s.View().RebuildGraph();
  EXPECT_EQ(pane->Applied, 1);
  s.View().RebuildGraphWithImages();
  EXPECT_EQ(pane->Applied, 2);
}

// Every window owns its own context and its own point list object from the
// start; the list's window is not made until the list command asks for it.
TEST(DrawViewFiles, EachWindowOwnsItsPointListWithoutAWindow) {
  ViewSession s(DataPath("csv/ft1_header.csv"));
  ASSERT_TRUE(s.Ready());
  auto* second = wxDynamicCast(wxDocManager::GetDocumentManager()->CreateDocument(wxString(), wxDOC_NEW),
                               CMirvexPlusDoc);
  ASSERT_TRUE(second);
  ASSERT_TRUE(s.Program().PumpUntil([&] { return second->GetDrawView()->HasContext(); }));
  CGraphSelectInformationDialog* first = s.View().GetPointListDialog();
  CGraphSelectInformationDialog* other = second->GetDrawView()->GetPointListDialog();
  ASSERT_TRUE(first && other);
  EXPECT_NE(first, other);
  EXPECT_EQ(first->GetOwnerWindow(), &s.View());
  EXPECT_EQ(mirvex::UiText(mirvex::Language::Japanese, "PointListCaption"), "一覧表示");
  EXPECT_NE(s.Doc().GetCore().Render.Context, second->GetCore().Render.Context);
  EXPECT_FALSE(first->HasWindow());
  EXPECT_FALSE(other->HasWindow());
}

// A clipboard read that fails says why, keeps the graph and restarts the
// timer; a list of settings files applies the first here and opens a window
// for each further one, which then start without the settings column.
TEST(DrawViewFiles, ClipboardReadAndSettingsFileList) {
  TempDir dir;
  ViewSession s(DataPath("csv/ft1_header.csv"), [] { CIniFile().WriteBool("System", "ReReadFileUpdateFlg", true); });
  ASSERT_TRUE(s.Ready());
  MessageBoxRecorder boxes;
  // An empty clipboard: no reader message, so the command's own "Clipboard
  // Error" in its one box; the watch runs again.
  if (wxTheClipboard->Open()) {
    wxTheClipboard->Clear();
    wxTheClipboard->Close();
  }
  EXPECT_FALSE(s.View().ReadClipboardData(1));
  EXPECT_EQ(boxes.Texts, std::vector<std::string>{"Clipboard Error"});
  boxes.Texts.clear();
  EXPECT_EQ(s.View().GetTimerKind(), 2);
  EXPECT_EQ(s.Doc().GetCore().GetDataCount(), 1);

  const std::string first = dir.File("first.MirvexSetting"), second = dir.File("second.MirvexSetting");
  WriteBytes(first, "[Window]\nBackColor=0 0 0.25\n");
  // A window without data takes the data file its settings name.
  WriteBytes(second, "[GraphDraw]\nFileName=" + DataPath("csv/ft1_header.csv") + "\n[Window]\nBackColor=0 0 0.75\n");
  ASSERT_TRUE(s.View().OpenFileList({first, second}));
  EXPECT_EQ(s.Doc().GetCore().BackColor[2], 0.25);
  ASSERT_TRUE(s.Program().PumpUntil([&] {
    return RunningProgram::Documents().size() == 2 && RunningProgram::Documents()[1]->GetCore().GetDataCount() == 1;
  }));
  EXPECT_EQ(RunningProgram::Documents()[1]->GetCore().BackColor[2], 0.75);
  EXPECT_FALSE(GetMainFrame()->ShowSettingPanesFlg);
  EXPECT_TRUE(boxes.Texts.empty());

  // The first file cannot be read: nothing further opens.
  EXPECT_FALSE(s.View().OpenFileList({dir.File("missing.MirvexSetting"), second}));
  ASSERT_TRUE(RunningProgram::HandleAll());
  EXPECT_EQ(RunningProgram::Documents().size(), 2u);
  ASSERT_EQ(boxes.Texts.size(), 1u);
  EXPECT_NE(boxes.Texts[0].find("missing.MirvexSetting"), std::string::npos) << boxes.Texts[0];
}

// A drawing of texts shown and its window closed: the glyph lists go with
// their context, and the sanitizer finds nothing of ours left at exit.
TEST(DrawViewFiles, ADrawingOfTextsClosesWithNothingLeft) {
  ViewSession s(DataPath("dxf/texts.dxf"));
  ASSERT_TRUE(s.Ready());
  const int paints = s.View().PaintCount();
  s.View().Refresh();
  EXPECT_TRUE(s.Program().PumpUntil([&] { return s.View().PaintCount() > paints; }));
  EXPECT_GT(s.View().PaintCount(), 0);
}

}  // namespace
