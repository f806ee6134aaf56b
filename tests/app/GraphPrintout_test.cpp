// Printing the graph: the picture drawn offscreen at a printer's resolution,
// the page, the preview window and its commands, and a print through GTK's
// print dialog to a PDF file.
#include "app/GraphPrintout.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include <gtk/gtk.h>

#include <wx/docview.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/dcmemory.h>
#include <wx/print.h>
#include <wx/prntbase.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <gtest/gtest.h>

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "app/MirvexPlusDoc.h"
#include "app/MirvexPlusDrawView.h"
#include "core/CGraphDrawCore.h"
#include "files/SystemIniSettings.h"
#include "ConsoleCapture.h"
#include "IniTestFolders.h"
#include "PrivateDisplay.h"
#include "ProgramHarness.h"
#include "TestSupport.h"
#include "ViewSession.h"

namespace {

using mirvex::test::DataPath;
using mirvex::test::RunningProgram;
using mirvex::test::TempDir;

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

// Where two pictures of one size differ: the bounding box of those pixels
// and the number of rows and of columns that hold any (the size of texts
// apart from the gaps between them). Empty when they do not differ.
struct Ink {
  wxRect Box;
  int Rows = 0, Columns = 0;
};

Ink DifferenceInk(const wxImage& a, const wxImage& b) {
  Ink ink;
  if (a.GetSize() != b.GetSize()) return ink;
  const int w = a.GetWidth(), h = a.GetHeight();
  std::vector<bool> rows(static_cast<size_t>(h)), columns(static_cast<size_t>(w));
  int left = w, right = -1, top = h, bottom = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned char* p = a.GetData() + (static_cast<size_t>(y) * w + x) * 3;
      const unsigned char* q = b.GetData() + (static_cast<size_t>(y) * w + x) * 3;
      if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 90) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
        rows[static_cast<size_t>(y)] = columns[static_cast<size_t>(x)] = true;
      }
    }
  if (right < 0) return ink;
  ink.Box = wxRect(left, top, right - left + 1, bottom - top + 1);
  ink.Rows = static_cast<int>(std::count(rows.begin(), rows.end(), true));
  ink.Columns = static_cast<int>(std::count(columns.begin(), columns.end(), true));
  return ink;
}

// The ink of a text in the window's picture and in a print three times as
// large: the pixels that change when `show` turns the text on (or gives it
// another colour).
struct PrintedInk {
  Ink Window, Print;
  wxSize WindowPicture, PrintPicture;
};

PrintedInk InkOnScreenAndInPrint(CMirvexPlusDrawView& view, CGraphDrawCore& core,
                                 const std::function<void(bool)>& show) {
  const int w = static_cast<int>(core.WindowWidth * core.Render.DpiFactor);
  const int h = static_cast<int>(core.WindowHeight * core.Render.DpiFactor);
  PrintedInk out;
  for (int scale : {1, 3}) {
    wxImage without, with;
    show(false);
    EXPECT_TRUE(GraphPrintout::RenderGraphPicture(view, core, scale * w, scale * h, without));
    show(true);
    EXPECT_TRUE(GraphPrintout::RenderGraphPicture(view, core, scale * w, scale * h, with));
    (scale == 1 ? out.Window : out.Print) = DifferenceInk(without, with);
    (scale == 1 ? out.WindowPicture : out.PrintPicture) = with.GetSize();
  }
  return out;
}

