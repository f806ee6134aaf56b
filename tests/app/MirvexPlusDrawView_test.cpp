#include "app/MirvexPlusDrawView.h"

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <wx/frame.h>

#include <gtest/gtest.h>

#include "app/CommandIds.h"
#include "platform/ImageCodec.h"
#include "IniTestFolders.h"
#include "PrivateDisplay.h"
#include "ProgramHarness.h"
#include "ScreenPixels.h"
#include "BlackBand.h"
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
