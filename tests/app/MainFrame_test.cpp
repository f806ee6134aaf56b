// The main frame's commands: every id of the application menu, the ribbon,
// the tab-row group and the accelerators reaches its handler and its update
// rule in both languages; the F keys under X; the language commands; the
// settings column of all windows; open with no window; the screenshots.
#include "app/MainFrame.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/combobox.h>
#include <wx/docview.h>
#include <wx/dirdlg.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/filehistory.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/ribbon/bar.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/ribbon/page.h>
#include <wx/ribbon/panel.h>
#include <wx/ribbon/toolbar.h>
#include <wx/timer.h>

#include <gtest/gtest.h>

#include "app/ChildFrame.h"
#include "app/CommandIds.h"
#include "app/FileListTreeModel.h"
#include "app/GraphSelectInformationDialog.h"
#include "app/MirvexPlusApp.h"
#include "app/MirvexPlusDoc.h"
#include "app/MirvexPlusDrawView.h"
#include "app/MirvexPlusTabView.h"
#include "app/RibbonDefinition.h"
#include "app/GraphWindowBook.h"
#include "app/SettingPagesView.h"
#include "app/WindowManagerDialog.h"
#include "core/CGraphDrawCore.h"
#include "files/CIniFile.h"
#include "files/SystemIniSettings.h"
#include "MirvexPlusLink/LinkFolder.h"
#include "MirvexPlusLink/LinkProtocol.h"
#include "ChosenFileDialog.h"
#include "ConsoleCapture.h"
#include "IniTestFolders.h"
#include "PaneSession.h"
#include "PrivateDisplay.h"
#include "ProgramHarness.h"
#include "ScreenPixels.h"
#include "TestSupport.h"
#include "ViewSession.h"

using mirvex::Language;

