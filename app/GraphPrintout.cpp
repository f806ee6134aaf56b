#include "GraphPrintout.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/printdlg.h>
#include <wx/utils.h>

#ifdef __WXGTK3__
#include <gtk/gtkunixprint.h>
#endif

#include "core/CGraphDrawCore.h"
#include "render/OffscreenTarget.h"
#include "resources/UiResources.h"
#include "CommandEnvelope.h"
#include "CommandIds.h"
#include "DialogPlacement.h"
#include "MainFrame.h"
#include "MirvexPlusDoc.h"
#include "MirvexPlusDrawView.h"
#include "UiLanguage.h"

namespace {

// The largest picture drawn for a page: a full page at 600 dpi fits.
constexpr int kMaxPictureSide = 8192;
constexpr double kMaxPicturePixels = 64.0e6;

// The bottom-up RGBA block as a top-down RGB picture.
bool ToImage(const std::vector<uint8_t>& pixels, int w, int h, wxImage& out) {
  wxImage picture(w, h, false);
  if (!picture.IsOk()) return false;
  unsigned char* rgb = picture.GetData();
  const size_t row = static_cast<size_t>(w);
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = &pixels[static_cast<size_t>(h - 1 - y) * row * 4];
    unsigned char* dst = rgb + static_cast<size_t>(y) * row * 3;
    for (size_t x = 0; x < row; ++x, src += 4, dst += 3) dst[0] = src[0], dst[1] = src[1], dst[2] = src[2];
  }
  out = picture;
  return true;
}

}  // namespace

wxPrintData& GraphPrintData() {
  static wxPrintData data;
  return data;
}

GraphPrintout::GraphPrintout(CMirvexPlusDrawView* view, CGraphDrawCore* core, const wxString& title)
    : wxPrintout(title), view_(view), core_(core) {}

void GraphPrintout::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) {
  *minPage = *maxPage = *pageFrom = *pageTo = 1;
}

bool GraphPrintout::RenderGraphPicture(CMirvexPlusDrawView& view, CGraphDrawCore& core, int width, int height,
                                       wxImage& out) {
  if (!view.MakeCurrent()) return false;
  const int windowW = core.WindowWidth, windowH = core.WindowHeight;
  const double dpi = core.Render.DpiFactor;
  if (windowW <= 0 || windowH <= 0 || dpi <= 0.0 || width <= 0 || height <= 0) return false;
  // The window's picture scaled as a whole (lines, points and texts too).
  GLint maxBuffer = 0, maxViewport[2] = {0, 0};
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxBuffer);
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
  const int limit = std::min({kMaxPictureSide, static_cast<int>(maxBuffer), static_cast<int>(maxViewport[0]),
                              static_cast<int>(maxViewport[1])});
  double scale = std::min(static_cast<double>(width) / (windowW * dpi), static_cast<double>(height) / (windowH * dpi));
  scale = std::min(scale, static_cast<double>(limit) / (std::max(windowW, windowH) * dpi));
  scale = std::min(scale, std::sqrt(kMaxPicturePixels / (windowW * dpi * windowH * dpi)));
  const bool offscreen = limit > 0 && OffscreenTarget::Available();
  if (!offscreen) scale = 1.0;  // the window's own frame, as shown
  const int w = std::max(1, static_cast<int>(windowW * dpi * scale));
  const int h = std::max(1, static_cast<int>(windowH * dpi * scale));
  std::vector<uint8_t> pixels;
  try {
    pixels.resize(size_t(4) * static_cast<size_t>(w) * static_cast<size_t>(h));
  } catch (const std::bad_alloc&) {
    return false;
  }
  bool ok = false;
  if (offscreen) {
    OffscreenTarget target;
    if (target.Create(w, h)) {
      // The lists carry line widths and text pictures of one scale: built
      // for the page, then for the window again.
      core.Render.DpiFactor = dpi * scale;
      core.SetViewport(windowW, windowH);
      core.RebuildDisplayLists();
      core.RenderScene();
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
      ok = glGetError() == GL_NO_ERROR;
      core.Render.DpiFactor = dpi;
    }
  }
  if (offscreen) {
    core.SetViewport(windowW, windowH);
    core.RebuildDisplayLists();
  }
  if (!offscreen) {
    core.RenderScene();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    ok = glGetError() == GL_NO_ERROR;
  }
  view.Refresh(false);
  std::vector<std::string> messages;
  CMirvexPlusDrawView::TakeBuildErrors(core, messages);
  view.ShowMessages(messages);
  return ok && ToImage(pixels, w, h, out);
}

