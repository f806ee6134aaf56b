// Printing the graph: the picture drawn offscreen at a printer's resolution,
// and the preview's page.
#include "app/GraphPrintout.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <string>
#include <vector>

#include <wx/docview.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/dcmemory.h>
#include <wx/print.h>
#include <wx/prntbase.h>

#include <gtest/gtest.h>

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "app/MirvexPlusDoc.h"
#include "app/MirvexPlusDrawView.h"
#include "core/CGraphDrawCore.h"
#include "IniTestFolders.h"
#include "ProgramHarness.h"
#include "TestSupport.h"

namespace {

using mirvex::test::DataPath;
using mirvex::test::RunningProgram;

// The offscreen picture is the window's picture at a larger scale.
TEST(GraphPrintout, PictureAtThePrintersResolutionKeepsTheProportions) {
  mirvex::test::IniTestFolders folders;
  RunningProgram program({DataPath("csv/ft1_header.csv")});
  CMirvexPlusDoc* doc = program.FirstWindowWithData(1);
  ASSERT_TRUE(doc);
  CMirvexPlusDrawView* view = doc->GetDrawView();
  CGraphDrawCore& core = const_cast<CGraphDrawCore&>(doc->GetCore());
  const int w = static_cast<int>(core.WindowWidth * core.Render.DpiFactor);
  const int h = static_cast<int>(core.WindowHeight * core.Render.DpiFactor);
  wxImage picture;
  ASSERT_TRUE(GraphPrintout::RenderGraphPicture(*view, core, 3 * w, 3 * h, picture));
  EXPECT_NEAR(picture.GetWidth(), 3 * w, 2);
  EXPECT_NEAR(picture.GetHeight(), 3 * h, 2);
  // Against the window's frame scaled the same way: mostly the same colours.
  wxImage window;
  ASSERT_TRUE(GraphPrintout::RenderGraphPicture(*view, core, w, h, window));
  const wxImage scaled = picture.Scale(window.GetWidth(), window.GetHeight(), wxIMAGE_QUALITY_BOX_AVERAGE);
  long close = 0;
  const long total = static_cast<long>(window.GetWidth()) * window.GetHeight();
  for (long i = 0; i < total * 3; i += 3)
    if (std::abs(scaled.GetData()[i] - window.GetData()[i]) + std::abs(scaled.GetData()[i + 1] - window.GetData()[i + 1]) +
            std::abs(scaled.GetData()[i + 2] - window.GetData()[i + 2]) < 60)
      ++close;
  EXPECT_GT(close, total * 9 / 10);
  // Nothing to draw into: refused.
  EXPECT_FALSE(GraphPrintout::RenderGraphPicture(*view, core, 0, 100, picture));
}

// One page: the picture centred between half-inch margins, drawn on the
// printer's DC; the preview command opens the preview frame.
TEST(GraphPrintout, PageHoldsThePictureBetweenMarginsAndThePreviewOpens) {
  mirvex::test::IniTestFolders folders;
  RunningProgram program({DataPath("csv/ft1_header.csv")});
  CMirvexPlusDoc* doc = program.FirstWindowWithData(1);
  ASSERT_TRUE(doc);
  CMirvexPlusDrawView* view = doc->GetDrawView();
  CGraphDrawCore& core = const_cast<CGraphDrawCore&>(doc->GetCore());

  GraphPrintout printout(view, &core, "graph");
  int minPage = 0, maxPage = 0, from = 0, to = 0;
  printout.GetPageInfo(&minPage, &maxPage, &from, &to);
  EXPECT_EQ(maxPage, 1);
  EXPECT_FALSE(printout.HasPage(2));
  // A page of 8.5 x 11 inches at 120 dpi on a DC of the same size.
  wxBitmap page(1020, 1320, 24);
  wxMemoryDC dc(page);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  printout.SetDC(&dc);
  printout.SetPageSizePixels(1020, 1320);
  printout.SetPPIPrinter(120, 120);
  ASSERT_TRUE(printout.OnPrintPage(1));
  dc.SelectObject(wxNullBitmap);
  const wxImage image = page.ConvertToImage();
  // Inked pixels only inside the margins (60 pixels), and many of them.
  int left = image.GetWidth(), top = image.GetHeight(), right = -1, bottom = -1;
  long inked = 0;
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x)
      if (image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) < 3 * 250) {
        ++inked;
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      }
  EXPECT_GT(inked, 1000);
  EXPECT_GE(left, 60);
  EXPECT_GE(top, 60);
  EXPECT_LT(right, 1020 - 60);
  EXPECT_LT(bottom, 1320 - 60);

  RunningProgram::SendMenuCommand(ID_FILE_PRINT_PREVIEW);
  wxPreviewFrame* preview = nullptr;
  ASSERT_TRUE(program.PumpUntil([&] {
    for (wxWindow* w : wxTopLevelWindows)
      if ((preview = dynamic_cast<wxPreviewFrame*>(w))) return true;
    return false;
  }));
  preview->Close(true);
  for (int i = 0; i < 10; ++i) RunningProgram::Pump(std::chrono::milliseconds(10));
}

}  // namespace
