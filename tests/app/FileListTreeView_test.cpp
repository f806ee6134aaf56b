// The data tree in a running graph window: xdotool drags and clicks on the
// tree control, the screen before and after a check-box click, double
// clicks, the context menus in both languages, the commands that reach the
// draw view's deletions, and the document's data and group commands.
#include "app/FileListTreeView.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/settings.h>

#include <gtest/gtest.h>

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "app/MirvexPlusDoc.h"
#include "app/MirvexPlusDrawView.h"
#include "app/MirvexPlusTabView.h"
#include "app/SettingPagesView.h"
#include "app/SettingPropertyGridWindow.h"
#include "core/CGraphDrawCore.h"
#include "TestSupport.h"
#include "ViewSession.h"

using mirvex::Language;

namespace {

using mirvex::test::DataPath;
using mirvex::test::MessageBoxRecorder;
using mirvex::test::RunningProgram;
using mirvex::test::ViewSession;

// The screen position of a point of `item` where the tree's hit test gives
// `flag` (the check box or the label), as xdotool arguments; empty when the
// row has no such point.
std::string ScreenPoint(wxTreeCtrl& tree, const wxTreeItemId& item, int flag) {
  wxRect row;
  if (!tree.GetBoundingRect(item, row, false)) return {};
  const int y = row.y + row.height / 2;
  for (int x = 0; x < tree.GetClientSize().x; ++x) {
    int flags = 0;
    if (tree.HitTest(wxPoint(x, y), flags) == item && (flags & flag)) {
      // The middle of the run of points with the flag.
      int end = x;
      while (tree.HitTest(wxPoint(end + 1, y), flags) == item && (flags & flag)) ++end;
      const wxPoint screen = tree.ClientToScreen(wxPoint((x + end) / 2, y));
      return std::to_string(screen.x) + " " + std::to_string(screen.y);
    }
  }
  return {};
}

// The pixels of a window as the X server shows them (ImageMagick's import
// of the root window, as a binary PPM); empty when it cannot be taken.
std::vector<unsigned char> Screenshot(wxWindow& window) {
  window.Refresh(false);
  window.Update();
  if (!MIRVEX_WAITED(RunningProgram::HandleAll())) return {};
  const wxRect area = window.GetScreenRect();
  const mirvex::test::TempDir dir;
  const std::string file = dir.Path() + "/shot.ppm";
  const std::string command = "import -window root -crop " + std::to_string(area.width) + "x" +
                              std::to_string(area.height) + "+" + std::to_string(area.x) + "+" +
                              std::to_string(area.y) + " -depth 8 ppm:" + file;
  if (std::system(command.c_str()) != 0) return {};
  std::ifstream in(file, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, maxValue = 0;
  in >> magic >> width >> height >> maxValue;
  in.get();
  if (magic != "P6" || width != area.width || height != area.height || maxValue != 255) return {};
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3);
  in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
  return in ? pixels : std::vector<unsigned char>();
}

long DifferentPixels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
  if (a.empty() || a.size() != b.size()) return -1;
  long n = 0;
  for (size_t i = 0; i + 2 < a.size(); i += 3)
    if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) ++n;
  return n;
}

bool SendCommand(int number) {
  wxCommandEvent event(wxEVT_MENU, CommandNumber(number));
  event.SetEventObject(GetMainFrame());
  const bool handled = GetMainFrame()->ProcessWindowEvent(event);
  if (!MIRVEX_WAITED(RunningProgram::HandleAll())) return false;
  return handled;
}

struct TreeSession {
  explicit TreeSession(const std::string& file) : Session(file) {}
  CFileListTreeView& View() { return *Session.Doc().GetFileListTree(); }
  wxTreeCtrl& Tree() { return *View().GetTree(); }
  FileListTreeModel& Model() { return *View().GetModel(); }
  wxTreeItemId ItemOf(int32_t kind, int32_t index) { return View().TreeItemOf(Model().FindItem(kind, index)); }
  CGraphDrawCore& Core() { return Session.Doc().GetCore(); }
  ViewSession Session;
};

