#include "app/MirvexPlusDrawView.h"

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <wx/aui/auibook.h>
#include <wx/frame.h>

#include <gtest/gtest.h>

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "platform/ImageCodec.h"
#include "IniTestFolders.h"
#include "PrivateDisplay.h"
#include "ProgramHarness.h"
#include "ScreenPixels.h"
#include "BlackBand.h"
#include "ChosenFileDialog.h"
#include "TestSupport.h"
#include "ViewSession.h"

namespace {

// The program as the user starts it on the example surface: the view's
// picture is saved once the window is settled and the surface drawn, and
// the program closes with a clean exit (a leak report would change the exit
// status). Under a window manager too (the suite's second pass), the
// picture is the whole view: no row or column the view did not draw, the
// white background at every corner, the surface's colours in the middle.
TEST(MirvexPlusDrawView, ProgramStartedOnTheExampleShowsTheSurface) {
  mirvex::test::TempDir dir;
  const std::string png = dir.File("window.png");
  const std::string example = std::string(MIRVEX_TEST_DATA_DIR) + "/../../examples/surface.csv";
  const std::string command = "XDG_CONFIG_HOME='" + dir.Path() + "' MIRVEX_CAPTURE_PNG='" + png + "' timeout 60 '" +
                              MIRVEX_PROGRAM + "' '" + example + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::vector<uint8_t> rgba;
  int32_t w = 0;
  int32_t h = 0;
  ASSERT_TRUE(mirvex::DecodeImageFile(png, rgba, w, h));
  // The frame's 1200 x 800 leaves the view more than half of it.
  ASSERT_GT(w, 600);
  ASSERT_GT(h, 400);
  EXPECT_EQ(mirvex::test::BlackBand(rgba, w, h), "");
  auto at = [&](int x, int y) { return &rgba[(static_cast<size_t>(y) * w + x) * 4]; };
  for (const auto& [x, y] : {std::pair{1, 1}, std::pair{w - 2, 1}, std::pair{1, h - 2}, std::pair{w - 2, h - 2}})
    EXPECT_EQ(at(x, y)[0] + at(x, y)[1] + at(x, y)[2], 3 * 255) << x << " " << y;
  // The background is white; the surface covers the middle of the window.
  int coloured = 0;
  for (int y = h / 2 - 10; y <= h / 2 + 10; ++y)
    for (int x = w / 2 - 10; x <= w / 2 + 10; ++x) {
      const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
      if (p[0] < 200 || p[1] < 200 || p[2] < 200) ++coloured;
    }
  EXPECT_GT(coloured, 400);
}

// A window that covers the view and goes away exposes it: the last frame
// is shown again without drawing the graph. A change (a drag turning the
// graph, a size change) draws a new frame.
TEST(MirvexPlusDrawView, ExposeReusesTheFrameAndAChangeDrawsAgain) {
  using mirvex::test::RunningProgram;
  mirvex::test::ViewSession s(mirvex::test::DataPath("csv/ft1_header.csv"));
  ASSERT_TRUE(s.Ready());
  CMirvexPlusDrawView& view = s.View();
  ASSERT_TRUE(s.Program().PumpUntil([&] { return view.DrawCount() > 0; }));
  RunningProgram::Pump(std::chrono::milliseconds(200));

  auto expose = [&] {
    const int64_t paints = view.PaintCount();
    auto* cover = new wxFrame(nullptr, wxID_ANY, "cover", view.GetScreenPosition(), view.GetSize(),
                              wxFRAME_NO_TASKBAR | wxBORDER_NONE | wxSTAY_ON_TOP);
    cover->Show();
    for (int i = 0; i < 10; ++i) RunningProgram::Pump(std::chrono::milliseconds(20));
    cover->Destroy();
    return s.Program().PumpUntil([&] { return view.PaintCount() > paints; }, mirvex::test::kStateWait);
  };
  const int64_t draws = view.DrawCount();
  ASSERT_TRUE(expose());
  EXPECT_EQ(view.DrawCount(), draws);

  // A rotation goes through the view's refresh; the expose after it shows
  // the new frame again.
  ASSERT_TRUE(s.Drag(1, "", 40, 0));
  ASSERT_TRUE(s.Program().PumpUntil([&] { return view.DrawCount() > draws; }, mirvex::test::kStateWait));
  const int64_t afterDrag = view.DrawCount();
  EXPECT_GT(afterDrag, draws);
  ASSERT_TRUE(expose());
  EXPECT_EQ(view.DrawCount(), afterDrag);

  // A size change draws too.
  wxWindow* top = wxTheApp->GetTopWindow();
  ASSERT_NE(top, nullptr);
  const wxSize before = view.GetClientSize();
  top->SetSize(top->GetSize() - wxSize(40, 30));
  ASSERT_TRUE(s.Program().PumpUntil([&] { return view.GetClientSize() != before && view.DrawCount() > afterDrag; },
                        mirvex::test::kStateWait));
  EXPECT_NE(view.GetClientSize(), before);
  EXPECT_GT(view.DrawCount(), afterDrag);
}

}  // namespace

