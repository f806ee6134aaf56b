#pragma once
// The printed page of a graph window: the graph drawn again offscreen at the
// printer's resolution (in the view's own OpenGL context, so every list and
// texture stays valid) and placed on one page, centred between margins, in
// the window's proportions. Serves printing, quick printing and the preview.
#include <wx/image.h>
#include <wx/print.h>

class CGraphDrawCore;
class CMirvexPlusDrawView;

// The printer settings of the program, kept from one print to the next (a
// print to a file included).
wxPrintData& GraphPrintData();

class GraphPrintout : public wxPrintout {
 public:
  GraphPrintout(CMirvexPlusDrawView* view, CGraphDrawCore* core, const wxString& title);

  bool OnPrintPage(int page) override;
  // Draws the page's picture now, with the wait cursor, once the page's size
  // is known (a preview knows it from its start); false when nothing can be
  // drawn.
  bool PreparePage();
  // The page's picture, once drawn.
  const wxImage& PagePicture() const { return picture_; }
  bool HasPage(int page) override { return page == 1; }
  void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;
  // Forgets the view and its graph (the view is going): no page is drawn
  // any more.
  void Detach();

  // The graph as `width` x `height` device pixels at most, in the window's
  // proportions: an offscreen framebuffer where the context has one, else
  // the window's own frame. False (`out` unchanged) when nothing can be drawn.
  static bool RenderGraphPicture(CMirvexPlusDrawView& view, CGraphDrawCore& core, int width, int height,
                                 wxImage& out);

 private:
  CMirvexPlusDrawView* view_;
  CGraphDrawCore* core_;
  // Drawn once per printout: the preview repaints its pages often.
  wxImage picture_;
};
