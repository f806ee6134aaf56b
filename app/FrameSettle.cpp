#include "FrameSettle.h"

#include <algorithm>

#include <gtk/gtk.h>
#include <wx/toplevel.h>

FrameSettle::FrameSettle(wxTopLevelWindow& frame) : frame_(frame), widget_(frame.GetHandle()) {
  if (!widget_) return;
  g_signal_connect(widget_, "map-event", G_CALLBACK(OnMap), this);
  g_signal_connect(widget_, "unmap-event", G_CALLBACK(OnUnmap), this);
  g_signal_connect(widget_, "window-state-event", G_CALLBACK(OnWindowState), this);
  g_signal_connect(widget_, "configure-event", G_CALLBACK(OnConfigure), this);
  g_signal_connect_after(widget_, "size-allocate", G_CALLBACK(OnAllocate), this);
}

FrameSettle::~FrameSettle() {
  if (widget_) g_signal_handlers_disconnect_by_data(widget_, this);
}

wxSize FrameSettle::WindowSize(const wxSize& outer) const {
  // wx asks the toolkit window for the frame's size without the decorations
  // the manager adds; it asks again when it learns them.
  const wxTopLevelWindow::DecorSize& decor = frame_.m_decorSize;
  return wxSize(outer.x - decor.left - decor.right, outer.y - decor.top - decor.bottom);
}

void FrameSettle::Asked() {
  const wxSize outer = frame_.GetSize();
  // A size the window has already brings no configure event, unless an
  // earlier ask still on its way changes it first.
  if (asks_.empty() && configured_ == WindowSize(outer)) return;
  asks_.push_back({outer, configured_});
}

bool FrameSettle::AnswerUpTo(const wxSize& size) {
  const auto last = std::find_if(asks_.rbegin(), asks_.rend(),
                                 [&](const Ask& ask) { return WindowSize(ask.Outer) == size; });
  if (last == asks_.rend()) return false;
  asks_.erase(asks_.begin(), last.base());
  return true;
}

wxSize FrameSettle::AskedSize() const { return asks_.empty() ? wxSize() : WindowSize(asks_.front().Outer); }

bool FrameSettle::LaidOut() const {
  return configured_ == wxSize() || allocated_ == configured_;
}

int FrameSettle::OnMap(void* widget, void*, FrameSettle* self) {
  // Without a window manager the server maps the window at the size it was
  // made with, and no configure event comes.
  if (self->configured_ == wxSize())
    if (GdkWindow* window = gtk_widget_get_window(static_cast<GtkWidget*>(widget))) {
      self->configured_ = wxSize(gdk_window_get_width(window), gdk_window_get_height(window));
      self->AnswerUpTo(self->configured_);
    }
  self->mapped_ = self->shown_ = true;
  self->Notify();
  return FALSE;
}

int FrameSettle::OnUnmap(void*, void*, FrameSettle* self) {
  self->shown_ = false;
  self->Notify();
  return FALSE;
}

int FrameSettle::OnWindowState(void*, void* event, FrameSettle* self) {
  const auto* state = static_cast<const GdkEventWindowState*>(event);
  self->iconified_ = (state->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
  self->Notify();
  return FALSE;
}

int FrameSettle::OnConfigure(void*, void* event, FrameSettle* self) {
  const auto* configure = static_cast<const GdkEventConfigure*>(event);
  const wxSize size(configure->width, configure->height);
  self->configured_ = size;
  // An ask is answered by its own size; the oldest one also by the
  // manager's choice of another size, or its refusal, which it tells by a
  // synthetic event.
  if (!self->AnswerUpTo(size) && !self->asks_.empty() &&
      (size != self->asks_.front().SizeAtAsk || configure->send_event))
    self->asks_.pop_front();
  self->Notify();
  return FALSE;
}

void FrameSettle::OnAllocate(void*, void* allocation, FrameSettle* self) {
  const auto* rect = static_cast<const GtkAllocation*>(allocation);
  const wxSize size(rect->width, rect->height);
  if (size == self->allocated_) return;
  self->allocated_ = size;
  self->Notify();
}

void FrameSettle::Notify() {
  if (Changed) Changed();
}