namespace {

using mirvex::test::DataPath;
using mirvex::test::MessageBoxRecorder;
using mirvex::test::RunningProgram;
using mirvex::test::TempDir;
using mirvex::test::WriteBytes;
using mirvex::test::SendNumber;
using mirvex::test::FrameOf;

// kPlaying: only while an animation plays (never in these tests).
// kPoints: only while points are selected (never in these tests).
// kWindows: only while two or more graph windows are open.
enum Rule { kAlways, kData, kGreyed, kPlaying, kPoints, kWindows };

// Every command of the ribbons, menus and keys: the system's numbers
// (Japanese, English) and the update rule of its Part; commands of later
// issues are greyed until they are connected; greyed commands have no
// handler.
struct Command {
  int Japanese, English;
  Rule Update;
};
const std::vector<Command> kCommands = {
    // Application menu and file commands.
    {32956, 32975, kData}, {57600, 32977, kAlways}, {32978, 32979, kAlways}, {1001, 32981, kData},
    {1002, 32982, kData},    {32778, 32778, kData},   {32983, 32984, kData}, {32968, 32985, kData},
    {1025, 32986, kAlways},  {1026, 32987, kData},    {32913, 32988, kData},   {32914, 32989, kData},
    {32995, 32996, kAlways}, {57665, 57665, kAlways}, {1003, 1003, kData},     {1027, 1027, kAlways},
    {57607, 57607, kData},   {57608, 57608, kData},   {57609, 57609, kData},
    // Home.
    {1004, 32990, kData},    {1005, 32991, kAlways},  {32792, 32992, kData},   {32804, 32993, kData},
    {1037, 33018, kData},    {1039, 33020, kData},    {32781, 33024, kData},   {1040, 33021, kData},
    {32782, 33023, kData},   {1041, 33022, kAlways},  {32790, 33025, kData},   {32813, 33026, kData},
    {32835, 33027, kPoints}, {32902, 33028, kData},   {32903, 33029, kData},   {32970, 33030, kData},
    {32884, 33034, kData}  , {32953, 32953, kAlways}, {32954, 32954, kAlways}, {131, 131, kAlways},
    // Overlay and the two tilings.
    {57650, 57650, kWindows}, {57651, 57651, kWindows}, {57652, 57652, kWindows},
    // View and animation.
    {32836, 33035, kData},   {32837, 33036, kData},   {32841, 33037, kData},   {32870, 33038, kData},
    {32869, 33039, kData},   {32868, 33040, kData},   {32874, 33041, kData},   {32890, 32890, kData},   {32891, 32891, kData},   {32892, 32892, kPlaying},
    {32893, 32893, kData},   {32899, 32899, kData},   {32900, 32900, kData},   {32909, 32909, kData},
    {32965, 32965, kData},
    // Tab-row group: mouse modes, view commands, directions, looks, languages, About.
    {1014, 33009, kAlways},  {1016, 33011, kAlways},  {1015, 33010, kAlways},  {1021, 33012, kAlways},
    {1017, 33013, kAlways},  {1018, 33014, kAlways},  {1019, 33015, kAlways},  {1020, 33016, kAlways},
    {32796, 33017, kAlways}, {1023, 33008, kAlways},  {32785, 33006, kAlways}, {32788, 33007, kAlways},
    {1024, 33005, kAlways},  {32794, 33004, kAlways}, {1008, 32998, kAlways},  {1010, 33000, kAlways},
    {1012, 33002, kAlways},  {1009, 32999, kAlways},  {1011, 33001, kAlways},  {1013, 33003, kAlways},
    {1007, 32997, kAlways},  {216, 216, kAlways},     {217, 217, kAlways},     {218, 218, kAlways},
    {219, 219, kAlways},     {220, 220, kAlways},     {32973, 32973, kAlways}, {32974, 32974, kAlways},
    {57664, 57664, kAlways},
};

// Commands the frame or the application serve while no window is open.
const std::set<int> kWithoutWindow = {57600, 32977, 32978, 32979, 1025, 32986, 57665, 57664, 216, 217, 218, 219, 220, 32973, 32974};

// Mouse-mode commands and the mode each sets; view directions and their
// numbers.
const std::vector<std::array<int, 3>> kModes = {{1015, 33010, 1}, {1016, 33011, 0}, {1014, 33009, 3},
                                                {1018, 33014, 4}, {1017, 33013, 5}, {1020, 33016, 6},
                                                {1019, 33015, 7}, {1021, 33012, 8}, {32796, 33017, 9}};
const std::vector<std::array<int, 3>> kDirections = {{1007, 32997, 0}, {1009, 32999, 1}, {1008, 32998, 2},
                                                     {1011, 33001, 3}, {1010, 33000, 4}, {1013, 33003, 5},
                                                     {1012, 33002, 6}};

struct UiState {
  bool Enabled;
  bool Checked;
};

UiState Update(int number) {
  wxUpdateUIEvent event(CommandNumber(number));
  event.SetEventObject(GetMainFrame());
  GetMainFrame()->ProcessWindowEvent(event);
  return {!event.GetSetEnabled() || event.GetEnabled(), event.GetSetChecked() && event.GetChecked()};
}

TEST(MainFrame, EveryCommandReachesItsHandlerAndUpdateRule) {
  // The accelerators of the Part, Japanese ids under both languages.
  const std::vector<std::pair<int, int>> keys = {{'O', 32978}, {'S', 32983}, {WXK_F1, 1014}, {WXK_F2, 1016},
                                                 {WXK_F3, 1015}, {WXK_F6, 1021}, {WXK_F8, 1017}, {WXK_F9, 1018},
                                                 {WXK_F11, 1019}, {WXK_F12, 1020}};
  const std::vector<wxAcceleratorEntry> accelerators = CMainFrame::Accelerators();
  ASSERT_EQ(accelerators.size(), keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(accelerators[i].GetKeyCode(), keys[i].first);
    EXPECT_EQ(accelerators[i].GetFlags(), i < 2 ? wxACCEL_CTRL : wxACCEL_NORMAL);
    EXPECT_EQ(accelerators[i].GetCommand(), CommandNumber(keys[i].second));
  }

  for (Language language : {Language::Japanese, Language::English}) {
    SCOPED_TRACE(mirvex::LanguageName(language));
    const bool ja = language == Language::Japanese;
    auto idOf = [ja](const Command& c) { return ja ? c.Japanese : c.English; };
    // The table covers every command the definition and the keys name.
    std::set<int> named, listed;
    for (int id : RibbonDefinition::ForLanguage(language).CommandIds()) named.insert(id);
    for (const wxAcceleratorEntry& key : accelerators) named.insert(key.GetCommand());
    for (const Command& c : kCommands) listed.insert(CommandNumber(idOf(c)));
    for (const auto& [key, jp] : keys) listed.insert(CommandNumber(jp));
    EXPECT_EQ(named, listed);

    mirvex::test::IniTestFolders folders;
    WriteLocalizationType(language);
    MessageBoxRecorder boxes;
    boxes.Answer = wxID_CANCEL;
    RunningProgram program({});
    ASSERT_TRUE(program.Started());
    ASSERT_EQ(GetMainFrame()->UiTranslator.Language, language);
    CMirvexPlusDoc* doc = RunningProgram::Documents()[0];
    ASSERT_TRUE(program.PumpUntil([&] { return doc->GetDrawView()->HasContext(); }));
    CGraphDrawCore& core = doc->GetCore();

    // Without data, then with data; the accelerators' Japanese ids as well.
    for (bool withData : {false, true}) {
      SCOPED_TRACE(withData ? "data" : "no data");
      if (withData) {
        ASSERT_TRUE(doc->GetDrawView()->ReadDataFile(DataPath("csv/ft1_header.csv"), true));
        doc->GetDrawView()->RebuildGraph();
      }
      for (const Command& c : kCommands) {
        for (int number : {idOf(c), c.Japanese}) {
          SCOPED_TRACE(number);
          const bool enabled = c.Update == kAlways || (c.Update == kData && withData);
          EXPECT_EQ(Update(number).Enabled, enabled);
        }
      }
      // Mouse modes: enabled either way; the mode and its check mark change
      // only with data; the select mode is checked only with data.
      for (const auto& [jp, en, mode] : kModes) {
        SCOPED_TRACE(jp);
        const int number = ja ? jp : en;
        core.MouseMode = mode == 1 ? 0 : 1;
        EXPECT_TRUE(SendNumber(number));
        EXPECT_EQ(core.MouseMode, withData ? mode : (mode == 1 ? 0 : 1));
        EXPECT_EQ(Update(number).Checked, withData);
        EXPECT_EQ(Update(jp).Checked, withData);
      }
      core.MouseMode = 9;
      EXPECT_EQ(Update(32796).Checked, withData);
      // View directions: the Part's numbers reach the camera.
      for (const auto& [jp, en, direction] : kDirections) {
        SCOPED_TRACE(jp);
        core.View.SetPresetView((direction + 1) % 7);
        ViewTransform expected = core.View;
        if (withData) expected.SetPresetView(direction);
        EXPECT_TRUE(SendNumber(ja ? jp : en));
        for (int k = 0; k < 16; ++k) EXPECT_EQ(core.View.RotationMatrix[k], expected.RotationMatrix[k]);
      }
      // Fit and the section view.
      core.View.SetScale(core.View.Scale * 3.0);
      ViewTransform fitted = core.View;
      if (withData) fitted.FitToWindow(core.Render.DpiFactor, core.AxisScales);
      EXPECT_TRUE(SendNumber(ja ? 1023 : 33008));
      EXPECT_DOUBLE_EQ(core.View.Scale, fitted.Scale);
      EXPECT_TRUE(SendNumber(ja ? 1024 : 33005));
      EXPECT_EQ(core.ViewSection.OnFlg, withData);
      EXPECT_EQ(Update(1024).Checked, withData);
      EXPECT_TRUE(SendNumber(1024));
      EXPECT_FALSE(core.ViewSection.OnFlg);
      EXPECT_FALSE(Update(1024).Checked);
      // Window zoom, the rotation-centre pick and point selection toggle
      // their tools (with data only).
      EXPECT_TRUE(SendNumber(ja ? 32788 : 33007));
      EXPECT_EQ(core.GlobalTool.Kind, withData ? 1 : 0);
      EXPECT_EQ(Update(32788).Checked, withData);
      EXPECT_TRUE(SendNumber(32788));
      EXPECT_EQ(core.GlobalTool.Kind, 0);
      EXPECT_TRUE(SendNumber(ja ? 32785 : 33006));
      EXPECT_EQ(core.GlobalTool.Kind, withData ? 2 : 0);
      EXPECT_EQ(Update(33006).Checked, withData);
      EXPECT_TRUE(SendNumber(32785));
      EXPECT_EQ(core.GlobalTool.Kind, 0);
      if (withData) {
        EXPECT_TRUE(SendNumber(ja ? 32790 : 33025));
        EXPECT_EQ(core.ActiveTool().Kind, 3);
        EXPECT_EQ(core.MouseMode, 9);
        EXPECT_TRUE(Update(32790).Checked);
        EXPECT_TRUE(SendNumber(32790));
        EXPECT_EQ(core.ActiveTool().Kind, 0);
        EXPECT_EQ(core.MouseMode, 3);
      }
    }

    // Greyed commands have no handler; the data commands run theirs.
    for (const Command& c : kCommands)
      if (c.Update == kGreyed) {
        EXPECT_FALSE(SendNumber(idOf(c))) << idOf(c);
      }
    EXPECT_TRUE(SendNumber(ja ? 1002 : 32982));
    EXPECT_EQ(core.GetDataCount(), 1);
    EXPECT_TRUE(SendNumber(32778));
    // Looks: one radio mark, kept in the GUI's state.
    EXPECT_TRUE(Update(220).Checked);
    EXPECT_TRUE(SendNumber(217));
    EXPECT_EQ(GetMirvexApp()->AppLook, 217u);
    EXPECT_TRUE(Update(217).Checked);
    EXPECT_FALSE(Update(220).Checked);
    // Settings column of every window.
    EXPECT_TRUE(SendNumber(32954));
    EXPECT_EQ(FrameOf(doc)->GetSettingsColumnWidth(), 0);
    EXPECT_FALSE(GetMainFrame()->ShowSettingPanesFlg);
    EXPECT_TRUE(SendNumber(32953));
    EXPECT_EQ(FrameOf(doc)->GetSettingsColumnWidth(), CMainFrame::SettingsColumnWidth());
    // The dialogs (cancelled): open, add, About; the first dialog of save,
    // save image, open and save settings file (the graph choice), the
    // question of initialise and the save dialog of the one data set.
    boxes.Texts.clear();
    for (int number : {ja ? 32978 : 32979, ja ? 1001 : 32981, 57664,
                       ja ? 32983 : 32984, ja ? 1004 : 32990, ja ? 1025 : 32986,
                       ja ? 1026 : 32987, ja ? 32956 : 32975, 1003})
      EXPECT_TRUE(SendNumber(number));
    EXPECT_EQ(boxes.Texts.size(), 9u);
    EXPECT_EQ(core.GetDataCount(), 1);
    // Windows: a new one, closed again; two windows can be arranged.
    EXPECT_TRUE(SendNumber(ja ? 57600 : 32977));
    ASSERT_EQ(RunningProgram::Documents().size(), 2u);
    for (const Command& c : kCommands)
      if (c.Update == kWindows) {
        EXPECT_TRUE(Update(idOf(c)).Enabled) << idOf(c);
      }
    EXPECT_TRUE(SendNumber(ja ? 32995 : 32996));
    EXPECT_TRUE(program.PumpUntil([] { return RunningProgram::Documents().size() == 1; }));

    // No window: only the frame's and the application's commands stay.
    ASSERT_TRUE(wxDocManager::GetDocumentManager()->CloseDocuments(true));
    ASSERT_TRUE(program.PumpUntil([] { return RunningProgram::Documents().empty(); }));
    for (const Command& c : kCommands) {
      SCOPED_TRACE(idOf(c));
      EXPECT_EQ(Update(idOf(c)).Enabled, kWithoutWindow.count(idOf(c)) == 1);
    }
    for (const auto& [jp, en, mode] : kModes) EXPECT_FALSE(SendNumber(ja ? jp : en));
    // Exit closes the program the ordinary way.
    EXPECT_TRUE(SendNumber(57665));
    EXPECT_TRUE(program.PumpUntil([] { return GetMainFrame() == nullptr; }));
  }
}

// The F keys run the mouse-mode commands through the frame's accelerators.
TEST(MainFrame, FunctionKeysChangeTheMouseMode) {
  mirvex::test::ViewSession s(DataPath("csv/ft1_header.csv"));
  ASSERT_TRUE(s.Ready());
  const CGraphDrawCore& core = s.Doc().GetCore();
  const std::vector<std::pair<const char*, int>> keys = {{"F2", 0}, {"F1", 3}, {"F9", 4}, {"F8", 5}, {"F12", 6},
                                                         {"F11", 7}, {"F6", 8}, {"F3", 1}};
  for (const auto& [key, mode] : keys) {
    ASSERT_TRUE(s.Send(std::string("key ") + key));
    EXPECT_EQ(core.MouseMode, mode) << key;
  }
}

// The language commands store the choice for the next start and say so in
// the running language; an unknown stored value starts in Japanese.
TEST(MainFrame, LanguageCommandsTakeEffectAtTheNextStart) {
  mirvex::test::IniTestFolders folders;
  auto stored = [] {
    // The INI file read by python's configparser.
    const std::string command = "/usr/bin/python3 -c \"import configparser,sys; c=configparser.ConfigParser("
                                "strict=False, interpolation=None); c.read(sys.argv[1], encoding='utf-8'); "
                                "print(c.get('Setting','LocalizationType'))\" '" + CIniFile().GetPath() + "'";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[256];
      while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
      pclose(pipe);
    }
    return out;
  };
  struct Case {
    const char* stored;  // before the start
    Language language;  // the running language
    const char* home;    // the first category
    int command;         // the language command chosen
    const char* notice;  // its message, in the running language
    const char* after;   // what the INI file holds then
  };
  const Case cases[] = {
      {"Japanese", Language::Japanese, "ホーム", 32973, "アプリケーションを再起動すると言語が変わります。", "English"},
      {"English", Language::English, "Home", 32974, "The language changes after restarting the application.", "Japanese"},
      {"Klingon", Language::Japanese, "ホーム", 32974, "アプリケーションを再起動すると言語が変わります。", "Japanese"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    CIniFile().WriteString("Setting", "LocalizationType", c.stored);
    MessageBoxRecorder boxes;
    RunningProgram program({});
    ASSERT_TRUE(program.Started());
    ASSERT_EQ(GetMainFrame()->UiTranslator.Language, c.language);
    EXPECT_EQ(GetMainFrame()->GetRibbonBar()->GetPage(0)->GetLabel().utf8_string(), c.home);
    EXPECT_TRUE(SendNumber(c.command));
    ASSERT_EQ(boxes.Texts.size(), 1u);
    EXPECT_EQ(boxes.Texts[0], c.notice);
    // The running program keeps its language and its check mark.
    EXPECT_EQ(GetMainFrame()->UiTranslator.Language, c.language);
    EXPECT_EQ(Update(32973).Checked, c.language == Language::English);
    EXPECT_EQ(Update(32974).Checked, c.language == Language::Japanese);
    EXPECT_EQ(stored(), std::string(c.after) + "\n");
  }
  // The next start follows the last choice.
  RunningProgram program({});
  ASSERT_TRUE(program.Started());
  EXPECT_EQ(GetMainFrame()->UiTranslator.Language, Language::Japanese);
}

// The look stored by an earlier run applies at start-up, also one the Style
// menu does not offer; a chosen look is stored at once.
TEST(MainFrame, AStoredLookAppliesAtStartUp) {
  mirvex::test::IniTestFolders folders;
  const std::string state = folders.User() + "/Mirvex Plus.conf";
  WriteBytes(state, "ApplicationLook=213\n");
  RunningProgram program({});
  ASSERT_TRUE(program.Started());
  EXPECT_EQ(GetMirvexApp()->AppLook, 213u);
  for (int look = 216; look <= 220; ++look) EXPECT_FALSE(Update(look).Checked) << look;
  EXPECT_TRUE(SendNumber(218));
  EXPECT_TRUE(Update(218).Checked);
  EXPECT_NE(mirvex::test::ReadBytes(state).find("ApplicationLook=218"), std::string::npos);
}

// Open with no window makes one for the dialog and closes it again when the
// dialog is cancelled; the settings-column commands need a window.
TEST(MainFrame, OpenWithNoWindowClosesTheNewWindowOnCancel) {
  mirvex::test::IniTestFolders folders;
  MessageBoxRecorder boxes;
  boxes.Answer = wxID_CANCEL;
  RunningProgram program({});
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(wxDocManager::GetDocumentManager()->CloseDocuments(true));
  ASSERT_TRUE(program.PumpUntil([] { return RunningProgram::Documents().empty(); }));
  EXPECT_FALSE(Update(32953).Enabled);
  EXPECT_FALSE(Update(32954).Enabled);
  EXPECT_TRUE(Update(32978).Enabled);
  EXPECT_TRUE(SendNumber(32978));
  ASSERT_EQ(boxes.Texts.size(), 1u);
  EXPECT_EQ(boxes.Texts[0], "(dialog)");
  EXPECT_TRUE(program.PumpUntil([] { return RunningProgram::Documents().empty(); }));
}

// Settings files that open further windows hide the settings column of
// every window, the first one included; later windows open without it.
TEST(MainFrame, SettingsFilesOpeningWindowsHideEveryColumn) {
  mirvex::test::ViewSession s(DataPath("csv/ft1_header.csv"));
  ASSERT_TRUE(s.Ready());
  TempDir dir;
  const std::string first = dir.File("first.MirvexSetting"), second = dir.File("second.MirvexSetting");
  WriteBytes(first, "[Window]\nBackColor=0 0 0.25\n");
  WriteBytes(second, "[GraphDraw]\nFileName=" + DataPath("csv/ft1_header.csv") + "\n[Window]\nBackColor=0 0 0.75\n");
  ASSERT_GT(FrameOf(&s.Doc())->GetSettingsColumnWidth(), 0);
  MessageBoxRecorder boxes;
  ASSERT_TRUE(s.View().OpenFileList({first, second}));
  ASSERT_TRUE(s.Program().PumpUntil([] {
    return RunningProgram::Documents().size() == 2 && RunningProgram::Documents()[1]->GetCore().GetDataCount() == 1;
  }));
  ASSERT_TRUE(RunningProgram::HandleAll());
  for (CMirvexPlusDoc* doc : RunningProgram::Documents()) EXPECT_EQ(FrameOf(doc)->GetSettingsColumnWidth(), 0);
  EXPECT_TRUE(SendNumber(57600));
  ASSERT_EQ(RunningProgram::Documents().size(), 3u);
  ASSERT_TRUE(RunningProgram::HandleAll());
  EXPECT_EQ(FrameOf(RunningProgram::Documents()[2])->GetSettingsColumnWidth(), 0);
  EXPECT_TRUE(SendNumber(32953));
  for (CMirvexPlusDoc* doc : RunningProgram::Documents())
    EXPECT_EQ(FrameOf(doc)->GetSettingsColumnWidth(), CMainFrame::SettingsColumnWidth());
  EXPECT_TRUE(boxes.Texts.empty()) << boxes.Texts.front();
}

// A recent file that is there but cannot be read leaves the list, in the
// open window and in a new one.
TEST(MainFrame, ARecentFileThatFailsToLoadLeavesTheList) {
  mirvex::test::IniTestFolders folders;
  TempDir dir;
  const std::string good = dir.File("good.csv"), bad = dir.File("bad.stl");
  WriteBytes(good, "0,0,0\n1,0,1\n0,1,1\n1,1,2\n");
  WriteBytes(bad, "solid broken\nfacet normal 0 0 1\nouter loop\nvertex 0 0\n");
  MessageBoxRecorder boxes;
  RunningProgram program({});
  ASSERT_TRUE(program.Started());
  CMirvexPlusDoc* doc = RunningProgram::Documents()[0];
  ASSERT_TRUE(program.PumpUntil([&] { return doc->GetDrawView()->HasContext(); }));
  wxFileHistory* files = GetMirvexApp()->GetRecentFiles();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "open window" : "no window");
    files->AddFileToHistory(wxString::FromUTF8(good));
    files->AddFileToHistory(wxString::FromUTF8(bad));
    ASSERT_EQ(files->GetCount(), 2u);
    boxes.Texts.clear();
    wxCommandEvent event(wxEVT_MENU, files->GetBaseId());
    GetMainFrame()->GetEventHandler()->ProcessEvent(event);
    ASSERT_TRUE(program.PumpUntil([&] { return files->GetCount() == 1; }));
    EXPECT_EQ(files->GetHistoryFile(0).utf8_string(), good);
    EXPECT_FALSE(boxes.Texts.empty());
    files->RemoveFileFromHistory(0);
    if (round == 0) {
      ASSERT_TRUE(wxDocManager::GetDocumentManager()->CloseDocuments(true));
      ASSERT_TRUE(program.PumpUntil([] { return RunningProgram::Documents().empty(); }));
    }
  }
}

