#include "CommandEnvelope.h"

#include <algorithm>
#include <memory>

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include "core/CGraphDrawCore.h"
#include "platform/BusyPulse.h"
#include "MainFrame.h"
#include "MirvexPlusDoc.h"
#include "MirvexPlusDrawView.h"
#include "MirvexPlusTabView.h"

namespace {

// The view of the outermost envelope while its action runs, and the
// messages of its box.
CMirvexPlusDrawView* gRunningView = nullptr;
std::vector<std::string>* gBox = nullptr;
// The windows whose close was asked for while an action ran.
std::vector<wxWeakRef<wxWindow>> gDeferredCloses;

// A long read on the GUI thread lets the windows repaint (paints and size
// changes only: input waits until the command ends). Paints of other graph
// windows may switch the OpenGL context, so the running view's comes back.
void KeepWindowsDrawn() {
  if (!gRunningView || !wxTheApp) return;
  wxEventLoopBase* loop = wxEventLoopBase::GetActive();
  // Before the main loop runs (a command of the start-up) a loop of its own.
  std::unique_ptr<wxEventLoopBase> temporary;
  if (!loop && wxTheApp->GetTraits()) {
    temporary.reset(wxTheApp->GetTraits()->CreateEventLoop());
    loop = temporary.get();
  }
  if (!loop || loop->IsYielding()) return;
  loop->YieldFor(wxEVT_CATEGORY_UI);
  if (gRunningView) gRunningView->MakeCurrent();
}

// The main frame and the view drawn at once: a command started before the
// first paint (a file on the command line) would leave them blank.
void DrawWindowsNow(CMirvexPlusDrawView& view) {
  CMainFrame* frame = view.GetDocument() ? view.GetDocument()->MainFrame() : nullptr;
  if (frame && frame->IsShown()) frame->Update();
  view.Update();
}

}  // namespace

bool CommandEnvelope::Running() { return gRunningView != nullptr; }

const CMirvexPlusDrawView* CommandEnvelope::RunningView() { return gRunningView; }

bool CommandEnvelope::AddMessages(const std::vector<std::string>& messages) {
  if (!gBox) return false;
  gBox->insert(gBox->end(), messages.begin(), messages.end());
  return true;
}

bool CommandEnvelope::DeferClose(wxCloseEvent& event) {
  if (!gRunningView) return false;
  if (event.CanVeto()) event.Veto();
  auto* window = wxDynamicCast(event.GetEventObject(), wxWindow);
  if (window && std::find(gDeferredCloses.begin(), gDeferredCloses.end(), window) == gDeferredCloses.end())
    gDeferredCloses.emplace_back(window);
  return true;
}

namespace {

// The steps that come before the action.
void RunBeforeSteps(CMirvexPlusDrawView& view, CMirvexPlusDoc& doc, unsigned steps) {
  if (steps & kCommandStopAnimation) {
    doc.Animation.Playing = false;
    doc.Animation.ImageSequenceFlg = false;
  }
  if (steps & kCommandRemoveTabs)
    if (CMirvexPlusTabView* tab = doc.GetTabView()) tab->RemoveSettingTabs();
  if (steps & kCommandCancelSelection) view.CancelPointSelection();
}

}  // namespace

bool CommandEnvelope::Run(CMirvexPlusDrawView& view, unsigned steps, const Action& action,
                          const std::string& failureText, std::vector<std::string>* sink) {
  CGraphDrawCore* core = view.Core();
  if (!core) return false;
  CMirvexPlusDoc* doc = view.GetDocument();
  const bool outermost = !gRunningView;
  // A load may take long, and a dialog stands over the window: it shows
  // what it had meanwhile.
  const bool load = (steps & kCommandStopAnimation) != 0;
  const bool asks = (steps & kCommandAsksUser) != 0;
  std::vector<std::string> messages;
  std::vector<std::string>& box = outermost ? messages : *gBox;
  const size_t said = box.size();
  if (outermost) {
    view.StopTimer();
    if (load) DrawWindowsNow(view);
    if (load || asks) view.KeepFrame();
  }
  RunBeforeSteps(view, *doc, steps);
  CommandResult result(false);
  {
    std::unique_ptr<CMirvexPlusDrawView::BusySign> busy;
    if (!asks) busy = std::make_unique<CMirvexPlusDrawView::BusySign>(view);
    if (outermost) {
      gRunningView = &view;
      gBox = &messages;
      mirvex::SetBusyPulseHandler(&KeepWindowsDrawn);
    }
    view.MakeCurrent();
    result = action(*core, box);
    // Before-steps the action asked for come now.
    RunBeforeSteps(view, *doc, result.Steps & ~steps & (kCommandStopAnimation | kCommandRemoveTabs | kCommandCancelSelection));
    steps |= result.Steps;
    if (steps & kCommandRebuild) view.RebuildLists();
    if (steps & kCommandRebuildWithImages) view.RebuildGraphWithImages();
    if (!result.Ok && box.size() == said && !failureText.empty()) box.push_back(failureText);
    if (outermost) {
      mirvex::SetBusyPulseHandler(nullptr);
      gRunningView = nullptr;
      gBox = nullptr;
    }
  }
  // The box comes first: the tree and the panes are refilled after it.
  if (outermost) {
    view.DropFrame();
    view.Refresh(false);
    if (sink)
      sink->insert(sink->end(), messages.begin(), messages.end());
    else
      view.ShowMessages(messages);
  }
  if (steps & kCommandRefreshTree) doc->RefreshFileListView();
  if (steps & kCommandRefreshPanes) view.RefreshPointList();
  if (steps & kCommandRedraw) view.Refresh(false);
  if (outermost) {
    view.RestartTimer();
    // Closes asked for meanwhile, after this command's caller has returned:
    // the close may destroy the view.
    for (wxWeakRef<wxWindow>& window : gDeferredCloses)
      if (wxTheApp)
        wxTheApp->CallAfter([window] {
          if (window) window->Close();
        });
    gDeferredCloses.clear();
    // The ribbon's enabled states follow the graph: they are refreshed in
    // the idle time that follows input, and a command that ran without
    // input to come (a link request, a load after its dialog's last key)
    // would leave them as they were.
    wxWakeUpIdle();
  }
  return result.Ok;
}
