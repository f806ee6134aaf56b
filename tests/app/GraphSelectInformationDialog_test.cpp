// The selection commands of a graph window with its list of selected points:
// points picked through the core's pick entry, the list window following
// them, markers deleted, and both point lists saved through their dialogs.
#include "app/GraphSelectInformationDialog.h"

#include <cstdlib>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/filedlg.h>
#include <wx/listctrl.h>
#include <wx/modalhook.h>

#include "IniTestFolders.h"
#include "ProgramHarness.h"
#include "TestSupport.h"
#include "ViewSession.h"
#include "app/CommandIds.h"
#include "app/GraphSelectInputInformationDialog.h"
#include "app/MainFrame.h"
#include "files/CIniFile.h"
#include "files/SystemIniSettings.h"
#include "resources/UiResources.h"

using mirvex::test::DataPath;
using mirvex::test::ReadBytes;
using mirvex::test::TempDir;
using mirvex::test::ViewSession;
using mirvex::test::SendNumber;

namespace {

bool Checked(int number) {
  wxUpdateUIEvent event(CommandNumber(number));
  event.SetEventObject(GetMainFrame());
  GetMainFrame()->ProcessWindowEvent(event);
  return event.GetSetChecked() && event.GetChecked();
}

// Answers OK to every modal dialog; a file dialog gets `Path` first, the
// specified-point dialog its OK check.
class DialogAnswers : public wxModalDialogHook {
 public:
  DialogAnswers() { Register(); }
  ~DialogAnswers() override { Unregister(); }
  std::string Path;
  std::vector<std::string> Seen;

