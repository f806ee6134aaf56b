// The draw view's mouse, wheel and key handling, driven through the X server
// with xdotool, its context menus, the data-file watch and dropped files.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <wx/dnd.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/menu.h>

#include <gtest/gtest.h>

#include "app/CommandIds.h"
#include "app/GraphSelectInformationDialog.h"
#include "app/MainFrame.h"
#include "app/MirvexPlusDoc.h"
#include "app/MirvexPlusDrawView.h"
#include "app/MouseFlags.h"
#include "core/CGraphDrawCore.h"
#include "files/CIniFile.h"
#include "files/SystemIniSettings.h"
#include "IniTestFolders.h"
#include "PrivateDisplay.h"
#include "ProgramHarness.h"
#include "TestSupport.h"
#include "ViewSession.h"

using mirvex::Language;

namespace {

using mirvex::test::DataPath;
using mirvex::test::MessageBoxRecorder;
using mirvex::test::RecordMenus;
using mirvex::test::RunningProgram;
using mirvex::test::TempDir;
using mirvex::test::ViewSession;
using mirvex::test::WriteBytes;

TEST(DrawViewInput, OnlySixButtonAndKeyCombinationsAreRecognised) {
  struct Case {
    unsigned flags;
    bool left, right, ctrl, shift;
  };
  const Case cases[] = {
      {kMouseLeft, true, false, false, false},
      {kMouseRight, false, true, false, false},
      {kMouseLeft | kMouseShift, true, false, false, true},
      {kMouseRight | kMouseShift, false, true, false, true},
      {kMouseLeft | kMouseCtrl, true, false, true, false},
      {kMouseRight | kMouseCtrl, false, true, true, false},
      {0, false, false, false, false},
      {kMouseLeft | kMouseRight, false, false, false, false},
      {kMouseMiddle, false, false, false, false},
      {kMouseLeft | kMouseMiddle, false, false, false, false},
      {kMouseRight | kMouseCtrl | kMouseShift, false, false, false, false},
      {kMouseShift, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    const MouseFlags f = DecodeMouseFlags(c.flags);
    EXPECT_EQ(f.Left, c.left);
    EXPECT_EQ(f.Right, c.right);
    EXPECT_EQ(f.Ctrl, c.ctrl);
    EXPECT_EQ(f.Shift, c.shift);
  }
}

TEST(DrawViewInput, OpenFilterHasDottedPatternsInBothCases) {
  const std::string filter = CMirvexPlusDrawView::OpenFileDialogFilter().utf8_string();
  for (const char* part : {"Supported Files|*.csv;*.CSV;*.Mirvex;*.mirvex;*.MIRVEX;*.xyz;*.XYZ;",
                           "|IGES File (*.igs,*.iges)|*.igs;*.IGS;*.iges;*.IGES|",
                           "|Lidar Point Cloud File (*.las)|*.las;*.LAS|", "|All Files (*.*)|*"})
    EXPECT_NE(filter.find(part), std::string::npos) << part << "\n" << filter;
  // Every pattern has its dot.
  for (size_t star = filter.find('*'); star != std::string::npos; star = filter.find('*', star + 1))
    EXPECT_TRUE(star + 1 == filter.size() || filter[star + 1] == '.' || filter[star + 1] == ')' ||
                filter[star + 1] == '|')
        << filter.substr(star, 8);
}

TEST(DrawViewInput, DragsWheelAndKeysMoveTheCamera) {
  ViewSession s(DataPath("csv/ft1_header.csv"));
  ASSERT_TRUE(s.Ready());
  CGraphDrawCore& core = s.Doc().GetCore();
  ASSERT_EQ(core.MouseMode, 1);

  // Left drag in the rotate mode turns the graph; the scale stays.
  ViewTransform before = s.Camera();
  ASSERT_TRUE(s.Drag(1, "", 40, 0));
  EXPECT_NE(s.Camera().RotationMatrix[0], before.RotationMatrix[0]);
  EXPECT_EQ(s.Camera().Scale, before.Scale);
  EXPECT_FALSE(core.DragFlg);
  EXPECT_EQ(s.Camera().DragMode, 0);

  // Right drag with Ctrl pans by the pixels moved.
  before = s.Camera();
  ASSERT_TRUE(s.Drag(3, "ctrl", 30, 0));
  EXPECT_NEAR(s.Camera().ViewMatrix[12], before.ViewMatrix[12] + 30 * 0.005, 1e-9);
  EXPECT_EQ(s.Camera().RotationMatrix[0], before.RotationMatrix[0]);
  EXPECT_EQ(s.Camera().DragMode, 0);

  // Right drag with Shift zooms: 40 pixels right are 10 steps.
  before = s.Camera();
  ASSERT_TRUE(s.Drag(3, "shift", 40, 0));
  EXPECT_NEAR(s.Camera().Scale, before.Scale * std::pow(1.02, 10.0), 1e-6);

  // Right drag without a key rotates.
  before = s.Camera();
  ASSERT_TRUE(s.Drag(3, "", 0, 25));
  EXPECT_NE(s.Camera().RotationMatrix[5], before.RotationMatrix[5]);
  EXPECT_EQ(s.Camera().Scale, before.Scale);

  // One wheel notch up is -6 zoom steps, down +6.
  before = s.Camera();
  ASSERT_TRUE(s.Send("mousemove " + s.At(0, 0) + " click 4"));
  EXPECT_NEAR(s.Camera().Scale, before.Scale * std::pow(1.02, -6.0), 1e-6);
  ASSERT_TRUE(s.Send("click 5"));
  EXPECT_NEAR(s.Camera().Scale, before.Scale, 1e-6);

  // Arrow keys in the rotate mode turn by the key step; Shift rolls.
  s.View().SetFocus();
  before = s.Camera();
  ASSERT_TRUE(s.Send("key Right"));
  EXPECT_NE(s.Camera().RotationMatrix[0], before.RotationMatrix[0]);
  before = s.Camera();
  s.Camera().SetPresetView(2);
  ASSERT_TRUE(s.Send("key shift+Right"));
  EXPECT_NEAR(s.Camera().RotationMatrix[1], std::sin(2.0 * M_PI / 180.0), 1e-9);

  // F fits the graph into the window.
  ViewTransform fitted = s.Camera();
  fitted.FitToWindow(core.Render.DpiFactor, core.AxisScales);
  ASSERT_TRUE(s.Send("click 4 click 4 click 4"));
  EXPECT_GT(std::fabs(s.Camera().Scale - fitted.Scale), 1.0);
  ASSERT_TRUE(s.Send("key f"));
  EXPECT_NEAR(s.Camera().Scale, fitted.Scale, 1e-6);

  // Z arms window zoom and, pressed again, disarms it; the camera stays.
  before = s.Camera();
  ASSERT_TRUE(s.Send("key z"));
  EXPECT_EQ(core.GlobalTool.Kind, 1);
  ASSERT_TRUE(s.Send("key z"));
  EXPECT_EQ(core.GlobalTool.Kind, 0);
  EXPECT_EQ(s.Camera().Scale, before.Scale);
}

TEST(DrawViewInput, FastWheelTurnsStopAtTheZoomLimits) {
  ViewSession s(DataPath("csv/ft1_header.csv"));
  ASSERT_TRUE(s.Ready());
  ASSERT_TRUE(s.Send("mousemove " + s.At(0, 0) + " click --repeat 300 --delay 1 4"));
  EXPECT_EQ(s.Camera().Scale, ViewTransform::kMinScale);
  ASSERT_TRUE(s.Send("click --repeat 900 --delay 1 5"));
  EXPECT_EQ(s.Camera().Scale, ViewTransform::kMaxScale);
  EXPECT_EQ(s.Camera().DragMode, 0);
}

// Right clicks: a popup only in select mode, when the selection tool reports
// a marker or memo hit, in the UI language; a kind left from a click in
// select mode opens nothing once the mode changed.
TEST(DrawViewInput, ContextMenuOnlyInSelectModeInTheUiLanguage) {
  struct Case {
    Language language;
    std::vector<std::string> marker;
    std::vector<std::string> memo;
  };
  const Case cases[] = {{Language::English, {"Delete"}, {"Edit", "", "Delete"}},
                        {Language::Japanese, {"削除"}, {"編集", "", "削除"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(mirvex::LanguageName(c.language));
    ViewSession s(DataPath("csv/ft1_header.csv"), [&] { WriteLocalizationType(c.language); });
    ASSERT_TRUE(s.Ready());
    std::vector<std::vector<std::string>> shown;
    RecordMenus(s, shown);
    int hit = 1;
    int asked = 0;
    s.View().SelectToolRightButtonDown = [&](int, int) {
      ++asked;
      return hit;
    };
    CGraphDrawCore& core = s.Doc().GetCore();
    // Waits for the menus expected so far (a loaded machine is slow).
    auto rightClick = [&](size_t menus) {
      EXPECT_TRUE(s.Send("mousemove " + s.At(0, 0) + " click 3"));
      ASSERT_TRUE(s.Program().PumpUntil([&] { return shown.size() >= menus; }, mirvex::test::kStateWait));
      ASSERT_TRUE(RunningProgram::HandleAll());
    };

    core.SetMouseMode(9);
    rightClick(1);
    hit = 2;
    rightClick(2);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], c.marker);
    EXPECT_EQ(shown[1], c.memo);

    // Outside select mode the tool is not asked and no menu opens.
    core.SetMouseMode(1);
    rightClick(2);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(shown.size(), 2u);
  }
}

// Screen offset from the view's centre of data point p of the first data set.
wxPoint OffsetOf(CGraphDrawCore& core, const double p[3]) {
  double g[3], m[16];
  core.MapToGraphSpace(p, g);
  core.View.GetModelViewMatrix(core.Render.DpiFactor, m);
  const double sx = m[0] * g[0] + m[4] * g[1] + m[8] * g[2] + m[12];
  const double sy = m[1] * g[0] + m[5] * g[1] + m[9] * g[2] + m[13];
  return {static_cast<int>(std::lround(sx / 0.005)), static_cast<int>(std::lround(-sy / 0.005))};
}

// Select mode picks the point under a click; Z arms window zoom, and a
// rectangle 100 pixels wide and 1 high zooms by the window width over 100.
TEST(DrawViewInput, SelectModePicksAPointAndWindowZoomZoomsToARectangle) {
  ViewSession s(DataPath("csv/ft1_header.csv"));
  ASSERT_TRUE(s.Ready());
  CGraphDrawCore& core = s.Doc().GetCore();
  core.View.SetPresetView(2);  // from above: the nearest point is the highest
  s.View().Refresh(false);
  ASSERT_TRUE(RunningProgram::HandleAll());
  const PointTable& points = core.GetDataAt(0)->Data.Model.Meshes.Entities[0]->Model.Points;
  int32_t highest = 0;
  for (int32_t i = 1; i < points.Count(); ++i)
    if (points.Point(i)[2] > points.Point(highest)[2]) highest = i;
  wxCommandEvent start(wxEVT_MENU, ID_SELECT_INFORMATION_EN);
  s.Doc().ProcessEvent(start);
  ASSERT_EQ(core.ActiveTool().Kind, 3);
  const wxPoint at = OffsetOf(core, points.Point(highest));
  ASSERT_TRUE(s.Send("mousemove " + s.At(at.x, at.y) + " click 1"));
  ASSERT_EQ(core.ActivePointList().Count(), 1u);
  EXPECT_EQ(core.ActivePointList().Records()[0].DataIndex, 0);
  EXPECT_EQ(core.ActivePointList().Records()[0].PointIndex, highest);
  EXPECT_FALSE(core.DragFlg);

  const double scale = core.View.Scale;
  const int width = core.View.WindowWidth;
  s.View().SetFocus();
  ASSERT_TRUE(s.Send("key z"));
  ASSERT_EQ(core.GlobalTool.Kind, 1);
  ASSERT_TRUE(s.Send("mousemove " + s.At(-60, 10) + " click 1"));
  ASSERT_TRUE(s.Send("mousemove " + s.At(0, 10) + " mousemove " + s.At(40, 11)));
  EXPECT_GT(core.GlobalTool.RectangleList, 0);  // the band follows the mouse
  ASSERT_TRUE(s.Send("click 1"));
  EXPECT_EQ(core.GlobalTool.Kind, 0);
  EXPECT_NEAR(core.View.Scale, std::min(scale * width / 100.0, ViewTransform::kMaxScale), 1e-6 * scale);
  // Esc ends an armed window zoom; the point selection stays.
  ASSERT_TRUE(s.Send("key z"));
  ASSERT_EQ(core.GlobalTool.Kind, 1);
  ASSERT_TRUE(s.Send("key Escape"));
  EXPECT_EQ(core.GlobalTool.Kind, 0);
  EXPECT_EQ(core.ActiveTool().Kind, 3);
}

// The view's picture as its next frame draws it (the back buffer).
std::vector<unsigned char> ViewPixels(ViewSession& s) {
  EXPECT_TRUE(s.View().MakeCurrent());
  CGraphDrawCore& core = s.Doc().GetCore();
  core.RenderScene();
  std::vector<unsigned char> pixels(static_cast<size_t>(core.WindowWidth) * core.WindowHeight * 4);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, core.WindowWidth, core.WindowHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

// Pixels of the middle of the picture in a colour (the data's contour
// colours; axes, grid and background are grey).
size_t ColouredMiddlePixels(ViewSession& s) {
  const std::vector<unsigned char> pixels = ViewPixels(s);
  const CGraphDrawCore& core = s.Doc().GetCore();
  const int w = core.WindowWidth, h = core.WindowHeight;
  size_t coloured = 0;
  for (int y = h / 2 - 10; y < h / 2 + 10; ++y)
    for (int x = w / 2 - 10; x < w / 2 + 10; ++x) {
      const unsigned char* p = &pixels[(static_cast<size_t>(y) * w + x) * 4];
      coloured += std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) > 60;
    }
  return coloured;
}

// Information > Selection, a right click below the box (any menu closed),
// Z and a rectangle over most of the window: the axes, their numbers among
// them, are drawn for the new scale at once, as a fresh build of them is.
TEST(DrawViewInput, WindowZoomAfterARightClickRedrawsTheAxesAtTheNewScale) {
  ViewSession s(DataPath("csv/ft1_header.csv"));
  ASSERT_TRUE(s.Ready());
  CGraphDrawCore& core = s.Doc().GetCore();
  wxCommandEvent start(wxEVT_MENU, ID_SELECT_INFORMATION_EN);
  s.Doc().ProcessEvent(start);
  ASSERT_EQ(core.ActiveTool().Kind, 3);
  std::vector<std::vector<std::string>> shown;
  RecordMenus(s, shown);
  const wxSize size = s.View().GetClientSize();
  // The click handled, a menu it opened closed again (its own loop ends
  // before the click's handler does).
  ASSERT_TRUE(s.Send("mousemove " + s.At(0, size.y / 2 - 10) + " click 3"));
  ASSERT_TRUE(RunningProgram::HandleAll());

  const double scale = core.View.Scale;
  s.View().SetFocus();
  ASSERT_TRUE(s.Send("key z"));
  ASSERT_EQ(core.GlobalTool.Kind, 1);
  ASSERT_TRUE(s.Send("mousemove " + s.At(-size.x * 2 / 5, -size.y * 2 / 5) + " click 1"));
  ASSERT_TRUE(s.Send("mousemove " + s.At(size.x * 2 / 5, size.y * 2 / 5) + " click 1"));
  ASSERT_EQ(core.GlobalTool.Kind, 0);
  ASSERT_GT(core.View.Scale, 1.1 * scale);
  const std::vector<unsigned char> zoomed = ViewPixels(s);
  core.View.SetScale(core.View.Scale);  // the same camera, its axes built again
  const std::vector<unsigned char> rebuilt = ViewPixels(s);
  ASSERT_EQ(zoomed.size(), rebuilt.size());
  size_t different = 0;
  for (size_t i = 0; i < zoomed.size(); i += 4)
    different += zoomed[i] != rebuilt[i] || zoomed[i + 1] != rebuilt[i + 1] || zoomed[i + 2] != rebuilt[i + 2];
  EXPECT_LT(different, 20u);
}

// Without the scale reset after a read, a file rewritten with larger data
// and reloaded keeps the axes shown: the data beyond them are cut away there,
// and the fit takes the axes out to the data, which are drawn again.
TEST(DrawViewInput, FitShowsTheDataAReloadTookBeyondTheAxes) {
  TempDir dir;
  const std::string path = dir.File("grow.csv");
  WriteBytes(path, "0,0,0\n1,0,1\n0,1,1\n1,1,2\n");
  ViewSession s(path);
  ASSERT_TRUE(s.Ready());
  CGraphDrawCore& core = s.Doc().GetCore();
  core.ReadAfterScaleResetFlg = false;
  ASSERT_GT(ColouredMiddlePixels(s), 300u);

  WriteBytes(path, "100,100,50\n200,100,51\n100,200,51\n200,200,52\n");
  wxCommandEvent reload(wxEVT_MENU, ID_FILE_RELOAD_EN);
  s.Doc().ProcessEvent(reload);
  EXPECT_DOUBLE_EQ(core.AxisScales[0].ScaleMax, 1.0);
  EXPECT_DOUBLE_EQ(core.AxisScales[0].DataMax, 200.0);
  EXPECT_EQ(ColouredMiddlePixels(s), 0u);

  // The fit command (the view's key F).
  wxCommandEvent fit(wxEVT_MENU, ID_VIEW_FIT);
  s.Doc().ProcessEvent(fit);
  EXPECT_DOUBLE_EQ(core.AxisScales[0].ScaleMin, 100.0);
  EXPECT_DOUBLE_EQ(core.AxisScales[0].ScaleMax, 200.0);
  EXPECT_DOUBLE_EQ(core.AxisScales[2].ScaleMax, 52.0);
  EXPECT_GT(ColouredMiddlePixels(s), 300u);
}

// The rotation-centre command, then a click on a point: the model turns about
// that point from now on, and the picture does not move.
TEST(DrawViewInput, RotationCentreKeepsThePictureStill) {
  ViewSession s(DataPath("csv/ft1_header.csv"));
  ASSERT_TRUE(s.Ready());
  CGraphDrawCore& core = s.Doc().GetCore();
  core.View.SetRotation(30.0, 40.0);
  ViewPixels(s);
  const std::vector<unsigned char> before = ViewPixels(s);
  size_t drawn = 0;  // the graph is in the picture
  for (size_t i = 0; i < before.size(); i += 4) drawn += before[i] != before[0] || before[i + 2] != before[2];
  ASSERT_GT(drawn, before.size() / 4 / 50);
  const PointTable& points = core.GetDataAt(0)->Data.Model.Meshes.Entities[0]->Model.Points;
  const double* p = points.Point(points.Count() - 1);
  wxCommandEvent command(wxEVT_MENU, ID_VIEW_ROTATE_CENTER_EN);
  s.Doc().ProcessEvent(command);
  ASSERT_EQ(core.GlobalTool.Kind, 2);
  const wxPoint at = OffsetOf(core, p);
  ASSERT_TRUE(s.Send("mousemove " + s.At(at.x, at.y) + " click 1"));
  EXPECT_EQ(core.GlobalTool.Kind, 0);
  double g[3];
  core.MapToGraphSpace(core.GlobalTool.CurrentHit.Coordinates, g);
  EXPECT_NE(core.View.Translation[0], 0.0);
  for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(core.View.Translation[i], -g[i]);
  const std::vector<unsigned char> after = ViewPixels(s);
  ASSERT_EQ(before.size(), after.size());
  size_t differing = 0;
  for (size_t i = 0; i < before.size(); i += 4)
    differing += before[i] != after[i] || before[i + 1] != after[i + 1] || before[i + 2] != after[i + 2];
  EXPECT_LE(differing, before.size() / 4 / 1000) << differing << " pixels moved";
}

// In select mode a memo and a name label follow a left drag; the settings
// text written afterwards holds their new places. A right click on the memo
// opens its menu in the UI language.
TEST(DrawViewInput, MemoAndNameLabelDragsReachTheSettingsText) {
  TempDir dir;
  for (Language language : {Language::English, Language::Japanese}) {
    SCOPED_TRACE(mirvex::LanguageName(language));
    ViewSession s(DataPath("csv/ft1_header.csv"), [&] { WriteLocalizationType(language); });
    ASSERT_TRUE(s.Ready());
    CGraphDrawCore& core = s.Doc().GetCore();
    ASSERT_TRUE(s.View().MakeCurrent());
    MemoData memo;
    memo.AddTextLine("note");
    memo.MemoPosition[0] = -200;  // 100 pixels left of the centre
    core.Memos.Memos.push_back(memo);
    core.RebuildMemoOverlays();
    core.GetDataAt(0)->Data.Memo.DrawFlg = true;
    core.RebuildGraphLabels();
    core.SetMouseMode(9);
    s.View().Refresh(false);
    ASSERT_TRUE(RunningProgram::HandleAll());

    std::vector<std::vector<std::string>> shown;
    RecordMenus(s, shown);
    ASSERT_TRUE(s.Send("mousemove " + s.At(-100, 0) + " click 3"));
    ASSERT_TRUE(s.Program().PumpUntil([&] { return !shown.empty(); }, mirvex::test::kStateWait));
    ASSERT_EQ(shown.size(), 1u);
    const std::vector<std::string> expected =
        language == Language::Japanese ? std::vector<std::string>{"編集", "", "削除"} : std::vector<std::string>{"Edit", "", "Delete"};
    EXPECT_EQ(shown[0], expected);
    ASSERT_TRUE(RunningProgram::HandleAll());

    // The memo, dragged 30 pixels right and 10 down.
    const std::string memoLeft = s.At(-100, 0);
    ASSERT_TRUE(s.Send("mousemove " + memoLeft + " mousedown 1"));
    ASSERT_TRUE(s.Send("mousemove " + s.At(-85, 5)));
    ASSERT_TRUE(s.Send("mousemove " + s.At(-70, 10) + " mouseup 1"));
    EXPECT_DOUBLE_EQ(core.Memos.Memos[0].MemoPosition[0], -140.0);
    EXPECT_DOUBLE_EQ(core.Memos.Memos[0].MemoPosition[1], -20.0);
    // The name label sits on the centre of the data set's box.
    const MemoData& label = core.GetDataAt(0)->Data.Memo;
    double lx, ly;
    OverlayListCache::PlacementOf(label, label.BoxWidth / 2, label.BoxHeight / 2).Centre(lx, ly);
    const int px = static_cast<int>(std::lround(lx / 0.005)), py = static_cast<int>(std::lround(-ly / 0.005));
    ASSERT_TRUE(s.Send("mousemove " + s.At(px, py) + " mousedown 1"));
    ASSERT_TRUE(s.Send("mousemove " + s.At(px + 10, py)));
    ASSERT_TRUE(s.Send("mousemove " + s.At(px + 20, py - 5) + " mouseup 1"));
    EXPECT_DOUBLE_EQ(label.Offset[0], 40.0);
    EXPECT_DOUBLE_EQ(label.Offset[1], 10.0);

    const std::string path = dir.File(std::string("after") + mirvex::LanguageName(language) + ".txt");
    ASSERT_TRUE(core.SaveSettingFile(-1, path));
    const std::string text = mirvex::test::ReadBytes(path);
    EXPECT_NE(text.find("MemoPosition=-140.000000 -20.000000"), std::string::npos) << text;
    EXPECT_NE(text.find("Offset=40.000000 10.000000"), std::string::npos) << text;
  }
}

// The cells of one row of the list window of selected points.
std::vector<std::string> ListRow(const wxListCtrl& list, long row) {
  std::vector<std::string> cells;
  for (int c = 0; c < list.GetColumnCount(); ++c) cells.push_back(list.GetItemText(row, c).utf8_string());
  return cells;
}

// Select mode with the real mouse: two clicks on points of a grid list both
// with their values, a Ctrl click takes one away; the other's label follows
// a drag and the document written afterwards holds its place; a right click
// on the label opens the marker menu in the UI language, whose Delete
// removes the marker.
TEST(DrawViewInput, PickedPointsFillTheListAndTheirLabelsDragAndDelete) {
  TempDir dir;
  for (Language language : {Language::English, Language::Japanese}) {
    SCOPED_TRACE(mirvex::LanguageName(language));
    ViewSession s(DataPath("csv/ft3_grid.csv"), [&] { WriteLocalizationType(language); });
    ASSERT_TRUE(s.Ready());
    CGraphDrawCore& core = s.Doc().GetCore();
    core.View.SetPresetView(2);  // from above
    wxCommandEvent start(wxEVT_MENU, ID_SELECT_INFORMATION_EN);
    s.Doc().ProcessEvent(start);
    // The list window in both languages: the second program of the process
    // draws its header as the first did.
    wxCommandEvent show(wxEVT_MENU, ID_SELECT_LIST_DISPLAY_EN);
    s.Doc().ProcessEvent(show);
    CGraphSelectInformationDialog* window = s.View().GetPointListDialog();
    ASSERT_TRUE(window && window->HasWindow());
    // The list window opens over the view's lower edge: moved aside, so the
    // clicks below reach the points it would cover.
    window->GetWindow()->Move(0, 0);
    s.View().Refresh(false);
    ASSERT_TRUE(RunningProgram::HandleAll());
    const wxListCtrl* rows = window->GetListCtrl();
    CSelectPointList& list = core.ActivePointList();
    auto count = [&] { return static_cast<size_t>(rows->GetItemCount()); };
    const PointTable& points = core.GetDataAt(0)->Data.Model.Meshes.Entities[0]->Model.Points;
    auto onPoint = [&](int point) {
      const wxPoint at = OffsetOf(core, points.Point(point));
      return "mousemove " + s.At(at.x, at.y);
    };
    ASSERT_TRUE(s.Send(onPoint(1) + " click 1"));
    ASSERT_TRUE(s.Send(onPoint(5) + " click 1"));
    ASSERT_EQ(count(), 2u);
    EXPECT_EQ(ListRow(*rows, 0), (std::vector<std::string>{"1", "ft3_grid.csv", "1", "1.000000", "0.000000",
                                                           "1.000000", "Data=10.000000"}));
    EXPECT_EQ(ListRow(*rows, 1), (std::vector<std::string>{"2", "ft3_grid.csv", "5", "2.000000", "0.500000",
                                                           "2.500000", "Data=20.500000"}));
    ASSERT_TRUE(s.Send(onPoint(1) + " keydown ctrl click 1 keyup ctrl"));
    ASSERT_EQ(count(), 1u);
    EXPECT_EQ(list.Records()[0].PointIndex, 5);
    EXPECT_EQ(ListRow(*rows, 0)[2], "5");

    // The label, dragged 40 pixels right and 10 down.
    ASSERT_TRUE(RunningProgram::HandleAll());  // a frame builds the label
    const SelectPointRecord& r = list.Records()[0];
    ASSERT_GT(r.LabelWidth, 0.0);
    double c[2];
    list.GetLabelCenter(list.MarkerType, r, core, c);
    const int lx = static_cast<int>(std::lround(c[0] / 0.005)), ly = static_cast<int>(std::lround(-c[1] / 0.005));
    const double before[2] = {r.LabelOffsetX, r.LabelOffsetY};
    ASSERT_TRUE(s.Send("mousemove " + s.At(lx, ly) + " mousedown 1"));
    ASSERT_TRUE(s.Send("mousemove " + s.At(lx + 20, ly + 5)));
    ASSERT_TRUE(s.Send("mousemove " + s.At(lx + 40, ly + 10) + " mouseup 1"));
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_NEAR(r.LabelOffsetX, before[0] + 0.2, 1e-9);
    EXPECT_NEAR(r.LabelOffsetY, before[1] - 0.05, 1e-9);
    EXPECT_FALSE(list.LabelDragFlg);
    const std::string path = dir.File(std::string("marked") + mirvex::LanguageName(language) + ".mirvex");
    ASSERT_TRUE(core.SaveGraphFile(path, false));
    char line[96];
    std::snprintf(line, sizeof line, "MarkerData=0 5 0 %f %f", r.LabelOffsetX, r.LabelOffsetY);
    EXPECT_NE(mirvex::test::ReadBytes(path).find(line), std::string::npos) << line;

    // Its menu, and Delete chosen in it.
    std::vector<std::vector<std::string>> shown;
    RecordMenus(s, shown, "Down Return");
    ASSERT_TRUE(s.Send("mousemove " + s.At(lx + 40, ly + 10) + " click 3"));
    ASSERT_TRUE(s.Program().PumpUntil([&] { return !shown.empty() && list.Empty(); }, mirvex::test::kStateWait));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], std::vector<std::string>{language == Language::Japanese ? "削除" : "Delete"});
    EXPECT_TRUE(list.Empty());
    EXPECT_EQ(count(), 0u);
  }
}

