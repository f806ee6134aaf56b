#pragma once
// What the X server has told of a top-level frame, from its events: whether
// it was mapped and is shown now (not unmapped nor minimised since), whether
// each size the program asked of it was answered by a configure event (of
// that size, or the window manager's own), and whether the toolkit has laid
// the frame out at the size of its last configure event.
#include <deque>
#include <functional>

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
  // The frame was mapped once.
  bool Mapped() const { return mapped_; }
  // Mapped once, and minimised or unmapped since: no configure event comes
  // until the window manager shows it again.
  bool Hidden() const { return mapped_ && (!shown_ || iconified_); }
  // No size asked of the frame waits for its configure event.
  bool Answered() const { return asks_.empty(); }
  // The oldest size still waiting for its answer, and the size of the last
  // configure event (zero before the first).
  wxSize AskedSize() const;
  const wxSize& Configured() const { return configured_; }
  // The frame's layout has run at the size of its last configure event (or,
  // before any, at the size its window was made with).
  bool LaidOut() const;
  // Called after each map, unmap, change of state, configure and layout of
  // the frame.
  std::function<void()> Changed;

 private:
  static int OnMap(void* widget, void* event, FrameSettle* self);
  static int OnUnmap(void* widget, void* event, FrameSettle* self);
  static int OnWindowState(void* widget, void* event, FrameSettle* self);
  static int OnConfigure(void* widget, void* event, FrameSettle* self);
  static void OnAllocate(void* widget, void* allocation, FrameSettle* self);
  void Notify();
  // The toolkit window's size for the frame's size `outer`.
  wxSize WindowSize(const wxSize& outer) const;
  // The window has the size `size`: the asks of that size and those before
  // them are answered; false when none was of that size.
  bool AnswerUpTo(const wxSize& size);

  // One size asked of the frame, decorations included, and the configured
  // size when it was asked.
  struct Ask {
    wxSize Outer;
    wxSize SizeAtAsk;
  };

  wxTopLevelWindow& frame_;
  void* widget_;
  bool mapped_ = false;
  bool shown_ = false;
  bool iconified_ = false;
  // The asks in flight, oldest first: the server answers them in turn, and
  // an answer that comes late (after a limit) is not taken for a later one's.
  std::deque<Ask> asks_;
  wxSize configured_;
  wxSize allocated_;
};
