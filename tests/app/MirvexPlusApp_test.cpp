#include "app/MirvexPlusApp.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include <gtk/gtk.h>
#include <wx/docview.h>
#include <wx/filefn.h>
#include <wx/filehistory.h>
#include <wx/init.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>

#include <gtest/gtest.h>

#include "app/ChildFrame.h"
#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "app/MirvexPlusDoc.h"
#include "app/MirvexPlusDrawView.h"
#include "app/MirvexPlusTabView.h"
#include "core/CGraphDrawCore.h"
#include "files/CIniFile.h"
#include "files/SystemIniSettings.h"
#include "platform/TextEncoding.h"
#include "FullFileSystem.h"
#include "IniTestFolders.h"
#include "PrivateDisplay.h"
#include "ProgramHarness.h"
#include "TestSupport.h"

namespace {

using mirvex::test::DataPath;
using mirvex::test::MessageBoxRecorder;
using mirvex::test::RunningProgram;
using mirvex::test::FrameOf;

TEST(MirvexPlusApp, NoFileOpensOneEmptyWindowWithTheGraphTab) {
  struct Case {
    mirvex::Language language;
    const char* tab;
  };
  for (const Case c : {Case{mirvex::Language::Japanese, "グラフ"}, Case{mirvex::Language::English, "Graph"}}) {
    SCOPED_TRACE(c.tab);
    mirvex::test::IniTestFolders folders;
    WriteLocalizationType(c.language);
    MessageBoxRecorder boxes;
    RunningProgram program({});
    ASSERT_TRUE(program.Started());
    ASSERT_EQ(RunningProgram::Documents().size(), 1u);
    CMirvexPlusDoc* doc = RunningProgram::Documents()[0];
    ASSERT_TRUE(doc->GetDrawView());
    EXPECT_TRUE(program.PumpUntil([&] { return doc->GetDrawView()->HasContext(); }));
    EXPECT_EQ(doc->GetCore().GetDataCount(), 0);
    EXPECT_EQ(FrameOf(doc)->GetTitle(), "newfile");
    wxNotebook* tabs = doc->GetTabView()->GetTabWindow();
    ASSERT_EQ(tabs->GetPageCount(), 1u);
    EXPECT_EQ(tabs->GetPageText(0).utf8_string(), c.tab);
    // Only the fixed panes stay when the setting tabs are removed.
    doc->GetTabView()->RemoveSettingTabs();
    EXPECT_EQ(tabs->GetPageCount(), 1u);
    EXPECT_TRUE(boxes.Texts.empty());
  }
}

TEST(MirvexPlusApp, FilesGivenTogetherAllOpenInTheFirstWindow) {
  mirvex::test::IniTestFolders folders;
  const std::string csv = DataPath("csv/ft1_header.csv");
  const std::string stl = DataPath("stl/cube_ascii.stl");
  MessageBoxRecorder boxes;
  RunningProgram program({csv, stl});
  ASSERT_TRUE(program.Started());
  ASSERT_EQ(RunningProgram::Documents().size(), 1u);
  CMirvexPlusDoc* doc = RunningProgram::Documents()[0];
  ASSERT_TRUE(program.PumpUntil([&] { return doc->GetCore().GetDataCount() == 2; }));
  EXPECT_EQ(RunningProgram::Documents().size(), 1u);
  EXPECT_EQ(doc->GetCore().GetDataAt(0)->Data.GetFilePath(), csv);
  EXPECT_EQ(doc->GetCore().GetDataAt(1)->Data.GetFilePath(), stl);
  // The title follows the first data set's full path.
  EXPECT_EQ(FrameOf(doc)->GetTitle().utf8_string(), csv);
  EXPECT_TRUE(boxes.Texts.empty()) << boxes.Texts.front();
}

// Relative and linked arguments: the template's absolute form of the first
// path still names it, so the whole list reaches the first window.
TEST(MirvexPlusApp, RelativeArgumentsAllOpenInTheFirstWindow) {
  mirvex::test::IniTestFolders folders;
  mirvex::test::TempDir dir;
  mirvex::test::WriteBytes(dir.File("a.csv"), "0,0,0\n1,0,1\n0,1,1\n1,1,2\n");
  mirvex::test::WriteBytes(dir.File("b.csv"), "5,0,0\n6,0,1\n5,1,1\n6,1,2\n");
  ASSERT_EQ(::symlink(dir.File("a.csv").c_str(), dir.File("link.csv").c_str()), 0);
  const std::string before = wxGetCwd().utf8_string();
  ASSERT_TRUE(wxSetWorkingDirectory(wxString::FromUTF8(dir.Path())));
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"a.csv", "./b.csv"}, std::vector<std::string>{"./link.csv", "b.csv"}}) {
    SCOPED_TRACE(args[0]);
    MessageBoxRecorder boxes;
    RunningProgram program(args);
    ASSERT_TRUE(program.Started());
    CMirvexPlusDoc* doc = RunningProgram::Documents()[0];
    EXPECT_TRUE(program.PumpUntil([&] { return doc->GetCore().GetDataCount() == 2; }));
    EXPECT_EQ(RunningProgram::Documents().size(), 1u);
    EXPECT_TRUE(boxes.Texts.empty());
  }
  wxSetWorkingDirectory(wxString::FromUTF8(before));
}