double TopZ(CMirvexPlusDoc& doc) { return doc.GetCore().GetDataAt(0)->Data.GetBoundingBox()[5]; }

void Rewrite(const std::string& path, const std::string& text, const std::string& when) {
  WriteBytes(path, text);
  ASSERT_EQ(std::system(("touch -d '" + when + "' '" + path + "'").c_str()), 0);
}

// With the watch on, the timer looks at the data files every two seconds: the
// first tick records, a rewrite reloads once a later tick finds it quiet,
// and a half-written file keeps the graph as it was until the next rewrite.
TEST(DrawViewInput, WatchedDataFileReloadsWhenRewritten) {
  TempDir dir;
  const std::string path = dir.File("watched.csv");
  Rewrite(path, "0,0,0\n1,0,1\n0,1,1\n1,1,2\n", "2020-01-01 00:00:00");
  ViewSession s(path, [] { CIniFile().WriteBool("System", "ReReadFileUpdateFlg", true); });
  ASSERT_TRUE(s.Ready());
  ASSERT_TRUE(s.Doc().Watcher.Enabled);
  EXPECT_EQ(s.View().GetTimerKind(), 2);
  EXPECT_DOUBLE_EQ(TopZ(s.Doc()), 2.0);
  // The first tick only records.
  ASSERT_TRUE(s.Program().PumpUntil([&] { return !s.Doc().Watcher.FileTimes.empty(); }, mirvex::test::kStateWait));
  EXPECT_DOUBLE_EQ(TopZ(s.Doc()), 2.0);
  Rewrite(path, "0,0,0\n1,0,1\n0,1,1\n1,1,5\n", "2020-01-01 00:00:10");
  // Seen at one tick, read at the next that finds it unchanged.
  ASSERT_TRUE(s.Program().PumpUntil([&] { return TopZ(s.Doc()) == 5.0; }, mirvex::test::kStateWait));
  EXPECT_EQ(s.View().GetTimerKind(), 2);

  MessageBoxRecorder boxes;
  Rewrite(path, "", "2020-01-01 00:00:20");  // emptied to be written again
  s.View().OnTimerTick();  // seen: read once the next tick finds it the same
  EXPECT_TRUE(boxes.Texts.empty());
  s.View().OnTimerTick();
  EXPECT_EQ(boxes.Texts.size(), 1u);  // the reader says why
  ASSERT_EQ(s.Doc().GetCore().GetDataCount(), 1);
  EXPECT_DOUBLE_EQ(TopZ(s.Doc()), 5.0);
  s.View().OnTimerTick();  // nothing new
  EXPECT_EQ(boxes.Texts.size(), 1u);
  Rewrite(path, "0,0,0\n1,0,1\n0,1,1\n1,1,7\n", "2020-01-01 00:00:30");
  s.View().OnTimerTick();
  EXPECT_DOUBLE_EQ(TopZ(s.Doc()), 5.0);
  s.View().OnTimerTick();
  EXPECT_DOUBLE_EQ(TopZ(s.Doc()), 7.0);

  // A cancelled open dialog empties the time record, restarts the timer and
  // changes nothing else.
  ASSERT_FALSE(s.Doc().Watcher.FileTimes.empty());
  boxes.Answer = wxID_CANCEL;
  EXPECT_FALSE(s.View().ShowOpenFileDialog(1));
  EXPECT_EQ(boxes.Texts.size(), 2u);  // the dialog itself
  EXPECT_NE(boxes.Parents.back(), &s.View());  // modal for the application, not the view
  EXPECT_TRUE(s.Doc().Watcher.FileTimes.empty());
  EXPECT_EQ(s.View().GetTimerKind(), 2);
  EXPECT_EQ(s.Doc().GetCore().GetDataCount(), 1);
}

