// The document windows' layout, the main frame resized from outside
// (xdotool) to sizes a user's tool can give it (a window manager stops it at
// its least size, a bare display does not): GTK is never asked to lay a
// widget out below its own minimum (its complaints read from the process's
// standard error, start-up included), and the settings columns and tiles
// keep their widths through it all.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/ChildFrame.h"
#include "app/CommandIds.h"
#include "app/GraphWindowBook.h"
#include "app/MainFrame.h"
#include "app/MirvexPlusDoc.h"
#include "app/MirvexPlusDrawView.h"
#include "app/NativeMinimumSize.h"
#include "core/CGraphDrawCore.h"
#include "ConsoleCapture.h"
#include "IniTestFolders.h"
#include "PrivateDisplay.h"
#include "ProgramHarness.h"
#include "ScreenPixels.h"
#include "TestSupport.h"
#include "ViewSession.h"

namespace {

using mirvex::test::DataPath;
using mirvex::test::FrameOf;
using mirvex::test::MainWindowId;
using mirvex::test::RunningProgram;
using mirvex::test::StandardErrorCapture;
using mirvex::test::TempDir;
using mirvex::test::ViewSession;
using mirvex::test::Xdo;

// The main frame `frame` (an X window) resized to short, tiny and narrow
// sizes, then large again (1200x900); each size is handled before the next.
// GTK lays the window's own box (menu bar and client area) out itself: the
// sizes go no narrower than that box can be.
void ResizeThroughSmallSizes(const std::string& frame) {
  const int narrow = NativeMinimumSize(*GetMainFrame()).GetWidth();
  const std::vector<std::pair<int, int>> sizes = {{400, 300}, {200, 150}, {narrow, 80}, {narrow, 40},
                                                  {150, 600}, {narrow, 600}, {1200, 900}};
  for (const auto& [w, h] : sizes) {
    Xdo("windowsize " + frame + " " + std::to_string(w) + " " + std::to_string(h));
    for (int i = 0; i < 16; ++i) RunningProgram::Pump(std::chrono::milliseconds(20));
  }
}

TEST(ChildFrame, SmallWindowSizesLeaveTheLayoutWhole) {
  TempDir dir;
  StandardErrorCapture errors(dir.File("stderr.txt"));
  ViewSession s(DataPath("csv/ft3_grid.csv"));
  ASSERT_TRUE(s.Ready());
  const std::string frame = MainWindowId();
  ASSERT_FALSE(frame.empty());
  auto* child = dynamic_cast<CChildFrame*>(s.View().GetParent()->GetParent());
  ASSERT_NE(child, nullptr);
  const int rule = CMainFrame::SettingsColumnWidth();
  EXPECT_EQ(child->GetSettingsColumnWidth(), rule);

  ResizeThroughSmallSizes(frame);
  EXPECT_EQ(child->GetSettingsColumnWidth(), rule);
  EXPECT_EQ(GetMainFrame()->GetClientSize().GetWidth(), 1200);

  // A hidden column stays hidden, and comes back at its width.
  ASSERT_TRUE(RunningProgram::SendMenuCommand(ID_TAB_VIEW_WINDOW_ALL_HIDE));
  ResizeThroughSmallSizes(frame);
  EXPECT_EQ(child->GetSettingsColumnWidth(), 0);
  ASSERT_TRUE(RunningProgram::SendMenuCommand(ID_TAB_VIEW_WINDOW_ALL_SHOW));
  ASSERT_TRUE(RunningProgram::HandleAll());
  EXPECT_EQ(child->GetSettingsColumnWidth(), rule);

  for (const std::string& line : mirvex::test::ToolkitComplaints(errors.Text())) ADD_FAILURE() << line;
}

// Whether the graph windows of `docs` share the window area equally along x
// (`columns`) or y, in order, none over another, each spanning most of the
// area across.
::testing::AssertionResult TilesShareTheArea(const std::vector<CMirvexPlusDoc*>& docs, bool columns) {
  const wxRect area = GetMainFrame()->GetWindowBook()->GetScreenRect();
  const int count = static_cast<int>(docs.size());
  // A row's tab set has its tab row above its window.
  const int tabs = columns ? 0 : GetMainFrame()->GetWindowBook()->GetTabCtrlHeight();
  std::vector<wxRect> tiles;
  for (CMirvexPlusDoc* doc : docs) tiles.push_back(FrameOf(doc)->GetScreenRect());
  for (size_t i = 0; i < tiles.size(); ++i) {
    const wxRect& r = tiles[i];
    const int along = columns ? r.width : r.height;
    const int across = columns ? r.height : r.width;
    const int first = columns ? tiles[0].width : tiles[0].height;
    if (!area.Contains(r) || (i > 0 && (columns ? r.x <= tiles[i - 1].GetRight() : r.y <= tiles[i - 1].GetBottom())) ||
        std::abs(along - first) > 4 || along < (columns ? area.width : area.height) / count - tabs - 12 ||
        across < (columns ? area.height : area.width) * 3 / 4)
      return ::testing::AssertionFailure() << "window " << i << " at " << r.x << "," << r.y << " " << r.width << "x"
                                           << r.height << " in an area at " << area.x << "," << area.y << " "
                                           << area.width << "x" << area.height;
  }
  return ::testing::AssertionSuccess();
}

// `count` settings files in `dir`, each of one data file and `more`; given
// on the command line, they open a window each.
std::vector<std::string> SettingsFiles(const TempDir& dir, int count, const std::string& more) {
  std::vector<std::string> files;
  for (int i = 0; i < count; ++i) {
    files.push_back(dir.File("survey" + std::to_string(i) + ".txt"));
    mirvex::test::WriteBytes(files.back(), "[GraphDraw]\nFileName=" + DataPath("csv/ft1_header.csv") + "\n" + more);
  }
  return files;
}

// Whether the program comes to `count` windows, each holding its data set
// and its graph context made, within twice the wait for one state.
bool EachWindowHoldsItsData(RunningProgram& program, size_t count) {
  return program.PumpUntil([&] {
    const std::vector<CMirvexPlusDoc*> docs = RunningProgram::Documents();
    if (docs.size() != count) return false;
    for (CMirvexPlusDoc* doc : docs)
      if (doc->GetCore().GetDataCount() != 1 || !doc->GetDrawView()->HasContext()) return false;
    return true;
  }, 2 * mirvex::test::kStateWait);
}

// Whether the settings column of `doc`'s window is as the window's width
// allows: `rule` wide while the graph beside it keeps 240 pixels (half of a
// narrower window), narrower but never below `rule` otherwise; the graph
// then has that room and no more. Empty when it is, else what was seen.
std::string ColumnLeavesTheGraphRoom(CMirvexPlusDoc* doc, int rule) {
  CChildFrame* frame = FrameOf(doc);
  const int window = frame->GetClientSize().GetWidth();
  const int column = frame->GetSettingsColumnWidth();
  const int graph = frame->GetDrawView()->GetSize().GetWidth();
  const int room = std::min(240, window / 2);
  const bool ok = column == rule ? graph >= room - 12 : column > 0 && column < rule && std::abs(graph - room) <= 12;
  return ok ? std::string() : "window " + std::to_string(window) + ", column " + std::to_string(column) +
                                  ", graph " + std::to_string(graph) + ";";
}

// Three tiled windows, side by side and then one above the other, their
// columns shown and hidden, through the same sizes: at the frame's least
// size three tiles side by side are narrower than a column, and each clips
// what it has no room for. Back at a large size the tiles share the area
// again and each column is as wide as its window allows (ColumnLeavesTheGraphRoom).
TEST(ChildFrame, SmallWindowSizesLeaveTiledWindowsWhole) {
  ASSERT_TRUE(mirvex::test::PrivateDisplay::Use());
  mirvex::test::IniTestFolders folders;
  TempDir dir;
  StandardErrorCapture errors(dir.File("stderr.txt"));
  // Settings files given on the command line open a window each, tiled
  // side by side, their columns hidden.
  const std::vector<std::string> files = SettingsFiles(dir, 3, "");
  RunningProgram program(files);
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(EachWindowHoldsItsData(program, files.size()));
  const std::vector<CMirvexPlusDoc*> docs = RunningProgram::Documents();
  const std::string frame = MainWindowId();
  ASSERT_FALSE(frame.empty());
  const int rule = CMainFrame::SettingsColumnWidth();
  struct Step {
    const char* Name;
    int Command;
    bool Columns;
    int ColumnWidth;
  };
  const Step steps[] = {{"side by side", ID_WINDOW_TILE_VERT, true, 0},
                        {"side by side, columns shown", ID_TAB_VIEW_WINDOW_ALL_SHOW, true, rule},
                        {"above and below, columns shown", ID_WINDOW_TILE_HORZ, false, rule},
                        {"above and below", ID_TAB_VIEW_WINDOW_ALL_HIDE, false, 0}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.Name);
    ASSERT_TRUE(RunningProgram::SendMenuCommand(step.Command));
    ResizeThroughSmallSizes(frame);
    EXPECT_TRUE(program.PumpUntil([&] { return TilesShareTheArea(docs, step.Columns); }, mirvex::test::kStateWait))
        << TilesShareTheArea(docs, step.Columns).message();
    for (CMirvexPlusDoc* doc : docs)
      if (step.ColumnWidth == 0)
        EXPECT_EQ(FrameOf(doc)->GetSettingsColumnWidth(), 0);
      else
        EXPECT_EQ(ColumnLeavesTheGraphRoom(doc, rule), "");
  }
  for (const std::string& line : mirvex::test::ToolkitComplaints(errors.Text())) ADD_FAILURE() << line;
}

