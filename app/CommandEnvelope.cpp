#include "CommandEnvelope.h"

#include <algorithm>
#include <memory>

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include "core/CGraphDrawCore.h"
#include "platform/BusyPulse.h"
#include "platform/ProcessMemory.h"
#include "MainFrame.h"
#include "MirvexPlusDoc.h"
#include "MirvexPlusDrawView.h"
#include "MirvexPlusTabView.h"

namespace {

// The view of the outermost envelope while its action runs, and the
// messages of its box.
CMirvexPlusDrawView* gRunningView = nullptr;
std::vector<std::string>* gBox = nullptr;
// The windows whose close was asked for while an action ran, and the
// running view when its size changed meanwhile.
std::vector<wxWeakRef<wxWindow>> gDeferredCloses;
wxWeakRef<CMirvexPlusDrawView> gDeferredSize;
// The modal boxes entered and not yet left, and the views whose timer waits
// until none of them is open.
std::vector<wxWeakRef<wxDialog>> gBoxes;
std::vector<wxWeakRef<CMirvexPlusDrawView>> gTimersAfterBoxes;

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

bool CommandEnvelope::DeferSize(CMirvexPlusDrawView& view) {
  if (gRunningView != &view) return false;
  gDeferredSize = &view;
  return true;
}

bool CommandEnvelope::BoxOpen() {
  gBoxes.erase(std::remove_if(gBoxes.begin(), gBoxes.end(), [](const wxWeakRef<wxDialog>& box) { return !box; }),
               gBoxes.end());
  // A box another hook answered without showing it never opened.
  return std::any_of(gBoxes.begin(), gBoxes.end(), [](const wxWeakRef<wxDialog>& box) {
    auto* widget = static_cast<GtkWidget*>(box->GetHandle());
    return box->IsShown() || (widget && gtk_widget_get_visible(widget));
  });
}

bool CommandEnvelope::TimerWaitsForBoxes(CMirvexPlusDrawView& view) {
  if (!BoxOpen()) return false;
  if (std::find(gTimersAfterBoxes.begin(), gTimersAfterBoxes.end(), &view) == gTimersAfterBoxes.end())
    gTimersAfterBoxes.emplace_back(&view);
  return true;
}

ModalBoxWatch::~ModalBoxWatch() {
  Unregister();
  gBoxes.clear();
  gTimersAfterBoxes.clear();
}

int ModalBoxWatch::Enter(wxDialog* dialog) {
  if (dialog && std::find(gBoxes.begin(), gBoxes.end(), dialog) == gBoxes.end()) gBoxes.emplace_back(dialog);
  return wxID_NONE;
}

void ModalBoxWatch::Exit(wxDialog* dialog) {
  gBoxes.erase(std::remove(gBoxes.begin(), gBoxes.end(), dialog), gBoxes.end());
  if (CommandEnvelope::BoxOpen() || gTimersAfterBoxes.empty() || !wxTheApp) return;
  // From the event loop, once the box's caller has gone on. Every view is
  // restarted, also while a command runs: its ticks are ignored until the
  // command ends, and a box opened since lists the view again.
  std::vector<wxWeakRef<CMirvexPlusDrawView>> views;
  views.swap(gTimersAfterBoxes);
  wxTheApp->CallAfter([views] {
    for (const wxWeakRef<CMirvexPlusDrawView>& view : views)
      if (view) view->RestartTimer();
  });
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

// What the outermost envelope sets, put back on every path: an action that
// throws leaves no command running, and the view its live picture, its size
// and its timer.
class CommandEnvelope::OutermostScope {
 public:
  explicit OutermostScope(CMirvexPlusDrawView* view) : view_(view) {}
  // Runs while an exception may be unwinding: nothing may leave it.
  ~OutermostScope() {
    if (!view_) return;
    try {
      Leave();
      if (ended_) return;
      view_->DropFrame();
      view_->Refresh(false);
      End();
    } catch (...) {
    }
  }
  OutermostScope(const OutermostScope&) = delete;
  OutermostScope& operator=(const OutermostScope&) = delete;

  // The action runs on the view, with `box` for its messages.
  void Enter(std::vector<std::string>& box) {
    if (!view_) return;
    gRunningView = view_;
    gBox = &box;
    mirvex::SetBusyPulseHandler(&KeepWindowsDrawn);
    entered_ = true;
  }
  // The action and its steps are done: a size it put off comes now.
  void Leave() {
    if (!entered_) return;
    entered_ = false;
    mirvex::SetBusyPulseHandler(nullptr);
    gRunningView = nullptr;
    gBox = nullptr;
    if (CMirvexPlusDrawView* sized = gDeferredSize.get()) {
      gDeferredSize = nullptr;
      sized->SendSizeEvent();
    }
  }
  // The command is over: the timer runs again, and the closes asked for
  // meanwhile come after this command's caller has returned (a close may
  // destroy the view).
  void End() {
    ended_ = true;
    view_->RestartTimer();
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

 private:
  CMirvexPlusDrawView* view_;
  bool entered_ = false;
  bool ended_ = false;
};

bool CommandEnvelope::Run(CMirvexPlusDrawView& view, unsigned steps, const Action& action,
                          const std::string& failureText, std::vector<std::string>* sink) {
  CGraphDrawCore* core = view.Core();
  if (!core) return false;
  CMirvexPlusDoc* doc = view.GetDocument();
  const bool outermost = !gRunningView;
  const int dataBefore = core->GetDataCount();
  // A load may take long, and a dialog stands over the window: it shows
  // what it had meanwhile.
  const bool takesLong = (steps & kCommandTakesLong) != 0;
  const bool drawFirst = (steps & kCommandStopAnimation) != 0 || takesLong;
  const bool asks = (steps & kCommandAsksUser) != 0;
  std::vector<std::string> messages;
  std::vector<std::string>& box = outermost ? messages : *gBox;
  const size_t said = box.size();
  OutermostScope scope(outermost ? &view : nullptr);
  if (outermost) {
    view.StopTimer();
    if (drawFirst) DrawWindowsNow(view);
    if (drawFirst || asks) view.KeepFrame();
  }
  RunBeforeSteps(view, *doc, steps);
  CommandResult result(false);
  {
    std::unique_ptr<CMirvexPlusDrawView::BusySign> busy;
    if (!asks) busy = std::make_unique<CMirvexPlusDrawView::BusySign>(view);
    scope.Enter(messages);
    // What a dialog or menu that just closed left on the screen is drawn
    // again before the work starts (the X server's exposes read first).
    if (outermost && takesLong) {
      if (GdkDisplay* display = gdk_display_get_default()) gdk_display_sync(display);
      KeepWindowsDrawn();
    }
    view.MakeCurrent();
    result = action(*core, box);
    // Before-steps the action asked for come now.
    RunBeforeSteps(view, *doc, result.Steps & ~steps & (kCommandStopAnimation | kCommandRemoveTabs | kCommandCancelSelection));
    steps |= result.Steps;
    if (steps & kCommandRebuild) view.RebuildLists();
    if (steps & kCommandRebuildWithImages) view.RebuildGraphWithImages();
    if (!result.Ok && box.size() == said && !failureText.empty()) box.push_back(failureText);
    scope.Leave();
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
  if (outermost) scope.End();
  // Data sets read, replaced or deleted, and a long save's buffers, leave
  // memory the system gets back.
  if (outermost && ((steps & kCommandFreesMemory) || takesLong || core->GetDataCount() < dataBefore))
    mirvex::ReturnFreeMemory();
  return result.Ok;
}