// Dropped paths: folders and files of no known type are passed over, a file
// that fails says why once and stops the rest, data files are added in order.
TEST(DrawViewInput, DroppedFilesByKind) {
  TempDir dir;
  const std::string a = dir.File("a.csv"), b = dir.File("b.csv"), bad = dir.File("bad.stl");
  const std::string notes = dir.File("notes.txt"), folder = dir.File("folder.csv");
  WriteBytes(a, "0,0,0\n1,0,1\n0,1,1\n1,1,2\n");
  WriteBytes(b, "5,0,0\n6,0,1\n5,1,1\n6,1,2\n");
  WriteBytes(bad, "solid x\nfacet nonsense\n");
  WriteBytes(notes, "just some words\n");
  ASSERT_EQ(std::system(("mkdir '" + dir.File("plain_folder") + "'").c_str()), 0);
  ViewSession s(DataPath("csv/ft1_header.csv"));
  ASSERT_TRUE(s.Ready());
  MessageBoxRecorder boxes;
  auto drop = [&](const std::vector<std::string>& paths) {
    wxArrayString files;
    for (const std::string& p : paths) files.Add(wxString::FromUTF8(p));
    wxDropFilesEvent event(wxEVT_DROP_FILES, static_cast<int>(files.size()), new wxString[files.size()]);
    for (size_t i = 0; i < files.size(); ++i) event.GetFiles()[i] = files[i];
    s.View().GetEventHandler()->ProcessEvent(event);
    ASSERT_TRUE(RunningProgram::HandleAll());
  };
  // A folder says so and stops the list; a text of no known kind is read as
  // the open dialog reads it (words are no table: one box, the rest stops).
  drop({dir.File("plain_folder"), a});
  ASSERT_EQ(boxes.Texts.size(), 1u);
  EXPECT_NE(boxes.Texts[0].find("plain_folder"), std::string::npos) << boxes.Texts[0];
  drop({notes, a});
  EXPECT_EQ(boxes.Texts.size(), 2u);
  EXPECT_EQ(s.Doc().GetCore().GetDataCount(), 1);
  boxes.Texts.clear();
  drop({a, b});
  EXPECT_TRUE(boxes.Texts.empty()) << boxes.Texts.front();
  ASSERT_EQ(s.Doc().GetCore().GetDataCount(), 3);
  EXPECT_EQ(s.Doc().GetCore().GetDataAt(1)->Data.GetFilePath(), a);
  EXPECT_EQ(s.Doc().GetCore().GetDataAt(2)->Data.GetFilePath(), b);

  drop({bad, a});
  ASSERT_EQ(boxes.Texts.size(), 1u);
  EXPECT_NE(boxes.Texts[0].find("bad.stl"), std::string::npos) << boxes.Texts[0];
  EXPECT_EQ(s.Doc().GetCore().GetDataCount(), 3);
  // Pictures become the background, the last one staying; a picture that
  // cannot be read says so.
  const std::string picture = DataPath("vrml/checker.png");
  drop({picture, a});
  EXPECT_EQ(boxes.Texts.size(), 1u);
  EXPECT_EQ(s.Doc().GetCore().BackImage.FileName, picture);
  EXPECT_EQ(s.Doc().GetCore().GetDataCount(), 4);  // data files first
  drop({dir.File("missing.png")});
  ASSERT_EQ(boxes.Texts.size(), 2u);
  EXPECT_EQ(boxes.Texts[1].rfind("Image Open Error", 0), 0u);
  // A folder with a data file's name is a file that fails.
  ASSERT_EQ(std::system(("mkdir '" + folder + "'").c_str()), 0);
  drop({folder});
  EXPECT_EQ(boxes.Texts.size(), 3u);
  EXPECT_EQ(s.Doc().GetCore().GetDataCount(), 4);
}