// The share of the screen's pixels in `rect` that show the colour `rgb`;
// -1 when the screen could not be read.
double ColourShare(const wxRect& rect, const int (&rgb)[3], const std::string& shot) {
  const std::vector<uint8_t> pixels = mirvex::test::ScreenPixels(shot, rect);
  if (pixels.empty()) return -1.0;
  size_t hits = 0;
  for (size_t i = 0; i + 2 < pixels.size(); i += 3)
    hits += std::abs(pixels[i] - rgb[0]) <= 10 && std::abs(pixels[i + 1] - rgb[1]) <= 10 &&
            std::abs(pixels[i + 2] - rgb[2]) <= 10;
  return static_cast<double>(hits) / static_cast<double>(pixels.size() / 3);
}

// Four windows tiled side by side in a 1280-pixel frame, Show Settings:
// each tile keeps a graph beside its narrower column, the top of it on the
// screen showing the graph's background across its width. Stacked again, every window is
// wide enough and its column gets its width back.
TEST(ChildFrame, NarrowTilesKeepTheirGraphsBesideTheColumn) {
  ASSERT_TRUE(mirvex::test::PrivateDisplay::Use());
  mirvex::test::IniTestFolders folders;
  TempDir dir;
  StandardErrorCapture errors(dir.File("stderr.txt"));
  const int background[3] = {0, 0, 64};
  const std::vector<std::string> files = SettingsFiles(dir, 4, "[Window]\nBackColor=0 0 0.25\n");
  RunningProgram program(files);
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(EachWindowHoldsItsData(program, files.size()));
  const std::vector<CMirvexPlusDoc*> docs = RunningProgram::Documents();
  const std::string frame = MainWindowId();
  ASSERT_FALSE(frame.empty());
  ASSERT_TRUE(Xdo("windowsize " + frame + " 1280 800"));
  const int rule = CMainFrame::SettingsColumnWidth();
  const std::string shot = dir.File("screen.png");
  // The share of a 9-pixel strip along the top of the window's graph (above
  // the drawing) that shows the background: the graph is there on the
  // screen, as wide as its window says.
  auto graphShown = [&](CMirvexPlusDoc* doc) {
    const wxRect graph = doc->GetDrawView()->GetScreenRect();
    const wxRect tile = FrameOf(doc)->GetScreenRect();
    if (graph.GetRight() > tile.GetRight() + 1 || graph.width < 100) return 0.0;
    return ColourShare(wxRect(graph.x + 4, graph.y + 8, graph.width - 8, 9), background, shot);
  };
  struct Step {
    const char* Name;
    int Command;
    bool Narrow;
  };
  for (const Step& step : {Step{"side by side", ID_WINDOW_TILE_VERT, true},
                           Step{"side by side, columns shown", ID_TAB_VIEW_WINDOW_ALL_SHOW, true},
                           Step{"stacked", ID_WINDOW_CASCADE, false}}) {
    SCOPED_TRACE(step.Name);
    ASSERT_TRUE(RunningProgram::SendMenuCommand(step.Command));
    auto seen = [&] {
      std::string faults;
      for (CMirvexPlusDoc* doc : docs) {
        if (!FrameOf(doc)->IsShownOnScreen()) continue;
        faults += ColumnLeavesTheGraphRoom(doc, rule);
        if (step.Narrow && FrameOf(doc)->GetSettingsColumnWidth() == rule) faults += " a whole column in a tile;";
        if (graphShown(doc) < 0.9) faults += " graph not on the screen;";
      }
      return faults;
    };
    if (std::string(step.Name) == "side by side") {
      EXPECT_TRUE(program.PumpUntil([&] { return TilesShareTheArea(docs, true); }, std::chrono::seconds(30)));
      continue;
    }
    EXPECT_TRUE(program.PumpUntil([&] { return seen().empty(); }, std::chrono::seconds(30))) << seen();
  }
  for (const std::string& line : mirvex::test::ToolkitComplaints(errors.Text())) ADD_FAILURE() << line;
}