void GraphPrintout::Detach() {
  view_ = nullptr;
  core_ = nullptr;
}

namespace {

// The page in printer pixels and the area inside its half-inch margins.
struct PageArea {
  int PageW = 0, PageH = 0, MarginX = 0, MarginY = 0, AreaW = 0, AreaH = 0;
};

bool PageAreaOf(const wxPrintout& printout, PageArea& page) {
  int ppiX = 0, ppiY = 0;
  printout.GetPageSizePixels(&page.PageW, &page.PageH);
  printout.GetPPIPrinter(&ppiX, &ppiY);
  if (page.PageW <= 0 || page.PageH <= 0) return false;
  page.MarginX = std::max(0, ppiX / 2);
  page.MarginY = std::max(0, ppiY / 2);
  page.AreaW = std::max(1, page.PageW - 2 * page.MarginX);
  page.AreaH = std::max(1, page.PageH - 2 * page.MarginY);
  return true;
}

}  // namespace

bool GraphPrintout::PreparePage() {
  if (picture_.IsOk()) return true;
  PageArea page;
  if (!view_ || !core_ || !PageAreaOf(*this, page)) return false;
  // A page at a printer's resolution takes seconds to draw.
  wxBusyCursor wait;
  return RenderGraphPicture(*view_, *core_, page.AreaW, page.AreaH, picture_);
}

bool GraphPrintout::OnPrintPage(int page) {
  wxDC* dc = GetDC();
  if (page != 1 || !dc || !view_ || !core_) return false;
  PageArea area;
  if (!PageAreaOf(*this, area) || !PreparePage()) return false;
  const int pageW = area.PageW, pageH = area.PageH, marginX = area.MarginX, marginY = area.MarginY;
  const int areaW = area.AreaW, areaH = area.AreaH;
  // Page pixels are the logical units; the DC may be smaller (the preview).
  int dcW = 0, dcH = 0;
  dc->GetSize(&dcW, &dcH);
  const double toDevice = std::min(static_cast<double>(dcW) / pageW, static_cast<double>(dcH) / pageH);
  const double fit = std::min(static_cast<double>(areaW) / picture_.GetWidth(),
                              static_cast<double>(areaH) / picture_.GetHeight());
  const int drawW = std::max(1, static_cast<int>(picture_.GetWidth() * fit * toDevice));
  const int drawH = std::max(1, static_cast<int>(picture_.GetHeight() * fit * toDevice));
  const wxBitmap bitmap(drawW == picture_.GetWidth() && drawH == picture_.GetHeight()
                            ? picture_
                            : picture_.Scale(drawW, drawH, wxIMAGE_QUALITY_HIGH));
  if (!bitmap.IsOk()) return false;
  dc->SetUserScale(1.0, 1.0);
  dc->SetDeviceOrigin(0, 0);
  const int x = static_cast<int>((marginX + (areaW - picture_.GetWidth() * fit) / 2) * toDevice);
  const int y = static_cast<int>(marginY * toDevice);
  dc->DrawBitmap(bitmap, x, y, false);
  return true;
}