// A key file whose ApplicationCloseFlg is set ends the program the ordinary
// way: the windows close first and write the system settings.
TEST(MainFrame, KeyFileCloseEndsTheProgramThroughItsWindows) {
  mirvex::test::IniTestFolders folders;
  TempDir dir;
  const std::string key = dir.File("run.txt");
  WriteBytes(key, "[CommandLine]\nGraphFileName=" + DataPath("csv/ft1_header.csv") + "\nApplicationCloseFlg=1\n");
  ASSERT_EQ(CIniFile().GetString("DrawData", "KeySettingRotateDelta", "missing"), "missing");
  MessageBoxRecorder boxes;
  RunningProgram program({key});
  ASSERT_TRUE(program.Started());
  EXPECT_TRUE(program.PumpUntil([] { return GetMainFrame() == nullptr; }));
  EXPECT_EQ(CIniFile().GetString("DrawData", "KeySettingRotateDelta", "missing"), "2.00000");
  EXPECT_TRUE(boxes.Texts.empty());
}

// Screenshots of the frame in both languages (kept beside the test
// program for a look), and the ribbon's categories and panels as the Part
// names them.
TEST(MainFrame, ScreenshotsShowTheRibbonInBothLanguages) {
  ASSERT_TRUE(mirvex::test::PrivateDisplay::Use());
  struct Case {
    Language language;
    const char* file;
    std::vector<std::string> pages;
    std::vector<std::string> homePanels;
  };
  const Case cases[] = {
      {Language::Japanese, "ribbon_ja.png", {"ホーム", "表示", "アニメーション"}, {"ファイル", "クリップボード", "設定", "情報", "メモ", "ウィンドウ"}},
      {Language::English, "ribbon_en.png", {"Home", "View", "Animation"}, {"File", "Clipboard", "Settings", "Information", "Memo", "Window"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    mirvex::test::IniTestFolders folders;
    WriteLocalizationType(c.language);
    RunningProgram program({DataPath("csv/ft1_header.csv")});
    ASSERT_TRUE(program.Started());
    CMirvexPlusDoc* doc = RunningProgram::Documents()[0];
    ASSERT_TRUE(program.PumpUntil([&] { return doc->GetCore().GetDataCount() == 1; }));
    ASSERT_TRUE(RunningProgram::HandleAll());
    wxRibbonBar* ribbon = GetMainFrame()->GetRibbonBar();
    ASSERT_EQ(ribbon->GetPageCount(), c.pages.size());
    for (size_t i = 0; i < c.pages.size(); ++i) EXPECT_EQ(ribbon->GetPage(i)->GetLabel().utf8_string(), c.pages[i]);
    std::vector<std::string> panels;
    for (wxWindow* child : ribbon->GetPage(0)->GetChildren())
      if (child->IsKindOf(CLASSINFO(wxRibbonPanel))) panels.push_back(child->GetLabel().utf8_string());
    EXPECT_EQ(panels, c.homePanels);
    std::remove(c.file);
    ASSERT_EQ(std::system((std::string("import -window root ") + c.file + " >/dev/null 2>&1").c_str()), 0);
    // The ribbon band is drawn: more than a handful of colours. A window
    // manager places the frame where it likes: the band is cut where the
    // ribbon is on the screen.
    const wxRect band = ribbon->GetScreenRect();
    const std::string colours = "identify -format %k '" + std::string(c.file) + "[" + std::to_string(band.width) +
                                "x" + std::to_string(std::min(band.height, 150)) + "+" + std::to_string(band.x) + "+" +
                                std::to_string(band.y) + "]'";
    std::string out;
    if (FILE* pipe = popen(colours.c_str(), "r")) {
      char buffer[64];
      while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
      pclose(pipe);
    }
    EXPECT_GT(std::atoi(out.c_str()), 20) << out;
  }
}

}  // namespace

namespace {

bool HasLetters(const std::string& text) {
  for (char c : text)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  return false;
}
bool AsciiOnly(const std::string& text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

void CollectMenuItems(wxMenu* menu, std::vector<wxMenuItem*>& out) {
  for (wxMenuItem* item : menu->GetMenuItems()) {
    if (item->IsSeparator()) continue;
    out.push_back(item);
    if (item->GetSubMenu()) CollectMenuItems(item->GetSubMenu(), out);
  }
}

// Under the Japanese interface no menu item, help or status text is English:
// wx's own help texts of stock items ("Quit this program") included.
TEST(MainFrame, TheJapaneseInterfaceShowsNoEnglishText) {
  mirvex::test::IniTestFolders folders;
  WriteLocalizationType(Language::Japanese);
  RunningProgram program({DataPath("csv/ft1_header.csv")});
  ASSERT_TRUE(program.Started());
  CMainFrame* frame = GetMainFrame();
  ASSERT_EQ(frame->UiTranslator.Language, Language::Japanese);
  std::vector<wxMenuItem*> items;
  wxMenuBar* bar = frame->GetMenuBar();
  for (size_t i = 0; i < bar->GetMenuCount(); ++i) CollectMenuItems(bar->GetMenu(i), items);
  ASSERT_FALSE(items.empty());
  wxStatusBar* status = frame->GetStatusBar();
  ASSERT_NE(status, nullptr);
  // English would show as a text of ASCII letters only.
  auto english = [](const std::string& text) { return HasLetters(text) && AsciiOnly(text); };
  for (wxMenuItem* item : items) {
    const std::string label = item->GetItemLabelText().utf8_string();
    SCOPED_TRACE(label);
    EXPECT_FALSE(english(label));
    EXPECT_FALSE(english(item->GetHelp().utf8_string()));
    // What the status bar shows while the item is highlighted.
    wxMenuEvent highlight(wxEVT_MENU_HIGHLIGHT, item->GetId(), item->GetMenu());
    frame->GetEventHandler()->ProcessEvent(highlight);
    EXPECT_FALSE(english(status->GetStatusText(0).utf8_string()));
  }
  wxRibbonBar* ribbon = frame->GetRibbonBar();
  for (size_t i = 0; i < ribbon->GetPageCount(); ++i) {
    EXPECT_FALSE(english(ribbon->GetPage(i)->GetLabel().utf8_string()));
    for (wxWindow* panel : ribbon->GetPage(i)->GetChildren()) {
      EXPECT_FALSE(english(panel->GetLabel().utf8_string())) << panel->GetLabel().utf8_string();
    }
  }
}

}  // namespace

namespace {

// The buttons of a panel's button bars on the screen: each with its bar's
// screen rectangle.
struct ShownButton {
  std::string Name;
  wxRect OnScreen;
  wxRect Bar;
};
std::vector<ShownButton> ButtonsOnScreen(wxWindow* panel) {
  std::vector<ShownButton> shown;
  for (wxWindow* child : panel->GetChildren()) {
    auto* row = dynamic_cast<wxRibbonButtonBar*>(child);
    if (!row) continue;
    for (size_t b = 0; b < row->GetButtonCount(); ++b) {
      const int id = row->GetItemId(row->GetItem(b));
      const wxRect r = row->GetItemRect(id);
      shown.push_back({panel->GetLabel().utf8_string() + " " + std::to_string(b),
                       wxRect(row->ClientToScreen(r.GetPosition()), r.GetSize()), row->GetScreenRect()});
    }
  }
  return shown;
}

// The top-level window of `window` as the X server has it: wx takes a
// top-level window's position from the window manager's configure events,
// which a loaded manager may leave unsent for a window it maps where asked
// (wx then keeps 0, 0).
wxRect ShownWindowRect(wxWindow* window) {
  GdkWindow* shown = gtk_widget_get_window(wxGetTopLevelParent(window)->GetHandle());
  if (!shown) return wxRect();
  int x = 0, y = 0;
  gdk_window_get_origin(shown, &x, &y);
  return wxRect(x, y, gdk_window_get_width(shown), gdk_window_get_height(shown));
}

// At 1024 pixels every button of every ribbon page is whole and reachable,
// in both languages: inside its bar, the ribbon and the page's visible part
// (no scroll arrow, no panel beyond it), or, in a panel folded for want of
// room, inside the window that a click on the panel opens; the console
// holds none of the toolkit's complaints (no control sized below what GTK
// takes). Under the suite's window-manager pass too.
TEST(MainFrame, EveryRibbonButtonRowIsWholeAt1024Pixels) {
  ASSERT_TRUE(mirvex::test::PrivateDisplay::Use());
  TempDir dir;
  mirvex::test::StandardErrorCapture errors(dir.File("stderr.txt"));
  for (Language language : {Language::English, Language::Japanese}) {
    SCOPED_TRACE(static_cast<int>(language));
    mirvex::test::IniTestFolders folders;
    WriteLocalizationType(language);
    RunningProgram program({DataPath("csv/ft1_header.csv")});
    ASSERT_TRUE(program.Started());
    CMainFrame* frame = GetMainFrame();
    wxRibbonBar* ribbon = frame->GetRibbonBar();
    ASSERT_TRUE(program.PumpUntil([&] { return frame->IsShownOnScreen(); }));
    frame->SetSize(1024, 768);
    ASSERT_TRUE(program.PumpUntil([&] { return frame->GetSize() == wxSize(1024, 768); }));
    ASSERT_TRUE(RunningProgram::HandleAll());
    const wxRect bar = ribbon->GetScreenRect();
    EXPECT_GE(bar.width, frame->GetClientSize().GetWidth());
    int folded = 0;
    for (size_t p = 0; p < ribbon->GetPageCount(); ++p) {
      wxRibbonPage* page = ribbon->GetPage(p);
      ribbon->SetActivePage(page);
      ASSERT_TRUE(RunningProgram::HandleAll());
      const wxRect visible = page->GetScreenRect().Intersect(bar);
      int buttons = 0;
      for (wxWindow* child : page->GetChildren()) {
        auto* panel = dynamic_cast<wxRibbonPanel*>(child);
        // The page's scroll arrows are its only other children.
        EXPECT_TRUE(panel || !child->IsShown()) << "scroll arrow shown on page " << p;
        if (!panel) continue;
        const std::string name = panel->GetLabel().utf8_string();
        const wxRect panelRect = panel->GetScreenRect();
        EXPECT_GE(panelRect.GetTop(), bar.GetTop()) << name;
        EXPECT_LE(panelRect.GetBottom(), bar.GetBottom()) << name;
        EXPECT_TRUE(visible.Contains(panelRect)) << name;
        if (panel->IsMinimised()) {
          // A click opens the folded panel in a window of its own.
          ++folded;
          const wxPoint at = panelRect.GetPosition() + panelRect.GetSize() / 2;
          ASSERT_TRUE(mirvex::test::Xdo("mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) + " click 1"));
          ASSERT_TRUE(program.PumpUntil([&] {
            return panel->GetExpandedPanel() && panel->GetExpandedPanel()->IsShownOnScreen();
          }, mirvex::test::kStateWait)) << name;
          wxWindow* opened = panel->GetExpandedPanel();
          auto whole = [&] {
            const wxRect window = ShownWindowRect(opened);
            for (const ShownButton& b : ButtonsOnScreen(opened))
              if (b.OnScreen.IsEmpty() || !b.Bar.Contains(b.OnScreen) || !window.Contains(b.OnScreen)) return false;
            return true;
          };
          // The window manager places and sizes the window in its own time:
          // on a loaded machine, seconds after it shows.
          EXPECT_TRUE(program.PumpUntil(whole, mirvex::test::kStateWait));
          const wxRect window = ShownWindowRect(opened);
          for (const ShownButton& b : ButtonsOnScreen(opened)) {
            EXPECT_FALSE(b.OnScreen.IsEmpty()) << b.Name;
            EXPECT_TRUE(b.Bar.Contains(b.OnScreen)) << b.Name;
            EXPECT_TRUE(window.Contains(b.OnScreen)) << b.Name;
            ++buttons;
          }
          panel->HideExpanded();
          ASSERT_TRUE(program.PumpUntil([&] { return !panel->GetExpandedPanel(); })) << name;
          continue;
        }
        for (const ShownButton& b : ButtonsOnScreen(panel)) {
          EXPECT_FALSE(b.OnScreen.IsEmpty()) << b.Name;
          EXPECT_TRUE(b.Bar.Contains(b.OnScreen)) << b.Name;
          EXPECT_GE(b.OnScreen.GetTop(), bar.GetTop()) << b.Name;
          EXPECT_LE(b.OnScreen.GetBottom(), bar.GetBottom()) << b.Name;
          EXPECT_TRUE(visible.Contains(b.OnScreen)) << b.Name;
          ++buttons;
        }
        // The animation's type list and interval box.
        for (wxWindow* control : panel->GetChildren()) {
          if (dynamic_cast<wxRibbonButtonBar*>(control)) continue;
          EXPECT_TRUE(visible.Contains(control->GetScreenRect())) << name;
        }
      }
      EXPECT_GT(buttons, 0);
    }
    // The Home page has no room for all of its panels at their smallest.
    EXPECT_GT(folded, 0);
  }
  for (const std::string& line : mirvex::test::ToolkitComplaints(errors.Text())) ADD_FAILURE() << line;
}

// The tab-row group sits in the tab row, right of the tabs, above the
// page, every tool inside the frame; a click on a tool runs its command.
TEST(MainFrame, TabRowToolsSitInTheTabRowAndRunTheirCommands) {
  ASSERT_TRUE(mirvex::test::PrivateDisplay::Use());
  mirvex::test::IniTestFolders folders;
  WriteLocalizationType(Language::English);
  RunningProgram program({DataPath("csv/ft1_header.csv")});
  ASSERT_TRUE(program.Started());
  CMirvexPlusDoc* doc = program.FirstWindowWithData(1);
  ASSERT_NE(doc, nullptr);
  CMainFrame* frame = GetMainFrame();
  ASSERT_TRUE(program.PumpUntil([&] { return frame->IsShownOnScreen(); }));
  frame->SetSize(1024, 768);
  ASSERT_TRUE(program.PumpUntil([&] { return frame->GetSize() == wxSize(1024, 768); }));
  ASSERT_TRUE(RunningProgram::HandleAll());
  wxRibbonBar* ribbon = frame->GetRibbonBar();
  wxRibbonToolBar* row = frame->GetTabRowBar();
  // The layout settles (the ribbon may grow once for its buttons).
  wxRect last;
  int still = 0;
  ASSERT_TRUE(program.PumpUntil([&] {
    const wxRect now = row->GetScreenRect();
    still = now == last ? still + 1 : 0;
    last = now;
    return still >= 10;
  }, mirvex::test::kStateWait)) << "the tab row did not stay still";
  // The window of the ribbon that shows the tools: they are seen through it.
  wxWindow* shown = row;
  while (shown && shown->GetParent() != ribbon) shown = shown->GetParent();
  ASSERT_NE(shown, nullptr);
  const wxRect tools = shown->GetScreenRect().Intersect(row->GetScreenRect());
  const wxRect page = ribbon->GetPage(0)->GetScreenRect();
  EXPECT_TRUE(ribbon->GetScreenRect().Contains(tools));
  EXPECT_LE(tools.GetBottom(), page.GetTop());
  // Right of the tabs: the tab row's left half holds them.
  EXPECT_GT(tools.GetLeft(), ribbon->GetScreenRect().GetLeft() + ribbon->GetSize().GetWidth() / 3);
  // The tools found across the bar's middle: each of the 16 once, whole.
  std::set<int> found;
  for (int x = 0; x < row->GetClientSize().GetWidth(); ++x)
    if (const wxRibbonToolBarToolBase* tool = row->GetToolByPos(x, row->GetClientSize().GetHeight() / 2))
      found.insert(row->GetToolId(tool));
  EXPECT_EQ(found.size(), 16u);
  EXPECT_EQ(tools.GetSize(), row->GetSize());
  for (int id : found) {
    const wxRect r = row->GetToolRect(id);
    const wxRect onScreen(row->ClientToScreen(r.GetPosition()), r.GetSize());
    EXPECT_TRUE(tools.Contains(onScreen)) << id;
    EXPECT_TRUE(frame->GetScreenRect().Contains(onScreen)) << id;
  }
  // Zoom (mode 0), then Move (mode 3), clicked at their pictures.
  const CGraphDrawCore& core = doc->GetCore();
  for (const auto& [id, mode] : std::vector<std::pair<int, int>>{{33011, 0}, {33009, 3}}) {
    const wxRect r = row->GetToolRect(CommandNumber(id));
    const wxPoint at = row->ClientToScreen(r.GetPosition() + r.GetSize() / 2);
    // The pointer first rests on the tool (it takes clicks on the tool it
    // hovers), then clicks.
    ASSERT_TRUE(mirvex::test::Xdo("mousemove " + std::to_string(at.x) + " " + std::to_string(at.y)));
    ASSERT_TRUE(RunningProgram::HandleAll());
    ASSERT_TRUE(mirvex::test::Xdo("click 1"));
    EXPECT_TRUE(program.PumpUntil([&] { return core.MouseMode == mode; }, mirvex::test::kStateWait)) << id;
  }
}

}  // namespace

namespace {

// Ctrl+O with every window closed opens a window with the open dialog, as
// the ribbon's Open does (the key goes through the X server).
TEST(MainFrame, CtrlOWithoutWindowsShowsTheOpenDialog) {
  ASSERT_TRUE(mirvex::test::PrivateDisplay::Use());
  mirvex::test::IniTestFolders folders;
  MessageBoxRecorder boxes;
  boxes.Answer = wxID_CANCEL;
  RunningProgram program({});
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(program.PumpUntil([] { return GetMainFrame()->IsShownOnScreen(); }));
  ASSERT_TRUE(wxDocManager::GetDocumentManager()->CloseDocuments(true));
  ASSERT_TRUE(program.PumpUntil([] { return RunningProgram::Documents().empty(); }));
  ASSERT_TRUE(RunningProgram::HandleAll());
  const wxRect frame = GetMainFrame()->GetScreenRect();
  const std::string window = mirvex::test::MainWindowId();
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(mirvex::test::Xdo("mousemove " + std::to_string(frame.x + frame.width / 2) + " " +
                                std::to_string(frame.y + frame.height / 2) + " windowfocus --sync " + window +
                                " key ctrl+o"));
  EXPECT_TRUE(program.PumpUntil([&] { return !boxes.Texts.empty(); }, mirvex::test::kStateWait));
  EXPECT_EQ(boxes.Texts, std::vector<std::string>{"(dialog)"});
  EXPECT_TRUE(program.PumpUntil([] { return RunningProgram::Documents().empty(); }));
}

}  // namespace

namespace {

// The frame on the screen: inside the display's work area and never
// smaller than its minimum.
void ExpectFrameOnScreen(const char* when) {
  SCOPED_TRACE(when);
  CMainFrame* frame = GetMainFrame();
  const wxRect area = wxDisplay(0u).GetClientArea();
  const wxRect outer = frame->GetScreenRect();
  EXPECT_TRUE(area.Contains(outer)) << outer.x << "," << outer.y << " " << outer.width << "x" << outer.height;
  EXPECT_GE(outer.width, std::max(400, frame->GetMinSize().GetWidth()));
  EXPECT_GE(outer.height, std::max(300, frame->GetMinSize().GetHeight()));
}

// Waits for the first window's graph, drawn, and for the frame to settle.
CMirvexPlusDoc* DrawnWindow(RunningProgram& program, int dataCount) {
  CMirvexPlusDoc* doc = program.FirstWindowWithData(dataCount);
  if (!doc) return nullptr;
  CMirvexPlusDrawView* view = doc->GetDrawView();
  if (!MIRVEX_WAITED(program.PumpUntil([&] { return view->IsShownOnScreen() && view->DrawCount() > 0; })))
    return nullptr;
  wxRect last;
  int still = 0;
  if (!MIRVEX_WAITED(program.PumpUntil([&] {
        const wxRect now = GetMainFrame()->GetScreenRect();
        still = now == last ? still + 1 : 0;
        last = now;
        return still >= 10;
      }, mirvex::test::kStateWait)))
    return nullptr;
  return doc;
}

// Under a window manager on a 1000-pixel screen: a view size stored in the
// default settings (as Save Default Settings writes it), or in a saved text
// document, sizes the view of a later start with a file or that document,
// inside a frame that stays on the screen (no frame of a few pixels, none
// moved off the screen). The first start of the process meets a frame
// that the window manager has not sized yet; the window that saves is
// resized first, so that the later frames must change their size. The
// console holds none of the toolkit's complaints.
TEST(MainFrame, AStoredViewSizeKeepsTheFrameOnScreen) {
  ASSERT_TRUE(mirvex::test::PrivateDisplay::UseWithWindowManager("1600x1000x24"));
  mirvex::test::IniTestFolders folders;
  std::filesystem::create_directories(folders.User() + "/MirvexPlus");
  WriteBytes(folders.User() + "/MirvexPlus/DefaultSetting.txt", "[Window]\r\nWindowSize=966 558\r\n");
  TempDir dir;
  mirvex::test::StandardErrorCapture errors(dir.File("stderr.txt"));
  const std::string document = dir.File("graph.Mirvex");
  wxSize stored;
  {
    MessageBoxRecorder boxes;
    RunningProgram program({DataPath("csv/ft3_grid.csv")});
    CMirvexPlusDoc* doc = DrawnWindow(program, 1);
    ASSERT_NE(doc, nullptr);
    ExpectFrameOnScreen("first start");
    EXPECT_EQ(doc->GetDrawView()->GetClientSize(), wxSize(966, 558));
    EXPECT_TRUE(boxes.Texts.empty());
    GetMainFrame()->SetSize(wxSize(1400, 900));
    ASSERT_TRUE(program.PumpUntil([&] { return doc->GetDrawView()->GetClientSize().GetWidth() > 966; }));
    ASSERT_NE(DrawnWindow(program, 1), nullptr);
    ExpectFrameOnScreen("resized");
    stored = doc->GetDrawView()->GetClientSize();
    ASSERT_TRUE(SendNumber(32988));  // Save Default Settings
    EXPECT_EQ(boxes.Texts.size(), 1u);
    std::vector<std::string> reasons;
    ASSERT_TRUE(doc->GetCore().SaveGraphFile(document, false, &reasons));
  }
  for (const std::string& file : {DataPath("csv/ft1_header.csv"), document}) {
    SCOPED_TRACE(file);
    MessageBoxRecorder boxes;
    RunningProgram program({file});
    CMirvexPlusDoc* doc = DrawnWindow(program, 1);
    ASSERT_NE(doc, nullptr);
    ExpectFrameOnScreen("start with a file");
    EXPECT_EQ(doc->GetDrawView()->GetClientSize(), stored);
    EXPECT_TRUE(boxes.Texts.empty());
  }
  for (const std::string& line : mirvex::test::ToolkitComplaints(errors.Text())) ADD_FAILURE() << line;
}

}  // namespace

namespace {

// A dialog of a frame partly off the screen (right and below) opens inside
// the screen's work area, where the window system shows it.
TEST(MainFrame, DialogsOfAFramePartlyOffTheScreenOpenInTheWorkArea) {
  ASSERT_TRUE(mirvex::test::PrivateDisplay::Use());
  mirvex::test::IniTestFolders folders;
  RunningProgram program({DataPath("csv/ft1_header.csv")});
  ASSERT_TRUE(program.Started());
  ASSERT_NE(program.FirstWindowWithData(1), nullptr);
  CMainFrame* frame = GetMainFrame();
  const wxRect area = wxDisplay(0u).GetClientArea();
  frame->SetSize(wxRect(area.GetRight() - 400, area.GetBottom() - 300, 1200, 800));
  ASSERT_TRUE(program.PumpUntil([&] { return frame->GetScreenRect().GetRight() > area.GetRight(); }));
  // Inside the dialog's modal loop: its place once it is on the screen.
  wxRect shown;
  std::function<void()> watch = [&] {
    for (wxWindow* top : wxTopLevelWindows)
      if (auto* dialog = dynamic_cast<CWindowManagerDialog*>(top); dialog && dialog->IsShownOnScreen()) {
        for (int i = 0; i < 20; ++i) wxTheApp->Yield(true), wxMilliSleep(10);
        shown = dialog->GetScreenRect();
        dialog->EndModal(wxID_CANCEL);
        return;
      }
    wxMilliSleep(10);
    wxTheApp->CallAfter(watch);
  };
  wxTheApp->CallAfter(watch);
  ASSERT_TRUE(RunningProgram::SendMenuCommand(ID_WINDOW_MANAGER));
  ASSERT_FALSE(shown.IsEmpty());
  EXPECT_TRUE(area.Contains(shown)) << shown.x << "," << shown.y << " " << shown.width << "x" << shown.height;
}

}  // namespace

namespace {

// The frame at `size`, its layout settled.
bool ResizeFrame(RunningProgram& program, const wxSize& size) {
  CMainFrame* frame = GetMainFrame();
  frame->SetSize(size);
  if (!program.PumpUntil([&] { return frame->GetSize() == size; })) return false;
  wxRect last;
  int still = 0;
  return program.PumpUntil([&] {
    const wxRect now = frame->GetRibbonBar()->GetPage(0)->GetScreenRect();
    still = now == last ? still + 1 : 0;
    last = now;
    return still >= 10;
  }, mirvex::test::kStateWait);
}

bool ClickAt(const wxPoint& at) {
  // The pointer rests on the spot first: the ribbon takes a click on what it
  // hovers.
  if (!mirvex::test::Xdo("mousemove " + std::to_string(at.x) + " " + std::to_string(at.y))) return false;
  if (!MIRVEX_WAITED(RunningProgram::HandleAll())) return false;
  return mirvex::test::Xdo("click 1");
}

wxPoint RectCentre(const wxRect& r) { return r.GetPosition() + r.GetSize() / 2; }

// A top-level window of that title, shown or not.
bool TopLevelTitled(const std::string& title) {
  for (wxWindow* top : wxTopLevelWindows)
    if (!top->IsBeingDeleted() && top->GetLabel().utf8_string() == title) return true;
  return false;
}

// The program in English on a screen wide enough for the whole ribbon,
// its first window showing one table; `Doc` null when it did not come up.
struct WideEnglishProgram {
  WideEnglishProgram() : Display(mirvex::test::PrivateDisplay::Use("1700x1100x24")), English(InEnglish()) {}
  static bool InEnglish() {
    WriteLocalizationType(Language::English);
    return true;
  }
  const bool Display;
  mirvex::test::IniTestFolders Folders;
  const bool English;
  RunningProgram Program{{DataPath("csv/ft1_header.csv")}};
  CMirvexPlusDoc* const Doc = Display ? Program.FirstWindowWithData(1) : nullptr;
};

// At 1024 pixels the Home page's Settings panel is folded. Its first click
// opens it; Escape, a click in the graph or a command chosen in it closes it
// (the command runs) and leaves no window behind; the frame widened to 1600
// pixels then shows all six buttons inside the panel, on the ribbon.
TEST(MainFrame, AFoldedPanelClosesAndGivesItsButtonsBack) {
  WideEnglishProgram wide;
  RunningProgram& program = wide.Program;
  CMirvexPlusDoc* doc = wide.Doc;
  ASSERT_NE(doc, nullptr);
  CMainFrame* frame = GetMainFrame();
  ASSERT_TRUE(program.PumpUntil([&] { return frame->IsShownOnScreen(); }));
  wxRibbonPanel* settings = nullptr;
  for (wxWindow* child : frame->GetRibbonBar()->GetPage(0)->GetChildren())
    if (child->GetLabel() == "Settings") settings = dynamic_cast<wxRibbonPanel*>(child);
  ASSERT_NE(settings, nullptr);
  wxNotebook* column = doc->GetTabView()->GetTabWindow();
  auto scalePageShown = [&] {
    for (size_t i = 0; i < column->GetPageCount(); ++i)
      if (column->GetPageText(i) == "Scale Settings") return true;
    return false;
  };
  ASSERT_FALSE(scalePageShown());
  const char* const ways[] = {"Escape", "click in the graph", "command"};
  for (const char* way : ways) {
    SCOPED_TRACE(way);
    ASSERT_TRUE(ResizeFrame(program, wxSize(1024, 768)));
    ASSERT_TRUE(settings->IsMinimised());
    ASSERT_TRUE(ClickAt(RectCentre(settings->GetScreenRect())));
    ASSERT_TRUE(program.PumpUntil([&] {
      return settings->GetExpandedPanel() && settings->GetExpandedPanel()->IsShownOnScreen();
    }, mirvex::test::kStateWait)) << "the first click opens the panel";
    ASSERT_TRUE(RunningProgram::HandleAll());
    if (way == ways[0]) {
      ASSERT_TRUE(mirvex::test::Xdo("key Escape"));
    } else if (way == ways[1]) {
      ASSERT_TRUE(ClickAt(RectCentre(doc->GetDrawView()->GetScreenRect())));
    } else {
      wxRibbonButtonBar* bar = nullptr;
      for (wxWindow* child : settings->GetExpandedPanel()->GetChildren())
        if (auto* buttons = dynamic_cast<wxRibbonButtonBar*>(child)) bar = buttons;
      ASSERT_NE(bar, nullptr);
      const wxRect scale = bar->GetItemRect(CommandNumber(33018));
      ASSERT_TRUE(ClickAt(bar->ClientToScreen(RectCentre(scale))));
      EXPECT_TRUE(program.PumpUntil(scalePageShown, mirvex::test::kStateWait));
    }
    EXPECT_TRUE(program.PumpUntil([&] { return !settings->GetExpandedPanel() && !TopLevelTitled("Settings"); },
                                  mirvex::test::kStateWait));
    ASSERT_TRUE(ResizeFrame(program, wxSize(1600, 900)));
    ASSERT_FALSE(settings->IsMinimised());
    const wxRect panel = settings->GetScreenRect();
    const std::vector<ShownButton> buttons = ButtonsOnScreen(settings);
    EXPECT_EQ(buttons.size(), 6u);
    for (const ShownButton& b : buttons) {
      EXPECT_FALSE(b.OnScreen.IsEmpty()) << b.Name;
      EXPECT_TRUE(b.Bar.Contains(b.OnScreen)) << b.Name;
      EXPECT_TRUE(panel.Contains(b.OnScreen)) << b.Name;
    }
  }
}

}  // namespace

namespace {

// The darkest grey of the screen's pixels (RGB rows), 255 for none.
int Darkest(const std::vector<uint8_t>& rgb) {
  int darkest = 255;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) darkest = std::min(darkest, (rgb[i] + rgb[i + 1] + rgb[i + 2]) / 3);
  return darkest;
}

// On the screen, the label of a disabled ribbon button (Save List: no points
// selected) is grey, lighter than an enabled one's (List Display) beside
// it, and still drawn over its background.
TEST(MainFrame, DisabledRibbonButtonsGreyTheirLabels) {
  WideEnglishProgram wide;
  RunningProgram& program = wide.Program;
  ASSERT_NE(wide.Doc, nullptr);
  ASSERT_TRUE(ResizeFrame(program, wxSize(1600, 900)));
  wxRibbonButtonBar* bar = nullptr;
  for (wxWindow* panel : GetMainFrame()->GetRibbonBar()->GetPage(0)->GetChildren())
    if (panel->GetLabel() == "Information")
      for (wxWindow* child : panel->GetChildren())
        if (auto* buttons = dynamic_cast<wxRibbonButtonBar*>(child)) bar = buttons;
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(RunningProgram::HandleAll());
  // The label: right of the 16-pixel picture.
  auto label = [&](int number) {
    const wxRect button = bar->GetItemRect(CommandNumber(number));
    const wxRect text(button.x + 24, button.y + 2, button.width - 28, button.height - 4);
    return wxRect(bar->ClientToScreen(text.GetPosition()), text.GetSize());
  };
  const int enabled = Darkest(mirvex::test::ScreenPixels("ribbon_labels.png", label(33026)));
  const int disabled = Darkest(mirvex::test::ScreenPixels("ribbon_labels.png", label(33027)));
  EXPECT_LT(enabled, 80);
  EXPECT_GT(disabled, enabled + 40);
  EXPECT_LT(disabled, 200);
}

// The Animation page's Type list is at least 135 pixels wide and shows each
// of its entries whole, in both languages: GTK's text area of the list
// holds the entry's laid-out text.
TEST(MainFrame, TheAnimationTypeListShowsEveryEntryWhole) {
  ASSERT_TRUE(mirvex::test::PrivateDisplay::Use());
  for (Language language : {Language::English, Language::Japanese}) {
    SCOPED_TRACE(static_cast<int>(language));
    mirvex::test::IniTestFolders folders;
    WriteLocalizationType(language);
    RunningProgram program({DataPath("csv/ft1_header.csv")});
    ASSERT_NE(program.FirstWindowWithData(1), nullptr);
    wxRibbonBar* ribbon = GetMainFrame()->GetRibbonBar();
    ribbon->SetActivePage(2);
    auto* combo = dynamic_cast<wxComboBox*>(wxWindow::FindWindowById(ID_ANIMATION_TYPE, ribbon));
    ASSERT_NE(combo, nullptr);
    ASSERT_TRUE(program.PumpUntil([&] { return combo->IsShownOnScreen(); }));
    EXPECT_GE(combo->GetSize().GetWidth(), combo->FromDIP(135));
    GtkWidget* entry = gtk_bin_get_child(GTK_BIN(combo->GetHandle()));
    ASSERT_TRUE(entry && GTK_IS_ENTRY(entry));
    ASSERT_EQ(combo->GetCount(), 4u);
    for (unsigned i = 0; i < combo->GetCount(); ++i) {
      combo->SetSelection(static_cast<int>(i));
      ASSERT_TRUE(RunningProgram::HandleAll());
      GdkRectangle area;
      gtk_entry_get_text_area(GTK_ENTRY(entry), &area);
      int width = 0, height = 0;
      pango_layout_get_pixel_size(gtk_entry_get_layout(GTK_ENTRY(entry)), &width, &height);
      EXPECT_GT(width, 0);
      EXPECT_LE(width, area.width) << combo->GetString(i).utf8_string();
    }
  }
}

// The items of commands the frame's keys run show the keys, in both
// languages (Ctrl+O runs Open, Ctrl+S Save); other items show none.
TEST(MainFrame, MenuItemsShowTheFramesKeys) {
  for (Language language : {Language::English, Language::Japanese}) {
    SCOPED_TRACE(static_cast<int>(language));
    mirvex::test::IniTestFolders folders;
    WriteLocalizationType(language);
    RunningProgram program({});
    ASSERT_TRUE(program.Started());
    std::vector<wxMenuItem*> items;
    wxMenuBar* bar = GetMainFrame()->GetMenuBar();
    for (size_t i = 0; i < bar->GetMenuCount(); ++i) CollectMenuItems(bar->GetMenu(i), items);
    const bool english = language == Language::English;
    const std::map<int, char> keys = {{CommandNumber(english ? 32979 : 32978), 'o'}, {CommandNumber(english ? 32984 : 32983), 's'}};
    int shown = 0;
    for (wxMenuItem* item : items) {
      GtkWidget* label = gtk_bin_get_child(GTK_BIN(item->GetMenuItem()));
      if (!label || !GTK_IS_ACCEL_LABEL(label)) continue;
      guint key = 0;
      GdkModifierType modifiers = GdkModifierType(0);
      gtk_accel_label_get_accel(GTK_ACCEL_LABEL(label), &key, &modifiers);
      const auto wanted = keys.find(item->GetId());
      SCOPED_TRACE(item->GetItemLabelText().utf8_string());
      if (wanted == keys.end()) {
        EXPECT_EQ(key, 0u);
        continue;
      }
      ++shown;
      EXPECT_EQ(key, static_cast<guint>(wanted->second));
      EXPECT_EQ(modifiers, GDK_CONTROL_MASK);
    }
    EXPECT_EQ(shown, 2);
  }
}

}  // namespace

namespace {

// Whether every shown widget inside `widget` has its size.
bool LaidOut(GtkWidget* widget) {
  if (gtk_widget_get_visible(widget) && gtk_widget_get_allocated_width(widget) <= 1) return false;
  bool whole = true;
  if (GTK_IS_CONTAINER(widget))
    gtk_container_foreach(GTK_CONTAINER(widget), [](GtkWidget* child, gpointer data) {
      if (!LaidOut(child)) *static_cast<bool*>(data) = false;
    }, &whole);
  return whole;
}

// Runs `action`, which opens one of GTK's own dialogs (a message box, the
// file dialog) and waits in it: `inspect` sees the dialog once it is on the
// screen, then the dialog is answered with `response`. False when no
// dialog showed.
bool WithGtkDialog(const std::function<void()>& action, const std::function<void(GtkWindow*)>& inspect,
                   int response = GTK_RESPONSE_CANCEL) {
  struct Probe {
    const std::function<void(GtkWindow*)>* inspect;
    int response;
    bool seen = false;
    int mappedTicks = 0;  // ticks since the dialog showed: GTK lays it out first
  } probe{&inspect, response};
  auto look = [](gpointer data) -> gboolean {
    auto* p = static_cast<Probe*>(data);
    GtkWindow* found = nullptr;
    GList* tops = gtk_window_list_toplevels();
    for (GList* l = tops; l; l = l->next)
      if (GTK_IS_DIALOG(l->data) && gtk_widget_get_mapped(GTK_WIDGET(l->data))) found = GTK_WINDOW(l->data);
    g_list_free(tops);
    // Laid out: its widgets have their sizes (under a window manager, some
    // time after it shows).
    const bool laidOut = found && LaidOut(GTK_WIDGET(found));
    if (!found || ((++p->mappedTicks < 3 || !laidOut) && p->mappedTicks < 50))
      return G_SOURCE_CONTINUE;
    (*p->inspect)(found);
    p->seen = true;
    gtk_dialog_response(GTK_DIALOG(found), p->response);
    return G_SOURCE_REMOVE;
  };
  const guint source = g_timeout_add(100, look, &probe);
  action();
  if (!probe.seen) g_source_remove(source);
  return probe.seen;
}

// Every label's text inside `widget`.
void CollectLabels(GtkWidget* widget, std::vector<std::string>& out) {
  if (GTK_IS_LABEL(widget)) out.emplace_back(gtk_label_get_label(GTK_LABEL(widget)));
  if (GTK_IS_CONTAINER(widget))
    gtk_container_forall(GTK_CONTAINER(widget), [](GtkWidget* child, gpointer data) {
      CollectLabels(child, *static_cast<std::vector<std::string>*>(data));
    }, &out);
}

bool AnyContains(const std::vector<std::string>& texts, const std::string& part) {
  for (const std::string& t : texts)
    if (t.find(part) != std::string::npos) return true;
  return false;
}

// A box without a title of its own shows the program's, one with a title
// keeps it, and each shows the icon of its kind beside its text.
TEST(MainFrame, MessageBoxesShowTheProgramsTitleAndTheIconOfTheirKind) {
  ASSERT_TRUE(mirvex::test::PrivateDisplay::Use());
  mirvex::test::IniTestFolders folders;
  RunningProgram program({});
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(program.PumpUntil([] { return GetMainFrame()->IsShownOnScreen(); }));
  struct Case {
    long style;
    const char* caption;
    const char* title;
    const char* icon;
  };
  const Case cases[] = {
      {wxOK | wxICON_WARNING, nullptr, "MirvexPlus", "dialog-warning"},
      {wxOK | wxICON_INFORMATION, nullptr, "MirvexPlus", "dialog-information"},
      {wxYES_NO | wxICON_QUESTION, nullptr, "MirvexPlus", "dialog-question"},
      {wxOK | wxICON_WARNING, "Graph", "Graph", "dialog-warning"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.icon);
    std::string title;
    std::string icon;
    GtkAllocation shown{};
    const bool seen = WithGtkDialog([&] {
      wxMessageBox("A text", c.caption ? wxString(c.caption) : wxString(wxMessageBoxCaptionStr), c.style, GetMainFrame());
    }, [&](GtkWindow* box) {
      title = gtk_window_get_title(box) ? gtk_window_get_title(box) : "";
      ASSERT_TRUE(GTK_IS_MESSAGE_DIALOG(box));
      G_GNUC_BEGIN_IGNORE_DEPRECATIONS
      GtkWidget* image = gtk_message_dialog_get_image(GTK_MESSAGE_DIALOG(box));
      G_GNUC_END_IGNORE_DEPRECATIONS
      ASSERT_TRUE(image && GTK_IS_IMAGE(image));
      const gchar* name = nullptr;
      gtk_image_get_icon_name(GTK_IMAGE(image), &name, nullptr);
      icon = name ? name : "";
      EXPECT_TRUE(gtk_widget_get_mapped(image));
      gtk_widget_get_allocation(image, &shown);
      EXPECT_TRUE(gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), icon.c_str()));
    });
    ASSERT_TRUE(seen);
    EXPECT_EQ(title, c.title);
    EXPECT_EQ(icon, c.icon);
    EXPECT_GE(shown.width, 32);
  }
}

// GTK's own texts follow the interface language: the file dialog's buttons
// and places and a question box's answers are Japanese in the Japanese
// interface and English in the English one; numbers keep the C locale.
TEST(MainFrame, GtkDialogTextsFollowTheInterfaceLanguage) {
  ASSERT_TRUE(mirvex::test::PrivateDisplay::Use());
  struct Case {
    Language language;
    std::vector<std::string> shown, absent;  // in the file dialog
    std::string yes, no;
  };
  const Case cases[] = {
      {Language::Japanese, {"キャンセル", "開く"}, {"Cancel", "Open", "Recent"}, "はい", "いいえ"},
      {Language::English, {"Cancel", "Open"}, {"キャンセル"}, "Yes", "No"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.language));
    mirvex::test::IniTestFolders folders;
    WriteLocalizationType(c.language);
    RunningProgram program({});
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.PumpUntil([] { return GetMainFrame()->IsShownOnScreen(); }));
    std::vector<std::string> labels;
    auto collect = [&](GtkWindow* dialog) { CollectLabels(GTK_WIDGET(dialog), labels); };
    // Open with no window: the new window's open dialog.
    ASSERT_TRUE(WithGtkDialog([] { SendNumber(32978); }, collect));
    for (const std::string& text : c.shown) EXPECT_TRUE(AnyContains(labels, text)) << text;
    for (const std::string& text : c.absent) EXPECT_FALSE(AnyContains(labels, text)) << text;
    labels.clear();
    ASSERT_TRUE(WithGtkDialog([] { wxMessageBox("?", wxMessageBoxCaptionStr, wxYES_NO | wxICON_QUESTION); }, collect,
                              GTK_RESPONSE_NO));
    EXPECT_TRUE(AnyContains(labels, c.yes));
    EXPECT_TRUE(AnyContains(labels, c.no));
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    char number[16];
    std::snprintf(number, sizeof number, "%.2f", 1.25);
    EXPECT_STREQ(number, "1.25");
  }
}

}  // namespace