TEST(MirvexPlusApp, AFailedFileStopsTheRestOfTheList) {
  mirvex::test::IniTestFolders folders;
  mirvex::test::TempDir dir;
  MessageBoxRecorder boxes;
  RunningProgram program({dir.File("missing.stl"), DataPath("csv/ft1_header.csv")});
  ASSERT_TRUE(program.Started());
  CMirvexPlusDoc* doc = RunningProgram::Documents()[0];
  ASSERT_TRUE(program.PumpUntil([&] { return doc->GetDrawView()->HasContext(); }));
  EXPECT_TRUE(program.PumpUntil([&] { return !boxes.Texts.empty(); }));
  ASSERT_TRUE(RunningProgram::HandleAll());
  // The reader says why, in one box.
  ASSERT_EQ(boxes.Texts.size(), 1u);
  EXPECT_NE(boxes.Texts[0].find("missing.stl"), std::string::npos) << boxes.Texts[0];
  EXPECT_EQ(doc->GetCore().GetDataCount(), 0);
  EXPECT_EQ(FrameOf(doc)->GetTitle(), "newfile");
}

// A table that is not there stops the list in the order given: the box names
// it under the reader's text and names what was left unopened, data file and
// image alike, in the language of the interface.
TEST(MirvexPlusApp, AMissingTableIsNamedWithTheFilesLeftUnopened) {
  struct Case {
    mirvex::Language language;
    const char* missing;
    const char* notFound;
    const char* notOpened;
  };
  const Case cases[] = {
      {mirvex::Language::Japanese, "missing.csv", "ファイルがありません", "開かなかったファイル: bad.stl, checker.png"},
      {mirvex::Language::English, "missing.csv", "file not found", "Files not opened: bad.stl, checker.png"},
      // A name that is no UTF-8 still gives a box that says it.
      {mirvex::Language::English, "caf\xe9.csv", "file not found", "Files not opened: bad.stl, checker.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.notFound) + " " + c.missing);
    mirvex::test::IniTestFolders folders;
    WriteLocalizationType(c.language);
    mirvex::test::TempDir dir;
    mirvex::test::WriteBytes(dir.File("bad.stl"), "solid nothing\nendsolid\n");
    const std::string dxf = DataPath("dxf/faces.dxf"), obj = DataPath("obj/mixed.obj");
    const std::string missing = dir.File(c.missing);
    MessageBoxRecorder boxes;
    RunningProgram program({dxf, obj, missing, dir.File("bad.stl"), DataPath("vrml/checker.png")});
    ASSERT_TRUE(program.Started());
    CMirvexPlusDoc* doc = RunningProgram::Documents()[0];
    // Before the program's box, the toolkit's own about an argument that is
    // no UTF-8.
    const size_t toolkitBoxes = mirvex::IsValidUtf8(missing) ? 0 : 1;
    ASSERT_TRUE(program.PumpUntil([&] { return boxes.Texts.size() > toolkitBoxes; }));
    ASSERT_TRUE(RunningProgram::HandleAll());
    ASSERT_EQ(boxes.Texts.size(), 1u + toolkitBoxes) << boxes.Texts.back();
    std::vector<std::string> lines;
    std::istringstream text(boxes.Texts.back());
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u) << boxes.Texts.back();
    EXPECT_EQ(lines[0], c.notFound);
    // The path as given; bytes that are no UTF-8 are shown as stand-ins.
    if (mirvex::IsValidUtf8(missing)) {
      EXPECT_EQ(lines[1], missing);
    } else {
      EXPECT_EQ(lines[1].rfind(dir.Path() + "/caf", 0), 0u) << lines[1];
      EXPECT_GT(lines[1].size(), (dir.Path() + "/caf.csv").size()) << lines[1];
      EXPECT_EQ(lines[1].substr(lines[1].size() - 4), ".csv") << lines[1];
    }
    EXPECT_EQ(lines[2], c.notOpened);
    ASSERT_EQ(doc->GetCore().GetDataCount(), 2);
    EXPECT_EQ(doc->GetCore().GetDataAt(0)->Data.GetFilePath(), dxf);
    EXPECT_EQ(doc->GetCore().GetDataAt(1)->Data.GetFilePath(), obj);
    EXPECT_TRUE(doc->GetCore().BackImage.FileName.empty());
  }
}

