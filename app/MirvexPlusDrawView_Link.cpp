// Requests of other programs through the link library, run on this window's
// graph between a stop and a restart of the timer.
#include <wx/msgdlg.h>

#include "core/CGraphDrawCore.h"
#include "MirvexPlusLink/LinkProcess.h"
#include "MirvexPlusDoc.h"
#include "MirvexPlusDrawView.h"
#include "MirvexPlusTabView.h"

void CMirvexPlusDrawView::OnLinkData(const LinkCopyData* copyData) {
  CGraphDrawCore* core = Core();
  // Without the window's context nothing may be built or drawn: the request
  // runs nothing and its caller reads a failed reply.
  if (!core || !MakeCurrent()) return;
  doc_->Animation.Playing = false;
  doc_->Animation.ImageSequenceFlg = false;
  StopTimer();
  std::vector<std::string> messages;
  bool dataChanged = false;
  bool videoRequested = false;
  std::string requestText;
  if (!core->ExecuteLinkCommand(copyData, messages, dataChanged, requestText, videoRequested)) {
    ShowMessages(messages);
    RestartTimer();
    return;
  }
  if (core->TakeCreationError())
    wxMessageBox("Graph Creation Error", wxMessageBoxCaptionStr, wxOK | wxICON_WARNING);
  if (dataChanged) {
    if (CMirvexPlusTabView* tab = doc_->GetTabView()) tab->RemoveSettingTabs();
    doc_->RefreshFileListView();
    CancelPointSelection();
  }
  if (videoRequested) {
    AnimationController& animation = doc_->Animation;
    if (animation.Recorder.Start(requestText, animation, *core)) {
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
    Refresh(false);
    doc_->UpdateFileListChecks();
  }
  RestartTimer();
  Refresh(false);
}