namespace {

// The program itself started with a file, as a user starts it: its
// console (standard error) from the start until its window has shown its
// graph for a few seconds, then it is ended; a program that ends before any
// window shows ends the wait.
std::string ConsoleOfAStart(const std::string& file) {
  mirvex::test::TempDir dir;
  const std::string console = dir.File("console.txt");
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out >= 0) dup2(out, 2);
    execl(MIRVEX_PROGRAM, MIRVEX_PROGRAM, file.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid < 0) return "(no start)";
  bool shown = false, ended = false;
  int status = 0;
  for (int i = 0; i < 360 && !shown && !ended; ++i) {
    shown = mirvex::test::Xdo("search --onlyvisible --name '(^| - )MirvexPlus$'");
    ended = !shown && waitpid(pid, &status, WNOHANG) == pid;
    if (!shown && !ended) usleep(500000);
  }
  if (!ended) {
    sleep(4);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  if (shown) return mirvex::test::ReadBytes(console);
  const std::string how = !ended                ? "still running"
                          : WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status))
                                                : "ended with status " + std::to_string(WEXITSTATUS(status));
  return "(no window: the program " + how + ")\n" + mirvex::test::ReadBytes(console);
}

// A start with a file prints none of GTK's criticals and warnings and none
// of pixman's complaints about rectangles: the program passes no size or
// rectangle that the toolkit refuses. Under the suite's window-manager pass
// too.
TEST(MainFrame, AStartWithAFileLeavesTheConsoleClean) {
  ASSERT_TRUE(mirvex::test::PrivateDisplay::Use());
  mirvex::test::IniTestFolders folders;
  WriteLocalizationType(Language::English);
  const std::string text = ConsoleOfAStart(DataPath("csv/ft1_header.csv"));
  ASSERT_EQ(text.find("(no "), std::string::npos) << text;
  for (const std::string& line : mirvex::test::ToolkitComplaints(text)) ADD_FAILURE() << line;
}

