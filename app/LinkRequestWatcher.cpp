#include "LinkRequestWatcher.h"

#include <wx/evtloop.h>

#include "MainFrame.h"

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

LinkRequestWatcher::~LinkRequestWatcher() { Watch(false); }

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