// The ink in the print is three times the ink on screen: its rows and
// columns, its box and the box centre's offset from the picture's centre
// (a pixel or two of rounding and hinting aside).
void ExpectThreeTimesAsLarge(const PrintedInk& ink) {
  const wxRect &a = ink.Window.Box, &b = ink.Print.Box;
  ASSERT_GT(ink.Window.Rows, 4);
  ASSERT_GT(ink.Window.Columns, 4);
  const auto expectTriple = [](const char* what, double screen, double print) {
    EXPECT_NEAR(print, 3.0 * screen, std::max(6.0, 0.12 * 3.0 * std::abs(screen))) << what << " on screen " << screen;
  };
  expectTriple("rows", ink.Window.Rows, ink.Print.Rows);
  expectTriple("columns", ink.Window.Columns, ink.Print.Columns);
  expectTriple("width", a.width, b.width);
  expectTriple("height", a.height, b.height);
  expectTriple("x from the centre", a.x + a.width / 2.0 - ink.WindowPicture.x / 2.0,
               b.x + b.width / 2.0 - ink.PrintPicture.x / 2.0);
  expectTriple("y from the centre", a.y + a.height / 2.0 - ink.WindowPicture.y / 2.0,
               b.y + b.height / 2.0 - ink.PrintPicture.y / 2.0);
}

// The colour that marks a text's ink: black, or magenta when on.
void InkColour(bool on, double colour[3]) {
  colour[0] = colour[2] = on ? 1.0 : 0.0;
  colour[1] = 0.0;
}

// A printed picture three times the window's keeps every text's size and
// place against the graph: each text's ink is three times its ink on
// screen.
TEST(GraphPrintout, TextsKeepTheirSizeAgainstTheGraphInThePrint) {
  mirvex::test::IniTestFolders folders;
  RunningProgram program({DataPath("csv/ft1_header.csv")});
  CMirvexPlusDoc* doc = program.FirstWindowWithData(1);
  ASSERT_TRUE(doc);
  CMirvexPlusDrawView* view = doc->GetDrawView();
  CGraphDrawCore& core = doc->GetCore();
  core.Title.SetTitle("Measured Surface");
  MemoData memo;
  memo.AddTextLine("A memo of the graph");
  memo.MemoPosition[1] = 300;  // 150 pixels above the centre
  core.AxisScales[0].Label = "Distance";
  ASSERT_FALSE(core.Legends.Legends.empty());
  ContourLegend& legend = core.Legends.Legends[0];
  legend.Label = "Height";
  // The minimum and maximum markers with their labels beside them.
  ASSERT_TRUE(core.AddMinMaxPoints());
  CSelectPointList& points = core.ActivePointList();
  const std::vector<std::pair<const char*, std::function<void(bool)>>> texts = {
      {"title", [&](bool on) { core.Title.DrawFlg = on; }},
      {"memo",
       [&](bool on) {
         core.Memos.Memos.clear();
         if (on) core.Memos.Memos.push_back(memo);
       }},
      {"name label", [&](bool on) { core.GetDataAt(0)->Data.Memo.DrawFlg = on; }},
      {"marker labels", [&](bool on) { InkColour(on, points.Template.Color); }},
      {"axis values", [&](bool on) { InkColour(on, core.AxisScales[0].ValueLabel.Color); }},
      {"axis title", [&](bool on) { InkColour(on, core.ScaleAxes.NameLabels[0].Color); }},
      {"legend values", [&](bool on) { InkColour(on, legend.ValueLabels.Template.Color); }},
      {"legend title", [&](bool on) { InkColour(on, legend.TitleLabel.Color); }},
      {"triad letters",
       [&](bool on) {
         double colour[3];
         InkColour(on, colour);
         core.Axis.SetLabelColor(colour);
       }},
      {"marker numbers",
       [&](bool on) {
         points.SetMarkerType(1);
         InkColour(on, points.Template.Color);
       }},
  };
  for (const auto& [name, show] : texts) {
    SCOPED_TRACE(name);
    ExpectThreeTimesAsLarge(InkOnScreenAndInPrint(*view, core, show));
  }
}