TEST(MirvexPlusApp, ClosingAWindowWritesTheSystemSettings) {
  mirvex::test::IniTestFolders folders;
  {
    RunningProgram program({});
    ASSERT_TRUE(program.Started());
  }
  const CIniFile ini;
  EXPECT_EQ(ini.GetString("System", "RunMultiAppFlg", "missing"), "1");
  EXPECT_EQ(ini.GetString("DrawData", "KeySettingRotateDelta", "missing"), "2.00000");
}

// On a full disk the INI file is kept as it was, and the user is told so
// once, with the system's reason, however many windows close.
TEST(MirvexPlusApp, ClosingOnAFullDiskSaysOnceThatTheSystemSettingsWereNotSaved) {
  mirvex::test::FullFileSystem disk;
  if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
  mirvex::test::ScopedEnv user("XDG_CONFIG_HOME", disk.Path().c_str());
  mirvex::test::ScopedEnv common("XDG_CONFIG_DIRS", disk.File("common").c_str());
  mirvex::SetProgramFilePath("/opt/mirvex/MirvexPlus_x64");
  WriteLocalizationType(mirvex::Language::English);
  const CIniFile ini;
  const std::string before = mirvex::test::ReadBytes(ini.GetPath());
  disk.Fill();
  MessageBoxRecorder boxes;
  {
    RunningProgram program({});
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(static_cast<CMirvexPlusApp*>(wxTheApp)->NewDocumentWindow());
    ASSERT_EQ(RunningProgram::Documents().size(), 2u);
    EXPECT_TRUE(boxes.Texts.empty());
    FrameOf(RunningProgram::Documents()[1])->Close(true);
    EXPECT_TRUE(program.PumpUntil([] { return RunningProgram::Documents().size() == 1; }));
    ASSERT_EQ(boxes.Texts.size(), 1u);
  }
  ASSERT_EQ(boxes.Texts.size(), 1u) << boxes.Texts.back();
  EXPECT_EQ(boxes.Texts[0],
            "The system settings were not saved; the INI file keeps its earlier ones.\n"
            "Can't save MirvexPlus_x64.ini: No space left on device.");
  EXPECT_EQ(mirvex::test::ReadBytes(ini.GetPath()), before);
  mirvex::SetProgramFilePath("");
}

TEST(MirvexPlusApp, ADocumentOnTheCommandLineOpensWhole) {
  mirvex::test::IniTestFolders folders;
  mirvex::test::TempDir dir;
  const std::string path = dir.File("graph.Mirvex");
  {
    CGraphDrawCore core;
    std::vector<std::string> messages;
    ASSERT_TRUE(core.LoadDataFile(DataPath("csv/ft1_header.csv"), &messages, false));
    ASSERT_TRUE(core.LoadDataFile(DataPath("stl/cube_ascii.stl"), &messages, false));
    core.BackColor[1] = 0.5;
    ASSERT_TRUE(core.SaveGraphFile(path, false, &messages));
  }
  MessageBoxRecorder boxes;
  RunningProgram program({path});
  ASSERT_TRUE(program.Started());
  ASSERT_EQ(RunningProgram::Documents().size(), 1u);
  CMirvexPlusDoc* doc = RunningProgram::Documents()[0];
  ASSERT_TRUE(program.PumpUntil([&] { return doc->GetCore().GetDataCount() == 2; }));
  EXPECT_EQ(doc->GetCore().DocumentPath, path);
  EXPECT_EQ(doc->GetCore().BackColor[1], 0.5);
  EXPECT_TRUE(boxes.Texts.empty()) << boxes.Texts.front();
}