// Every settings page with each of its tabs and every pane of the settings
// column, opened by its command as the ribbon, the menu or the data tree's
// menu opens it, then the window closed: the console holds none of the
// toolkit's complaints, from the start on.
TEST(MainFrame, SettingsPagesAndPanesLeaveTheConsoleClean) {
  TempDir dir;
  mirvex::test::StandardErrorCapture errors(dir.File("stderr.txt"));
  {
    mirvex::test::ViewSession s(DataPath("csv/ft1_header.csv"), mirvex::test::UseEnglish);
    ASSERT_TRUE(s.Ready());
    CGraphDrawCore& core = s.Doc().GetCore();
    ASSERT_TRUE(core.Groups.AddGroup());
    core.SectionLines.Lines.resize(1);
    CMirvexPlusTabView& tabs = *s.Doc().GetTabView();
    // Each page's tabs as the user clicks through them.
    auto clickThroughTabs = [&] {
      wxNotebook* column = tabs.GetTabWindow();
      ASSERT_NE(column, nullptr);
      auto* page = dynamic_cast<CSettingFormView*>(column->GetCurrentPage());
      if (!page || !page->GetTabCtrl()) return;
      for (int t = 0; t < page->GetTabCount(); ++t) {
        page->GetTabCtrl()->SetSelection(static_cast<size_t>(t));
        ASSERT_TRUE(mirvex::test::Settle());
      }
    };
    struct Opening {
      const char* Name;
      std::function<void()> Open;
      const char* PaneClass;
    };
    auto command = [](int id) { return [id] { EXPECT_TRUE(mirvex::test::SendCommand(id)); }; };
    auto treePage = [&](TreeSettingPage page) {
      return [&s, page] {
        s.Doc().OpenSettingPage(page, 0);
        ASSERT_TRUE(mirvex::test::Settle());
      };
    };
    const Opening openings[] = {
        {"scale", command(ID_SETTING_SCALE_EN), "CSettingScaleFormView"},
        {"axis", command(ID_SETTING_AXIS_EN), "CSettingAxisFormView"},
        {"title", command(ID_SETTING_TITLE_EN), "CSettingTitleFormView"},
        {"background", command(ID_SETTING_BACK_GROUND_EN), "CSettingBackGroundFormView"},
        {"selection", command(ID_SETTING_SELECT_EN), "CSettingSelectFormView"},
        {"system", command(ID_SETTING_SYSTEM_EN), "CSettingSystemFormView"},
        {"legend", treePage(TreeSettingPage::Legend), "CSettingContourBarFormView"},
        {"group", treePage(TreeSettingPage::Group), "CSettingGroupDataFormView"},
        {"data", treePage(TreeSettingPage::ShapeData), "CSettingShapeDataFormView"},
        {"add memo", command(ID_MEMO_ADD_EN), "CMemoSettingFormView"},
        {"view section", command(ID_VIEW_SECTION_EN), "CViewSectionFormView"},
        {"add section line", treePage(TreeSettingPage::AddSectionLine), "CSectionDataSettingFormView"},
        {"section line", treePage(TreeSettingPage::SectionLine), "CSectionDataSettingFormView"},
        {"legend groups", treePage(TreeSettingPage::LegendGroupSelect), "CContourSelectGroupFormView"},
        // A page opened into the hidden column brings the column back.
        {"scale, column hidden",
         [] {
           ASSERT_TRUE(mirvex::test::SendCommand(ID_TAB_VIEW_WINDOW_ALL_HIDE));
           ASSERT_TRUE(mirvex::test::SendCommand(ID_SETTING_SCALE_EN));
         },
         "CSettingScaleFormView"},
    };
    for (const Opening& opening : openings) {
      SCOPED_TRACE(opening.Name);
      opening.Open();
      wxWindow* shown = tabs.GetTabWindow()->GetCurrentPage();
      ASSERT_NE(shown, nullptr);
      EXPECT_EQ(wxString(shown->GetClassInfo()->GetClassName()).utf8_string(), opening.PaneClass);
      clickThroughTabs();
    }
  }
  for (const std::string& line : mirvex::test::ToolkitComplaints(errors.Text())) ADD_FAILURE() << line;
}

}  // namespace