namespace {

// The preview window of one graph window's picture. It does not block the
// other windows, so that the ribbon's print commands reach it, and it closes
// with the draw view whose graph its printouts draw.
class GraphPreviewFrame : public wxPreviewFrame {
 public:
  GraphPreviewFrame(wxPrintPreview* preview, wxWindow* parent, CMirvexPlusDrawView* view)
      : wxPreviewFrame(preview, parent, wxString::FromUTF8(mirvex::UiText(UiLanguage(), "PrintPreviewTitle"))),
        view_(view) {
    view_->Bind(wxEVT_DESTROY, &GraphPreviewFrame::OnViewDestroyed, this);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
      closing_ = true;
      event.Skip();
    });
  }
  ~GraphPreviewFrame() override {
    if (view_) view_->Unbind(wxEVT_DESTROY, &GraphPreviewFrame::OnViewDestroyed, this);
  }

  // The toolkit's bar in the interface's language: its Close button, and the
  // tooltips its catalog leaves untranslated.
  void CreateControlBar() override {
    wxPreviewFrame::CreateControlBar();
    if (!m_controlBar) return;
    if (wxWindow* close = m_controlBar->FindWindow(wxID_PREVIEW_CLOSE)) {
      close->SetLabel(wxString::FromUTF8(mirvex::UiText(UiLanguage(), "PrintPreviewClose")));
      // The preview goes once the button's click is over: a frame destroyed
      // within it leaves GTK's pointer state to the next preview (laid out
      // tiny and placed elsewhere under a window manager).
      m_controlBar->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        CallAfter([this] { Close(true); });
      }, wxID_PREVIEW_CLOSE);
    }
    const std::pair<int, const char*> tips[] = {{wxID_PREVIEW_FIRST, "PrintPreviewFirstPage"},
                                                {wxID_PREVIEW_LAST, "PrintPreviewLastPage"},
                                                {wxID_PREVIEW_ZOOM_IN, "PrintPreviewZoomIn"},
                                                {wxID_PREVIEW_ZOOM_OUT, "PrintPreviewZoomOut"}};
    for (const auto& [id, key] : tips)
      if (wxWindow* button = m_controlBar->FindWindow(id))
        button->SetToolTip(wxString::FromUTF8(mirvex::UiText(UiLanguage(), key)));
  }

  // The preview of `view`'s graph on screen; null when none is.
  static GraphPreviewFrame* Find(const CMirvexPlusDrawView* view) {
    for (wxWindow* window : wxTopLevelWindows)
      if (auto* frame = dynamic_cast<GraphPreviewFrame*>(window);
          frame && frame->view_ == view && !frame->closing_)
        return frame;
    return nullptr;
  }

 private:
  void OnViewDestroyed(wxWindowDestroyEvent& event) {
    event.Skip();
    if (event.GetEventObject() != view_) return;  // a child of the view
    view_ = nullptr;
    // The printouts keep no pointer to the view past this point.
    if (m_printPreview) {
      for (wxPrintout* printout : {m_printPreview->GetPrintout(), m_printPreview->GetPrintoutForPrinting()})
        if (auto* graph = dynamic_cast<GraphPrintout*>(printout)) graph->Detach();
    }
    closing_ = true;
    Destroy();
  }

  CMirvexPlusDrawView* view_;
  bool closing_ = false;  // closed, waiting to be deleted
};

}  // namespace

namespace {

// Whether GTK has a printer that a print without its dialog goes to: the
// one of that name, or else the default printer.
bool HasPrinterFor(const wxString& name) {
#ifdef __WXGTK3__
  // The search runs GTK's own loop until every print backend answers: no
  // input reaches the windows meanwhile, so no command runs inside it.
  wxWindowDisabler disabler;
  struct Search {
    std::string name;
    bool found = false;
  } search{name.utf8_string()};
  gtk_enumerate_printers([](GtkPrinter* printer, gpointer data) -> gboolean {
    auto* s = static_cast<Search*>(data);
    s->found = gtk_printer_is_default(printer) || (!s->name.empty() && s->name == gtk_printer_get_name(printer));
    return s->found;
  }, &search, nullptr, TRUE);
  return search.found;
#else
  (void)name;
  return true;
#endif
}

}  // namespace