// Each data file read enters the recent-file list, the latest first; the list
// is kept in the GUI's state file and comes back at the next start, where
// its File-menu entries open the file in the active window (a new one when
// none is open) and a file that is gone says so and leaves the list.
TEST(MirvexPlusApp, RecentFilesAreKeptAndOpenFromTheFileMenu) {
  mirvex::test::IniTestFolders folders;
  mirvex::test::TempDir dir;
  const std::string a = dir.File("a.csv"), b = dir.File("b.csv");
  mirvex::test::WriteBytes(a, "0,0,0\n1,0,1\n0,1,1\n1,1,2\n");
  mirvex::test::WriteBytes(b, "5,0,0\n6,0,1\n5,1,1\n6,1,2\n");
  const std::string stateFile = folders.User() + "/Mirvex Plus.conf";
  MessageBoxRecorder boxes;
  {
    RunningProgram program({a, b, dir.File("missing.csv")});
    ASSERT_TRUE(program.Started());
    CMirvexPlusDoc* doc = RunningProgram::Documents()[0];
    ASSERT_TRUE(program.PumpUntil([&] { return !boxes.Texts.empty(); }));
    EXPECT_EQ(doc->GetCore().GetDataCount(), 2);
  }
  std::string state = mirvex::test::ReadBytes(stateFile);
  EXPECT_NE(state.find("file1=" + b + "\n"), std::string::npos) << state;
  EXPECT_NE(state.find("file2=" + a + "\n"), std::string::npos) << state;
  EXPECT_EQ(state.find("missing.csv"), std::string::npos) << state;  // only files that were read

  boxes.Texts.clear();
  RunningProgram program({});
  ASSERT_TRUE(program.Started());
  wxFileHistory* files = GetMirvexApp()->GetRecentFiles();
  ASSERT_TRUE(files);
  ASSERT_EQ(files->GetCount(), 2u);
  EXPECT_EQ(files->GetHistoryFile(0).utf8_string(), b);
  wxMenu* menu = GetMainFrame()->GetRecentFileMenu();
  ASSERT_TRUE(menu);
  ASSERT_EQ(menu->GetMenuItemCount(), 2u);
  EXPECT_NE(menu->FindItemByPosition(1)->GetItemLabelText().utf8_string().find("a.csv"), std::string::npos);
  CMirvexPlusDoc* doc = RunningProgram::Documents()[0];
  ASSERT_TRUE(program.PumpUntil([&] { return doc->GetDrawView()->HasContext(); }));
  auto choose = [&](int entry) {
    wxCommandEvent event(wxEVT_MENU, files->GetBaseId() + entry);
    GetMainFrame()->GetEventHandler()->ProcessEvent(event);
    ASSERT_TRUE(RunningProgram::HandleAll());
  };

  // The entry replaces the window's data and moves to the top.
  choose(0);
  choose(1);
  ASSERT_EQ(doc->GetCore().GetDataCount(), 1);
  EXPECT_EQ(doc->GetCore().GetDataAt(0)->Data.GetFilePath(), a);
  EXPECT_EQ(files->GetHistoryFile(0).utf8_string(), a);
  EXPECT_TRUE(boxes.Texts.empty()) << boxes.Texts.front();

  // A file that is gone.
  ASSERT_EQ(std::remove(b.c_str()), 0);
  choose(1);
  ASSERT_EQ(boxes.Texts.size(), 1u);
  EXPECT_NE(boxes.Texts[0].find(b), std::string::npos) << boxes.Texts[0];
  EXPECT_EQ(files->GetCount(), 1u);
  EXPECT_EQ(menu->GetMenuItemCount(), 1u);
  EXPECT_EQ(mirvex::test::ReadBytes(stateFile).find("b.csv"), std::string::npos);
  EXPECT_EQ(doc->GetCore().GetDataAt(0)->Data.GetFilePath(), a);

  // No window open: one opens with the file.
  ASSERT_TRUE(wxDocManager::GetDocumentManager()->CloseDocuments(true));
  ASSERT_TRUE(program.PumpUntil([&] { return RunningProgram::Documents().empty(); }));
  choose(0);
  ASSERT_TRUE(program.PumpUntil([&] {
    return RunningProgram::Documents().size() == 1 && RunningProgram::Documents()[0]->GetCore().GetDataCount() == 1;
  }));
  EXPECT_EQ(RunningProgram::Documents()[0]->GetCore().GetDataAt(0)->Data.GetFilePath(), a);
  EXPECT_EQ(boxes.Texts.size(), 1u);
}