namespace {

// A background colour of a settings file, as the screen shows it.
struct TileColour {
  const char* Setting;
  int R, G, B;
};
const TileColour kTileColours[] = {{"0 0 0.25", 0, 0, 64}, {"0.75 0 0", 191, 0, 0}, {"0 0.5 0", 0, 128, 0}};

// The share of the pixels of `rect` that show `colour`, in `rgb`: the
// screen's pixels of `area` (which holds `rect`) as ScreenPixels reads them
// (its last row and column left out).
double ShareOnScreen(const std::vector<uint8_t>& rgb, const wxRect& area, const wxRect& rect, const TileColour& colour) {
  const size_t stride = static_cast<size_t>(area.width - 1);
  if (rgb.size() < stride * (area.height - 1) * 3 || rect.width < 2 || rect.height < 2) return 0.0;
  size_t hits = 0;
  for (int y = rect.y; y < rect.GetBottom(); ++y)
    for (int x = rect.x; x < rect.GetRight(); ++x) {
      const uint8_t* p = &rgb[(static_cast<size_t>(y - area.y) * stride + static_cast<size_t>(x - area.x)) * 3];
      hits += std::abs(p[0] - colour.R) <= 10 && std::abs(p[1] - colour.G) <= 10 && std::abs(p[2] - colour.B) <= 10;
    }
  return static_cast<double>(hits) / (static_cast<double>(rect.width - 1) * (rect.height - 1));
}

// Each graph window's view on the screen.
std::vector<wxRect> ViewRects(const std::vector<CMirvexPlusDoc*>& docs) {
  std::vector<wxRect> rects;
  for (CMirvexPlusDoc* doc : docs) rects.push_back(doc->GetDrawView()->GetScreenRect());
  return rects;
}

// Whether the views of `docs` are tiled along x (`columns`) or y: each shown
// whole inside the windows' area and the frame's client area, in window
// order without overlap, sharing the area's extent equally (within 4
// pixels, less the tab rows) and spanning most of it across; each draws its
// own graph, i.e. its background colour `kTileColours[i]` fills part of it,
// no other window's colour shows there.
::testing::AssertionResult Tiled(const std::vector<CMirvexPlusDoc*>& docs, bool columns) {
  const wxRect area = GetMainFrame()->GetWindowBook()->GetScreenRect();
  const wxRect client(GetMainFrame()->ClientToScreen(wxPoint(0, 0)), GetMainFrame()->GetClientSize());
  const std::vector<wxRect> rects = ViewRects(docs);
  const int along = columns ? area.width : area.height;
  const int across = columns ? area.height : area.width;
  for (size_t i = 0; i < rects.size(); ++i) {
    const wxRect& r = rects[i];
    const int extent = columns ? r.width : r.height;
    const int span = columns ? r.height : r.width;
    if (!docs[i]->GetDrawView()->IsShownOnScreen() || !area.Contains(r) || !client.Contains(r))
      return ::testing::AssertionFailure() << "view " << i << " not shown inside the area";
    if (i > 0 && (columns ? r.x <= rects[i - 1].GetRight() : r.y <= rects[i - 1].GetBottom()))
      return ::testing::AssertionFailure() << "view " << i << " overlaps or precedes view " << i - 1;
    const int first = columns ? rects[0].width : rects[0].height;
    // A row's tab set has its tab row above its window.
    const int tabs = columns ? 0 : GetMainFrame()->GetWindowBook()->GetTabCtrlHeight();
    if (std::abs(extent - first) > 4 || extent < along / static_cast<int>(docs.size()) - tabs - 12 || span < across * 3 / 4)
      return ::testing::AssertionFailure() << "view " << i << " is " << r.width << "x" << r.height << " in an area of "
                                           << area.width << "x" << area.height;
  }
  const std::vector<uint8_t> rgb = mirvex::test::ScreenPixels("tiles_probe.png", area);
  for (size_t i = 0; i < rects.size(); ++i) {
    const double own = ShareOnScreen(rgb, area, rects[i], kTileColours[i]);
    if (own < 0.3 || own > 0.98) return ::testing::AssertionFailure() << "view " << i << " shows " << own << " of its background";
    for (size_t j = 0; j < rects.size(); ++j)
      if (j != i && ShareOnScreen(rgb, area, rects[i], kTileColours[j]) > 0.05)
        return ::testing::AssertionFailure() << "view " << i << " shows the background of window " << j;
  }
  return ::testing::AssertionSuccess();
}

// Settings files, each with its own background, given on the command line:
// the first applies in the first window, each further one opens a window;
// every settings column is hidden and the windows stand side by side. The
// window commands tile them above one another and side by side and stack
// them again; each window keeps its graph, its settings column and its
// data tree. Screenshots of the tiles are kept beside the test program.
TEST(MainFrame, WindowCommandsTileAndStackTheGraphWindows) {
  ASSERT_TRUE(mirvex::test::PrivateDisplay::Use());
  struct Case {
    Language language;
    size_t windows;
    const char* shot;
  };
  const Case cases[] = {{Language::English, 2, "tiled_en.png"}, {Language::Japanese, 3, "tiled_ja.png"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shot);
    mirvex::test::IniTestFolders folders;
    WriteLocalizationType(c.language);
    TempDir dir;
    // GTK's complaints while the windows are made, tiled and stacked.
    mirvex::test::StandardErrorCapture errors(dir.File("stderr.txt"));
    std::vector<std::string> files;
    for (size_t i = 0; i < c.windows; ++i) {
      files.push_back(dir.File("survey" + std::to_string(i) + ".txt"));
      WriteBytes(files.back(), "[GraphDraw]\nFileName=" + DataPath("csv/ft1_header.csv") + "\n[Window]\nBackColor=" +
                                   kTileColours[i].Setting + "\n");
    }
    MessageBoxRecorder boxes;
    RunningProgram program(files);
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.PumpUntil([&] {
      const std::vector<CMirvexPlusDoc*> docs = RunningProgram::Documents();
      if (docs.size() != c.windows) return false;
      for (CMirvexPlusDoc* doc : docs)
        if (doc->GetCore().GetDataCount() != 1 || !doc->GetDrawView()->HasContext()) return false;
      return true;
    }, 2 * mirvex::test::kStateWait));
    const std::vector<CMirvexPlusDoc*> docs = RunningProgram::Documents();
    CGraphWindowBook* book = GetMainFrame()->GetWindowBook();
    for (CMirvexPlusDoc* doc : docs) EXPECT_EQ(FrameOf(doc)->GetSettingsColumnWidth(), 0);
    EXPECT_EQ(book->GetArrangement(), WindowArrangement::Columns);
    // The tabs name the file; the windows showing the same file are numbered.
    for (size_t i = 0; i < docs.size(); ++i) {
      const int page = book->GetPageIndex(FrameOf(docs[i]));
      EXPECT_EQ(book->GetPageText(static_cast<size_t>(page)).utf8_string(),
                "ft1_header.csv (" + std::to_string(i + 1) + ")");
      EXPECT_EQ(book->GetPageToolTip(static_cast<size_t>(page)).utf8_string(), DataPath("csv/ft1_header.csv"));
    }
    EXPECT_TRUE(program.PumpUntil([&] { return Tiled(docs, true); }, mirvex::test::kStateWait)) << Tiled(docs, true).message();
    std::remove(c.shot);
    EXPECT_EQ(std::system((std::string("import -window root ") + c.shot + " >/dev/null 2>&1").c_str()), 0);

    CMirvexPlusDoc* active = wxDynamicCast(wxDocManager::GetDocumentManager()->GetCurrentDocument(), CMirvexPlusDoc);
    ASSERT_NE(active, nullptr);
    EXPECT_TRUE(SendNumber(57651));
    EXPECT_EQ(book->GetArrangement(), WindowArrangement::Rows);
    EXPECT_TRUE(program.PumpUntil([&] { return Tiled(docs, false); }, mirvex::test::kStateWait)) << Tiled(docs, false).message();
    EXPECT_TRUE(SendNumber(57652));
    EXPECT_TRUE(program.PumpUntil([&] { return Tiled(docs, true); }, mirvex::test::kStateWait)) << Tiled(docs, true).message();
    // Overlay: one stack, the active window on top and over the whole area.
    EXPECT_TRUE(SendNumber(57650));
    EXPECT_EQ(book->GetArrangement(), WindowArrangement::Stacked);
    EXPECT_EQ(wxDocManager::GetDocumentManager()->GetCurrentDocument(), active);
    const wxRect area = book->GetScreenRect();
    EXPECT_TRUE(program.PumpUntil([&] {
      const std::vector<wxRect> rects = ViewRects(docs);
      for (size_t i = 0; i < docs.size(); ++i)
        if (docs[i]->GetDrawView()->IsShownOnScreen() != (docs[i] == active)) return false;
      const wxRect top = active->GetDrawView()->GetScreenRect();
      return area.Contains(top) && top.width >= area.width - 8;
    }));
    // Each window kept its data tree tab and its settings column.
    for (CMirvexPlusDoc* doc : docs) EXPECT_GE(doc->GetTabView()->GetTabWindow()->GetPageCount(), 1u);
    EXPECT_TRUE(SendNumber(32953));
    for (CMirvexPlusDoc* doc : docs) EXPECT_EQ(FrameOf(doc)->GetSettingsColumnWidth(), CMainFrame::SettingsColumnWidth());
    EXPECT_TRUE(boxes.Texts.empty()) << boxes.Texts.front();
    for (const std::string& line : mirvex::test::ToolkitComplaints(errors.Text())) ADD_FAILURE() << line;
  }
}

}  // namespace

