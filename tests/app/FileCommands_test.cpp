// The file commands of a graph window, driven by menu commands with the
// dialogs answered by a script: what each writes is read back by other
// tools (PIL, python's csv, meshio, ezdxf) or by the program's own reader
// for a save, open, save round trip; the dialogs' state in the INI file is
// read back by python's configparser.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtk/gtk.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/dirdlg.h>
#include <wx/timer.h>
#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include <gtest/gtest.h>

#include "app/CommandIds.h"
#include "app/FileDialogState.h"
#include "app/FileListTreeView.h"
#include "app/MainFrame.h"
#include "app/MirvexPlusApp.h"
#include "app/MirvexPlusDoc.h"
#include "app/MirvexPlusDrawView.h"
#include "core/CGraphDrawCore.h"
#include "files/CIniFile.h"
#include "files/SystemIniSettings.h"
#include "ChosenFileDialog.h"
#include "ExportReader.h"
#include "PickedSaveType.h"
#include "ProgramHarness.h"
#include "TestSupport.h"
#include "ViewSession.h"

namespace {

namespace fs = std::filesystem;
using mirvex::test::DataPath;
using mirvex::test::MessageBoxRecorder;
using mirvex::test::ReadBytes;
using mirvex::test::ReadWithTools;
using mirvex::test::RunningProgram;
using mirvex::test::TempDir;
using mirvex::test::ViewSession;
using mirvex::test::WriteBytes;

// Answers the document's questions from queues and keeps what was asked.
class ScriptedPrompts : public DocumentPrompts {
 public:
  ScriptedPrompts() { Install(this); }
  ~ScriptedPrompts() override { Install(nullptr); }

  // An answer of the file dialog: a cancel when none is queued.
  void QueueFile(const std::string& path, int filterIndex) { QueueFiles({path}, filterIndex); }
  void QueueFiles(const std::vector<std::string>& paths, int filterIndex) {
    FileDialogAnswer answer;
    answer.Ok = true;
    answer.Paths = paths;
    answer.FilterIndex = filterIndex;
    files_.push_back(answer);
  }
  // A cancel of the file dialog with `filterIndex` shown.
  void QueueCancel(int filterIndex) {
    FileDialogAnswer answer;
    answer.FilterIndex = filterIndex;
    files_.push_back(answer);
  }
  std::deque<int> Graphs;   // graph choices; a cancel when empty
  std::deque<bool> YesNo;   // questions; no when empty
  std::vector<FileDialogRequest> Requests;
  std::vector<FileDialogStart> Starts;
  std::vector<std::vector<std::string>> GraphLists;
  std::vector<std::string> Captions, Questions, Infos, Warnings;

  FileDialogAnswer AskFile(wxWindow*, const FileDialogRequest& request, const FileDialogStart& start) override {
    Requests.push_back(request);
    Starts.push_back(start);
    FileDialogAnswer answer;
    answer.FilterIndex = start.FilterIndex;
    if (!files_.empty()) {
      answer = files_.front();
      files_.pop_front();
    }
    return answer;
  }
  int SelectGraph(wxWindow*, const std::string& caption, const std::vector<std::string>& names) override {
    Captions.push_back(caption);
    GraphLists.push_back(names);
    if (Graphs.empty()) return -1;
    const int choice = Graphs.front();
    Graphs.pop_front();
    return choice;
  }
  bool AskYesNo(wxWindow*, const std::string& text) override {
    Questions.push_back(text);
    if (YesNo.empty()) return false;
    const bool yes = YesNo.front();
    YesNo.pop_front();
    return yes;
  }
  void Inform(wxWindow*, const std::string& text) override { Infos.push_back(text); }
  void Warn(wxWindow*, const std::string& text) override { Warnings.push_back(text); }