// Paths on the command line reach the open of the dialog: a point file of
// an extension start-up does not know is read, and a folder says why in one
// box, the graph left empty.
TEST(MirvexPlusApp, CommandLinePathsOpenAsTheOpenDialogOpensThem) {
  mirvex::test::IniTestFolders folders;
  mirvex::test::TempDir dir;
  mirvex::test::WriteBytes(dir.File("points.txt"), "0 0 0\n1 0 1\n0 1 1\n1 1 2\n");
  {
    MessageBoxRecorder boxes;
    RunningProgram program({dir.File("points.txt")});
    ASSERT_TRUE(program.Started());
    CMirvexPlusDoc* doc = program.FirstWindowWithData(1);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetCore().GetDataAt(0)->Data.GetFilePath(), dir.File("points.txt"));
    EXPECT_TRUE(boxes.Texts.empty()) << boxes.Texts.front();
  }
  ASSERT_EQ(::mkdir(dir.File("a folder").c_str(), 0755), 0);
  MessageBoxRecorder boxes;
  RunningProgram program({dir.File("a folder")});
  ASSERT_TRUE(program.Started());
  ASSERT_EQ(RunningProgram::Documents().size(), 1u);
  CMirvexPlusDoc* doc = RunningProgram::Documents()[0];
  ASSERT_TRUE(program.PumpUntil([&] { return !boxes.Texts.empty(); }));
  ASSERT_TRUE(RunningProgram::HandleAll());
  ASSERT_EQ(boxes.Texts.size(), 1u);
  EXPECT_NE(boxes.Texts[0].find("a folder"), std::string::npos) << boxes.Texts[0];
  EXPECT_EQ(doc->GetCore().GetDataCount(), 0);
}

// Where neither INI file names a language, the user's locale decides:
// Japanese for ja*, English for any other.
TEST(MirvexPlusApp, TheLanguageFollowsTheLocaleWhenNoFileNamesOne) {
  struct Case {
    const char* locale;
    const char* tab;
    const char* fileMenu;
  };
  for (const Case c : {Case{"de_DE.UTF-8", "Graph", "File"}, Case{"C", "Graph", "File"},
                       Case{"ja_JP.UTF-8", "グラフ", "ファイル"}}) {
    SCOPED_TRACE(c.locale);
    mirvex::test::IniTestFolders folders;
    mirvex::test::ScopedEnv all("LC_ALL", c.locale), lang("LANG", c.locale);
    MessageBoxRecorder boxes;
    RunningProgram program({});
    ASSERT_TRUE(program.Started());
    CMirvexPlusDoc* doc = RunningProgram::Documents()[0];
    EXPECT_EQ(doc->GetTabView()->GetTabWindow()->GetPageText(0).utf8_string(), c.tab);
    wxMenuBar* bar = GetMainFrame()->GetMenuBar();
    ASSERT_TRUE(bar && bar->GetMenuCount() > 0);
    EXPECT_EQ(bar->GetMenuLabelText(0).utf8_string(), c.fileMenu);
    EXPECT_EQ(CIniFile().GetString("Setting", "LocalizationType", ""), "");
  }
}

}  // namespace

namespace {

// The program's resident memory now (VmRSS of /proc/self/status), in MiB.
double ResidentMiB() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") {
      double kb = 0;
      status >> kb;
      return kb / 1024.0;
    }
    std::getline(status, key);
  }
  return 0.0;
}