// The texts a data set carries per point are printed three times as large
// as on screen in a print three times the window's.
TEST(GraphPrintout, PointLabelsKeepTheirSizeAgainstTheGraphInThePrint) {
  mirvex::test::IniTestFolders folders;
  RunningProgram program({DataPath("csv/ft53_labels.csv")});
  CMirvexPlusDoc* doc = program.FirstWindowWithData(1);
  ASSERT_TRUE(doc);
  CGraphDrawCore& core = doc->GetCore();
  CShapeData& data = core.GetDataAt(0)->Data;
  auto show = [&](bool on) {
    size_t texts = 0;
    for (CGeometry* entity : data.Model.Meshes.Entities) {
      for (PointLabel& label : entity->Model.Points.Labels) InkColour(on, label.Color);
      texts += entity->Model.Points.Labels.size();
    }
    return texts;
  };
  ASSERT_GT(show(false), 0u);
  ExpectThreeTimesAsLarge(InkOnScreenAndInPrint(*doc->GetDrawView(), core, show));
}

// One page: the picture centred between half-inch margins, drawn on the
// printer's DC.
TEST(GraphPrintout, PageHoldsThePictureBetweenMargins) {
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

}

// Draft print quality (150 dpi) while it lives: the preview draws its page
// at the printer's resolution, 600 dpi by default, a picture 16 times as
// large. (The printing test keeps the default.)
struct DraftPrintQuality {
  DraftPrintQuality() { GraphPrintData().SetQuality(wxPRINT_QUALITY_DRAFT); }
  ~DraftPrintQuality() { GraphPrintData().SetQuality(kept); }
  const wxPrintQuality kept = GraphPrintData().GetQuality();
};

// The preview window of the program, when one is open.
wxPreviewFrame* ShownPreview() {
  for (wxWindow* w : wxTopLevelWindows)
    if (auto* preview = dynamic_cast<wxPreviewFrame*>(w); preview && preview->IsShown()) return preview;
  return nullptr;
}

bool PreviewChecked() {
  wxUpdateUIEvent event(ID_FILE_PRINT_PREVIEW);
  event.SetEventObject(GetMainFrame());
  GetMainFrame()->ProcessWindowEvent(event);
  return event.GetSetChecked() && event.GetChecked();
}

// The preview command opens the preview beside the windows (they stay
// usable) with its check mark, closes it again while it shows, and a graph
// window that closes takes its preview along.
TEST(GraphPrintout, PreviewCommandOpensAndClosesThePreviewWhichGoesWithItsWindow) {
  mirvex::test::IniTestFolders folders;
  RunningProgram program({DataPath("csv/ft1_header.csv")});
  CMirvexPlusDoc* doc = program.FirstWindowWithData(1);
  ASSERT_TRUE(doc);
  const DraftPrintQuality draft;
  EXPECT_FALSE(PreviewChecked());
  ASSERT_TRUE(RunningProgram::SendMenuCommand(ID_FILE_PRINT_PREVIEW));
  ASSERT_TRUE(program.PumpUntil([] { return ShownPreview() != nullptr; }));
  EXPECT_TRUE(PreviewChecked());
  EXPECT_TRUE(GetMainFrame()->IsEnabled());
  ASSERT_TRUE(RunningProgram::SendMenuCommand(ID_FILE_PRINT_PREVIEW));
  EXPECT_TRUE(program.PumpUntil([] { return ShownPreview() == nullptr; }));
  EXPECT_FALSE(PreviewChecked());

  ASSERT_TRUE(RunningProgram::SendMenuCommand(ID_FILE_PRINT_PREVIEW));
  ASSERT_TRUE(program.PumpUntil([] { return ShownPreview() != nullptr; }));
  ASSERT_TRUE(wxDocManager::GetDocumentManager()->CloseDocuments(true));
  EXPECT_TRUE(program.PumpUntil([] { return RunningProgram::Documents().empty() && ShownPreview() == nullptr; }));
}