 private:
  std::deque<FileDialogAnswer> files_;
};

// Section and key of the per-user INI file as python's configparser reads it.
std::string IniValue(const std::string& section, const std::string& key) {
  const std::string command =
      "/usr/bin/python3 -c \"import configparser,sys; c=configparser.ConfigParser(strict=False, "
      "interpolation=None); c.optionxform=str; c.read(sys.argv[1], encoding='utf-8'); "
      "print(c.get(sys.argv[2], sys.argv[3], fallback='(none)'))\" '" +
      CIniFile().GetPath() + "' '" + section + "' '" + key + "'";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Save: six kinds for meshes, three for points; the filter entry decides the
// extension and the form; a text document saves again to the same bytes
// after it was opened; a written file enters the recent files.
TEST(FileCommands, SaveWritesTheWholeGraphInTheKindOfTheFilter) {
  SKIP_WITHOUT_EXPORT_READERS();
  TempDir dir;
  ViewSession s(DataPath("stl/cube_ascii.stl"));
  ASSERT_TRUE(s.Ready());
  MessageBoxRecorder boxes;
  ScriptedPrompts prompts;
  CGraphDrawCore& core = s.Doc().GetCore();

  prompts.QueueFile(dir.File("graph"), 1);          // text document
  prompts.QueueFile(dir.File("graph b.txt"), 2);    // binary document under .Mirvex
  prompts.QueueFile(dir.File("グラフ.stl"), 4);
  prompts.QueueFile(dir.File("graph.dxf"), 5);
  prompts.QueueFile(dir.File("graph.obj"), 6);
  prompts.QueueFile(dir.File("graph.xyz"), 3);
  for (int i = 0; i < 6; ++i) RunningProgram::SendMenuCommand(ID_FILE_SAVE_EN);
  ASSERT_EQ(prompts.Requests.size(), 6u);
  EXPECT_EQ(prompts.Requests[0].Key, "SaveGraphAll");
  EXPECT_EQ(prompts.Requests[0].Filter.size(), 12u);
  EXPECT_EQ(prompts.Requests[0].Filter[2], "Mirvex Binary File (*.Mirvex)");
  EXPECT_TRUE(prompts.Warnings.empty()) << Lines(prompts.Warnings);

  const std::string text = ReadBytes(dir.File("graph.Mirvex"));
  EXPECT_NE(text.find("#GraphData"), std::string::npos);
  EXPECT_EQ(ReadBytes(dir.File("graph b.Mirvex")).rfind("Mirvex Binary", 0), 0u);
  EXPECT_FALSE(fs::exists(dir.File("graph b.txt")));
  EXPECT_EQ(ReadWithTools("stl", dir.File("グラフ.stl")).size(), 12u);
  size_t faces = 0;
  for (const std::string& line : ReadWithTools("dxf", dir.File("graph.dxf"))) faces += line.rfind("3DFACE", 0) == 0;
  EXPECT_EQ(faces, 12u);
  EXPECT_EQ(ReadWithTools("obj", dir.File("graph.obj"))[0], "points 8");
  EXPECT_EQ(ReadWithTools("xyz", dir.File("graph.xyz"))[0], "rows 8");
  EXPECT_EQ(core.DocumentPath, dir.File("graph.xyz"));
  EXPECT_EQ(GetMirvexApp()->GetRecentFiles()->GetHistoryFile(0).utf8_string(), dir.File("graph.xyz"));

  // The text document opened and saved again: the same bytes.
  ASSERT_TRUE(s.View().ReadDataFile(dir.File("graph.Mirvex"), true));
  s.View().RebuildGraph();
  prompts.QueueFile(dir.File("again.Mirvex"), 1);
  RunningProgram::SendMenuCommand(ID_FILE_SAVE_JP);
  EXPECT_EQ(ReadBytes(dir.File("again.Mirvex")), text);
  // And the binary document, once opened (its first open fills in the
  // legend's tolerance range, which the first load of a file leaves at 0).
  for (const char* name : {"again b.Mirvex", "third b.Mirvex"}) {
    ASSERT_TRUE(s.View().ReadDataFile(dir.File(name[0] == 'a' ? "graph b.Mirvex" : "again b.Mirvex"), true));
    s.View().RebuildGraph();
    prompts.QueueFile(dir.File(name), 2);
    RunningProgram::SendMenuCommand(ID_FILE_SAVE_JP);
  }
  EXPECT_EQ(ReadBytes(dir.File("third b.Mirvex")), ReadBytes(dir.File("again b.Mirvex")));

  // A symlink: the file it names is replaced, the link stays.
  const std::string real = dir.File("real.xyz"), link = dir.File("link.xyz");
  WriteBytes(real, "old");
  fs::create_symlink(real, link);
  prompts.QueueFile(link, 3);
  RunningProgram::SendMenuCommand(ID_FILE_SAVE_JP);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadWithTools("xyz", real)[0], "rows 8");

  // Points only: the document kinds and xyz.
  const std::string points = dir.File("points.xyz");
  WriteBytes(points, "0 0 0\n1 0 1\n0 1 2\n");
  ASSERT_TRUE(s.View().ReadDataFile(points, false));
  RunningProgram::SendMenuCommand(ID_FILE_SAVE_JP);  // cancelled
  EXPECT_EQ(prompts.Requests.back().Filter.size(), 6u);
  // The state: the filter the cancelled dialog showed, the folder of the
  // last file written.
  EXPECT_EQ(IniValue("SaveGraphAll", "FilterIndex"), "3");
  EXPECT_EQ(IniValue("SaveGraphAll", "InitialDir"), dir.Path() + "/");
  RunningProgram::SendMenuCommand(ID_FILE_SAVE_JP);
  EXPECT_EQ(prompts.Starts.back().Folder, dir.Path() + "/");
}

// A failed save says why, keeps the old file and stores the nearest folder
// that exists; an extension given after the overwrite question asks again
// before it replaces another file.
TEST(FileCommands, FailedSavesAndChangedNamesAskAndKeepFiles) {
  TempDir dir;
  ViewSession s(DataPath("csv/ft3_grid.csv"));
  ASSERT_TRUE(s.Ready());
  MessageBoxRecorder boxes;
  ScriptedPrompts prompts;

  prompts.QueueFile(dir.File("gone/deeper/graph.Mirvex"), 1);
  RunningProgram::SendMenuCommand(ID_FILE_SAVE_JP);
  ASSERT_EQ(prompts.Warnings.size(), 1u);
  EXPECT_EQ(prompts.Warnings[0].rfind("Save Error\n", 0), 0u) << prompts.Warnings[0];
  EXPECT_NE(prompts.Warnings[0].find("graph.Mirvex"), std::string::npos);
  EXPECT_EQ(IniValue("SaveGraphAll", "InitialDir"), dir.Path() + "/");

  // "picture" typed with the JPEG entry would replace picture.jpeg.
  const std::string old = dir.File("picture.jpeg");
  WriteBytes(old, "old");
  prompts.QueueFile(dir.File("picture"), 2);
  RunningProgram::SendMenuCommand(ID_FILE_SAVE_IMAGE_JP);
  ASSERT_EQ(prompts.Questions.size(), 1u);
  EXPECT_NE(prompts.Questions[0].find("picture.jpeg"), std::string::npos);
  EXPECT_EQ(ReadBytes(old), "old");
  prompts.YesNo = {true};
  prompts.QueueFile(dir.File("picture"), 2);
  RunningProgram::SendMenuCommand(ID_FILE_SAVE_IMAGE_JP);
  EXPECT_NE(ReadBytes(old), "old");
  EXPECT_EQ(prompts.Questions.size(), 2u);
  // The typed name is the file: the dialog asked already.
  prompts.QueueFile(old, 2);
  RunningProgram::SendMenuCommand(ID_FILE_SAVE_IMAGE_JP);
  EXPECT_EQ(prompts.Questions.size(), 2u);

  // A folder under the chosen name: "Save Error" with the reason.
  fs::create_directory(dir.File("taken.xyz"));
  prompts.QueueFile(dir.File("taken.xyz"), 3);
  RunningProgram::SendMenuCommand(ID_FILE_SAVE_JP);
  ASSERT_EQ(prompts.Warnings.size(), 2u);
  // The system's reason in the interface's language, as the C library's
  // catalog words it ("Is a directory").
  EXPECT_NE(prompts.Warnings[1].find(": ディレクトリです"), std::string::npos) << prompts.Warnings[1];
  EXPECT_EQ(prompts.Warnings[1].find('?'), std::string::npos) << prompts.Warnings[1];
  EXPECT_TRUE(fs::is_directory(dir.File("taken.xyz")));

  // A folder the user may not write: the old file stays (root writes
  // anywhere).
  if (::geteuid() == 0) return;
  const std::string locked = dir.File("locked");
  fs::create_directory(locked);
  WriteBytes(locked + "/graph.xyz", "keep");
  ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
  prompts.QueueFile(locked + "/graph.xyz", 3);
  RunningProgram::SendMenuCommand(ID_FILE_SAVE_JP);
  EXPECT_EQ(ReadBytes(locked + "/graph.xyz"), "keep");
  EXPECT_EQ(prompts.Warnings.size(), 3u);
  ::chmod(locked.c_str(), 0755);
}

// Save Image: the extension of the filter entry ("jpeg" and "tiff" in full),
// the view's size, read by PIL.
TEST(FileCommands, SaveImageWritesTheViewInTheFormatOfTheEntry) {
  SKIP_WITHOUT_EXPORT_READERS();
  TempDir dir;
  ViewSession s(DataPath("csv/ft3_grid.csv"));
  ASSERT_TRUE(s.Ready());
  MessageBoxRecorder boxes;
  ScriptedPrompts prompts;
  const wxSize size = s.View().GetClientSize();
  const struct {
    const char* typed;
    int entry;
    const char* written;
    const char* format;
  } cases[] = {{"a", 1, "a.png", "PNG"},          {"b", 2, "b.jpeg", "JPEG"}, {"c.gif", 3, "c.gif", "GIF"},
               {"d.txt", 4, "d.bmp", "BMP"},       {"e", 5, "e.tiff", "TIFF"},
               // A typed extension of a written format wins over the entry.
               {"pic2.jpg", 1, "pic2.jpg", "JPEG"}, {"f.png", 3, "f.png", "PNG"}, {"g.TIF", 2, "g.TIF", "TIFF"}};
  std::vector<std::string> written;
  for (const auto& c : cases) {
    prompts.QueueFile(dir.File(c.typed), c.entry);
    RunningProgram::SendMenuCommand(ID_FILE_SAVE_IMAGE_EN);
    written.push_back(dir.File(c.written));
  }
  // One start of PIL reads them all: two lines a picture.
  const std::vector<std::string> seen = ReadWithTools("image", written);
  ASSERT_EQ(seen.size(), 2 * written.size()) << Lines(seen);
  for (size_t i = 0; i < written.size(); ++i)
    EXPECT_EQ(seen[2 * i], std::string(cases[i].format) + " " + std::to_string(size.x) + " " + std::to_string(size.y))
        << cases[i].written;
  EXPECT_EQ(prompts.Requests[0].Title, "画像の保存");
  EXPECT_EQ(IniValue("SaveImage", "FilterIndex"), "2");
  EXPECT_TRUE(prompts.Warnings.empty()) << Lines(prompts.Warnings);
}

// Save one data set: the graph choice with two data sets, the default name
// from the file, the table with its settings as python's csv reads it, and
// the data set read from there afterwards.
TEST(FileCommands, SaveGraphDataWritesTheChosenDataSet) {
  SKIP_WITHOUT_EXPORT_READERS();
  TempDir dir;
  const std::string second = dir.File("run.2024.stl");
  fs::copy_file(DataPath("stl/cube_ascii.stl"), second);
  ViewSession s(DataPath("csv/ft3_grid.csv"));
  ASSERT_TRUE(s.Ready());
  MessageBoxRecorder boxes;
  ScriptedPrompts prompts;
  CGraphDrawCore& core = s.Doc().GetCore();

  // One data set: no choice.
  prompts.QueueFile(dir.File("grid"), 1);
  RunningProgram::SendMenuCommand(ID_FILE_SAVE_SHAPE_DATA);
  EXPECT_TRUE(prompts.Captions.empty());
  EXPECT_EQ(prompts.Requests[0].DefaultName, "ft3_grid.csv");
  EXPECT_EQ(prompts.Requests[0].Filter.size(), 10u);
  const std::vector<std::string> rows = ReadWithTools("csv", dir.File("grid.csv"));
  ASSERT_GT(rows.size(), 2u);
  EXPECT_EQ(rows[1].rfind("FormatType,3", 0), 0u) << rows[1];
  EXPECT_EQ(core.GetDataAt(0)->Data.GetFilePath(), dir.File("grid.csv"));

  ASSERT_TRUE(s.View().ReadDataFile(second, false));
  prompts.Graphs = {1};
  prompts.QueueFile(dir.File("cube"), 3);
  RunningProgram::SendMenuCommand(ID_FILE_SAVE_SHAPE_DATA);
  ASSERT_EQ(prompts.Captions.size(), 1u);
  EXPECT_EQ(prompts.Captions[0], "グラフの保存");
  ASSERT_EQ(prompts.GraphLists[0].size(), 2u);
  EXPECT_EQ(prompts.Requests[1].DefaultName, "run.csv");
  EXPECT_EQ(ReadWithTools("stl", dir.File("cube.stl")).size(), 12u);
  // Cancelled choice: no dialog.
  RunningProgram::SendMenuCommand(ID_FILE_SAVE_SHAPE_DATA);
  EXPECT_EQ(prompts.Requests.size(), 2u);
  EXPECT_TRUE(prompts.Warnings.empty()) << Lines(prompts.Warnings);
}

// Settings files: the binary and the text form by the entry, both opened
// again; the text form saves again to the same bytes; the graph choice
// comes first and its cancel shows no file dialog.
TEST(FileCommands, SettingsFilesSaveAndOpenForAllOrOneDataSet) {
  TempDir dir;
  ViewSession s(DataPath("csv/ft3_grid.csv"));
  ASSERT_TRUE(s.Ready());
  MessageBoxRecorder boxes;
  ScriptedPrompts prompts;
  CGraphDrawCore& core = s.Doc().GetCore();

  prompts.Graphs = {0, 1};
  prompts.QueueFile(dir.File("look"), 1);
  prompts.QueueFile(dir.File("look one"), 2);
  RunningProgram::SendMenuCommand(ID_SETTING_FILE_SAVE_JP);
  RunningProgram::SendMenuCommand(ID_SETTING_FILE_SAVE_EN);
  ASSERT_EQ(prompts.GraphLists.size(), 2u);
  EXPECT_EQ(prompts.GraphLists[0][0], "[すべてのグラフ]");
  EXPECT_EQ(prompts.Captions[0], "設定ファイルの保存");
  EXPECT_EQ(ReadBytes(dir.File("look.MirvexSetting")).rfind("Mirvex Setting Binary", 0), 0u);
  EXPECT_FALSE(fs::exists(dir.File("look")));
  const std::string text = ReadBytes(dir.File("look one.txt"));
  EXPECT_NE(text.find("[GraphDraw]\r\n"), std::string::npos);
  EXPECT_EQ(IniValue("Setting", "FilterIndex"), "2");

  // Open: the file dialog keeps no filter of its own.
  core.BackColor[0] = 0.25;
  prompts.Graphs = {0, 1};
  prompts.QueueFile(dir.File("look.MirvexSetting"), 1);
  prompts.QueueFile(dir.File("look one.txt"), 1);
  RunningProgram::SendMenuCommand(ID_SETTING_FILE_OPEN_JP);
  EXPECT_NE(core.BackColor[0], 0.25);
  RunningProgram::SendMenuCommand(ID_SETTING_FILE_OPEN_JP);
  EXPECT_EQ(prompts.Starts.back().FilterIndex, 1);
  EXPECT_FALSE(prompts.Requests.back().WithFilterIndex);
  EXPECT_TRUE(prompts.Warnings.empty()) << Lines(prompts.Warnings);
  // Opened once, the text saves again to the same bytes (the first open
  // fills in what a new graph leaves at zero: the tolerance range).
  prompts.Graphs = {1, 1, 1};
  prompts.QueueFile(dir.File("again.txt"), 2);
  prompts.QueueFile(dir.File("again.txt"), 1);
  prompts.QueueFile(dir.File("third.txt"), 2);
  RunningProgram::SendMenuCommand(ID_SETTING_FILE_SAVE_JP);
  RunningProgram::SendMenuCommand(ID_SETTING_FILE_OPEN_JP);
  RunningProgram::SendMenuCommand(ID_SETTING_FILE_SAVE_JP);
  EXPECT_EQ(ReadBytes(dir.File("third.txt")), ReadBytes(dir.File("again.txt")));

  // A cancelled choice: no file dialog; a file that cannot be applied.
  const size_t dialogs = prompts.Requests.size();
  RunningProgram::SendMenuCommand(ID_SETTING_FILE_OPEN_JP);
  EXPECT_EQ(prompts.Requests.size(), dialogs);
  WriteBytes(dir.File("bad.txt"), "[Window]\r\nBackColor=x y z\r\n");
  prompts.Graphs = {0};
  prompts.QueueFile(dir.File("bad.txt"), 1);
  const size_t shown = boxes.Texts.size();
  RunningProgram::SendMenuCommand(ID_SETTING_FILE_OPEN_JP);
  // One box, with the reader's reason.
  EXPECT_TRUE(prompts.Warnings.empty()) << Lines(prompts.Warnings);
  ASSERT_EQ(boxes.Texts.size(), shown + 1);
  EXPECT_NE(boxes.Texts.back().find("BackColor"), std::string::npos) << boxes.Texts.back();
  // A NUL in a value is shown escaped, and the reason reaches its end.
  WriteBytes(dir.File("nul.txt"), std::string("[GraphPoint]\r\nPointSize=9\0\r\n", 28));
  prompts.Graphs = {0};
  prompts.QueueFile(dir.File("nul.txt"), 1);
  RunningProgram::SendMenuCommand(ID_SETTING_FILE_OPEN_JP);
  ASSERT_EQ(boxes.Texts.size(), shown + 2);
  EXPECT_EQ(boxes.Texts.back(), "設定ファイルを読めません: " + dir.File("nul.txt") +
                                    ": [GraphPoint]のPointSizeの値 \"9\\x00\" (2行目) を変換できません");
  EXPECT_EQ(core.GetDataCount(), 1);
}

// Default settings: the message only when the file was written, "Save
// Error" otherwise; the same for the reset.
TEST(FileCommands, DefaultSettingsSayWhatHappened) {
  ViewSession s(DataPath("csv/ft3_grid.csv"));
  ASSERT_TRUE(s.Ready());
  MessageBoxRecorder boxes;
  ScriptedPrompts prompts;
  CGraphDrawCore& core = s.Doc().GetCore();
  const std::string path = core.DefaultSettingPath;
  ASSERT_FALSE(path.empty());

  RunningProgram::SendMenuCommand(ID_DEFAULT_SETTING_SAVE_JP);
  ASSERT_EQ(prompts.Infos.size(), 1u);
  EXPECT_EQ(prompts.Infos[0], "現在の設定を次回の起動時やファイル読み込み時のデフォルト設定にしました。");
  EXPECT_NE(ReadBytes(path).find("[ShapeData]"), std::string::npos);
  RunningProgram::SendMenuCommand(ID_DEFAULT_SETTING_RESET_EN);
  ASSERT_EQ(prompts.Infos.size(), 2u);
  EXPECT_EQ(prompts.Infos[1], "デフォルト設定をリセットしました。");
  EXPECT_EQ(ReadBytes(path), "");

  // The folder of the default file is gone.
  core.DefaultSettingPath = path + ".missing/DefaultSetting.txt";
  RunningProgram::SendMenuCommand(ID_DEFAULT_SETTING_SAVE_EN);
  RunningProgram::SendMenuCommand(ID_DEFAULT_SETTING_RESET_JP);
  EXPECT_EQ(prompts.Infos.size(), 2u);
  ASSERT_EQ(prompts.Warnings.size(), 2u);
  EXPECT_EQ(prompts.Warnings[0].rfind("Save Error", 0), 0u);
  EXPECT_EQ(prompts.Warnings[1].rfind("Save Error", 0), 0u);
  EXPECT_TRUE(core.DefaultGraphSettings.Empty());
}

// Initialise asks first; a re-read that fails says so and keeps the graph
// drawn, with the watch timer running again, and the data tree is filled
// again after the box, not before.
TEST(FileCommands, InitializeAsksAndAFailedReloadKeepsTheGraph) {
  TempDir dir;
  const std::string file = dir.File("data.csv");
  fs::copy_file(DataPath("csv/ft3_grid.csv"), file);
  ViewSession s(file, [] { CIniFile().WriteBool("System", "ReReadFileUpdateFlg", true); });
  ASSERT_TRUE(s.Ready());
  MessageBoxRecorder boxes;
  ScriptedPrompts prompts;
  CGraphDrawCore& core = s.Doc().GetCore();

  // A mark on the data set's row that only a refill of the tree removes.
  wxTreeCtrl& tree = *s.Doc().GetFileListTree()->GetTree();
  auto dataRow = [&] {
    FileListTreeModel& model = *s.Doc().GetFileListTree()->GetModel();
    return s.Doc().GetFileListTree()->TreeItemOf(model.FindItem(kTreeData, 0));
  };
  const wxString name = tree.GetItemText(dataRow());
  tree.SetItemText(dataRow(), "(mark)");
  std::vector<std::string> rowAtBox;
  boxes.OnEnter = [&] { rowAtBox.push_back(tree.GetItemText(dataRow()).utf8_string()); };
  WriteBytes(file, "not a table\n");
  RunningProgram::SendMenuCommand(ID_FILE_RELOAD_JP);
  // One box, with the reader's reason; the data tree is refilled after it.
  EXPECT_TRUE(prompts.Warnings.empty()) << Lines(prompts.Warnings);
  ASSERT_EQ(boxes.Texts.size(), 1u);
  EXPECT_NE(boxes.Texts[0].find("data.csv"), std::string::npos) << boxes.Texts[0];
  ASSERT_EQ(rowAtBox.size(), 1u);
  EXPECT_EQ(rowAtBox.back(), "(mark)");
  EXPECT_EQ(tree.GetItemText(dataRow()), name);
  boxes.OnEnter = nullptr;
  EXPECT_EQ(core.GetDataCount(), 1);
  EXPECT_EQ(s.View().GetTimerKind(), 2);

  RunningProgram::SendMenuCommand(ID_FILE_INITIALIZE_JP);
  ASSERT_EQ(prompts.Questions.size(), 1u);
  EXPECT_EQ(prompts.Questions[0], "初期化をしますか？");
  EXPECT_EQ(core.GetDataCount(), 1);
  prompts.YesNo = {true};
  RunningProgram::SendMenuCommand(ID_FILE_INITIALIZE_EN);
  EXPECT_EQ(core.GetDataCount(), 0);
}

// The web-page command hands the program's own address to the desktop's
// browser (a stand-in xdg-open that notes what it was given); without any
// browser it says "Download Error".
TEST(FileCommands, WebPageCommandOpensTheProductPageInTheBrowser) {
  TempDir dir;
  const std::string bin = dir.File("bin"), none = dir.File("none"), opened = dir.File("opened.txt");
  fs::create_directories(bin);
  fs::create_directories(none);
  WriteBytes(bin + "/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + opened + "'\n");
  fs::permissions(bin + "/xdg-open", fs::perms::owner_all);
  ViewSession s(DataPath("csv/ft3_grid.csv"));
  ASSERT_TRUE(s.Ready());
  ScriptedPrompts prompts;
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  {
    mirvex::test::ScopedEnv browser("PATH", (bin + ":" + path).c_str());
    RunningProgram::SendMenuCommand(ID_OPEN_WEB_PAGE);
  }
  EXPECT_TRUE(s.Program().PumpUntil([&] { return ReadBytes(opened).find('\n') != std::string::npos; }));
  EXPECT_EQ(ReadBytes(opened), std::string(kProductPageAddress) + "\n");
  EXPECT_EQ(std::string(kProductPageAddress).rfind("https://", 0), 0u);
  EXPECT_TRUE(prompts.Warnings.empty());
  {
    mirvex::test::ScopedEnv noBrowser("PATH", none.c_str());
    RunningProgram::SendMenuCommand(ID_OPEN_WEB_PAGE);
  }
  EXPECT_EQ(prompts.Warnings, std::vector<std::string>{"Download Error"});
  EXPECT_EQ(ReadBytes(opened), std::string(kProductPageAddress) + "\n");
}

// The browser the web-page command starts gets the language environment the
// user started the program with (set, empty or unset), not the one the
// program sets for its own toolkit texts, which it keeps after the launch.
TEST(FileCommands, WebPageBrowserGetsTheUsersLanguageEnvironment) {
  struct Case {
    mirvex::Language language;  // the interface's
    const char* userLanguage;   // LANGUAGE at start, null: unset
    const char* userMessages;   // LC_MESSAGES at start
  };
  const Case cases[] = {
      {mirvex::Language::Japanese, nullptr, nullptr},
      {mirvex::Language::Japanese, "en_GB:en", "en_GB.UTF-8"},
      {mirvex::Language::English, "ja", "ja_JP.UTF-8"},
      {mirvex::Language::English, "", nullptr},
  };
  // A variable's value in `env`'s output, or "(unset)".
  auto valueIn = [](const std::string& env, const std::string& name) {
    std::istringstream lines(env);
    for (std::string line; std::getline(lines, line);)
      if (line.rfind(name + "=", 0) == 0) return line.substr(name.size() + 1);
    return std::string("(unset)");
  };
  auto text = [](const char* value) { return value ? std::string(value) : std::string("(unset)"); };
  for (const Case& c : cases) {
    SCOPED_TRACE(text(c.userLanguage) + " / " + text(c.userMessages));
    TempDir dir;
    const std::string bin = dir.File("bin"), seen = dir.File("env.txt");
    fs::create_directories(bin);
    WriteBytes(bin + "/xdg-open", "#!/bin/sh\nenv > '" + seen + ".part' && mv '" + seen + ".part' '" + seen + "'\n");
    fs::permissions(bin + "/xdg-open", fs::perms::owner_all);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    mirvex::test::ScopedEnv language("LANGUAGE", c.userLanguage);
    mirvex::test::ScopedEnv messages("LC_MESSAGES", c.userMessages);
    mirvex::test::ScopedEnv browser("PATH", (bin + ":" + path).c_str());
    ViewSession s(DataPath("csv/ft3_grid.csv"), [&] { WriteLocalizationType(c.language); });
    ASSERT_TRUE(s.Ready());
    ScriptedPrompts prompts;
    ASSERT_NE(std::getenv("LANGUAGE"), nullptr);
    const std::string own = std::getenv("LANGUAGE");
    EXPECT_NE(own, text(c.userLanguage));
    RunningProgram::SendMenuCommand(ID_OPEN_WEB_PAGE);
    ASSERT_TRUE(s.Program().PumpUntil([&] { return fs::exists(seen); }));
    const std::string env = ReadBytes(seen);
    EXPECT_EQ(valueIn(env, "LANGUAGE"), text(c.userLanguage));
    EXPECT_EQ(valueIn(env, "LC_MESSAGES"), text(c.userMessages));
    EXPECT_TRUE(prompts.Warnings.empty());
    ASSERT_NE(std::getenv("LANGUAGE"), nullptr);
    EXPECT_EQ(std::getenv("LANGUAGE"), own);
    EXPECT_EQ(text(std::getenv("LC_MESSAGES")), text(c.userMessages));
  }
}

// The open dialog and the video dialog keep their state after a success
// only (neither a cancel nor a failed open moves the open dialog's folder or
// filter); Open Settings File with no window opens one with the settings'
// data file.
TEST(FileCommands, OpenAndVideoDialogsKeepTheirStateAndSettingsOpenAWindow) {
  TempDir dir;
  const std::string look = dir.File("look.txt");
  {
    CGraphDrawCore core;
    ASSERT_TRUE(core.LoadDataFile(DataPath("csv/ft3_grid.csv"), nullptr, false));
    ASSERT_TRUE(core.SaveSettingFile(-1, look));
  }
  ViewSession s(DataPath("csv/ft3_grid.csv"));
  ASSERT_TRUE(s.Ready());
  MessageBoxRecorder boxes;
  ScriptedPrompts prompts;
  CGraphDrawCore& core = s.Doc().GetCore();

  prompts.QueueFile(DataPath("stl/cube_ascii.stl"), 5);
  RunningProgram::SendMenuCommand(ID_FILE_OPEN_ADD_EN);
  EXPECT_EQ(core.GetDataCount(), 2);
  EXPECT_EQ(prompts.Requests.back().Key, "OpenShapeData");
  EXPECT_EQ(IniValue("OpenShapeData", "FilterIndex"), "5");
  EXPECT_EQ(IniValue("OpenShapeData", "InitialDir"), DataPath("stl") + "/");
  WriteBytes(dir.File("broken.stl"), "solid nothing\nendsolid\n");
  prompts.QueueCancel(2);
  prompts.QueueFile(dir.File("broken.stl"), 3);
  for (int attempt = 0; attempt < 3; ++attempt) {  // a cancel, a failed open, a cancel on entry 5
    RunningProgram::SendMenuCommand(ID_FILE_OPEN_ADD_EN);
    EXPECT_EQ(prompts.Starts.back().FilterIndex, 5) << attempt;
    EXPECT_EQ(prompts.Starts.back().Folder, DataPath("stl") + "/") << attempt;
  }
  EXPECT_EQ(core.GetDataCount(), 2);
  EXPECT_FALSE(boxes.Texts.empty());  // the failed open said why

  RunningProgram::SendMenuCommand(ID_ANIMATION_SAVE_VIDEO);  // cancelled: nothing stored
  EXPECT_EQ(IniValue("SaveAnimationVideo", "FilterIndex"), "(none)");
  // A name without the extension gets it.
  prompts.QueueFile(dir.File("movie"), 1);
  RunningProgram::SendMenuCommand(ID_ANIMATION_SAVE_VIDEO);
  EXPECT_TRUE(s.Doc().Animation.Playing);
  EXPECT_EQ(s.Doc().Animation.Recorder.Path, dir.File("movie.avi"));
  RunningProgram::SendMenuCommand(ID_ANIMATION_STOP);
  EXPECT_EQ(IniValue("SaveAnimationVideo", "FilterIndex"), "1");
  EXPECT_EQ(IniValue("SaveAnimationVideo", "InitialDir"), dir.Path() + "/");

  // No window: a new one for the settings file, which brings its data.
  ASSERT_TRUE(wxDocManager::GetDocumentManager()->CloseDocuments(true));
  ASSERT_TRUE(s.Program().PumpUntil([] { return RunningProgram::Documents().empty(); }));
  prompts.QueueFile(look, 1);
  RunningProgram::SendMenuCommand(ID_SETTING_FILE_OPEN_EN);
  ASSERT_TRUE(s.Program().PumpUntil([] {
    return RunningProgram::Documents().size() == 1 && RunningProgram::Documents()[0]->GetCore().GetDataCount() == 1;
  }));
  EXPECT_TRUE(prompts.Requests.back().Multiple);
  EXPECT_EQ(IniValue("Setting", "InitialDir"), dir.Path() + "/");
}

// File > Open of a file that cannot be read: one box, with the reader's
// reason, and the graph as it was (replace and add alike). Of several files
// chosen, the one that fails ends the open, and its box names those after it.
TEST(FileCommands, AFailedOpenSaysWhyInOneBox) {
  TempDir dir;
  WriteBytes(dir.File("broken.stl"), "solid nothing\nendsolid\n");
  WriteBytes(dir.File("empty.csv"), "");
  WriteBytes(dir.File("blank.csv"), "\r\n  \r\n");
  WriteBytes(dir.File("binary.csv"), std::string("\x7f" "ELF\x02\x01\x01\0\0\0\x03\0>\0\x01\0\0\0\xa0\x1b", 20) + "0,0,0\n");
  ViewSession s(DataPath("csv/ft3_grid.csv"));
  ASSERT_TRUE(s.Ready());
  MessageBoxRecorder boxes;
  ScriptedPrompts prompts;
  CGraphDrawCore& core = s.Doc().GetCore();
  for (const char* name : {"broken.stl", "empty.csv", "missing.xyz", "missing.csv"}) {
    for (const int id : {ID_FILE_OPEN_EN, ID_FILE_OPEN_ADD_EN}) {
      SCOPED_TRACE(std::string(name) + (id == ID_FILE_OPEN_EN ? " open" : " add"));
      boxes.Texts.clear();
      prompts.QueueFile(dir.File(name), 1);
      RunningProgram::SendMenuCommand(id);
      ASSERT_EQ(boxes.Texts.size(), 1u) << Lines(boxes.Texts);
      EXPECT_NE(boxes.Texts[0].find(name), std::string::npos) << boxes.Texts[0];
      EXPECT_EQ(boxes.Texts[0].find("Open Error"), std::string::npos) << boxes.Texts[0];
      EXPECT_TRUE(prompts.Warnings.empty()) << Lines(prompts.Warnings);
      EXPECT_EQ(core.GetDataCount(), 1);
    }
  }
  // A table with nothing in it says so; binary data is not quoted as its
  // first row.
  const std::pair<const char*, const char*> reasons[] = {{"empty.csv", "ファイルが空です"},
                                                         {"blank.csv", "ファイルが空です"},
                                                         {"binary.csv", "テキストではなくバイナリのデータです"}};
  for (const auto& [name, reason] : reasons) {
    boxes.Texts.clear();
    prompts.QueueFile(dir.File(name), 1);
    RunningProgram::SendMenuCommand(ID_FILE_OPEN_EN);
    ASSERT_EQ(boxes.Texts.size(), 1u) << Lines(boxes.Texts);
    EXPECT_EQ(boxes.Texts[0].rfind(std::string(name) + " を読めません: " + reason, 0), 0u) << boxes.Texts[0];
    EXPECT_EQ(boxes.Texts[0].find("「"), std::string::npos) << boxes.Texts[0];
    EXPECT_EQ(core.GetDataCount(), 1);
  }
  boxes.Texts.clear();
  prompts.QueueFiles({DataPath("stl/cube_ascii.stl"), dir.File("missing.csv"), dir.File("broken.stl"),
                      DataPath("csv/ft1_header.csv")},
                     1);
  RunningProgram::SendMenuCommand(ID_FILE_OPEN_ADD_EN);
  ASSERT_EQ(boxes.Texts.size(), 1u) << Lines(boxes.Texts);
  EXPECT_EQ(boxes.Texts[0],
            "ファイルがありません\n" + dir.File("missing.csv") + "\n開かなかったファイル: broken.stl, ft1_header.csv");
  ASSERT_EQ(core.GetDataCount(), 2);
  EXPECT_EQ(core.GetDataAt(1)->Data.GetFilePath(), DataPath("stl/cube_ascii.stl"));
}

}  // namespace

namespace {

// What each file dialog offers as it opens (its folder and file name as the
// toolkit's dialog holds them); every dialog is cancelled.
class OfferedNames : public wxModalDialogHook {
 public:
  OfferedNames() { Register(); }
  ~OfferedNames() override { Unregister(); }
  std::vector<std::pair<std::string, std::string>> Offers;  // folder, name
  std::vector<std::string> Boxes;