namespace {

// In tiled windows the one last clicked is the active window and the
// ribbon's commands go to it; a new window opens among them, active.
TEST(MainFrame, TheTiledWindowLastClickedTakesTheCommands) {
  mirvex::test::ViewSession s(DataPath("csv/ft1_header.csv"));
  ASSERT_TRUE(s.Ready());
  ASSERT_TRUE(SendNumber(57600));
  ASSERT_TRUE(SendNumber(57600));
  const std::vector<CMirvexPlusDoc*> docs = RunningProgram::Documents();
  ASSERT_EQ(docs.size(), 3u);
  ASSERT_TRUE(SendNumber(57652));
  ASSERT_TRUE(s.Program().PumpUntil([&] {
    for (CMirvexPlusDoc* doc : docs)
      if (!doc->GetDrawView()->HasContext()) return false;
    return true;
  }));
  for (CMirvexPlusDoc* doc : docs) {
    if (doc->GetCore().GetDataCount() == 0) {
      ASSERT_TRUE(doc->GetDrawView()->ReadDataFile(DataPath("csv/ft1_header.csv"), true));
    }
    doc->GetCore().MouseMode = 1;
  }
  // The clicks go where the columns are on the screen: each view drawn at
  // its place, left of the next.
  ASSERT_TRUE(s.Program().PumpUntil([&] {
    const std::vector<wxRect> rects = ViewRects(docs);
    for (size_t i = 0; i < docs.size(); ++i)
      if (!docs[i]->GetDrawView()->IsSettled() || (i > 0 && rects[i].x <= rects[i - 1].GetRight())) return false;
    return true;
  }));
  struct Step {
    size_t window;
    int command, mode;
  };
  const Step steps[] = {{2, 1014, 3}, {0, 1016, 0}, {1, 1018, 4}, {2, 1017, 5}};
  std::vector<int> modes(docs.size(), 1);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.command);
    CMirvexPlusDrawView* view = docs[step.window]->GetDrawView();
    const wxPoint centre = view->GetScreenPosition() + view->GetClientSize() / 2;
    ASSERT_TRUE(s.Send("mousemove " + std::to_string(centre.x) + " " + std::to_string(centre.y) + " click 1"));
    EXPECT_TRUE(s.Program().PumpUntil([&] {
      return GetMainFrame()->GetActiveChild() == FrameOf(docs[step.window]) &&
             wxDocManager::GetDocumentManager()->GetCurrentDocument() == docs[step.window];
    }));
    EXPECT_TRUE(SendNumber(step.command));
    modes[step.window] = step.mode;
    for (size_t i = 0; i < docs.size(); ++i) EXPECT_EQ(docs[i]->GetCore().MouseMode, modes[i]) << i;
  }
  ASSERT_TRUE(SendNumber(57600));
  ASSERT_EQ(RunningProgram::Documents().size(), 4u);
  CMirvexPlusDoc* added = RunningProgram::Documents()[3];
  EXPECT_TRUE(s.Program().PumpUntil([&] {
    return GetMainFrame()->GetActiveChild() == FrameOf(added) && added->GetDrawView()->IsShownOnScreen() &&
           GetMainFrame()->GetWindowBook()->GetScreenRect().Contains(added->GetDrawView()->GetScreenRect());
  }));
}

}  // namespace