namespace {

using mirvex::test::RunningProgram;

// Share of the pixels of an RGB picture that are black and that are white.
struct Shares {
  double Black = 0, White = 0;
};
Shares ShareOf(const std::vector<uint8_t>& rgb) {
  Shares s;
  if (rgb.empty()) return s;
  size_t black = 0, white = 0;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
    if (rgb[i] < 24 && rgb[i + 1] < 24 && rgb[i + 2] < 24) ++black;
    if (rgb[i] > 230 && rgb[i + 1] > 230 && rgb[i + 2] > 230) ++white;
  }
  const double n = static_cast<double>(rgb.size() / 3);
  s.Black = black / n;
  s.White = white / n;
  return s;
}

// Whether the view's picture on the screen comes without any input: its
// white background, not the black of an unpainted window. The screen is
// read until it does or the time is up.
bool ShowsItsPicture(RunningProgram& program, CMirvexPlusDrawView& view, const std::string& file) {
  Shares last;
  const bool shown = program.PumpUntil([&] {
    if (!view.IsShownOnScreen() || view.DrawCount() == 0) return false;
    const wxRect rect(view.GetScreenPosition(), view.GetClientSize());
    last = ShareOf(mirvex::test::ScreenPixels(file, rect));
    return last.Black < 0.05 && last.White > 0.5;
  }, mirvex::test::kStateWait);
  if (!shown) ADD_FAILURE() << "black " << last.Black << ", white " << last.White;
  return shown;
}

// Under a window manager the view paints as soon as it is shown: with a
// file, with none, and for a new window; and after the frame's size
// changes. The screen is read from outside (import).
TEST(MirvexPlusDrawView, TheFirstPictureComesWithoutInputUnderAWindowManager) {
  ASSERT_TRUE(mirvex::test::PrivateDisplay::UseWithWindowManager());
  mirvex::test::TempDir dir;
  const std::string file = dir.File("screen.png");
  for (const bool withFile : {true, false}) {
    SCOPED_TRACE(withFile);
    mirvex::test::IniTestFolders folders;
    RunningProgram program(withFile ? std::vector<std::string>{mirvex::test::DataPath("csv/ft3_grid.csv")}
                                    : std::vector<std::string>{});
    ASSERT_TRUE(program.Started());
    CMirvexPlusDoc* doc = RunningProgram::Documents()[0];
    ASSERT_TRUE(program.PumpUntil([&] { return doc->GetDrawView()->HasContext(); }));
    ShowsItsPicture(program, *doc->GetDrawView(), file);
    if (withFile) continue;
    // A new window, then a smaller and a larger frame.
    ASSERT_TRUE(RunningProgram::SendMenuCommand(ID_FILE_NEW_EN));
    ASSERT_EQ(RunningProgram::Documents().size(), 2u);
    CMirvexPlusDrawView& second = *RunningProgram::Documents()[1]->GetDrawView();
    ShowsItsPicture(program, second, file);
    wxWindow* top = wxTheApp->GetTopWindow();
    for (const wxSize change : {wxSize(-120, -90), wxSize(160, 110)}) {
      const wxSize before = second.GetClientSize();
      top->SetSize(top->GetSize() + change);
      ASSERT_TRUE(program.PumpUntil([&] { return second.GetClientSize() != before; }, mirvex::test::kStateWait));
      ShowsItsPicture(program, second, file);
    }
  }
}

}  // namespace