TEST(FileListTreeView, CheckBoxClickHidesADataSetOnScreen) {
  TreeSession s(DataPath("csv/ft1_header.csv"));
  ASSERT_TRUE(s.Session.Ready());
  ASSERT_NE(s.Session.Doc().GetFileListTree(), nullptr);
  const wxTreeItemId data = s.ItemOf(kTreeData, 0);
  ASSERT_TRUE(data.IsOk());
  EXPECT_EQ(s.Tree().GetItemState(data), 1);
  const std::string box = ScreenPoint(s.Tree(), data, wxTREE_HITTEST_ONITEMSTATEICON);
  ASSERT_FALSE(box.empty());

  const std::vector<unsigned char> before = Screenshot(s.Session.View());
  ASSERT_TRUE(s.Session.Send("mousemove " + box + " click 1"));
  EXPECT_FALSE(s.Core().GetDataAt(0)->Data.GetDrawFlg());
  EXPECT_EQ(s.Tree().GetItemState(data), 0);
  const std::vector<unsigned char> hidden = Screenshot(s.Session.View());
  EXPECT_GT(DifferentPixels(before, hidden), 500);
  // A second click shows it again, as it was.
  ASSERT_TRUE(s.Session.Send("click 1"));
  EXPECT_TRUE(s.Core().GetDataAt(0)->Data.GetDrawFlg());
  EXPECT_EQ(s.Tree().GetItemState(data), 1);
  const long back = DifferentPixels(before, Screenshot(s.Session.View()));
  EXPECT_GE(back, 0);
  EXPECT_LT(back, 50);

  // A click on the label selects: white on blue.
  const std::string label = ScreenPoint(s.Tree(), data, wxTREE_HITTEST_ONITEMLABEL);
  ASSERT_TRUE(s.Session.Send("mousemove " + label + " click 1"));
  EXPECT_TRUE(s.Model().IsSelected(s.View().ModelItemOf(data)));
  EXPECT_EQ(s.Tree().GetItemBackgroundColour(data), wxColour(42, 131, 254));
  EXPECT_EQ(s.Tree().GetItemTextColour(data), *wxWHITE);
  EXPECT_TRUE(s.Core().GetDataAt(0)->Data.GetDrawFlg());
}

TEST(FileListTreeView, DragMovesADataSetToAnotherGroup) {
  TreeSession s(DataPath("csv/ft1_header.csv"));
  ASSERT_TRUE(s.Session.Ready());
  ASSERT_TRUE(s.Session.View().ReadDataFile(DataPath("csv/ft2_grid.csv"), false));
  ASSERT_TRUE(SendCommand(32874));  // Add Group: the tree refills
  ASSERT_EQ(s.Core().Groups.GetCount(), 2);
  ASSERT_EQ(s.Core().GetDataCount(), 2);
  EXPECT_EQ(s.Core().GetDataAt(1)->Data.GroupIndex, 0);
  const wxTreeItemId data = s.ItemOf(kTreeData, 1);
  const wxTreeItemId group = s.ItemOf(kTreeGroup, 1);
  ASSERT_TRUE(data.IsOk() && group.IsOk());
  EXPECT_EQ(s.Tree().GetItemParent(data), s.ItemOf(kTreeGroup, 0));

  // Select the data set, then drag it by its label onto the second group.
  const std::string from = ScreenPoint(s.Tree(), data, wxTREE_HITTEST_ONITEMLABEL);
  const std::string to = ScreenPoint(s.Tree(), group, wxTREE_HITTEST_ONITEMLABEL);
  ASSERT_FALSE(from.empty() || to.empty());
  ASSERT_TRUE(s.Session.Send("mousemove " + from + " click 1"));
  // The press that starts the drag comes after the double-click time: a
  // second press within it is a double click, which opens the data set's
  // settings page in front of the tree, and no drag starts.
  const int doubleClick = std::max(wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC), 500);
  ASSERT_TRUE(s.Session.Send("sleep " + std::to_string((doubleClick + 200) / 1000.0) + " mousedown 1"));
  EXPECT_EQ(s.Session.Doc().GetTabView()->GetTabWindow()->GetPageCount(), 1u);
  const int fromY = std::stoi(from.substr(from.find(' ') + 1));
  const int toY = std::stoi(to.substr(to.find(' ') + 1));
  const int x = std::stoi(from.substr(0, from.find(' ')));
  for (int step = 1; step <= 6; ++step)
    ASSERT_TRUE(s.Session.Send("mousemove " + std::to_string(x) + " " + std::to_string(fromY + (toY - fromY) * step / 6)));
  EXPECT_TRUE(s.View().IsDragging());
  ASSERT_TRUE(s.Session.Send("mousemove " + to));
  ASSERT_TRUE(s.Session.Send("mouseup 1"));
  EXPECT_FALSE(s.View().IsDragging());
  EXPECT_FALSE(s.Tree().HasCapture());
  EXPECT_EQ(s.Core().GetDataAt(1)->Data.GroupIndex, 1);
  EXPECT_EQ(s.Core().Groups.Entries[1].Members, (std::vector<int>{1}));
  // The tree was filled again: the data set stands under the second group.
  EXPECT_EQ(s.Tree().GetItemParent(s.ItemOf(kTreeData, 1)), s.ItemOf(kTreeGroup, 1));
  EXPECT_EQ(s.Model().Current.Kind, kTreeData);
  EXPECT_EQ(s.Model().Current.Index, 1);
}

