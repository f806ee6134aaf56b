// The clipboard commands driven through the menu ids, checked from outside
// the program with xclip (the formats offered, the picture taken) and PIL.
#include "app/GraphClipboard.h"

#include <chrono>
#include <cstdio>
#include <future>
#include <string>

#include <wx/docview.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include <gtest/gtest.h>

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "app/MirvexPlusDoc.h"
#include "app/MirvexPlusDrawView.h"
#include "core/CGraphDrawCore.h"
#include "IniTestFolders.h"
#include "PrivateDisplay.h"
#include "ProgramHarness.h"
#include "TestSupport.h"

namespace {

using mirvex::test::DataPath;
using mirvex::test::MessageBoxRecorder;
using mirvex::test::RunningProgram;
using mirvex::test::TempDir;
using mirvex::test::WriteBytes;

// The output of a shell command; the program's loop keeps running meanwhile,
// so that it can serve the clipboard it owns.
std::string Output(const std::string& command) {
  auto result = std::async(std::launch::async, [command] {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[4096];
      size_t n;
      while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
      pclose(pipe);
    }
    return out;
  });
  while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
    RunningProgram::Pump(std::chrono::milliseconds(10));
  return result.get();
}

TEST(GraphClipboard, CopyImageOffersThePictureAndReadClipboardTakesATable) {
  ASSERT_TRUE(mirvex::test::PrivateDisplay::Use());
  mirvex::test::IniTestFolders folders;
  TempDir dir;
  MessageBoxRecorder boxes;
  RunningProgram program({DataPath("csv/ft1_header.csv")});
  CMirvexPlusDoc* doc = program.FirstWindowWithData(1);
  ASSERT_TRUE(doc);
  CMirvexPlusDrawView* view = doc->GetDrawView();
  ASSERT_TRUE(RunningProgram::HandleAll());
  CGraphDrawCore& core = const_cast<CGraphDrawCore&>(doc->GetCore());
  const wxSize size = view->ToPhys(view->GetClientSize());

  // Opaque copy: a picture of the window's size, every pixel opaque.
  RunningProgram::SendMenuCommand(ID_COPY_IMAGE_EN);
  EXPECT_TRUE(boxes.Texts.empty());
  const std::string targets = Output("xclip -selection clipboard -t TARGETS -o");
  EXPECT_NE(targets.find("image/png"), std::string::npos) << targets;
  const std::string opaque = dir.File("opaque.png");
  Output("xclip -selection clipboard -t image/png -o > '" + opaque + "'");
  const std::string pil = "/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]).convert('RGBA'); "
                          "a = im.getchannel('A').getextrema(); c = len(im.getcolors(1 << 22)); "
                          "print(im.width, im.height, a[0], a[1], c, im.getpixel((0, 0)))\" ";
  const std::string expectedSize = std::to_string(size.GetWidth()) + " " + std::to_string(size.GetHeight());
  std::string facts = Output(pil + opaque);
  EXPECT_EQ(facts.rfind(expectedSize + " 255 255 ", 0), 0u) << facts;

  // Transparent copy: the background colour is transparent, the graph not.
  core.ImageTransparentFlg = true;
  RunningProgram::SendMenuCommand(ID_COPY_IMAGE_JP);
  const std::string clear = dir.File("clear.png");
  Output("xclip -selection clipboard -t image/png -o > '" + clear + "'");
  facts = Output(pil + clear);
  EXPECT_EQ(facts.rfind(expectedSize + " 0 255 ", 0), 0u) << facts;
  EXPECT_NE(facts.find("(255, 255, 255, 0)"), std::string::npos) << facts;  // the corner is background
  EXPECT_TRUE(boxes.Texts.empty());

  // A table put there by another program replaces the data (Read) or is
  // added (Additional Read); the data-file watch runs again afterwards.
  doc->Watcher.Enabled = true;
  const std::string table = dir.File("table.txt");
  WriteBytes(table, "0\t0\t0\n1\t0\t1\n0\t1\t1\n1\t1\t2\n");
  ASSERT_EQ(std::system(("xclip -selection clipboard -i '" + table + "' >/dev/null 2>&1").c_str()), 0);
  // The program learns that it no longer owns the clipboard.
  for (int i = 0; i < 20; ++i) RunningProgram::Pump(std::chrono::milliseconds(10));
  RunningProgram::SendMenuCommand(ID_CLIPBOARD_READ_EN);
  ASSERT_EQ(core.GetDataCount(), 1);
  EXPECT_EQ(core.GetDataAt(0)->Data.GetName(), "ClipBoard");
  EXPECT_EQ(core.GetDataAt(0)->Data.GetBoundingBox()[5], 2.0);
  EXPECT_EQ(view->GetTimerKind(), 2);
  RunningProgram::SendMenuCommand(ID_CLIPBOARD_READ_ADD_JP);
  EXPECT_EQ(core.GetDataCount(), 2);
  EXPECT_TRUE(boxes.Texts.empty()) << boxes.Texts.front();

  // A picture is no table: "Clipboard Error", the graph as it was, the
  // watch running again.
  RunningProgram::SendMenuCommand(ID_COPY_IMAGE_EN);
  RunningProgram::SendMenuCommand(ID_CLIPBOARD_READ_EN);
  ASSERT_EQ(boxes.Texts.size(), 1u);
  EXPECT_EQ(boxes.Texts[0], "Clipboard Error");
  EXPECT_EQ(core.GetDataCount(), 2);
  EXPECT_EQ(view->GetTimerKind(), 2);
}

// A window without area has no picture to copy.
TEST(GraphClipboard, CopyOfAWindowWithoutAreaFails) {
  mirvex::test::IniTestFolders folders;
  RunningProgram program({DataPath("csv/ft1_header.csv")});
  CMirvexPlusDoc* doc = program.FirstWindowWithData(1);
  ASSERT_TRUE(doc);
  CMirvexPlusDrawView* view = doc->GetDrawView();
  view->SetClientSize(0, 0);
  view->SetSize(0, 0);
  RunningProgram::Pump(std::chrono::milliseconds(10));
  ASSERT_TRUE(view->GetClientSize().GetWidth() <= 0 || view->GetClientSize().GetHeight() <= 0);
  EXPECT_FALSE(CopyGraphImageToClipboard(*view, const_cast<CGraphDrawCore&>(doc->GetCore())));
}

}  // namespace
