#pragma once
// What the X server has told of a top-level frame, from its events: whether
// it was mapped, whether each size the program asked of it was answered by a
// configure event (of that size, or the window manager's own), and whether the toolkit has laid the frame
// out at the size of its last configure event.
#include <functional>
#include <optional>

#include <wx/gdicmn.h>

class wxTopLevelWindow;

class FrameSettle {
 public:
  // Watches `frame`'s toolkit window; `frame` outlives this object.
  explicit FrameSettle(wxTopLevelWindow& frame);
  ~FrameSettle();
  FrameSettle(const FrameSettle&) = delete;
  FrameSettle& operator=(const FrameSettle&) = delete;

  // The frame was just asked for its own size (SetSize): the size of its
  // toolkit window that was asked is taken from the frame.
  void Asked();
  bool Mapped() const { return mapped_; }
  // No size asked of the frame waits for its configure event.
  bool Answered() const { return !asked_; }
  // The size still waiting for its answer, and the size of the last
  // configure event (zero before the first).
  wxSize AskedSize() const;
  const wxSize& Configured() const { return configured_; }
  // The frame's layout has run at the size of its last configure event (or,
  // before any, at the size its window was made with).
  bool LaidOut() const;
  // Called after each map, configure and layout of the frame.
  std::function<void()> Changed;

 private:
  static int OnMap(void* widget, void* event, FrameSettle* self);
  static int OnConfigure(void* widget, void* event, FrameSettle* self);
  static void OnAllocate(void* widget, void* allocation, FrameSettle* self);
  void Notify();
  // The toolkit window's size for the frame's size `outer`.
  wxSize WindowSize(const wxSize& outer) const;

  wxTopLevelWindow& frame_;
  void* widget_;
  bool mapped_ = false;
  std::optional<wxSize> asked_;  // the frame's size asked, decorations included
  wxSize sizeAtAsk_;             // the configured size when it was asked
  wxSize configured_;
  wxSize allocated_;
};
