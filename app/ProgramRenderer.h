#pragma once
// The renderer the program's controls draw with: the toolkit's native one,
// except for the drawings that renderer hands on to the generic renderer
// it took when it was first asked for. The native renderer lives as long as
// the process, the generic one only as long as one run of the library (a
// program started again in the same process, as the tests do, frees it),
// so those drawings, and list headers, whose native drawing hands its
// labels on, go to the generic renderer of the current run.
#include <wx/dc.h>
#include <wx/renderer.h>
#include <wx/window.h>

class ProgramRenderer : public wxDelegateRendererNative {
 public:
  ProgramRenderer();
  // Installs a new one as the renderer of this run; the library deletes it
  // as the run ends.
  static void Install();

  int DrawHeaderButton(wxWindow* win, wxDC& dc, const wxRect& rect, int flags = 0,
                       wxHeaderSortIconType sortArrow = wxHDR_SORT_ICON_NONE,
                       wxHeaderButtonParams* params = nullptr) override;
  int DrawHeaderButtonContents(wxWindow* win, wxDC& dc, const wxRect& rect, int flags = 0,
                               wxHeaderSortIconType sortArrow = wxHDR_SORT_ICON_NONE,
                               wxHeaderButtonParams* params = nullptr) override;
  void DrawCheckMark(wxWindow* win, wxDC& dc, const wxRect& rect, int flags = 0) override;
  wxSize GetCheckMarkSize(wxWindow* win) override;
  wxSize GetExpanderSize(wxWindow* win) override;
  void DrawCollapseButton(wxWindow* win, wxDC& dc, const wxRect& rect, int flags = 0) override;
  wxSize GetCollapseButtonSize(wxWindow* win, wxDC& dc) override;
  void DrawGauge(wxWindow* win, wxDC& dc, const wxRect& rect, int value, int max, int flags = 0) override;
  void DrawItemText(wxWindow* win, wxDC& dc, const wxString& text, const wxRect& rect,
                    int align = wxALIGN_LEFT | wxALIGN_TOP, int flags = 0,
                    wxEllipsizeMode ellipsizeMode = wxELLIPSIZE_END) override;
};