// The preview speaks the interface's language: its title, its Close button,
// the page counter of its status bar and its buttons' tooltips (the toolkit's
// own texts); numbers stay in the C locale.
TEST(GraphPrintout, PreviewTextsInTheInterfacesLanguage) {
  const int buttons[] = {wxID_PREVIEW_PRINT,   wxID_PREVIEW_FIRST,    wxID_PREVIEW_PREVIOUS, wxID_PREVIEW_NEXT,
                         wxID_PREVIEW_LAST,    wxID_PREVIEW_ZOOM_OUT, wxID_PREVIEW_ZOOM_IN};
  const struct {
    mirvex::Language language;
    const char* title;
    const char* close;
    const char* counter;
    std::vector<std::string> tips;  // of `buttons`
  } cases[] = {{mirvex::Language::Japanese,
                "印刷プレビュー",
                "閉じる",
                "1ページ (1ページ中)",
                {"印刷", "最初のページ", "前のページ", "次のページ", "最後のページ", "縮小", "拡大"}},
               {mirvex::Language::English,
                "Print Preview",
                "Close",
                "Page 1 of 1",
                {"Print", "First page", "Previous page", "Next page", "Last page", "Zoom Out", "Zoom In"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    mirvex::test::IniTestFolders folders;
    WriteLocalizationType(c.language);
    RunningProgram program({DataPath("csv/ft1_header.csv")});
    ASSERT_TRUE(program.FirstWindowWithData(1));
    const DraftPrintQuality draft;
    ASSERT_TRUE(RunningProgram::SendMenuCommand(ID_FILE_PRINT_PREVIEW));
    ASSERT_TRUE(program.PumpUntil([] { return ShownPreview() != nullptr; }));
    wxPreviewFrame* preview = ShownPreview();
    EXPECT_EQ(std::string(gtk_window_get_title(GTK_WINDOW(preview->GetHandle()))), c.title);
    wxWindow* close = preview->FindWindow(wxID_PREVIEW_CLOSE);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->GetLabel().utf8_string(), c.close);
    // The counter is written when the page is drawn.
    wxStatusBar* status = preview->GetStatusBar();
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(program.PumpUntil([&] { return !status->GetStatusText().empty(); }));
    EXPECT_EQ(status->GetStatusText().utf8_string(), c.counter);
    for (size_t i = 0; i < std::size(buttons); ++i) {
      wxWindow* button = preview->FindWindow(buttons[i]);
      ASSERT_NE(button, nullptr) << buttons[i];
      EXPECT_EQ(button->GetToolTipText().utf8_string(), c.tips[i]);
    }
    EXPECT_EQ(wxString::Format("%g", 0.25).utf8_string(), "0.25");
    EXPECT_EQ(std::strtod("1.5", nullptr), 1.5);
    double parsed = 0;
    EXPECT_TRUE(wxString("2.75").ToDouble(&parsed));
    EXPECT_EQ(parsed, 2.75);
    ASSERT_TRUE(RunningProgram::SendMenuCommand(ID_FILE_PRINT_PREVIEW));
    EXPECT_TRUE(program.PumpUntil([] { return ShownPreview() == nullptr; }));
  }
}

// Print from the preview through GTK's own print dialog to its print-to-file
// printer: the dialog is answered with the Return key, the PDF it writes is
// turned into a picture by pdftoppm, and that page holds the graph between
// half-inch margins in the window's proportions and colours, its marker
// labels as large against it as in the window.
TEST(GraphPrintout, PrintFromThePreviewWritesAPdfPageHoldingTheGraph) {
  ASSERT_TRUE(mirvex::test::PrivateDisplay::Use());
  mirvex::test::IniTestFolders folders;
  // The print-to-file printer writes "output.pdf" into the current folder
  // when the user has no documents folder (none in the test's settings).
  const mirvex::test::TempDir dir;
  const std::string pdf = dir.File("output.pdf");
  const mirvex::test::ScopedWorkingFolder working(dir.Path());
  RunningProgram program({DataPath("csv/ft1_header.csv")});
  CMirvexPlusDoc* doc = program.FirstWindowWithData(1);
  ASSERT_TRUE(doc) << "no window from program.FirstWindowWithData";
  CGraphDrawCore& core = doc->GetCore();
  // The minimum and maximum markers, their labels' texts in magenta.
  ASSERT_TRUE(core.AddMinMaxPoints());
  InkColour(true, core.ActivePointList().Template.Color);
  wxImage window, full;
  ASSERT_TRUE(GraphPrintout::RenderGraphPicture(*doc->GetDrawView(), core, 400, 400, window));
  ASSERT_TRUE(GraphPrintout::RenderGraphPicture(*doc->GetDrawView(), core, core.WindowWidth, core.WindowHeight, full));
  // The printer the user chose last time.
  GraphPrintData().SetPrinterName("Print to File");

  ASSERT_TRUE(RunningProgram::SendMenuCommand(ID_FILE_PRINT_PREVIEW));
  ASSERT_TRUE(program.PumpUntil([] { return ShownPreview() != nullptr; }));
  // The dialog runs its own loop: a timer in it presses Return in the dialog
  // until it is gone (Escape after half a minute, so that a dialog that
  // does not print fails the test instead of hanging it).
  wxTimer answer;
  int presses = 0, ticks = 0;
  answer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    const std::string key = ++ticks > 40 ? "Escape" : "Return";
    if (mirvex::test::Xdo("search --onlyvisible --name '^(Print|印刷)$' windowfocus key " + key)) ++presses;
  });
  answer.Start(700);
  ASSERT_TRUE(RunningProgram::SendMenuCommand(ID_FILE_PRINT));
  EXPECT_TRUE(program.PumpUntil([] { return ShownPreview() == nullptr; }));
  const bool written = program.PumpUntil(
      [&] {
        const std::string bytes = mirvex::test::ReadBytes(pdf);
        return bytes.find("%%EOF") != std::string::npos;
      },
      mirvex::test::kStateWait);
  answer.Stop();
  EXPECT_GE(presses, 1);
  EXPECT_LE(ticks, 40);
  ASSERT_TRUE(written);

  const std::string page = dir.File("page");
  ASSERT_EQ(std::system(("pdftoppm -r 60 -png -singlefile '" + pdf + "' '" + page + "'").c_str()), 0);
  wxImage image;
  ASSERT_TRUE(image.LoadFile(page + ".png", wxBITMAP_TYPE_PNG));
  // One page of A4 or Letter at 60 dpi.
  const int pageW = image.GetWidth(), pageH = image.GetHeight();
  EXPECT_NEAR(pageW, 505, 12);
  EXPECT_NEAR(pageH, 680, 25);
  // Where the picture stands: half an inch (30 pixels) from the top,
  // centred between the side margins, as large as fits, in the window's
  // proportions.
  const double fit = std::min((pageW - 60.0) / window.GetWidth(), (pageH - 60.0) / window.GetHeight());
  const int w = static_cast<int>(window.GetWidth() * fit), h = static_cast<int>(window.GetHeight() * fit);
  const wxRect place((pageW - w) / 2, 30, w, h);
  // Inside it, mostly the window's colours pixel by pixel (a few pixels of
  // rounding kept off the edges); outside it, the white page.
  const wxImage scaled = window.Scale(w, h, wxIMAGE_QUALITY_BOX_AVERAGE);
  long close = 0, inside = 0, inkedOutside = 0;
  for (int y = 0; y < pageH; ++y)
    for (int x = 0; x < pageW; ++x) {
      const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
      if (!place.Contains(x, y)) {
        if (r + g + b < 3 * 240) ++inkedOutside;
        continue;
      }
      const int u = x - place.x, v = y - place.y;
      if (u < 3 || v < 3 || u >= w - 3 || v >= h - 3) continue;
      ++inside;
      if (std::abs(scaled.GetRed(u, v) - r) + std::abs(scaled.GetGreen(u, v) - g) +
              std::abs(scaled.GetBlue(u, v) - b) < 90)
        ++close;
    }
  EXPECT_GT(inside, 80000);
  EXPECT_GT(close, inside * 9 / 10);
  EXPECT_LT(inkedOutside, 50);
  // The labels' texts take as many of the picture's rows on the page (at
  // 150 dpi, larger than the window) as in the window's own picture.
  ASSERT_EQ(std::system(("pdftoppm -r 150 -png -singlefile '" + pdf + "' '" + page + "150'").c_str()), 0);
  wxImage fine;
  ASSERT_TRUE(fine.LoadFile(page + "150.png", wxBITMAP_TYPE_PNG));
  const auto magentaRows = [](const wxImage& picture) {
    int rows = 0;
    for (int y = 0; y < picture.GetHeight(); ++y)
      for (int x = 0; x < picture.GetWidth(); ++x)
        if (picture.GetRed(x, y) > 200 && picture.GetBlue(x, y) > 200 && picture.GetGreen(x, y) < 150) {
          ++rows;
          break;
        }
    return rows;
  };
  const double fineFit = std::min((fine.GetWidth() - 150.0) / full.GetWidth(), (fine.GetHeight() - 150.0) / full.GetHeight());
  const double onScreen = magentaRows(full) / static_cast<double>(full.GetHeight());
  const double printed = magentaRows(fine) / (full.GetHeight() * fineFit);
  ASSERT_GT(fineFit, 1.0);
  ASSERT_GT(onScreen, 0.03);
  EXPECT_NEAR(printed, onScreen, 0.15 * onScreen);
}

}  // namespace