// The group block of the data set at `index` in a settings text written by
// the program: the text of its "#GraphData" block.
std::string GraphBlock(const std::string& text, int index) {
  size_t at = 0;
  for (int i = 0; i <= index; ++i) {
    at = text.find("#GraphData", at);
    if (at == std::string::npos) return {};
    ++at;
  }
  return text.substr(at, text.find('#', at) - at);
}

// The user's way to another group: a new group from the context menu of
// "Graph", then the STL dragged there at once (nothing selected before),
// and back by the Group row of its data page opened with a double click.
// Each way moves it: the tree, its group's legend, the picture and the
// saved settings follow.
TEST(FileListTreeView, DragAndTheGroupRowMoveADataSetToANewGroup) {
  TreeSession s(std::string(MIRVEX_SOURCE_TESTS) + "/../examples/surface.csv");
  ASSERT_TRUE(s.Session.Ready());
  ASSERT_TRUE(s.Session.View().ReadDataFile(DataPath("stl/cube_ascii.stl"), false));
  s.Session.Doc().RefreshFileListView();
  ASSERT_TRUE(RunningProgram::HandleAll());
  ASSERT_EQ(s.Core().GetDataCount(), 2);
  bool opened = false;
  s.Tree().Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& event) {
    event.Skip();
    if (opened || !event.GetMenu()) return;
    opened = true;
    // Down to "Add Group", over the separators.
    std::string keys;
    for (wxMenuItem* item : event.GetMenu()->GetMenuItems()) {
      if (item->IsSeparator()) continue;
      keys += " Down";
      if (item->GetId() == CommandNumber(32940)) break;
    }
    mirvex::test::Xdo("key" + keys + " Return");
  });
  const std::string graph = ScreenPoint(s.Tree(), s.ItemOf(kTreeGroup, 0), wxTREE_HITTEST_ONITEMLABEL);
  ASSERT_TRUE(s.Session.Send("mousemove " + graph + " click 3"));
  ASSERT_TRUE(s.Session.Program().PumpUntil([&] { return opened && s.Core().Groups.GetCount() == 2; },
                                            mirvex::test::kStateWait));
  ASSERT_TRUE(RunningProgram::HandleAll());
  const std::string second = s.Core().Groups.GetGroupName(0) + "2";
  ASSERT_EQ(s.Core().Groups.GetGroupName(1), second);
  const std::vector<unsigned char> before = Screenshot(s.Session.View());

  const wxTreeItemId stl = s.ItemOf(kTreeData, 1);
  const std::string from = ScreenPoint(s.Tree(), stl, wxTREE_HITTEST_ONITEMLABEL);
  const std::string to = ScreenPoint(s.Tree(), s.ItemOf(kTreeGroup, 1), wxTREE_HITTEST_ONITEMLABEL);
  ASSERT_FALSE(from.empty() || to.empty());
  const int x = std::stoi(from.substr(0, from.find(' ')));
  const int fromY = std::stoi(from.substr(from.find(' ') + 1)), toY = std::stoi(to.substr(to.find(' ') + 1));
  ASSERT_TRUE(s.Session.Send("mousemove " + from + " mousedown 1"));
  for (int step = 1; step <= 6; ++step)
    ASSERT_TRUE(s.Session.Send("mousemove " + std::to_string(x) + " " + std::to_string(fromY + (toY - fromY) * step / 6)));
  EXPECT_TRUE(s.View().IsDragging());
  ASSERT_TRUE(s.Session.Send("mousemove " + to + " mouseup 1"));
  EXPECT_FALSE(s.View().IsDragging());
  auto expectIn = [&](int group) {
    EXPECT_EQ(s.Core().GetDataAt(1)->Data.GroupIndex, group);
    EXPECT_EQ(s.Core().GetDataAt(0)->Data.GroupIndex, 0);
    EXPECT_EQ(s.Tree().GetItemParent(s.ItemOf(kTreeData, 1)), s.ItemOf(kTreeGroup, group));
    const std::vector<int>& members = s.Core().Groups.Entries[static_cast<size_t>(group)].Members;
    EXPECT_EQ(members, (group == 1 ? std::vector<int>{1} : std::vector<int>{0, 1}));
    // The group's legend lists the group.
    const int legend = s.Core().Groups.Entries[static_cast<size_t>(group)].LegendIndex;
    ASSERT_TRUE(legend >= 0 && legend < s.Core().Legends.GetCount());
    const std::vector<int>& bound = s.Core().Legends.Legends[static_cast<size_t>(legend)].Groups;
    EXPECT_NE(std::find(bound.begin(), bound.end(), group), bound.end());
    const mirvex::test::TempDir dir;
    ASSERT_TRUE(s.Core().SaveSettingFile(-1, dir.File("look.txt")));
    const std::string text = mirvex::test::ReadBytes(dir.File("look.txt"));
    EXPECT_NE(GraphBlock(text, 1).find("GroupIndex=" + std::to_string(group) + "\r\n"), std::string::npos)
        << GraphBlock(text, 1);
  };
  expectIn(1);
  // Hidden with its group, the cube leaves the picture.
  s.Core().Groups.Entries[1].DrawFlg = false;
  const std::vector<unsigned char> hidden = Screenshot(s.Session.View());
  s.Core().Groups.Entries[1].DrawFlg = true;
  EXPECT_GT(DifferentPixels(before, hidden), 200);

  // Back to "Graph" by the Group row of the page its double click opens.
  wxNotebook* tabs = s.Session.Doc().GetTabView()->GetTabWindow();
  const size_t pages = tabs->GetPageCount();
  const std::string label = ScreenPoint(s.Tree(), s.ItemOf(kTreeData, 1), wxTREE_HITTEST_ONITEMLABEL);
  const int doubleClick = std::max(wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC), 500);
  ASSERT_TRUE(s.Session.Send("sleep " + std::to_string((doubleClick + 200) / 1000.0) + " mousemove " + label +
                             " click --repeat 2 --delay 80 1"));
  ASSERT_TRUE(s.Session.Program().PumpUntil([&] { return tabs->GetPageCount() == pages + 1; }));
  auto* page = dynamic_cast<CSettingFormView*>(tabs->GetPage(pages));
  ASSERT_NE(page, nullptr);
  SettingPropertyGridWindow* grid = page->GetGrid(0);
  wxPGProperty* row = grid->FindRow(0, 4);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->GetValueAsString().utf8_string(), second);
  // A click on the row's value opens its editor; Up chooses the group above
  // and Return takes it.
  wxPropertyGrid* rows = grid->GetGrid();
  const wxRect place = rows->GetPropertyRect(row, row);
  const wxPoint value =
      rows->ClientToScreen(wxPoint(rows->GetSplitterPosition() + 30, place.y + place.height / 2));
  ASSERT_TRUE(s.Session.Send("mousemove " + std::to_string(value.x) + " " + std::to_string(value.y) + " click 1"));
  ASSERT_TRUE(s.Session.Send("key Up"));
  ASSERT_TRUE(s.Session.Send("key Return"));
  ASSERT_TRUE(RunningProgram::HandleAll());
  expectIn(0);
}

