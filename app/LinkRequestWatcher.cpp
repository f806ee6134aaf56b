#include "LinkRequestWatcher.h"

#include <wx/evtloop.h>

#include "MainFrame.h"
#include "MirvexPlusDrawView.h"

LinkRequestWatcher::LinkRequestWatcher(CMainFrame& frame) : frame_(&frame) {
  server_.SetHandler([this](const LinkCopyData& copyData) {
    Watch(false);
    struct Rewatch {
      LinkRequestWatcher* Watcher;
      ~Rewatch() { Watcher->Watch(true); }
    } rewatch{this};
    if (frame_) frame_->OnCopyData(&copyData);
  });
}

LinkRequestWatcher::~LinkRequestWatcher() {
  poll_.Stop();
  Watch(false);
}

void LinkRequestWatcher::OnReadWaiting() {
  // What waits stays unread (the caller blocks for its reply) until the
  // window can answer it. The server takes one request a turn, so each
  // request comes here again after the one before it (which may have
  // resized the window).
  if (!Ready()) {
    Watch(false);
    if (!poll_.IsRunning()) poll_.Start(25);
    return;
  }
  server_.OnReadable();
}

bool LinkRequestWatcher::Ready() const {
  CMirvexPlusDrawView* view = frame_ ? frame_->GetActiveDrawView() : nullptr;
  return !view || view->ReadyForPictures();
}

void LinkRequestWatcher::ReadyPoll::Notify() {
  if (!watcher_.Ready()) return;
  Stop();
  watcher_.Watch(true);
}

bool LinkRequestWatcher::Start(std::string& reason) {
  if (!server_.Start(reason)) return false;
  Watch(true);
  if (!source_) {
    reason = "the link socket cannot be watched";
    return false;
  }
  return true;
}

void LinkRequestWatcher::Watch(bool on) {
  if (on && !source_ && server_.IsRunning()) {
    source_ = wxEventLoopBase::AddSourceForFD(server_.Fd(), this, wxEVENT_SOURCE_INPUT);
  } else if (!on && source_) {
    delete source_;
    source_ = nullptr;
  }
}