namespace {

// Answers the message boxes at once, keeping their texts, and lets every
// other dialog run (GTK's print operation runs inside its print dialog,
// shown or not).
class BoxRecorder : public wxModalDialogHook {
 public:
  BoxRecorder() { Register(); }
  ~BoxRecorder() override { Unregister(); }
  std::vector<std::string> Texts;

 protected:
  int Enter(wxDialog* dialog) override {
    auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
    if (!box) return wxID_NONE;
    Texts.push_back(box->GetMessage().utf8_string());
    return wxID_OK;
  }
  void Exit(wxDialog*) override {}
};

// Quick Print with no printer set up (none in the test machine's print
// system, GTK offers only printing to a file) prints nothing and says why
// in one box, in the interface language.
TEST(GraphPrintout, QuickPrintWithoutAPrinterSaysWhy) {
  ASSERT_TRUE(mirvex::test::PrivateDisplay::Use());
  for (const auto& [language, words] : std::vector<std::pair<mirvex::Language, std::string>>{
           {mirvex::Language::English, "no printer"}, {mirvex::Language::Japanese, "プリンターがありません"}}) {
    mirvex::test::IniTestFolders folders;
    WriteLocalizationType(language);
    BoxRecorder boxes;
    RunningProgram program({DataPath("csv/ft1_header.csv")});
    ASSERT_TRUE(program.FirstWindowWithData(1));
    ASSERT_TRUE(RunningProgram::SendMenuCommand(ID_FILE_PRINT_DIRECT));
    ASSERT_TRUE(program.PumpUntil([&] { return !boxes.Texts.empty(); }, mirvex::test::kStateWait));
    ASSERT_EQ(boxes.Texts.size(), 1u);
    EXPECT_NE(boxes.Texts[0].find(words), std::string::npos) << boxes.Texts[0];
  }
}

}  // namespace