namespace {

// The toolkit's main loop for `wait`, as the program's own main loop runs it:
// unlike RunningProgram::Pump, nothing runs wx's idle handling (the ribbon's
// enabled states) unless the toolkit asks for it.
void RunMainLoop(std::chrono::milliseconds wait) {
  const auto end = std::chrono::steady_clock::now() + wait;
  while (std::chrono::steady_clock::now() < end) {
    for (int i = 0; i < 100 && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
    wxMilliSleep(5);
  }
}

// The screen rectangle of the label of the Home page's button `number`:
// right of a small button's picture, below a large one's; empty when the
// page shows no such button.
wxRect HomeButtonLabel(int number) {
  for (wxWindow* panel : GetMainFrame()->GetRibbonBar()->GetPage(0)->GetChildren())
    for (wxWindow* child : panel->GetChildren())
      if (auto* bar = dynamic_cast<wxRibbonButtonBar*>(child); bar && bar->GetItemById(CommandNumber(number))) {
        const wxRect b = bar->GetItemRect(CommandNumber(number));
        const wxRect text = b.height > 40 ? wxRect(b.x + 2, b.y + 38, b.width - 4, b.height - 40)
                                          : wxRect(b.x + 24, b.y + 2, b.width - 28, b.height - 4);
        return wxRect(bar->ClientToScreen(text.GetPosition()), text.GetSize());
      }
  return wxRect();
}

// A request of another program through the link socket of this process,
// sent from a thread of its own (the caller blocks until the program has
// answered); whether the program answered ok.
bool LinkRequest(int32_t command, const std::string& text) {
  std::string reason;
  const std::string folder = link_folder::PrivateFolder(false, reason);
  const std::string socketPath = link_folder::SocketPath(folder, static_cast<uint32_t>(::getpid()));
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
  LinkRequestRecord record;
  std::snprintf(record.Text, sizeof record.Text, "%s", text.c_str());
  uint8_t packet[link_packet::kRequestPacketBytes];
  link_packet::EncodeRequestPacket(command, record, packet);
  uint8_t reply[link_packet::kReceiveBytes];
  const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                  ::send(fd, packet, sizeof packet, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof packet) &&
                  ::recv(fd, reply, sizeof reply, 0) == static_cast<ssize_t>(link_packet::kReplyPacketBytes) &&
                  link_packet::DecodeReply(reply + link_packet::kHeaderBytes).OkFlg != 0;
  ::close(fd);
  return ok;
}

// A fresh start, a file opened through the open dialog (Ctrl+O, the file
// chosen, Return) or by a request of another program, and the pointer left
// where it is: within a second the ribbon shows the commands that need data
// (Save, Save Image, Scale, Axis, Title, Add Memo) enabled, their labels as
// dark as Open's, as the program's own main loop runs.
TEST(MainFrame, TheRibbonFollowsAnOpenWithThePointerUntouched) {
  ASSERT_TRUE(mirvex::test::PrivateDisplay::Use("1700x1100x24"));
  // A grid of 600 x 600 values: its read takes long enough that the windows
  // are drawn meanwhile, as a user's survey grid does.
  TempDir dir;
  const std::string file = dir.File("survey.csv");
  std::string table = "FormatType,1\nsurvey\nheights\n";
  for (int x = 0; x < 600; ++x) table += "," + std::to_string(x);
  for (int y = 0; y < 600; ++y) {
    table += "\n" + std::to_string(y);
    for (int x = 0; x < 600; ++x) table += "," + std::to_string((x * 7 + y * 13) % 100);
  }
  mirvex::test::WriteBytes(file, table + "\n");
  const int needData[] = {32984, 32990, 33018, 33020, 33024, 33034};
  for (const bool byLink : {false, true}) {
    SCOPED_TRACE(byLink ? "link request" : "open dialog");
    mirvex::test::IniTestFolders folders;
    WriteLocalizationType(Language::English);
    mirvex::test::ChosenFileDialog dialogs(file);
    RunningProgram program({});
    ASSERT_TRUE(program.Started());
    ASSERT_EQ(RunningProgram::Documents().size(), 1u);
    CMirvexPlusDoc* doc = RunningProgram::Documents()[0];
    ASSERT_TRUE(program.PumpUntil([&] { return doc->GetDrawView() && doc->GetDrawView()->IsSettled(); }));
    ASSERT_TRUE(ResizeFrame(program, wxSize(1600, 900)));
    const std::string shot = "ribbon_after_open.png";
    for (int number : needData)
      EXPECT_GT(Darkest(mirvex::test::ScreenPixels(shot, HomeButtonLabel(number))), 100) << number << " before";
    // The pointer rests on the graph from now on.
    const wxPoint centre = doc->GetDrawView()->GetScreenRect().GetPosition() + doc->GetDrawView()->GetSize() / 2;
    const std::string window = mirvex::test::MainWindowId();
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(mirvex::test::Xdo("mousemove " + std::to_string(centre.x) + " " + std::to_string(centre.y) +
                                  " windowfocus --sync " + window));
    RunMainLoop(std::chrono::milliseconds(300));
    std::thread link;
    std::atomic<bool> answered{false};
    if (byLink)
      link = std::thread([&] { answered = LinkRequest(CmdReadData, file); });
    else
      ASSERT_TRUE(mirvex::test::Xdo("key ctrl+o"));
    const auto end = std::chrono::steady_clock::now() + mirvex::test::kStateWait;
    while (doc->GetCore().GetDataCount() == 0 && std::chrono::steady_clock::now() < end)
      RunMainLoop(std::chrono::milliseconds(20));
    RunMainLoop(std::chrono::milliseconds(1000));
    if (link.joinable()) {
      link.join();
      EXPECT_TRUE(answered);
    }
    ASSERT_EQ(doc->GetCore().GetDataCount(), 1);
    EXPECT_TRUE(dialogs.Boxes.empty());
    const int open = Darkest(mirvex::test::ScreenPixels(shot, HomeButtonLabel(32979)));
    EXPECT_LT(open, 80);
    for (int number : needData)
      EXPECT_LT(Darkest(mirvex::test::ScreenPixels(shot, HomeButtonLabel(number))), open + 20) << number;
  }
}

}  // namespace

namespace {

// List Display, Display Left And Right and the image sequence's folder
// dialog (shown, then closed with Escape) leave the console as clean as the
// start left it, in both languages on a 1366x768 screen: no complaint of the
// toolkit.
TEST(MainFrame, ListsTilesAndTheFolderDialogLeaveTheConsoleClean) {
  ASSERT_TRUE(mirvex::test::PrivateDisplay::Use("1366x768x24"));
  for (const Language language : {Language::English, Language::Japanese}) {
    SCOPED_TRACE(static_cast<int>(language));
    mirvex::test::IniTestFolders folders;
    WriteLocalizationType(language);
    TempDir dir;
    mirvex::test::StandardErrorCapture errors(dir.File("stderr.txt"));
    RunningProgram program({DataPath("csv/ft1_header.csv")});
    CMirvexPlusDoc* doc = DrawnWindow(program, 1);
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(SendNumber(32977));  // New Window
    ASSERT_TRUE(program.PumpUntil([] { return RunningProgram::Documents().size() == 2; }));
    ASSERT_TRUE(program.PumpUntil([] { return RunningProgram::Documents()[1]->GetDrawView()->IsSettled(); }));
    CMirvexPlusDoc* second = RunningProgram::Documents()[1];
    FrameOf(doc)->Activate();
    ASSERT_TRUE(program.PumpUntil([&] { return GetMainFrame()->GetActiveChild() == FrameOf(doc); }));
    ASSERT_TRUE(RunningProgram::HandleAll());
    ASSERT_TRUE(RunningProgram::SendMenuCommand(ID_SELECT_LIST_DISPLAY_JP));
    CGraphSelectInformationDialog* list = doc->GetDrawView()->GetPointListDialog();
    ASSERT_TRUE(program.PumpUntil([&] { return list->HasWindow() && list->GetWindow()->IsShownOnScreen(); }))
        << "the list is not on the screen";
    ASSERT_TRUE(RunningProgram::HandleAll());
    ASSERT_TRUE(RunningProgram::SendMenuCommand(ID_WINDOW_TILE_VERT));
    // Side by side on the screen.
    ASSERT_TRUE(program.PumpUntil([&] {
      const std::vector<wxRect> rects = ViewRects({doc, second});
      return doc->GetDrawView()->IsShownOnScreen() && second->GetDrawView()->IsShownOnScreen() &&
             (rects[0].GetRight() < rects[1].x || rects[1].GetRight() < rects[0].x);
    })) << "the windows are not side by side";
    ASSERT_TRUE(RunningProgram::HandleAll());
    FrameOf(doc)->Activate();
    ASSERT_TRUE(program.PumpUntil([&] { return GetMainFrame()->GetActiveChild() == FrameOf(doc); }));
    ASSERT_TRUE(RunningProgram::HandleAll());
    // The folder dialog shows as it is and is closed by the user's Escape,
    // pressed once the chooser shows its folder and holds the keyboard (a
    // key before is lost); a dialog still open after the harness's limit is
    // cancelled.
    class Escaped : public wxModalDialogHook {
     public:
      Escaped() { Register(); }
      ~Escaped() override { Unregister(); }
      int Shown = 0;
      std::string Missed;  // what a dialog cancelled at the limit waited for

     protected:
      int Enter(wxDialog* dialog) override {
        auto* folders = dynamic_cast<wxDirDialogBase*>(dialog);
        if (!folders) return wxID_CANCEL;
        ++Shown;
        const std::string title = folders->GetMessage().utf8_string();  // the chooser's window title
        focused_ = false;
        poll_.Bind(wxEVT_TIMER, [this, dialog, title](wxTimerEvent&) {
          if (!focused_ && mirvex::test::ChooserShowsAFolder(*dialog)) {
            focused_ = true;
            mirvex::test::XdoOnceShown(title);
          } else if (focused_ && mirvex::test::HoldsTheKeyboard(*dialog)) {
            poll_.Stop();
            mirvex::test::Xdo("key Escape");
          }
        });
        poll_.Start(50);
        cancel_.Bind(wxEVT_TIMER, [this, dialog](wxTimerEvent&) {
          Missed = !focused_                                   ? "the chooser never showed a folder"
                   : !mirvex::test::HoldsTheKeyboard(*dialog) ? "the chooser never held the keyboard"
                                                               : "the chooser stayed after the Escape";
          dialog->EndModal(wxID_CANCEL);
        });
        cancel_.StartOnce(static_cast<int>(std::chrono::milliseconds(2 * mirvex::test::kStateWait).count()) - 5000);
        return wxID_NONE;
      }
      void Exit(wxDialog*) override {
        poll_.Stop();
        cancel_.Stop();
      }

     private:
      bool focused_ = false;  // the chooser given the keyboard
      wxTimer poll_;
      wxTimer cancel_;
    } folderDialog;
    ASSERT_TRUE(RunningProgram::SendMenuCommand(ID_ANIMATION_SAVE_IMAGE));
    ASSERT_TRUE(RunningProgram::HandleAll());
    EXPECT_EQ(folderDialog.Shown, 1);
    EXPECT_EQ(folderDialog.Missed, "");
    for (const std::string& line : mirvex::test::ToolkitComplaints(errors.Text())) ADD_FAILURE() << line;
  }
}

}  // namespace

namespace {

// The screen rectangle of the Home page's button `number`, whole.
wxRect HomeButton(int number) {
  for (wxWindow* panel : GetMainFrame()->GetRibbonBar()->GetPage(0)->GetChildren())
    for (wxWindow* child : panel->GetChildren())
      if (auto* bar = dynamic_cast<wxRibbonButtonBar*>(child); bar && bar->GetItemById(CommandNumber(number))) {
        const wxRect b = bar->GetItemRect(CommandNumber(number));
        return wxRect(bar->ClientToScreen(b.GetPosition()), b.GetSize());
      }
  return wxRect();
}

// Save Image clicked on the ribbon, its chooser closed with Escape after
// the pointer went over the graph: the button is drawn as before the
// pointer came, not left highlighted.
TEST(MainFrame, ARibbonButtonIsNotLeftHighlightedAfterItsDialog) {
  WideEnglishProgram wide;
  CMirvexPlusDoc* doc = wide.Doc;
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(RunningProgram::HandleAll());
  const wxRect button = HomeButton(32990);
  ASSERT_FALSE(button.IsEmpty());
  const wxPoint graph = doc->GetDrawView()->GetScreenRect().GetPosition() + doc->GetDrawView()->GetSize() / 2;
  const std::string onGraph = std::to_string(graph.x) + " " + std::to_string(graph.y);
  ASSERT_TRUE(mirvex::test::Xdo("mousemove " + onGraph));
  RunMainLoop(std::chrono::milliseconds(300));
  const std::string shot = "ribbon_button.png";
  const std::vector<uint8_t> before = mirvex::test::ScreenPixels(shot, button);
  ASSERT_FALSE(before.empty());
  // The chooser shows as it is; once it is up the pointer leaves for the
  // graph and Escape closes it.
  class Escaped : public wxModalDialogHook {
   public:
    explicit Escaped(std::string away) : away_(std::move(away)) { Register(); }
    ~Escaped() override { Unregister(); }
    bool Closed = false;

   protected:
    int Enter(wxDialog* dialog) override {
      if (!dynamic_cast<wxFileDialogBase*>(dialog)) return wxID_CANCEL;
      const std::string find = "xdotool search --sync --onlyvisible --name '^" + dialog->GetTitle().utf8_string() + "$'";
      mirvex::test::XdoInBackground("w=$(timeout 30 " + find + " | head -1); xdotool mousemove " + away_ +
                                    " windowfocus --sync $w key Escape");
      return wxID_NONE;
    }
    void Exit(wxDialog*) override { Closed = true; }

   private:
    std::string away_;
  } dialog(onGraph);
  const wxPoint centre = button.GetPosition() + button.GetSize() / 2;
  ASSERT_TRUE(mirvex::test::Xdo("mousemove " + std::to_string(centre.x) + " " + std::to_string(centre.y)));
  RunMainLoop(std::chrono::milliseconds(300));
  ASSERT_TRUE(mirvex::test::Xdo("click 1"));
  const auto end = std::chrono::steady_clock::now() + mirvex::test::kStateWait;
  while (!dialog.Closed && std::chrono::steady_clock::now() < end) RunMainLoop(std::chrono::milliseconds(20));
  ASSERT_TRUE(dialog.Closed);
  RunMainLoop(std::chrono::milliseconds(500));
  EXPECT_EQ(mirvex::test::ScreenPixels(shot, button), before);
}

}  // namespace
