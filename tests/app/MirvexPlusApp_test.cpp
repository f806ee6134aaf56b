#include "app/MirvexPlusApp.h"

#include <chrono>
#include <string>
#include <vector>

#include <wx/docview.h>
#include <wx/init.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>

#include <gtest/gtest.h>

#include "app/ChildFrame.h"
#include "app/MirvexPlusDoc.h"
#include "app/MirvexPlusDrawView.h"
#include "app/MirvexPlusTabView.h"
#include "core/CGraphDrawCore.h"
#include "files/CIniFile.h"
#include "files/SystemIniSettings.h"
#include "IniTestFolders.h"
#include "TestSupport.h"

namespace {

using mirvex::test::DataPath;

// Answers every modal box at once and keeps its text.
class MessageBoxRecorder : public wxModalDialogHook {
 public:
  MessageBoxRecorder() { Register(); }
  ~MessageBoxRecorder() override { Unregister(); }
  std::vector<std::string> Texts;

 protected:
  int Enter(wxDialog* dialog) override {
    auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
    Texts.push_back(box ? box->GetMessage().utf8_string() : std::string("(dialog)"));
    return wxID_OK;
  }
  void Exit(wxDialog*) override {}
};

// The program started in-process with a command line, and shut down the way
// its main loop ends.
class RunningProgram {
 public:
  explicit RunningProgram(std::vector<std::string> args) : args_(std::move(args)) {
    args_.insert(args_.begin(), "MirvexPlus");
    for (std::string& a : args_) argv_.push_back(a.data());
    argv_.push_back(nullptr);
    argc_ = static_cast<int>(args_.size());
    wxApp::SetInstance(new CMirvexPlusApp());
    started_ = wxEntryStart(argc_, argv_.data());
    if (started_) initialised_ = wxTheApp->CallOnInit();
  }
  ~RunningProgram() {
    if (!started_) return;
    if (initialised_) {
      // As the main loop ends: the main frame closes the windows, then the
      // application exits.
      if (wxWindow* top = wxTheApp->GetTopWindow()) top->Close(true);
      Pump(std::chrono::milliseconds(0));
      wxTheApp->OnExit();
    }
    wxEntryCleanup();
  }
  bool Started() const { return started_ && initialised_; }

  // Handles events until `done` holds or the time is up.
  template <class F>
  bool PumpUntil(F done, std::chrono::milliseconds limit = std::chrono::seconds(15)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      Pump(std::chrono::milliseconds(10));
    }
    return true;
  }
  static void Pump(std::chrono::milliseconds wait) {
    wxTheApp->Yield(true);
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
    wxMilliSleep(static_cast<unsigned long>(wait.count()));
  }

  static std::vector<CMirvexPlusDoc*> Documents() {
    std::vector<CMirvexPlusDoc*> docs;
    for (wxDocument* d : wxDocManager::GetDocumentManager()->GetDocumentsVector())
      docs.push_back(wxDynamicCast(d, CMirvexPlusDoc));
    return docs;
  }

 private:
  std::vector<std::string> args_;
  std::vector<char*> argv_;
  int argc_ = 0;
  bool started_ = false;
  bool initialised_ = false;
};

CChildFrame* FrameOf(CMirvexPlusDoc* doc) { return dynamic_cast<CChildFrame*>(doc->GetTabView()->GetFrame()); }

TEST(MirvexPlusApp, NoFileOpensOneEmptyWindowWithTheGraphTab) {
  struct Case {
    int language;
    const char* tab;
  };
  for (const Case c : {Case{1, "グラフ"}, Case{0, "Graph"}}) {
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

TEST(MirvexPlusApp, AFailedFileStopsTheRestOfTheList) {
  mirvex::test::IniTestFolders folders;
  mirvex::test::TempDir dir;
  MessageBoxRecorder boxes;
  RunningProgram program({dir.File("missing.stl"), DataPath("csv/ft1_header.csv")});
  ASSERT_TRUE(program.Started());
  CMirvexPlusDoc* doc = RunningProgram::Documents()[0];
  ASSERT_TRUE(program.PumpUntil([&] { return doc->GetDrawView()->HasContext(); }));
  RunningProgram::Pump(std::chrono::milliseconds(300));
  RunningProgram::Pump(std::chrono::milliseconds(0));
  // The reader's messages, when it gives any, come in one box.
  EXPECT_LE(boxes.Texts.size(), 1u);
  EXPECT_EQ(doc->GetCore().GetDataCount(), 0);
  EXPECT_EQ(FrameOf(doc)->GetTitle(), "newfile");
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

}  // namespace