namespace {

// The memo of the window in a picture of the graph `scale` times the
// window's size: how many pixels of its frame's outline are dark, of how
// many, and the share of dark pixels inside the frame (its text).
struct MemoInk {
  int FrameDark = 0, FrameTotal = 0;
  double TextShare = 0.0;
};
MemoInk InkOfMemo(const wxImage& picture, const MemoData& memo, double scale) {
  MemoInk ink;
  const int cx = picture.GetWidth() / 2, cy = picture.GetHeight() / 2;
  const int hw = static_cast<int>(memo.BoxWidth / 2 / 0.005 * scale), hh = static_cast<int>(memo.BoxHeight / 2 / 0.005 * scale);
  auto dark = [&](int x, int y) { return picture.GetRed(x, y) + picture.GetGreen(x, y) + picture.GetBlue(x, y) < 3 * 128; };
  // The outline, a pixel or two of rounding either way.
  auto edge = [&](int x, int y, bool vertical) {
    bool any = false;
    for (int d = -2; d <= 2; ++d) any = any || dark(vertical ? x + d : x, vertical ? y : y + d);
    ++ink.FrameTotal;
    ink.FrameDark += any;
  };
  for (int x = cx - hw + 3; x <= cx + hw - 3; ++x) edge(x, cy - hh, false), edge(x, cy + hh, false);
  for (int y = cy - hh + 3; y <= cy + hh - 3; ++y) edge(cx - hw, y, true), edge(cx + hw, y, true);
  int inside = 0, inked = 0;
  for (int y = cy - hh + 3; y <= cy + hh - 3; ++y)
    for (int x = cx - hw + 3; x <= cx + hw - 3; ++x, ++inside) inked += dark(x, y);
  ink.TextShare = inside > 0 ? static_cast<double>(inked) / inside : 0.0;
  return ink;
}

// File > Print Preview at the printer's resolution with a memo added by Add
// Memo: the preview shows with its page drawn (drawn under the wait cursor,
// not blank until its first paint), and that page holds the memo whole, its
// frame and its text as in the window's own picture.
TEST(GraphPrintout, PreviewShowsItsDrawnPageWithTheMemoWhole) {
  mirvex::test::IniTestFolders folders;
  RunningProgram program({DataPath("csv/ft1_header.csv")});
  CMirvexPlusDoc* doc = program.FirstWindowWithData(1);
  ASSERT_TRUE(doc);
  CGraphDrawCore& core = doc->GetCore();
  ASSERT_TRUE(RunningProgram::SendMenuCommand(ID_MEMO_ADD_JP));
  auto* text = dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowById(1088));
  ASSERT_NE(text, nullptr);
  text->SetValue("abc m mm M nm w 2 m");
  ASSERT_TRUE(program.PumpUntil([&] { return core.Memos.GetCount() == 1 && !core.Memos.Memos[0].TextLines.empty(); }));
  wxImage window;
  ASSERT_TRUE(GraphPrintout::RenderGraphPicture(*doc->GetDrawView(), core, core.WindowWidth, core.WindowHeight, window));