// The share of the screen's pixels along the left edge of `window` (a strip
// wider than a splitter's sash, the window's height) that show the colour
// `rgb`; -1 when the screen could not be read.
double LeftEdgeShare(const wxWindow& window, const int (&rgb)[3], const std::string& shot) {
  return ColourShare(wxRect(window.GetScreenPosition(), wxSize(9, window.GetSize().GetHeight())), rgb, shot);
}

// With its settings column hidden a graph window is all graph, tiled or
// not: its left edge on the screen shows the graph's background, no sash's
// room and no notebook squeezed into it. "Show Settings" brings the column
// back, also one the user dragged shut at its sash. The console stays clean.
TEST(ChildFrame, HiddenSettingsColumnLeavesTheGraphToTheWindowsEdge) {
  ASSERT_TRUE(mirvex::test::PrivateDisplay::Use());
  mirvex::test::IniTestFolders folders;
  TempDir dir;
  StandardErrorCapture errors(dir.File("stderr.txt"));
  const int background[3] = {0, 0, 64};
  const std::vector<std::string> files = SettingsFiles(dir, 2, "[Window]\nBackColor=0 0 0.25\n");
  RunningProgram program(files);
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(EachWindowHoldsItsData(program, files.size()));
  const std::vector<CMirvexPlusDoc*> docs = RunningProgram::Documents();
  const std::string shot = dir.File("screen.png");
  const int rule = CMainFrame::SettingsColumnWidth();
  // Whether each window on the screen has a column `width` wide, and its
  // left edge shows the background exactly when the column is hidden
  // (the column itself there otherwise).
  auto edgesShow = [&](int width) {
    std::string seen;
    for (CMirvexPlusDoc* doc : docs) {
      CChildFrame* frame = FrameOf(doc);
      if (!frame->IsShownOnScreen()) continue;
      const double share = LeftEdgeShare(*frame, background, shot);
      if (frame->GetSettingsColumnWidth() != width || (width == 0 ? share < 1.0 : share < 0.0 || share > 0.5))
        seen += " column " + std::to_string(frame->GetSettingsColumnWidth()) + " wide, edge " +
                std::to_string(share) + " background;";
    }
    return seen;
  };
  struct Step {
    const char* Name;
    int Command;  // 0: as the command line opened them
    int ColumnWidth;
  };
  const Step steps[] = {{"side by side", 0, 0},
                        {"above and below", ID_WINDOW_TILE_HORZ, 0},
                        {"stacked", ID_WINDOW_CASCADE, 0},
                        {"stacked, columns shown", ID_TAB_VIEW_WINDOW_ALL_SHOW, rule},
                        {"stacked, columns hidden", ID_TAB_VIEW_WINDOW_ALL_HIDE, 0},
                        {"side by side", ID_WINDOW_TILE_VERT, 0},
                        {"side by side, columns shown", ID_TAB_VIEW_WINDOW_ALL_SHOW, rule}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.Name);
    if (step.Command != 0) {
      ASSERT_TRUE(RunningProgram::SendMenuCommand(step.Command));
    }
    EXPECT_TRUE(program.PumpUntil([&] { return edgesShow(step.ColumnWidth).empty(); }, mirvex::test::kStateWait))
        << edgesShow(step.ColumnWidth);
  }

  // The active window's column dragged shut at its sash, to the window's
  // edge, and opened again by a settings page or "Show Settings"; the drag
  // passes through the last pixels before the edge.
  CChildFrame* active = FrameOf(
      wxDynamicCast(wxDocManager::GetDocumentManager()->GetCurrentDocument(), CMirvexPlusDoc));
  ASSERT_NE(active, nullptr);
  for (const int reopen : {static_cast<int>(ID_SETTING_SYSTEM), static_cast<int>(ID_TAB_VIEW_WINDOW_ALL_SHOW)}) {
    SCOPED_TRACE(reopen);
    const wxRect column = active->GetTabWindow()->GetScreenRect();
    const std::string y = std::to_string(column.y + column.height / 2);
    for (const auto& [x, button] : std::vector<std::pair<int, std::string>>{
             {column.GetRight() + 3, " mousedown 1"}, {column.x + column.width / 2, ""}, {column.x + 40, ""},
             {column.x + 12, ""}, {column.x + 3, ""}, {column.x, " mouseup 1"}}) {
      ASSERT_TRUE(Xdo("mousemove " + std::to_string(x) + " " + y + button));
      for (int i = 0; i < 6; ++i) RunningProgram::Pump(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(program.PumpUntil([&] {
      return active->GetSettingsColumnWidth() == 0 && LeftEdgeShare(*active, background, shot) == 1.0;
    }, mirvex::test::kStateWait)) << "column " << active->GetSettingsColumnWidth() << " wide";
    ASSERT_TRUE(RunningProgram::SendMenuCommand(reopen));
    EXPECT_TRUE(program.PumpUntil([&] { return edgesShow(rule).empty(); }, mirvex::test::kStateWait))
        << edgesShow(rule);
  }
  // Hiding, showing, tiling and the drags leave the console clean.
  for (const std::string& line : mirvex::test::ToolkitComplaints(errors.Text())) ADD_FAILURE() << line;
}

}  // namespace

