// Commands of the running program whose memory is refused. A program of its
// own: it replaces the global operator new (ReplacedNew.h), which, once
// armed, refuses the first block the GUI thread asks for that holds a whole
// number of items of the size asked for (an array of them growing).
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <wx/menu.h>
#include <wx/treectrl.h>

#include <gtest/gtest.h>

#include "app/FileListTreeModel.h"
#include "app/FileListTreeView.h"
#include "app/MirvexPlusDoc.h"
#include "core/CGraphDrawCore.h"
#include "files/CIniFile.h"
#include "render/ContourLegend.h"
#include "ReplacedNew.h"
#include "TestSupport.h"
#include "ViewSession.h"

namespace {

std::atomic<size_t> gRefusedItem{0};  // 0: every allocation is served
std::atomic<std::thread::id> gGuiThread{std::this_thread::get_id()};

}  // namespace

void* ReplacedNewAllocate(size_t n) {
  size_t armed = gRefusedItem.load(std::memory_order_relaxed);
  if (armed != 0 && n != 0 && n % armed == 0 && std::this_thread::get_id() == gGuiThread.load() &&
      gRefusedItem.compare_exchange_strong(armed, 0))
    throw std::bad_alloc();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}

namespace {

using mirvex::test::DataPath;
using mirvex::test::MessageBoxRecorder;
using mirvex::test::RunningProgram;
using mirvex::test::ViewSession;

// The tree's "Add legend" as the user chooses it: a right click on the
// legends' row, then the menu's first item. With `refuse` the graph's list
// of legends can't grow once the menu is open (the window's own pictures
// still can).
void AddLegendFromTheTree(ViewSession& s, bool refuse) {
  CFileListTreeView& view = *s.Doc().GetFileListTree();
  wxTreeCtrl& tree = *view.GetTree();
  const wxTreeItemId root = view.TreeItemOf(view.GetModel()->FindItem(kTreeLegendRoot, 0));
  wxRect label;
  ASSERT_TRUE(root.IsOk() && tree.GetBoundingRect(root, label, true));
  const wxPoint at = tree.ClientToScreen(label.GetPosition() + label.GetSize() / 2);
  bool opened = false;
  auto open = [&](wxMenuEvent& event) {
    event.Skip();
    if (opened || !event.GetMenu()) return;
    opened = true;
    if (refuse) gRefusedItem = sizeof(ContourLegend);
    mirvex::test::KeysToMenuOnceShown(*event.GetMenu(), "Down Return");
  };
  tree.Bind(wxEVT_MENU_OPEN, open);
  EXPECT_TRUE(s.Send("mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) + " click 3"));
  EXPECT_TRUE(s.Program().PumpUntil([&] { return opened && !RunningProgram::Documents().empty(); }));
  tree.Unbind(wxEVT_MENU_OPEN, open);
}

// A command whose memory can't be had: one box says so in the UI language,
// the graph and its tree stay as they were, and the program goes on (the
// same command then succeeds).
TEST(CommandOutOfMemory, ACommandWithoutMemorySaysSoAndTheProgramGoesOn) {
  const struct {
    const char* Language;
    const char* Box;
  } cases[] = {
      {"Japanese", "コマンドを完了できません: メモリが足りません"},
      {"English", "The command could not be completed: there is not enough memory."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Language);
    ViewSession s(DataPath("csv/ft1_header.csv"),
                  [&] { CIniFile().WriteString("Setting", "LocalizationType", c.Language); });
    ASSERT_TRUE(s.Ready());
    gGuiThread = std::this_thread::get_id();
    MessageBoxRecorder boxes;
    CGraphDrawCore& core = s.Doc().GetCore();
    FileListTreeModel& model = *s.Doc().GetFileListTree()->GetModel();
    ASSERT_EQ(core.Legends.GetCount(), 1);

    AddLegendFromTheTree(s, true);
    ASSERT_TRUE(s.Program().PumpUntil([&] { return !boxes.Texts.empty(); }));
    EXPECT_EQ(gRefusedItem.exchange(0), 0u);
    ASSERT_TRUE(RunningProgram::HandleAll());
    EXPECT_EQ(boxes.Texts, std::vector<std::string>{c.Box});
    EXPECT_EQ(core.Legends.GetCount(), 1);
    EXPECT_EQ(core.GetDataCount(), 1);
    EXPECT_EQ(model.FindItem(kTreeLegend, 1), -1);

    AddLegendFromTheTree(s, false);
    ASSERT_TRUE(s.Program().PumpUntil([&] { return core.Legends.GetCount() == 2; }));
    EXPECT_NE(model.FindItem(kTreeLegend, 1), -1);
    EXPECT_EQ(boxes.Texts.size(), 1u);
  }
}

}  // namespace