 protected:
  int Enter(wxDialog* dialog) override {
    if (auto* files = dynamic_cast<wxFileDialog*>(dialog)) {
      Seen.push_back("file");
      files->SetPath(wxString::FromUTF8(Path));
    } else if (auto* points = dynamic_cast<CGraphSelectInputInformationDialog*>(dialog)) {
      Seen.push_back("points " + points->IdText->GetValue().utf8_string());
      if (!points->ValidateInput()) return wxID_CANCEL;
    } else {
      Seen.push_back("box");
    }
    return wxID_OK;
  }
  void Exit(wxDialog*) override {}
};

std::vector<std::string> Row(const wxListCtrl& list, long row) {
  std::vector<std::string> cells;
  for (int c = 0; c < list.GetColumnCount(); ++c) cells.push_back(list.GetItemText(row, c).utf8_string());
  return cells;
}

TEST(GraphSelectInformationDialog, ListFollowsPickedPointsMarkersAndCommands) {
  ViewSession s(DataPath("csv/ft3_grid.csv"));
  ASSERT_TRUE(s.Ready());
  CGraphDrawCore& core = s.Doc().GetCore();
  CGraphSelectInformationDialog* list = s.View().GetPointListDialog();
  ASSERT_TRUE(list);

  // Selection on: the tool waits for picks; the list window opens along the
  // bottom of the view.
  EXPECT_TRUE(SendNumber(32790));
  EXPECT_TRUE(core.IsPointSelecting());
  EXPECT_TRUE(Checked(32790));
  EXPECT_TRUE(SendNumber(32813));
  ASSERT_TRUE(list->HasWindow());
  EXPECT_TRUE(Checked(32813));
  EXPECT_EQ(list->GetWindow()->GetTitle().utf8_string(), "一覧表示");
  EXPECT_EQ(list->GetWindow()->GetSize().GetHeight(), 180);
  EXPECT_EQ(list->GetListCtrl()->GetColumnCount(), 7);

  // Two picks, as the picking tool reports them; the list shows both.
  ASSERT_TRUE(s.View().MakeCurrent());
  ASSERT_TRUE(core.OnPointPicked(0, 0, 1, false));
  ASSERT_TRUE(core.OnPointPicked(0, 0, 5, false));
  s.Doc().RefreshPointListWindow();
  const wxListCtrl& rows = *list->GetListCtrl();
  ASSERT_EQ(rows.GetItemCount(), 2);
  EXPECT_EQ(Row(rows, 0), (std::vector<std::string>{"1", "ft3_grid.csv", "1", "1.000000", "0.000000", "1.000000",
                                                    "Data=10.000000"}));
  EXPECT_EQ(Row(rows, 1)[0], "2");
  EXPECT_EQ(Row(rows, 1)[6], "Data=20.500000");
  // Ctrl on a listed point removes it.
  ASSERT_TRUE(core.OnPointPicked(0, 0, 1, true));
  s.Doc().RefreshPointListWindow();
  ASSERT_EQ(rows.GetItemCount(), 1);
  EXPECT_EQ(Row(rows, 0)[2], "5");

  // Minimum and maximum come first and take no number.
  EXPECT_TRUE(SendNumber(32902));
  ASSERT_EQ(rows.GetItemCount(), 3);
  EXPECT_EQ(Row(rows, 0)[0], "Min");
  EXPECT_EQ(Row(rows, 1)[0], "Max");
  EXPECT_EQ(Row(rows, 2)[0], "1");
  ASSERT_TRUE(mirvex::test::RunningProgram::HandleAll());  // a frame builds the markers

  // The marker menu's delete removes the picked marker.
  core.ActivePointList().PickedLabel = 1;
  wxCommandEvent erase(wxEVT_MENU, wxID_HIGHEST + 809);
  s.View().GetEventHandler()->ProcessEvent(erase);
  ASSERT_EQ(rows.GetItemCount(), 2);
  EXPECT_EQ(Row(rows, 1)[0], "1");
  core.ActivePointList().PickedLabel = -1;
  s.View().GetEventHandler()->ProcessEvent(erase);
  EXPECT_EQ(rows.GetItemCount(), 2);

  // Both point lists through their dialogs.
  TempDir dir;
  DialogAnswers answers;
  answers.Path = dir.File("list.txt");
  EXPECT_TRUE(SendNumber(32835));
  EXPECT_EQ(ReadBytes(dir.File("list.csv")).substr(0, 24), "No.,Name,ID,X,Y,Z,Data,\r");
  answers.Path = dir.File("with.dots/points");
  ASSERT_EQ(mkdir(dir.File("with.dots").c_str(), 0700), 0);
  EXPECT_TRUE(SendNumber(32970));
  EXPECT_EQ(answers.Seen, (std::vector<std::string>{"file", "points 5", "file"}));
  EXPECT_EQ(ReadBytes(dir.File("with.dots/points.csv")),
            "Group,Name,ID,X,Y,Z,Data\r\n" + core.Groups.Entries[0].Name + ",ft3_grid.csv,5,2.000,0.500,2.500,20.50\r\n");

  // Selection off drops the points; the list window empties and closes.
  EXPECT_TRUE(SendNumber(32790));
  EXPECT_FALSE(core.IsPointSelecting());
  EXPECT_EQ(rows.GetItemCount(), 0);
  EXPECT_TRUE(SendNumber(32813));
  EXPECT_FALSE(list->HasWindow());
  EXPECT_FALSE(Checked(32813));
}

// The marker styles of the INI file reach the two selection tools; a
// document opened with selected points keeps them in point selection.
TEST(GraphSelectInformationDialog, IniStylesAndDocumentPointsReachTheTools) {
  TempDir dir;
  const std::string document = dir.File("selected.mirvex");
  {
    CGraphDrawCore core;
    ASSERT_TRUE(core.LoadDataFile(DataPath("csv/ft3_grid.csv"), nullptr, false));
    core.RebuildGroupMembers();
    ASSERT_TRUE(core.OnPointPicked(0, 0, 2, false));
    ASSERT_TRUE(core.SaveGraphFile(document, false));
  }
  ViewSession s(document, [] {
    CIniFile ini;
    ini.WriteString("Select2", "MarkerSize", "0.5");
    ini.WriteString("Select2", "MarkerFontSize", "-3");
    ini.WriteString("Select2", "LabelDataPrintValueFiguret", "5");
    ini.WriteString("Select2", "MarkerColor", "0,1,0");
  });
  ASSERT_TRUE(s.Ready());
  CGraphDrawCore& core = s.Doc().GetCore();
  // (The first tool's style is the document's [SelectMarker].)
  EXPECT_EQ(core.SelectPoints[1].MarkerSize, 1.0);
  EXPECT_EQ(core.SelectPoints[1].Template.FontSize, 12);
  EXPECT_EQ(core.SelectPoints[1].LabelDataPrintValueFiguret, 5);
  EXPECT_EQ(core.SelectPoints[1].MarkerColor[1], 1.0);
  EXPECT_EQ(core.SelectPoints[1].MarkerColor[0], 0.0);
  EXPECT_TRUE(core.IsPointSelecting());
  ASSERT_EQ(core.ActivePointList().Count(), 1u);
  EXPECT_EQ(core.ActivePointList().Records()[0].PointIndex, 2);
}

// A marker font size beyond the label limit in a hand-edited INI is dropped
// with one message naming it; the limit itself and the other keys are taken.
TEST(GraphSelectInformationDialog, OversizedIniMarkerFontIsDroppedWithOneMessage) {
  mirvex::test::MessageBoxRecorder boxes;
  ViewSession s(DataPath("csv/ft3_grid.csv"), [] {
    WriteLocalizationType(mirvex::Language::English);
    CIniFile ini;
    ini.WriteString("Select1", "MarkerFontSize", "200");
    ini.WriteString("Select2", "MarkerFontSize", "5000");
    ini.WriteString("Select2", "MarkerSize", "50");
  });
  ASSERT_TRUE(s.Ready());
  ASSERT_TRUE(s.Program().PumpUntil([&] { return !boxes.Texts.empty(); }, mirvex::test::kStateWait));
  ASSERT_EQ(boxes.Texts.size(), 1u);
  EXPECT_EQ(boxes.Texts[0], "[Select2] MarkerFontSize=5000 of the settings file is larger than 200 and was not used.");
  CGraphDrawCore& core = s.Doc().GetCore();
  EXPECT_EQ(core.SelectPoints[1].Template.FontSize, 12);
  EXPECT_EQ(core.SelectPoints[1].MarkerSize, 50.0);
  EXPECT_EQ(core.SelectPoints[0].Template.FontSize, 200);
  // The Japanese text from its own table.
  EXPECT_EQ(mirvex::UiText(mirvex::Language::Japanese, "MarkerFontSizeTooLarge"),
            "設定ファイルの [%s] MarkerFontSize=%d は %d より大きいため使用しませんでした。");
}

// Hand-edited colours of the selection sections reach the two tools: the
// line colour is the tool's rectangle colour, the shape colour its picked-
// shape colour; closing the window writes the line colour of the second
// tool alone and leaves the hand-edited keys it never writes as they were,
// as python's configparser reads them.
TEST(GraphSelectInformationDialog, IniLineAndShapeColoursReachTheToolsAndComeBack) {
  if (access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "/usr/bin/python3 is needed";
  mirvex::test::IniTestFolders folders;
  CIniFile ini;
  ini.WriteString("Select1", "LineColor", "0.1,0.2,0.3");
  ini.WriteString("Select1", "ShapeColor", "0.9,0.8,0.7");
  ini.WriteString("Select2", "LineColor", "0.4,0.5,0.6");
  {
    mirvex::test::RunningProgram program({});
    ASSERT_TRUE(program.Started());
    ASSERT_EQ(mirvex::test::RunningProgram::Documents().size(), 1u);
    const CGraphDrawCore& core = mirvex::test::RunningProgram::Documents()[0]->GetCore();
    const double expected[4][3] = {{0.1, 0.2, 0.3}, {0.9, 0.8, 0.7}, {0.4, 0.5, 0.6}, {1.0, 0.5, 0.0}};
    const double* actual[4] = {core.GraphTools[0].RectangleColor, core.GraphTools[0].ShapeColor,
                               core.GraphTools[1].RectangleColor, core.GraphTools[1].ShapeColor};
    for (int i = 0; i < 4; ++i)
      for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(actual[i][k], expected[i][k]) << i;
    // The window-zoom rectangle keeps its own key.
    EXPECT_DOUBLE_EQ(core.GlobalTool.RectangleColor[0], 0.5);
  }
  const std::string report = ini.GetPath() + ".report";
  const std::string script =
      "import configparser,sys\n"
      "p=configparser.ConfigParser(interpolation=None,strict=False)\n"
      "p.optionxform=str\n"
      "p.read(sys.argv[1],encoding='utf-8')\n"
      "for s,k in (('Select1','LineColor'),('Select1','ShapeColor'),('Select2','LineColor'),('Select2','ShapeColor')):\n"
      "  v=p.get(s,k,fallback=None)\n"
      "  print(s,k,v and [round(float(x),6) for x in v.split(',')])\n";
  ASSERT_EQ(std::system(("/usr/bin/python3 -c \"" + script + "\" '" + ini.GetPath() + "' > '" + report + "' 2>&1").c_str()), 0)
      << ReadBytes(report);
  EXPECT_EQ(ReadBytes(report),
            "Select1 LineColor [0.1, 0.2, 0.3]\n"
            "Select1 ShapeColor [0.9, 0.8, 0.7]\n"
            "Select2 LineColor [0.4, 0.5, 0.6]\n"
            "Select2 ShapeColor None\n");
}

}  // namespace