namespace {

// The title the X server shows for the main frame `window`.
std::string ShownTitle(const std::string& window) {
  std::string title;
  if (FILE* pipe = ::popen(("xdotool getwindowname " + window + " 2>/dev/null").c_str(), "r")) {
    char line[1024];
    if (std::fgets(line, sizeof line, pipe)) title = line;
    ::pclose(pipe);
  }
  while (!title.empty() && title.back() == '\n') title.pop_back();
  return title;
}

// The main frame's title names the active graph window ("<its title> -
// MirvexPlus", the full path of its first data set), follows a click into
// another tiled window, and is "MirvexPlus" alone once every window closed.
TEST(ChildFrame, TheMainFramesTitleNamesTheActiveWindow) {
  ASSERT_TRUE(mirvex::test::PrivateDisplay::Use());
  mirvex::test::IniTestFolders folders;
  TempDir dir;
  const std::vector<std::string> data = {DataPath("csv/ft1_header.csv"), DataPath("csv/ft3_grid.csv")};
  std::vector<std::string> files;
  for (size_t i = 0; i < data.size(); ++i) {
    files.push_back(dir.File("survey" + std::to_string(i) + ".txt"));
    mirvex::test::WriteBytes(files.back(), "[GraphDraw]\nFileName=" + data[i] + "\n");
  }
  RunningProgram program(files);
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(EachWindowHoldsItsData(program, files.size()));
  const std::string window = MainWindowId();
  ASSERT_FALSE(window.empty());
  const std::vector<CMirvexPlusDoc*> docs = RunningProgram::Documents();
  auto titleOf = [&](CMirvexPlusDoc* doc) {
    return doc->GetCore().GetDataAt(0)->Data.GetFilePath() + " - MirvexPlus";
  };
  const std::string first = ShownTitle(window);
  ASSERT_TRUE(first == titleOf(docs[0]) || first == titleOf(docs[1])) << first;
  // A click into the other window's graph.
  for (CMirvexPlusDoc* doc : {docs[0], docs[1], docs[0]}) {
    const wxRect graph = doc->GetDrawView()->GetScreenRect();
    ASSERT_TRUE(Xdo("mousemove " + std::to_string(graph.x + graph.width / 2) + " " +
                    std::to_string(graph.y + graph.height / 2) + " click 1"));
    EXPECT_TRUE(program.PumpUntil([&] { return ShownTitle(window) == titleOf(doc); }, std::chrono::seconds(10)))
        << ShownTitle(window);
  }
  ASSERT_TRUE(wxDocManager::GetDocumentManager()->CloseDocuments(true));
  EXPECT_TRUE(program.PumpUntil([&] { return ShownTitle(window) == "MirvexPlus"; }, std::chrono::seconds(10)))
      << ShownTitle(window);
}

}  // namespace