TEST(FileListTreeView, DoubleClickOpensTheSettingsPageOfItsItem) {
  TreeSession s(DataPath("csv/ft1_header.csv"));
  ASSERT_TRUE(s.Session.Ready());
  wxNotebook* tabs = s.Session.Doc().GetTabView()->GetTabWindow();
  const size_t pages = tabs->GetPageCount();
  const wxTreeItemId group = s.ItemOf(kTreeGroup, 0);
  const std::string label = ScreenPoint(s.Tree(), group, wxTREE_HITTEST_ONITEMLABEL);
  ASSERT_TRUE(s.Session.Send("mousemove " + label + " click --repeat 2 --delay 80 1"));
  EXPECT_EQ(s.Model().Current.Kind, kTreeGroup);
  EXPECT_EQ(s.Model().Current.Index, 0);
  // The page opens beside the tree once the settings pages exist.
  if (wxClassInfo::FindClass("CSettingGroupDataFormView")) {
    ASSERT_EQ(tabs->GetPageCount(), pages + 1);
    EXPECT_TRUE(tabs->GetPage(pages)->IsKindOf(wxClassInfo::FindClass("CSettingGroupDataFormView")));
  } else {
    EXPECT_EQ(tabs->GetPageCount(), pages);
  }
}

// A real right click pops up the menu of the item's kind; its second entry,
// chosen with the keys, runs on the right-clicked data set.
TEST(FileListTreeView, RightClickPopsUpTheMenuOfItsItem) {
  std::vector<std::string> labels;
  bool opened = false;
  TreeSession s(DataPath("csv/ft1_header.csv"));
  ASSERT_TRUE(s.Session.Ready());
  wxNotebook* tabs = s.Session.Doc().GetTabView()->GetTabWindow();
  const size_t pages = tabs->GetPageCount();
  const wxTreeItemId data = s.ItemOf(kTreeData, 0);
  const std::string label = ScreenPoint(s.Tree(), data, wxTREE_HITTEST_ONITEMLABEL);
  ASSERT_FALSE(label.empty());
  // The popup runs its own loop: the menu is read when it opens, and the
  // keys are sent from there.
  s.Tree().Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& event) {
    event.Skip();
    if (opened || !event.GetMenu()) return;
    opened = true;
    for (wxMenuItem* item : event.GetMenu()->GetMenuItems())
      labels.push_back(item->IsSeparator() ? "-" : item->GetItemLabelText().utf8_string());
    mirvex::test::Xdo("key Down Down Return");
  });
  ASSERT_TRUE(s.Session.Send("mousemove " + label + " click 3"));
  EXPECT_TRUE(s.Session.Program().PumpUntil([&] { return opened && tabs->GetPageCount() == pages + 1; },
                                            mirvex::test::kStateWait));
  EXPECT_EQ(labels, (std::vector<std::string>{"保存", "設定", "-", "削除"}));
  EXPECT_EQ(s.Model().Current.Kind, kTreeData);
  EXPECT_EQ(s.Model().Current.Index, 0);
  EXPECT_TRUE(s.Model().IsSelected(s.View().ModelItemOf(data)));
  EXPECT_EQ(s.Core().GetDataCount(), 1);
}

