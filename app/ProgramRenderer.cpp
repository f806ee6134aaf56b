/*
 * Sends selected drawing and measuring calls to wxWidgets' generic renderer, while the delegate
 * base passes the methods not overridden here to the native one. A header button uses both: a
 * native face with generic contents on top.
 */
#include "ProgramRenderer.h"

namespace {

// Asked for at each call and not stored, because a kept reference would outlive the run that owns
// the renderer.
wxRendererNative& Generic() { return wxRendererNative::GetGeneric(); }

}  // namespace

ProgramRenderer::ProgramRenderer() : wxDelegateRendererNative(wxRendererNative::GetDefault()) {}

// Set hands back the renderer it replaces, which the caller then owns and has to delete.
void ProgramRenderer::Install() { delete wxRendererNative::Set(new ProgramRenderer); }

// The face is drawn first, since it would otherwise cover the label. Only the pressed and current
// flags reach the push button; the contents get all the flags and supply the returned width.
int ProgramRenderer::DrawHeaderButton(wxWindow* win, wxDC& dc, const wxRect& rect, int flags,
                                      wxHeaderSortIconType sortArrow, wxHeaderButtonParams* params) {
  // The native face of a push button under the generic label and arrow.
  wxRendererNative::GetDefault().DrawPushButton(win, dc, rect, flags & (wxCONTROL_PRESSED | wxCONTROL_CURRENT));
  return Generic().DrawHeaderButtonContents(win, dc, rect, flags, sortArrow, params);
}

int ProgramRenderer::DrawHeaderButtonContents(wxWindow* win, wxDC& dc, const wxRect& rect, int flags,
                                              wxHeaderSortIconType sortArrow, wxHeaderButtonParams* params) {
  return Generic().DrawHeaderButtonContents(win, dc, rect, flags, sortArrow, params);
}

void ProgramRenderer::DrawCheckMark(wxWindow* win, wxDC& dc, const wxRect& rect, int flags) {
  Generic().DrawCheckMark(win, dc, rect, flags);
}

// Measured by the same renderer that draws the mark, so the reserved space fits it.
wxSize ProgramRenderer::GetCheckMarkSize(wxWindow* win) { return Generic().GetCheckMarkSize(win); }

wxSize ProgramRenderer::GetExpanderSize(wxWindow* win) { return Generic().GetExpanderSize(win); }

void ProgramRenderer::DrawCollapseButton(wxWindow* win, wxDC& dc, const wxRect& rect, int flags) {
  Generic().DrawCollapseButton(win, dc, rect, flags);
}

wxSize ProgramRenderer::GetCollapseButtonSize(wxWindow* win, wxDC& dc) {
  return Generic().GetCollapseButtonSize(win, dc);
}

void ProgramRenderer::DrawGauge(wxWindow* win, wxDC& dc, const wxRect& rect, int value, int max, int flags) {
  Generic().DrawGauge(win, dc, rect, value, max, flags);
}

void ProgramRenderer::DrawItemText(wxWindow* win, wxDC& dc, const wxString& text, const wxRect& rect, int align,
                                   int flags, wxEllipsizeMode ellipsizeMode) {
  Generic().DrawItemText(win, dc, text, rect, align, flags, ellipsizeMode);
}