 protected:
  int Enter(wxDialog* dialog) override {
    if (auto* files = dynamic_cast<wxFileDialogBase*>(dialog))
      Offers.emplace_back(files->GetDirectory().utf8_string(), files->GetFilename().utf8_string());
    else if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog))
      Boxes.push_back(box->GetMessage().utf8_string());
    return wxID_CANCEL;
  }
  void Exit(wxDialog*) override {}
};

// A folder's path without a closing separator.
std::string Folder(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Save, Save Image, Save Video, Save 3D Model and Save Graph Data start in
// the folder of the graph's file and offer its name with the command's
// extension (the data set's CSV name for Save Graph Data); a folder the
// dialog remembers wins.
TEST(FileCommands, SaveDialogsOfferTheGraphsFileNameInItsFolder) {
  TempDir dir;
  const std::string file = dir.File("survey.csv");
  WriteBytes(file, ReadBytes(DataPath("csv/ft1_header.csv")));
  ViewSession s(file);
  ASSERT_TRUE(s.Ready());
  const std::string folder = std::filesystem::path(dir.File("x")).parent_path().string();
  const struct {
    int command;
    const char* name;
  } cases[] = {{ID_FILE_SAVE_JP, "survey.Mirvex"},   {ID_FILE_SAVE_IMAGE_JP, "survey.png"},
               {ID_ANIMATION_SAVE_VIDEO, "survey.avi"}, {ID_FILE_SAVE_MODEL_JP, "survey.glb"},
               {ID_FILE_SAVE_SHAPE_DATA, "survey.csv"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    OfferedNames offered;
    ASSERT_TRUE(RunningProgram::SendMenuCommand(c.command));
    for (int i = 0; i < 10; ++i) RunningProgram::Pump(std::chrono::milliseconds(10));
    ASSERT_EQ(offered.Offers.size(), 1u) << Lines(offered.Boxes);
    EXPECT_EQ(Folder(offered.Offers[0].first), Folder(folder));
    EXPECT_EQ(offered.Offers[0].second, c.name);
  }
  // A remembered folder.
  const std::string other = dir.File("pictures");
  std::filesystem::create_directories(other);
  WriteFileDialogState(CIniFile(), "SaveImage", true, 1, other + "/view.png");
  OfferedNames offered;
  ASSERT_TRUE(RunningProgram::SendMenuCommand(ID_FILE_SAVE_IMAGE_JP));
  ASSERT_EQ(offered.Offers.size(), 1u);
  EXPECT_EQ(Folder(offered.Offers[0].first), Folder(other));
  EXPECT_EQ(offered.Offers[0].second, "survey.png");
}

}  // namespace

namespace {

// The image sequence's folder dialog, shown as it is: the folder GTK's
// chooser shows once it is up, and a folder typed into it as a user does,
// each key once the chooser is ready for it: Ctrl+L once it shows its
// folder and holds the keyboard, the path once its location entry has the
// keyboard, Return once the path is typed and the entry holds it. A dialog still open after the
// harness's limit is cancelled, naming the step it missed.
class TypedFolder : public wxModalDialogHook {
 public:
  explicit TypedFolder(std::string path) : path_(std::move(path)) { Register(); }
  ~TypedFolder() override { Unregister(); }
  std::string Shown;   // the folder the chooser showed first
  std::string Missed;  // the step of a dialog cancelled at the limit
  int Dialogs = 0;

 protected:
  int Enter(wxDialog* dialog) override {
    auto* folders = dynamic_cast<wxDirDialogBase*>(dialog);
    if (!folders) return wxID_CANCEL;
    ++Dialogs;
    step_ = Step::Shown;
    const std::string title = folders->GetMessage().utf8_string();
    poll_.Bind(wxEVT_TIMER, [this, dialog, title](wxTimerEvent&) {
      auto* window = static_cast<GtkWidget*>(dialog->GetHandle());
      if (step_ == Step::Shown && mirvex::test::ChooserShowsAFolder(*dialog)) {
        gchar* shown = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(window));
        Shown = shown;
        g_free(shown);
        step_ = Step::Keyboard;
        mirvex::test::XdoOnceShown(title);
      } else if (step_ == Step::Keyboard && mirvex::test::HoldsTheKeyboard(*dialog)) {
        step_ = Step::Entry;
        mirvex::test::Xdo("key ctrl+l");
      } else if (step_ == Step::Entry) {
        GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
        if (!gtk_window_is_active(GTK_WINDOW(window)) || !focus || !GTK_IS_ENTRY(focus) ||
            !gtk_widget_get_mapped(focus))
          return;
        entry_ = GTK_ENTRY(focus);
        step_ = Step::Path;
        mirvex::test::XdoInBackground("xdotool type --delay 40 '" + path_ + "'; touch '" + typedMark_.File("typed") +
                                      "'");
      } else if (step_ == Step::Path) {
        typed_ = gtk_entry_get_text(entry_);
        if (!std::filesystem::exists(typedMark_.File("typed")) || (typed_ != path_ && typed_ != path_ + "/")) return;
        step_ = Step::Taken;
        mirvex::test::Xdo("key Return");
      }
    });
    poll_.Start(50);
    cancel_.Bind(wxEVT_TIMER, [this, dialog](wxTimerEvent&) {
      Missed = step_ == Step::Shown      ? "the chooser never showed a folder"
               : step_ == Step::Keyboard ? "the chooser never held the keyboard"
               : step_ == Step::Entry    ? "the location entry never had the keyboard"
               : step_ == Step::Path     ? "the location entry held \"" + typed_ + "\", not the whole typed path"
                                         : "the dialog stayed after the Return";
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
  enum class Step { Shown, Keyboard, Entry, Path, Taken };
  std::string path_;
  Step step_ = Step::Shown;
  GtkEntry* entry_ = nullptr;
  std::string typed_;
  TempDir typedMark_;  // holds a file once xdotool has typed the path
  wxTimer poll_;
  wxTimer cancel_;
};

// Save Image Sequence: its folder dialog starts in the data's folder (no
// folder remembered yet), and a folder typed into it is the one taken.
TEST(FileCommands, TheImageSequencesFolderDialogStartsAtTheDataAndTakesATypedFolder) {
  TempDir dir;
  const std::string file = dir.File("survey.csv");
  WriteBytes(file, ReadBytes(DataPath("csv/ft1_header.csv")));
  const std::string frames = dir.File("frames");
  std::filesystem::create_directories(frames);
  ViewSession s(file, [] { CIniFile().WriteString("Setting", "LocalizationType", "English"); });
  ASSERT_TRUE(s.Ready());
  TypedFolder dialog(frames);
  ASSERT_TRUE(RunningProgram::SendMenuCommand(ID_ANIMATION_SAVE_IMAGE));
  ASSERT_TRUE(RunningProgram::HandleAll());
  EXPECT_EQ(dialog.Dialogs, 1);
  EXPECT_EQ(dialog.Missed, "");
  EXPECT_EQ(Folder(dialog.Shown), Folder(std::filesystem::path(file).parent_path().string()));
  EXPECT_EQ(Folder(IniValue("SaveAnimationImage", "InitialDir")), Folder(frames));
  s.Doc().Animation.Stop();
}

}  // namespace

namespace {

using mirvex::test::PickedSaveType;

// Save Image in GTK's chooser: each type lists its own patterns once;
// picking a type gives the offered name that type's extension, and the file
// written is of that type (PIL reads its bytes); replacing a file asks in
// a box titled as the program's boxes are.
TEST(FileCommands, SaveImageWritesTheTypePickedInTheChooser) {
  SKIP_WITHOUT_EXPORT_READERS();
  TempDir dir;
  const std::string data = dir.File("terrain_ft2.csv");
  WriteBytes(data, ReadBytes(DataPath("csv/ft1_header.csv")));
  ViewSession s(data);
  ASSERT_TRUE(s.Ready());
  const struct {
    int entry;
    const char* name;
    const char* format;
  } cases[] = {{2, "terrain_ft2.jpeg", "JPEG"}, {4, "terrain_ft2.bmp", "BMP"}, {1, "terrain_ft2.png", "PNG"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An older file of that name: the chooser asks before it is replaced.
    WriteBytes(dir.File(c.name), "old");
    PickedSaveType chooser(c.entry);
    ASSERT_TRUE(RunningProgram::SendMenuCommand(ID_FILE_SAVE_IMAGE_EN));
    EXPECT_TRUE(chooser.Boxes.empty()) << Lines(chooser.Boxes);
    EXPECT_EQ(chooser.Entries, (std::vector<std::string>{"PNG File (*.png)", "JPEG File (*.jpg,*.jpeg)",
                                                         "GIF File (*.gif)", "BITMAP File (*.bmp)",
                                                         "TIFF File (*.tif,*.tiff)"}));
    EXPECT_EQ(chooser.NameAfterPick, c.name);
    EXPECT_EQ(chooser.QuestionTitles, std::vector<std::string>{"MirvexPlus"});
    const std::vector<std::string> seen = ReadWithTools("image", {dir.File(c.name)});
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].substr(0, seen[0].find(' ')), c.format);
  }
}

}  // namespace