namespace {

using mirvex::test::RunningProgram;

// A picture the program saved, as RGBA rows.
struct Picture {
  std::vector<uint8_t> Rgba;
  int32_t Width = 0, Height = 0;
  // Pixels of the surface's contour colours: clear blue and clear red.
  std::pair<int, int> BlueAndRed() const {
    int blue = 0, red = 0;
    for (size_t i = 0; i + 3 < Rgba.size(); i += 4) {
      const int r = Rgba[i], g = Rgba[i + 1], b = Rgba[i + 2];
      if (b > 150 && r < 100 && g < 100) ++blue;
      if (r > 150 && g < 100 && b < 100) ++red;
    }
    return {blue, red};
  }
};

// The graph window of `doc` once it holds its data, is settled and has drawn
// a frame; its picture as Save Image takes it.
bool SavedPicture(RunningProgram& program, CMirvexPlusDoc* doc, const std::string& png, Picture& picture) {
  const bool ready = program.PumpUntil([&] {
    CMirvexPlusDrawView* view = doc->GetDrawView();
    return view && doc->GetCore().GetDataCount() == 1 && view->IsSettled() && view->DrawCount() > 0;
  });
  if (!ready) {
    ADD_FAILURE() << "not settled: " << (doc->GetDrawView() ? doc->GetDrawView()->UnsettledReason() : "no view");
    return false;
  }
  if (!RunningProgram::HandleAll()) ADD_FAILURE() << "events still coming";
  std::vector<std::string> messages;
  if (!doc->GetDrawView()->SaveImageFile(png, &messages)) {
    ADD_FAILURE() << (messages.empty() ? std::string("no picture") : messages[0]);
    return false;
  }
  return mirvex::DecodeImageFile(png, picture.Rgba, picture.Width, picture.Height);
}

// The tab set keeps its buttons' places to itself.
struct TabButtons : wxAuiTabCtrl {
  static constexpr auto kClose = &TabButtons::m_tabCloseButtons;
};

// The × of the active tab of the graph windows, on the screen.
wxPoint ActiveTabCloseButton() {
  auto* book = dynamic_cast<wxAuiNotebook*>(GetMainFrame()->GetClientWindow());
  wxAuiTabCtrl* tabs = book ? book->GetActiveTabCtrl() : nullptr;
  if (!tabs || tabs->GetPageCount() == 0) return wxDefaultPosition;
  const wxAuiTabContainerButtonArray& close = (*tabs).*TabButtons::kClose;
  const int active = tabs->GetActivePage();
  if (active < 0 || static_cast<size_t>(active) >= close.size()) return wxDefaultPosition;
  const wxRect rect = close[static_cast<size_t>(active)].rect;
  return tabs->ClientToScreen(wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2));
}

// After the user closes the last graph window with its tab's ×, Open
// (Ctrl+O, the table chosen in the real dialog) shows the whole graph:
// surface, legend and triad, the same picture as a start with that table
// gives; not the axis box alone.
TEST(MirvexPlusDrawView, OpenAfterTheLastWindowClosedDrawsTheWholeGraph) {
  ASSERT_TRUE(mirvex::test::PrivateDisplay::Use());
  mirvex::test::TempDir dir;
  const std::string table = mirvex::test::DataPath("csv/ft2_grid.csv");
  Picture reference;
  {
    mirvex::test::IniTestFolders folders;
    RunningProgram program({table});
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(SavedPicture(program, RunningProgram::Documents()[0], dir.File("reference.png"), reference));
  }
  const auto [blue, red] = reference.BlueAndRed();
  ASSERT_GT(blue, 300);
  ASSERT_GT(red, 300);

  mirvex::test::IniTestFolders folders;
  mirvex::test::ChosenFileDialog dialogs(table);
  RunningProgram program({});
  ASSERT_TRUE(program.Started());
  ASSERT_EQ(RunningProgram::Documents().size(), 1u);
  CMirvexPlusDoc* first = RunningProgram::Documents()[0];
  ASSERT_TRUE(program.PumpUntil([&] { return first->GetDrawView() && first->GetDrawView()->IsSettled(); }));
  ASSERT_TRUE(RunningProgram::HandleAll());
  const wxPoint close = ActiveTabCloseButton();
  ASSERT_NE(close, wxDefaultPosition);
  ASSERT_TRUE(mirvex::test::Xdo("mousemove " + std::to_string(close.x) + " " + std::to_string(close.y) + " click 1"));
  ASSERT_TRUE(program.PumpUntil([] { return RunningProgram::Documents().empty(); }));
  ASSERT_TRUE(RunningProgram::HandleAll());
  const std::string window = mirvex::test::MainWindowId();
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(mirvex::test::Xdo("windowfocus --sync " + window + " key ctrl+o"));
  ASSERT_TRUE(program.PumpUntil([] { return RunningProgram::Documents().size() == 1; }));
  Picture opened;
  ASSERT_TRUE(SavedPicture(program, RunningProgram::Documents()[0], dir.File("opened.png"), opened));
  EXPECT_EQ(dialogs.Titles.size(), 1u);
  EXPECT_TRUE(dialogs.Boxes.empty()) << dialogs.Boxes[0];
  EXPECT_EQ(opened.BlueAndRed(), reference.BlueAndRed());
  ASSERT_EQ(opened.Width, reference.Width);
  ASSERT_EQ(opened.Height, reference.Height);
  // Pixel by pixel the same picture, but for a few edge pixels.
  size_t differ = 0;
  for (size_t i = 0; i + 3 < opened.Rgba.size(); i += 4)
    for (size_t c = 0; c < 3; ++c)
      if (std::abs(opened.Rgba[i + c] - reference.Rgba[i + c]) > 24) {
        ++differ;
        break;
      }
  EXPECT_LT(differ, opened.Rgba.size() / 4 / 200) << differ << " pixels differ";
}

}  // namespace