TEST(FileListTreeView, ContextMenusInBothLanguages) {
  ASSERT_TRUE(mirvex::test::PrivateDisplay::Use());
  mirvex::test::IniTestFolders folders;
  RunningProgram program({});
  ASSERT_TRUE(program.Started());
  CGraphDrawCore core;
  core.Groups.SingleGroupFlg = true;
  struct Row {
    int SubMenu;
    mirvex::Language Language;
    std::vector<std::string> Labels;  // separators left out
  };
  const std::vector<Row> rows = {
      {0, Language::English, {"Save", "Settings", "Delete"}},
      {0, Language::Japanese, {"保存", "設定", "削除"}},
      {1, Language::English,
       {"Make Current", "Settings", "Sort", "Add Group", "Delete Group", "Display All Groups", "Hide All Groups",
        "Display Single Group", "Display All Data (Within Group)", "Hide All Data (Within Group)",
        "Single Data Display"}},
      {2, Language::Japanese, {"凡例の追加"}},
      {3, Language::English, {"Settings", "Select Group", "Reset Color", "Delete"}},
      {4, Language::English, {"Delete"}},
      {5, Language::Japanese, {"断面線の追加"}},
      {6, Language::English, {"Settings", "Delete"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.SubMenu);
    std::unique_ptr<wxMenu> menu(CFileListTreeView::CreateContextMenu(row.SubMenu, row.Language, core));
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> labels;
    for (wxMenuItem* item : menu->GetMenuItems())
      if (!item->IsSeparator()) labels.push_back(item->GetItemLabelText().utf8_string());
    EXPECT_EQ(labels, row.Labels);
  }
  std::unique_ptr<wxMenu> group(CFileListTreeView::CreateContextMenu(1, Language::English, core));
  EXPECT_TRUE(group->IsChecked(CommandNumber(kTreeSingleGroup)));
  EXPECT_FALSE(group->IsChecked(CommandNumber(kTreeSingleData)));
  wxMenuItem* sort = group->FindItem(CommandNumber(kTreeSortDescending));
  ASSERT_NE(sort, nullptr);
  EXPECT_EQ(sort->GetItemLabelText(), "Descending Order");
  std::unique_ptr<wxMenu> legend(CFileListTreeView::CreateContextMenu(3, Language::Japanese, core));
  EXPECT_EQ(legend->FindItem(CommandNumber(kTreeResetGrayWhiteBlack))->GetItemLabelText().utf8_string(),
            "白黒（最小：白，最大：黒）");
  // Save waits for the save commands.
  std::unique_ptr<wxMenu> file(CFileListTreeView::CreateContextMenu(0, Language::English, core));
  EXPECT_TRUE(file->IsEnabled(CommandNumber(kTreeSaveData)));
  EXPECT_EQ(CFileListTreeView::CreateContextMenu(7, Language::English, core), nullptr);
}

TEST(FileListTreeView, MenuCommandsReachTheGraphAndTheDeletions) {
  TreeSession s(DataPath("csv/ft1_header.csv"));
  ASSERT_TRUE(s.Session.Ready());
  ASSERT_TRUE(s.Session.View().ReadDataFile(DataPath("csv/ft2_grid.csv"), false));
  s.Session.Doc().RefreshFileListView();
  MessageBoxRecorder boxes;
  boxes.Answer = wxID_YES;
  auto menu = [&](int command) {
    wxCommandEvent event(wxEVT_MENU, CommandNumber(command));
    s.Tree().GetEventHandler()->ProcessEvent(event);
    ASSERT_TRUE(RunningProgram::HandleAll());
  };

  // Add Group, then Add Legend: the tree shows both.
  s.View().OnRightClick(s.ItemOf(kTreeGroup, 0));
  menu(kTreeAddGroup);
  EXPECT_EQ(s.Core().Groups.GetCount(), 2);
  EXPECT_TRUE(s.ItemOf(kTreeGroup, 1).IsOk());
  menu(kTreeAddLegend);
  EXPECT_EQ(s.Core().Legends.GetCount(), 2);
  EXPECT_TRUE(s.ItemOf(kTreeLegend, 1).IsOk());

  // Hide the data of group 0 from its menu: both boxes clear.
  s.View().OnRightClick(s.ItemOf(kTreeGroup, 0));
  menu(kTreeHideGroupData);
  EXPECT_EQ(s.Tree().GetItemState(s.ItemOf(kTreeData, 0)), 0);
  EXPECT_EQ(s.Tree().GetItemState(s.ItemOf(kTreeData, 1)), 0);

  // Delete the selected data sets after the question.
  s.View().OnLabelClick(s.ItemOf(kTreeData, 0), false, false);
  s.View().OnLabelClick(s.ItemOf(kTreeData, 1), true, false);
  s.View().OnRightClick(s.ItemOf(kTreeData, 1));
  menu(kTreeDeleteData);
  ASSERT_EQ(boxes.Texts.size(), 1u);
  EXPECT_EQ(s.Core().GetDataCount(), 0);
  // The graph is empty: so is the tree, roots and all.
  EXPECT_EQ(s.Tree().GetCount(), 0u);
  EXPECT_FALSE(s.ItemOf(kTreeLegendRoot, 0).IsOk());
}

TEST(FileListTreeView, DocumentDataAndGroupCommands) {
  TreeSession s(DataPath("csv/ft1_header.csv"));
  ASSERT_TRUE(s.Session.Ready());
  ASSERT_TRUE(s.Session.View().ReadDataFile(DataPath("csv/ft2_grid.csv"), false));
  s.Session.Doc().RefreshFileListView();
  CGraphDrawCore& core = s.Core();
  auto dataBox = [&](int j) { return s.Tree().GetItemState(s.ItemOf(kTreeData, j)); };
  // Hide All, Show All (English ids too).
  ASSERT_TRUE(SendCommand(32837));
  EXPECT_FALSE(core.GetDataAt(0)->Data.GetDrawFlg() || core.GetDataAt(1)->Data.GetDrawFlg());
  EXPECT_EQ(dataBox(1), 0);
  ASSERT_TRUE(SendCommand(33035));
  EXPECT_TRUE(core.GetDataAt(0)->Data.GetDrawFlg() && core.GetDataAt(1)->Data.GetDrawFlg());
  EXPECT_EQ(dataBox(1), 1);
  // Single View keeps the first shown data set; a second press only clears
  // the mode.
  core.GetDataAt(0)->Data.SetDrawFlg(false);
  ASSERT_TRUE(SendCommand(32841));
  EXPECT_TRUE(core.SingleViewFlg);
  EXPECT_TRUE(core.GetDataAt(1)->Data.GetDrawFlg());
  EXPECT_EQ(dataBox(0), 0);
  ASSERT_TRUE(SendCommand(33037));
  EXPECT_FALSE(core.SingleViewFlg);
  EXPECT_FALSE(core.GetDataAt(0)->Data.GetDrawFlg());
  // Add Group, group Hide All, group Single View.
  ASSERT_TRUE(SendCommand(33041));
  ASSERT_EQ(core.Groups.GetCount(), 2);
  EXPECT_TRUE(s.ItemOf(kTreeGroup, 1).IsOk());
  ASSERT_TRUE(SendCommand(32869));
  EXPECT_FALSE(core.Groups.Entries[0].DrawFlg || core.Groups.Entries[1].DrawFlg);
  EXPECT_EQ(s.Tree().GetItemState(s.ItemOf(kTreeGroup, 1)), 0);
  ASSERT_TRUE(SendCommand(32870));
  core.Groups.Entries[0].DrawFlg = false;
  ASSERT_TRUE(SendCommand(32868));
  EXPECT_TRUE(core.Groups.SingleGroupFlg);
  EXPECT_EQ(core.Groups.Entries[0].DrawFlg, false);
  EXPECT_EQ(core.Groups.Entries[1].DrawFlg, true);
  ASSERT_TRUE(SendCommand(33040));
  EXPECT_FALSE(core.Groups.SingleGroupFlg);
  // Add Memo closes the settings tabs and asks the memo page to add.
  core.Memos.PageMode = 1;
  ASSERT_TRUE(SendCommand(32884));
  EXPECT_EQ(core.Memos.PageMode, 0);
}

}  // namespace
