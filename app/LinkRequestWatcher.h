#pragma once
// The program's link socket watched on the GUI thread: each request of
// another program goes to the main frame, which hands it to the active
// graph window. While one request runs (its message boxes included) the
// socket is not watched, so later requests wait their turn; so do requests
// that come while a command runs (however long it runs) or before the
// active window is settled (a new frame that the window manager is still
// sizing, a stored window size on its way).
#include <string>

#include <wx/evtloopsrc.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include "MirvexPlusLink/LinkServer.h"

class CMainFrame;

class LinkRequestWatcher : private wxEventLoopSourceHandler {
 public:
  // Requests go to `frame` while it exists.
  explicit LinkRequestWatcher(CMainFrame& frame);
  ~LinkRequestWatcher() override;
  LinkRequestWatcher(const LinkRequestWatcher&) = delete;
  LinkRequestWatcher& operator=(const LinkRequestWatcher&) = delete;

  // Listens and watches; false with `reason` when the link stays off.
  bool Start(std::string& reason);

 private:
  void OnReadWaiting() override;
  void OnWriteWaiting() override {}
  void OnExceptionWaiting() override {}
  void Watch(bool on);
  // Whether the window a request goes to may take it now.
  bool Ready() const;

  // Watches the socket again once the window is ready.
  class ReadyPoll : public wxTimer {
   public:
    explicit ReadyPoll(LinkRequestWatcher& watcher) : watcher_(watcher) {}
    void Notify() override;

   private:
    LinkRequestWatcher& watcher_;
  };

  LinkServer server_;
  wxWeakRef<CMainFrame> frame_;
  wxEventLoopSource* source_ = nullptr;
  ReadyPoll poll_{*this};
};