void CMirvexPlusDoc::BindPrintCommands() {
  auto print = [this](bool prompt) {
    CMirvexPlusDrawView* view = GetDrawView();
    if (!view || !HasData()) return;
    CommandEnvelope::Run(*view, kCommandAsksUser, [&](CGraphDrawCore& core, std::vector<std::string>& messages) {
      wxPrintDialogData printData(GraphPrintData());
      printData.SetMinPage(1);
      printData.SetMaxPage(1);
      printData.SetFromPage(1);
      printData.SetToPage(1);
      // Quick print asks nothing: with no printer to print on, GTK would
      // wait for one, and nothing would print.
      if (!prompt && !HasPrinterFor(printData.GetPrintData().GetPrinterName())) {
        messages.push_back(mirvex::UiText(UiLanguage(), "QuickPrintNoPrinter"));
        return false;
      }
      wxPrinter printer(&printData);
      GraphPrintout printout(view, &core, GetUserReadableName());
      if (printer.Print(MainFrame(), &printout, prompt)) {
        GraphPrintData() = printer.GetPrintDialogData().GetPrintData();
        return true;
      }
      if (wxPrinter::GetLastError() == wxPRINTER_ERROR) messages.push_back("Print Error");
      return false;
    });
  };
  // While this window's preview shows, print and quick print close it and
  // print from it with the print dialog, and the preview command closes it;
  // both after the command, as the preview's own buttons would.
  auto shownPreview = [this] { return GraphPreviewFrame::Find(GetDrawView()); };
  auto printCommand = [this, print, shownPreview](bool prompt) {
    if (GraphPreviewFrame* preview = shownPreview()) {
      preview->Close(true);
      CallAfter([print] { print(true); });
    } else {
      print(prompt);
    }
  };
  auto hasData = [this](wxUpdateUIEvent& event) { OnUpdateHasData(event); };
  BindCommand(ID_FILE_PRINT, [printCommand](wxCommandEvent&) { printCommand(true); }, hasData);
  BindCommand(ID_FILE_PRINT_DIRECT, [printCommand](wxCommandEvent&) { printCommand(false); }, hasData);
  BindCommand(ID_FILE_PRINT_PREVIEW, [this, shownPreview](wxCommandEvent&) {
    if (GraphPreviewFrame* shown = shownPreview()) {
      shown->Close(true);
      return;
    }
    CMirvexPlusDrawView* view = GetDrawView();
    if (!view || !HasData()) return;
    CommandEnvelope::Run(*view, kCommandTakesLong, [&](CGraphDrawCore& core, std::vector<std::string>& messages) {
      wxPrintDialogData printData(GraphPrintData());
      auto preview = std::make_unique<wxPrintPreview>(new GraphPrintout(view, &core, GetUserReadableName()),
                                                      new GraphPrintout(view, &core, GetUserReadableName()),
                                                      &printData);
      if (!preview->IsOk()) {
        messages.push_back("Print Error");
        return false;
      }
      // The page is drawn before the preview shows (under the wait sign),
      // not blank until its first paint.
      static_cast<GraphPrintout*>(preview->GetPrintout())->PreparePage();
      auto* frame = new GraphPreviewFrame(preview.release(), MainFrame(), view);
      frame->InitializeWithModality(wxPreviewFrame_NonModal);
      // Each preview at one place and size, over the main window: left to
      // the window manager, a later one lands elsewhere, laid out first at
      // a size too small for its bar.
      if (CMainFrame* main = MainFrame()) frame->SetSize(main->GetSize() * 3 / 4);
      DialogPlacementHook::PlaceInWorkArea(*frame);
      frame->Show();
      return true;
    });
  }, [this, shownPreview](wxUpdateUIEvent& event) {
    OnUpdateHasData(event);
    event.Check(shownPreview() != nullptr);
  });
}
