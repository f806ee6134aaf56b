// Requests of other programs through the link library, run on this window's
// graph between a stop and a restart of the timer.
#include <cstring>

#include "core/CGraphDrawCore.h"
#include "platform/TextEncoding.h"
#include "resources/UiResources.h"
#include "CommandEnvelope.h"
#include "MirvexPlusLink/LinkProcess.h"
#include "MirvexPlusDoc.h"
#include "MirvexPlusDrawView.h"
#include "MirvexPlusTabView.h"
#include "UiLanguage.h"

namespace {

// A failed reply to the request that says why.
void RefuseRequest(const LinkCopyData* copyData, const std::string& why) {
  LinkProcess link;
  if (!link.ParseRequest(copyData)) return;
  LinkSharedBlock& reply = link.GetSharedBlock();
  reply.OkFlg = 0;
  std::memcpy(reply.Text, why.data(), mirvex::Utf8PrefixLength(why, LinkSharedBlock::kTextBytes - 1));
  link.WriteReply();
}

}  // namespace

void CMirvexPlusDrawView::OnLinkData(const LinkCopyData* copyData) {
  // Without the window's context nothing may be built or drawn, and a
  // command running (requests wait for its end; one that comes meanwhile
  // through another way) must not be entered: the request runs nothing and
  // its caller reads why.
  const bool running = CommandEnvelope::Running();
  if (!Core() || running || !MakeCurrent()) {
    RefuseRequest(copyData, mirvex::UiText(UiLanguage(), "LinkNotRun",
                                           {mirvex::UiText(UiLanguage(), running ? "SettleWaitCommand" : "SettleWaitContext")}));
    return;
  }
  // A picture of a window that did not settle in time is not taken: the
  // caller reads why in its reply. Other requests go ahead.
  const std::string timeout = TakeSettleTimeout();
  LinkProcess link;
  if (!timeout.empty() && link.ParseRequest(copyData) &&
      (link.IsCommand(CmdWriteImage) || link.IsCommand(CmdWriteAnimationVideo))) {
    RefuseRequest(copyData, timeout);
    return;
  }
  CommandEnvelope::Run(*this, kCommandStopAnimation, [&](CGraphDrawCore& core, std::vector<std::string>& messages) {
    bool dataChanged = false;
    bool videoRequested = false;
    std::string requestText;
    if (!core.ExecuteLinkCommand(copyData, messages, dataChanged, requestText, videoRequested)) {
      TakeBuildErrors(core, messages);
      return CommandResult(false);
    }
    // A request that ran says nothing but a failed rebuild.
    messages.clear();
    TakeBuildErrors(core, messages);
    if (dataChanged) {
      // As after an Open: a window size the file stored sizes the window
      // (the next request waits until it has that size).
      ApplyStoredWindowSize(core);
      if (CMirvexPlusTabView* tab = doc_->GetTabView()) tab->RemoveSettingTabs();
      doc_->RefreshFileListView();
      CancelPointSelection();
    }
    if (videoRequested) StartLinkVideo(copyData, requestText, core);
    return CommandResult(true, dataChanged ? kCommandFreesMemory : 0u);
  });
}

void CMirvexPlusDrawView::StartLinkVideo(const LinkCopyData* copyData, const std::string& requestText,
                                         CGraphDrawCore& core) {
  AnimationController& animation = doc_->Animation;
  if (animation.Recorder.Start(requestText, animation, core)) {
    animation.VideoFlg = true;
    animation.TickCounter = 0;
    animation.Playing = true;
  } else {
    // The accepted reply is replaced by a failed one: the caller learns
    // that no video will be written.
    animation.VideoFlg = animation.Playing = animation.ImageSequenceFlg = false;
    LinkProcess link;
    link.ParseRequest(copyData);
    link.GetSharedBlock().OkFlg = 0;
    link.WriteReply();
  }
  doc_->UpdateFileListChecks();
}