// Deleting asks first, in the UI language; No keeps the data, Yes deletes it
// and the axes follow the remaining data; the only legend is never deleted.
TEST(DrawViewInput, DeletingAsksAndTheAxesFollow) {
  TempDir dir;
  const std::string a = dir.File("a.csv"), b = dir.File("b.csv");
  WriteBytes(a, "0,0,0\n1,0,1\n0,1,1\n1,1,2\n");
  WriteBytes(b, "5,0,0\n6,0,1\n5,1,1\n6,1,2\n");
  ViewSession s(a);
  ASSERT_TRUE(s.Ready());
  ASSERT_TRUE(s.View().OpenFile(b));
  CGraphDrawCore& core = s.Doc().GetCore();
  ASSERT_EQ(core.GetDataCount(), 2);
  MessageBoxRecorder boxes;
  boxes.Answer = wxID_NO;
  s.View().DeleteData(0);
  ASSERT_EQ(boxes.Texts.size(), 1u);
  EXPECT_EQ(boxes.Texts[0], "[a.csv] を削除しますか");
  EXPECT_EQ(core.GetDataCount(), 2);
  boxes.Answer = wxID_YES;
  s.View().DeleteData(0);
  ASSERT_EQ(core.GetDataCount(), 1);
  EXPECT_EQ(core.GetDataAt(0)->Data.GetFilePath(), b);
  EXPECT_DOUBLE_EQ(core.AxisScales[0].DataMin, 5.0);
  ASSERT_EQ(core.Legends.GetCount(), 1);
  s.View().DeleteLegend(0);
  EXPECT_EQ(boxes.Texts.size(), 2u);  // no question for the only legend
  EXPECT_EQ(core.Legends.GetCount(), 1);
}

}  // namespace