// A large cloud opened from the recent files and its window closed with
// Close, twice: each time the memory it took goes back to the system (the
// resident size falls back near where it was before the open). The
// sanitizer build's allocator keeps freed blocks in its quarantine unless
// the program gives them back, as glibc's keeps its free pages.
TEST(MirvexPlusApp, MemoryOfAClosedCloudGoesBackToTheSystem) {
  ASSERT_TRUE(mirvex::test::PrivateDisplay::Use());
  mirvex::test::IniTestFolders folders;
  mirvex::test::TempDir dir;
  const std::string cloud = dir.File("cloud.xyz");
  // Written by another process: the test's own buffers would stand in the
  // measured memory.
  ASSERT_EQ(std::system(("/usr/bin/python3 -c \"import sys; f=open(sys.argv[1],'w'); "
                         "[f.write('%d %d %d\\n' % (i % 2000, i // 2000, i * 7 % 13)) for i in range(2000000)]\" '" +
                         cloud + "'").c_str()),
            0);
  RunningProgram program({});
  ASSERT_TRUE(program.Started());
  CMirvexPlusApp* app = GetMirvexApp();
  ASSERT_NE(app, nullptr);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(RunningProgram::HandleAll());
    const double before = ResidentMiB();
    app->AddToRecentFileList(cloud);
    ASSERT_TRUE(RunningProgram::SendMenuCommand(CMirvexPlusApp::kRecentFileBaseId));
    ASSERT_TRUE(program.PumpUntil([] {
      const std::vector<CMirvexPlusDoc*> docs = RunningProgram::Documents();
      return docs.size() == 1 && docs[0]->GetCore().GetDataCount() == 1 && docs[0]->GetDrawView() &&
             docs[0]->GetDrawView()->IsSettled();
    }));
    const double open = ResidentMiB();
    ASSERT_GT(open - before, 50.0) << "the cloud is too small to show what is kept";
    ASSERT_TRUE(RunningProgram::SendMenuCommand(ID_FILE_CLOSE_EN));
    ASSERT_TRUE(program.PumpUntil([] { return RunningProgram::Documents().empty(); }));
    ASSERT_TRUE(RunningProgram::HandleAll());
    const double closed = ResidentMiB();
    EXPECT_LT(closed - before, 0.2 * (open - before)) << before << " MiB before, " << open << " open, " << closed
                                                      << " closed";
  }
}

// The recent files show each file's name, the same in the session that
// opened them and after a restart, with the full path as the item's tip.
TEST(MirvexPlusApp, RecentFilesShowTheirNamesWithThePathAsTheTip) {
  ASSERT_TRUE(mirvex::test::PrivateDisplay::Use());
  mirvex::test::IniTestFolders folders;
  mirvex::test::TempDir dir;
  const std::vector<std::string> files = {dir.File("first/survey.csv"), dir.File("second/terrain.csv")};
  for (const std::string& file : files) {
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    mirvex::test::WriteBytes(file, mirvex::test::ReadBytes(DataPath("csv/ft1_header.csv")));
  }
  for (const bool restarted : {false, true}) {
    SCOPED_TRACE(restarted ? "after a restart" : "in the session");
    RunningProgram program({});
    ASSERT_TRUE(program.Started());
    if (!restarted)
      for (const std::string& file : files) GetMirvexApp()->AddToRecentFileList(file);
    ASSERT_TRUE(RunningProgram::HandleAll());
    wxMenu* menu = GetMainFrame()->GetRecentFileMenu();
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> labels, tips;
    for (int i = 0; i < 2; ++i) {
      wxMenuItem* item = menu->FindItem(CMirvexPlusApp::kRecentFileBaseId + i);
      ASSERT_NE(item, nullptr);
      labels.push_back(item->GetItemLabelText().utf8_string());
      const gchar* tip = item->GetMenuItem() ? gtk_widget_get_tooltip_text(item->GetMenuItem()) : nullptr;
      tips.push_back(tip ? tip : "");
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"1 terrain.csv", "2 survey.csv"}));
    EXPECT_EQ(tips, (std::vector<std::string>{files[1], files[0]}));
  }
}

}  // namespace