  struct ShowSeen : wxEventFilter {
    ShowSeen() { wxEvtHandler::AddFilter(this); }
    ~ShowSeen() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override {
      auto* frame = dynamic_cast<wxPreviewFrame*>(event.GetEventObject());
      if (event.GetEventType() == wxEVT_SHOW && frame && !Seen && frame->GetControlBar()) {
        Seen = true;
        Busy = wxIsBusy();
        Printout = dynamic_cast<GraphPrintout*>(frame->GetControlBar()->GetPrintPreview()->GetPrintout());
        Drawn = Printout && Printout->PagePicture().IsOk();
      }
      return Event_Skip;
    }
    bool Seen = false, Busy = false, Drawn = false;
    GraphPrintout* Printout = nullptr;
  } show;
  ASSERT_TRUE(RunningProgram::SendMenuCommand(ID_FILE_PRINT_PREVIEW));
  ASSERT_TRUE(program.PumpUntil([] { return ShownPreview() != nullptr; }));
  ASSERT_TRUE(show.Seen);
  EXPECT_TRUE(show.Busy);
  EXPECT_TRUE(show.Drawn);
  ASSERT_NE(show.Printout, nullptr);
  const wxImage& page = show.Printout->PagePicture();
  ASSERT_TRUE(page.IsOk());
  const double scale = static_cast<double>(page.GetWidth()) / window.GetWidth();
  ASSERT_GT(scale, 2.0);  // 600 dpi
  const MemoData& memo = core.Memos.Memos[0];
  const MemoInk onScreen = InkOfMemo(window, memo, 1.0), printed = InkOfMemo(page, memo, scale);
  EXPECT_EQ(onScreen.FrameDark, onScreen.FrameTotal);
  EXPECT_EQ(printed.FrameDark, printed.FrameTotal);
  EXPECT_GT(onScreen.TextShare, 0.05);
  EXPECT_NEAR(printed.TextShare, onScreen.TextShare, 0.5 * onScreen.TextShare);
  ASSERT_TRUE(RunningProgram::SendMenuCommand(ID_FILE_PRINT_PREVIEW));
  EXPECT_TRUE(program.PumpUntil([] { return ShownPreview() == nullptr; }));
}

}  // namespace

namespace {

// The centre of `window` where the X server shows it: wx takes a top-level
// window's place from configure events, which a loaded machine may deliver
// after the window was mapped where asked.
wxPoint OnTheScreen(wxWindow& window) {
  auto* widget = static_cast<GtkWidget*>(window.GetHandle());
  GdkWindow* shown = widget ? gtk_widget_get_window(widget) : nullptr;
  if (!shown) return window.GetScreenPosition() + window.GetSize() / 2;
  int x = 0, y = 0;
  gdk_window_get_origin(shown, &x, &y);
  GtkAllocation box{};
  gtk_widget_get_allocation(widget, &box);
  return wxPoint(x + box.x + box.width / 2, y + box.y + box.height / 2);
}

// Print Preview twice in a row, the first closed with its own Close button:
// each opens where the first did and draws its page, and the console holds
// no complaint of the toolkit (no GTK warning, no pixman bug line).
TEST(GraphPrintout, ASecondPreviewOpensCleanWhereTheFirstDid) {
  ASSERT_TRUE(mirvex::test::PrivateDisplay::Use());
  mirvex::test::IniTestFolders folders;
  TempDir dir;
  mirvex::test::StandardErrorCapture errors(dir.File("stderr.txt"));
  RunningProgram program({DataPath("csv/ft1_header.csv")});
  CMirvexPlusDoc* doc = program.FirstWindowWithData(1);
  ASSERT_TRUE(doc);
  // The printer's resolution: the page takes a while to draw.
  std::vector<wxPoint> places;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(RunningProgram::SendMenuCommand(ID_FILE_PRINT_PREVIEW));
    ASSERT_TRUE(program.PumpUntil([] { return ShownPreview() != nullptr && ShownPreview()->IsShownOnScreen(); }));
    ASSERT_TRUE(RunningProgram::HandleAll());
    wxPreviewFrame* preview = ShownPreview();
    ASSERT_NE(preview, nullptr);
    places.push_back(preview->GetScreenPosition());
    wxWindow* close = preview->GetControlBar() ? preview->GetControlBar()->FindWindow(wxID_PREVIEW_CLOSE) : nullptr;
    ASSERT_NE(close, nullptr);
    // The button's clicks and the presses that reached its window: a press
    // the toolkit lost on a loaded machine is sent again; a click the
    // button took must close the preview.
    struct CloseClicks : wxEventFilter {
      explicit CloseClicks(wxWindow* button) : Button(button) { wxEvtHandler::AddFilter(this); }
      ~CloseClicks() override { wxEvtHandler::RemoveFilter(this); }
      int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() == wxEVT_BUTTON && event.GetId() == wxID_PREVIEW_CLOSE) ++Clicks;
        if (event.GetEventType() == wxEVT_LEFT_DOWN && event.GetEventObject() == Button) ++Presses;
        return Event_Skip;
      }
      wxWindow* Button;
      int Clicks = 0, Presses = 0;
    } clicks(close);
    for (int tries = 0; tries < 3 && clicks.Clicks == 0; ++tries) {
      const wxPoint at = OnTheScreen(*close);
      ASSERT_TRUE(mirvex::test::Xdo("mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) + " click 1"));
      (void)program.PumpUntil([&] { return clicks.Clicks > 0; }, std::chrono::seconds(5));
    }
    ASSERT_EQ(clicks.Clicks, 1) << clicks.Presses << " presses reached the button";
    ASSERT_TRUE(program.PumpUntil([] { return ShownPreview() == nullptr; }));
    ASSERT_TRUE(RunningProgram::HandleAll());
  }
  EXPECT_EQ(places[1], places[0]);
  for (const std::string& line : mirvex::test::ToolkitComplaints(errors.Text())) ADD_FAILURE() << line;
}

}  // namespace
