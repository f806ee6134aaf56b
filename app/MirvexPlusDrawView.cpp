#include "MirvexPlusDrawView.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <GL/gl.h>
#include <gdk/gdk.h>
#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>
#include <wx/utils.h>
#include <wx/dcclient.h>
#include <wx/display.h>

#include "core/CGraphDrawCore.h"
#include "resources/UiResources.h"
#include "CommandEnvelope.h"
#include "FrameSettle.h"
#include "GraphSelectInformationDialog.h"
#include "MainFrame.h"
#include "MirvexPlusApp.h"
#include "MirvexPlusDoc.h"
#include "MirvexPlusTabView.h"
#include "UiLanguage.h"

namespace {

// The smallest client size a stored window size resizes the view to.
constexpr int kMinStoredViewSize = 100;

// Longest wait for a settled window: a picture or a link request that
// waits longer fails and says which event did not come. A loaded machine
// under the sanitizers takes seconds where an idle one takes milliseconds.
// MIRVEX_SETTLE_LIMIT_SECONDS shortens it (a test's harness).
std::chrono::seconds SettleLimit() {
  static const std::chrono::seconds limit = [] {
    constexpr long kLongest = 20;
    const char* text = std::getenv("MIRVEX_SETTLE_LIMIT_SECONDS");
    char* end = nullptr;
    const long seconds = text ? std::strtol(text, &end, 10) : 0;
    return std::chrono::seconds(text && *text && *end == '\0' && seconds > 0 && seconds < kLongest ? seconds : kLongest);
  }();
  return limit;
}

// RGBA, double buffer, 32-bit depth where the display has it, else 24.
wxGLAttributes CanvasAttributes() {
  for (int depth : {32, 24}) {
    wxGLAttributes attrs;
    attrs.PlatformDefaults().RGBA().DoubleBuffer().Depth(depth).EndList();
    if (wxGLCanvas::IsDisplaySupported(attrs)) return attrs;
  }
  wxGLAttributes attrs;
  attrs.PlatformDefaults().RGBA().DoubleBuffer().EndList();
  return attrs;
}

}  // namespace

CanvasGlContext::CanvasGlContext(wxGLCanvas* canvas, std::unique_ptr<wxGLContext> context)
    : canvas_(canvas), context_(std::move(context)) {}

CanvasGlContext::~CanvasGlContext() = default;

bool CanvasGlContext::MakeCurrent() {
  // A window that is not on the screen yet has no drawable.
  return canvas_->GetXWindow() != 0 && context_->SetCurrent(*canvas_);
}

void CanvasGlContext::SwapBuffers() { canvas_->SwapBuffers(); }

int CanvasGlContext::Width() const {
  return PictureSize ? PictureSize->GetWidth() : canvas_->ToPhys(canvas_->GetClientSize()).GetWidth();
}

int CanvasGlContext::Height() const {
  return PictureSize ? PictureSize->GetHeight() : canvas_->ToPhys(canvas_->GetClientSize()).GetHeight();
}

CMirvexPlusDrawView::CMirvexPlusDrawView(wxWindow* parent, CMirvexPlusDoc* doc)
    : wxGLCanvas(parent, CanvasAttributes(), wxID_ANY, wxDefaultPosition, wxSize(100, 100),
                 wxCLIP_CHILDREN | wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS),
      doc_(doc),
      timer_(this, 1),
      pointList_(std::make_unique<CGraphSelectInformationDialog>(this)),
      settleTimer_(this, 4) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_CREATE, [this](wxWindowCreateEvent& event) {
    if (event.GetWindow() == this) OnCreate();
    event.Skip();
  });
  Bind(wxEVT_PAINT, &CMirvexPlusDrawView::OnPaint, this);
  Bind(wxEVT_SIZE, &CMirvexPlusDrawView::OnSize, this);
  Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
  SetCursor(wxCursor(wxCURSOR_ARROW));
  Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
    // The limit counts the wait for the window only: one that ends while a
    // command runs starts again once no command runs.
    if (CommandEnvelope::Running()) {
      settleDeferred_ = true;
      return;
    }
    settleTimedOut_ = true;
    CheckSettled();
  }, settleTimer_.GetId());
  // Whatever waits for the settled window is checked once the loop has
  // handled the events that may have settled it.
  Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
    event.Skip();
    if (!whenSettled_.empty() || waitingSize_ || sizeHoldPending_ || !sawMap_ || settleDeferred_) CheckSettled();
  });
  BindInput();
}

CMirvexPlusDrawView::~CMirvexPlusDrawView() { ReleaseGraph(); }

CGraphDrawCore* CMirvexPlusDrawView::Core() const { return doc_ && !released_ ? &doc_->GetCore() : nullptr; }

bool CMirvexPlusDrawView::MakeCurrent() {
  // A window shown while a command held its create, paint and size events
  // (a window made for the open dialog) gets its context here, before the
  // command reads files into its graph.
  if (!created_) OnCreate();
  return context_ && context_->MakeCurrent();
}

void CMirvexPlusDrawView::OnCreate() {
  if (created_ || released_ || !doc_) return;
  if (!context_) {
    // PlatformDefaults sets the direct-rendering and RGBA fields, which are
    // left uninitialised otherwise (an X error in optimised builds).
    wxGLContextAttrs attrs;
    attrs.PlatformDefaults().CompatibilityProfile().EndList();
    auto gl = std::make_unique<wxGLContext>(this, nullptr, &attrs);
    if (!gl->IsOK()) {
      created_ = true;  // reported once; the window stays empty
      CallAfter([] {
        wxMessageBox("The OpenGL context of the graph window could not be created.", wxMessageBoxCaptionStr,
                     wxOK | wxICON_WARNING);
      });
      return;
    }
    context_ = std::make_unique<CanvasGlContext>(this, std::move(gl));
  }
  // The window must exist on screen before its context can be made current.
  if (!context_->MakeCurrent()) return;
  created_ = true;
  CGraphDrawCore& core = doc_->GetCore();
  core.Render.Context = context_.get();
  const wxSize ppi = wxGetDisplayPPI();
  if (ppi.GetHeight() > 0) core.TextContext.Dpi = ppi.GetHeight();
  core.InitLighting();
  core.View.SetPresetView(0);
  core.InitFontNames();
  core.CheckGlVersion();
  const wxSize size = ToPhys(GetClientSize());
  KeepStoredSize(core);
  core.View.SetWindowSize(size.GetWidth(), size.GetHeight(), true);
  core.SetViewport(size.GetWidth(), size.GetHeight());
  if (!pendingFiles_.empty()) {
    CallAfter([this] {
      std::vector<std::string> files;
      files.swap(pendingFiles_);
      OpenFiles(files);
    });
  }
  if (!pendingRecentFile_.empty()) {
    CallAfter([this] {
      std::string path;
      path.swap(pendingRecentFile_);
      OpenRecentFile(path);
    });
  }
  // Lists a rebuild could not make without the context are made now.
  if (listsWanted_) {
    listsWanted_ = false;
    CallAfter([this] { RebuildGraph(); });
  }
}

void CMirvexPlusDrawView::ReleaseGraph() {
  if (released_) return;
  StopTimer();
  settleTimer_.Stop();
  whenSettled_.clear();
  if (doc_ && context_ && created_ && context_->MakeCurrent()) doc_->GetCore().ReleaseAll();
  if (doc_) doc_->GetCore().Render.Context = nullptr;
  released_ = true;
  context_.reset();
}

void CMirvexPlusDrawView::Refresh(bool eraseBackground, const wxRect* rect) {
  frameStale_ = true;
  wxGLCanvas::Refresh(eraseBackground, rect);
}

void CMirvexPlusDrawView::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  ++paintCount_;
  // While a command changes this graph, the picture it had stands in.
  if (CommandEnvelope::RunningView() == this) {
    PaintKeptFrame();
    return;
  }
  CGraphDrawCore* core = Core();
  if (!core) return;
  const wxSize size = ToPhys(GetClientSize());
  if (!MakeCurrent() || !created_) return;
  if (!frameStale_ && PaintFrame(lastFrame_, lastFrameSize_)) return;
  ++drawCount_;
  // The viewport at the window's size: a rebuild sets it from the camera's
  // window size, which holds a size read from a file until the window has
  // taken it (or for good when that size does not resize the frame).
  core->SetViewport(size.GetWidth(), size.GetHeight());
  // The first picture of new lists may take long (a large cloud).
  std::unique_ptr<BusySign> busy;
  if (listsRebuilt_) {
    listsRebuilt_ = false;
    busy = std::make_unique<BusySign>(*this, BusySign::Text::Kept);
    if (DuringFirstPicture) DuringFirstPicture();
  }
  core->RenderScene();
  drawnSize_ = size;
  if (core->TakeDisplayError()) {
    lastFrame_.clear();  // the next paint tries again
    CallAfter([] { wxMessageBox("Graph Display Error", wxMessageBoxCaptionStr, wxOK | wxICON_WARNING); });
  } else {
    KeepLastFrame(size);
  }
  // The cut of an animation step is made by its frame.
  if (core->TakeSectionError())
    CallAfter([] { wxMessageBox("Section Creation Error", wxMessageBoxCaptionStr, wxOK | wxICON_WARNING); });
  CaptureIfAsked();
  context_->SwapBuffers();
}

void CMirvexPlusDrawView::KeepLastFrame(const wxSize& size) {
  frameStale_ = true;
  if (size.GetWidth() <= 0 || size.GetHeight() <= 0) return;
  lastFrame_.resize(static_cast<size_t>(size.GetWidth()) * size.GetHeight() * 4);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, size.GetWidth(), size.GetHeight(), GL_RGBA, GL_UNSIGNED_BYTE, lastFrame_.data());
  lastFrameSize_ = size;
  frameStale_ = false;
}

void CMirvexPlusDrawView::OnSize(wxSizeEvent& event) {
  event.Skip();
  // A command running on this graph keeps its camera; the size follows it.
  if (CommandEnvelope::DeferSize(*this)) return;
  CGraphDrawCore* core = Core();
  if (!core) return;
  const wxSize size = ToPhys(GetClientSize());
  const int w = size.GetWidth();
  const int h = size.GetHeight();
  if (size != sizedTo_) {
    sizedTo_ = size;
    drawnSize_ = wxSize();  // settled again once a frame is drawn at it
  }
  KeepStoredSize(*core);
  if (core->GetDataCount() > 0) {
    core->View.SetWindowSize(w, h, core->View.HoldScaleFlg);
  } else {
    core->View.SetWindowSize(w, h, true);
  }
  if (sizeHoldPending_ && size == sizeHoldTarget_) EndSizeHold();
  frameStale_ = true;  // the camera may have changed with the size
  if (!MakeCurrent() || !created_) return;
  core->SetViewport(w, h);
}

void CMirvexPlusDrawView::KeepStoredSize(const CGraphDrawCore& core) {
  // A size a file stored waits for the next rebuild; the window's own sizes
  // meanwhile must not replace it.
  if (core.View.WindowSizeStored && !storedSize_) storedSize_ = wxSize(core.View.WindowWidth, core.View.WindowHeight);
}

void CMirvexPlusDrawView::ResizeToCameraWindowSize(CGraphDrawCore& core) {
  ViewTransform& camera = core.View;
  CMainFrame* frame = doc_ ? doc_->MainFrame() : nullptr;
  if (!frame) return;
  camera.HoldScaleFlg = true;
  // A stored size of (nearly) nothing comes from a graph that was never
  // shown; the view keeps a usable size.
  const wxSize stored = storedSize_.value_or(wxSize(camera.WindowWidth, camera.WindowHeight));
  storedSize_.reset();
  const wxSize wanted(std::max(stored.GetWidth(), kMinStoredViewSize), std::max(stored.GetHeight(), kMinStoredViewSize));
  // A window manager gives the frame its first size after the first
  // rebuild: the size waits until the frame is mapped and its own asked
  // size answered, else the manager's own sizing would follow it. A
  // minimised frame takes it once it is shown again; meanwhile the camera
  // has it, and pictures are drawn at it.
  if (!FrameSized()) {
    waitingSize_ = wanted;
    if (const FrameSettle* settle = Frame(); settle && settle->Hidden()) {
      camera.SetWindowSize(wanted.GetWidth(), wanted.GetHeight(), true);
      if (context_) context_->PictureSize = wanted;
      return;
    }
    StartSettleLimit();
    return;
  }
  ResizeViewTo(wanted);
}

void CMirvexPlusDrawView::ResizeViewTo(const wxSize& wanted) {
  CGraphDrawCore* core = Core();
  CMainFrame* frame = doc_ ? doc_->MainFrame() : nullptr;
  if (context_) context_->PictureSize.reset();
  if (!core || !frame) return;
  ViewTransform& camera = core->View;
  camera.HoldScaleFlg = true;
  const wxSize client = ToPhys(GetClientSize());
  const wxSize change = FromPhys(wanted - client);
  if (change == wxSize(0, 0)) {
    // The view may have its size before its size event (a GL canvas hears
    // of its size from GTK's allocation, after the layout).
    if (sizedTo_ != client)
      HoldSizeUntilSettled(client);
    else if (!sizeHoldPending_)
      camera.HoldScaleFlg = false;
    return;
  }
  // The stored size comes from a file: the frame stays within the screen's
  // work area and never below its minimum, moved in where it would leave it.
  const wxRect before = frame->GetRect();
  const int display = wxDisplay::GetFromWindow(frame);
  const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
  const wxSize least = frame->GetMinSize();
  auto fit = [](int size, int low, int high) { return std::max(std::min(size, high), std::min(low, high)); };
  const wxSize outer(fit(before.width + change.GetWidth(), least.GetWidth(), area.width),
                     fit(before.height + change.GetHeight(), least.GetHeight(), area.height));
  const wxPoint at(std::clamp(before.x, area.x, area.GetRight() + 1 - outer.GetWidth()),
                   std::clamp(before.y, area.y, area.GetBottom() + 1 - outer.GetHeight()));
  frame->AskRect(wxRect(at, outer));
  frame->Show();
  MakeCurrent();  // size events of other views may have switched the context
  HoldSizeUntilSettled(client + ToPhys(outer - before.GetSize()));
}

void CMirvexPlusDrawView::HoldSizeUntilSettled(const wxSize& target) {
  if (CGraphDrawCore* core = Core()) core->View.HoldScaleFlg = true;
  sizeHoldTarget_ = target;
  sizeHoldPending_ = true;
  StartSettleLimit();
}

void CMirvexPlusDrawView::EndSizeHold() {
  sizeHoldPending_ = false;
  if (CGraphDrawCore* core = Core()) core->View.HoldScaleFlg = false;
}

const FrameSettle* CMirvexPlusDrawView::Frame() const {
  const CMainFrame* frame = doc_ ? doc_->MainFrame() : nullptr;
  return frame ? &frame->Settle() : nullptr;
}

bool CMirvexPlusDrawView::FrameSized() const {
  const FrameSettle* frame = Frame();
  return frame && frame->Mapped() && !frame->Hidden() && frame->Answered() && frame->LaidOut();
}

bool CMirvexPlusDrawView::ViewSized() const {
  // No size event of the view on its way: the frame's layout gave the
  // view its size, and the view heard of it.
  return FrameSized() && sizedTo_ == ToPhys(GetClientSize());
}

std::string CMirvexPlusDrawView::UnsettledReason() const {
  auto text = [](const char* key, const std::vector<std::string>& values = {}) {
    return mirvex::UiText(UiLanguage(), key, values);
  };
  auto format = [](const wxSize& size) { return std::to_string(size.x) + "x" + std::to_string(size.y); };
  if (!Core() || !created_ || !context_) return text("SettleWaitContext");
  if (CommandEnvelope::Running()) return text("SettleWaitCommand");
  if (!pendingFiles_.empty() || !pendingRecentFile_.empty()) return text("SettleWaitFiles");
  const FrameSettle* frame = Frame();
  if (!frame || !frame->Mapped()) return text("SettleWaitMap");
  // A minimised or unmapped frame hears nothing until it is shown again:
  // its pictures are drawn offscreen at once, as a hidden tab's are.
  if (frame->Hidden()) return {};
  if (!frame->Answered()) return text("SettleWaitConfigure", {format(frame->AskedSize()), format(frame->Configured())});
  if (!frame->LaidOut()) return text("SettleWaitLayout", {format(frame->Configured())});
  if (waitingSize_ || sizeHoldPending_) return text("SettleWaitStoredSize");
  // A view in a hidden tab draws nothing, and waits for nothing.
  if (!IsShownOnScreen()) return {};
  const wxSize size = ToPhys(GetClientSize());
  if (sizedTo_ != size || size.GetWidth() <= 0 || size.GetHeight() <= 0) return text("SettleWaitCanvas", {format(size)});
  if (drawnSize_ != size) return text("SettleWaitSwap", {format(size)});
  return {};
}

bool CMirvexPlusDrawView::IsSettled() const { return UnsettledReason().empty(); }

bool CMirvexPlusDrawView::ReadyForPictures() {
  if (IsSettled()) return true;
  // A running command is waited for however long it runs.
  if (CommandEnvelope::Running()) return false;
  readyAsked_ = true;
  StartSettleLimit();
  return settleTimedOut_;
}

std::string CMirvexPlusDrawView::TakeSettleTimeout() {
  if (!settleTimedOut_) return {};
  settleTimedOut_ = readyAsked_ = false;
  const std::string reason = UnsettledReason();
  if (reason.empty()) return {};
  const std::string text =
      mirvex::UiText(UiLanguage(), "SettleTimeout", {std::to_string(SettleLimit().count()), reason});
  std::fprintf(stderr, "MirvexPlus: %s\n", text.c_str());
  std::fflush(stderr);
  return text;
}

void CMirvexPlusDrawView::WhenSettled(std::function<void(const std::string& timeout)> action) {
  if (released_) return;
  whenSettled_.push_back(std::move(action));
  StartSettleLimit();
  CallAfter([this] { CheckSettled(); });
}

void CMirvexPlusDrawView::StartSettleLimit() {
  if (!settleTimer_.IsRunning() && !settleTimedOut_ && !settleDeferred_)
    settleTimer_.StartOnce(static_cast<int>(SettleLimit().count() * 1000));
}

void CMirvexPlusDrawView::CheckSettled() {
  if (released_ || CommandEnvelope::Running()) return;
  if (settleDeferred_) {
    settleDeferred_ = false;
    StartSettleLimit();
  }
  const FrameSettle* frame = Frame();
  // The first picture after the frame was mapped is drawn again: while a
  // window manager maps the frame, the GL library can still draw into the
  // window at its old size (a small corner of the view).
  if (frame && frame->Mapped() && !sawMap_) {
    sawMap_ = true;
    drawnSize_ = wxSize();
    Refresh(false);
  }
  if (waitingSize_ && (FrameSized() || (settleTimedOut_ && frame && !frame->Hidden()))) {
    const wxSize wanted = *waitingSize_;
    waitingSize_.reset();
    ResizeViewTo(wanted);
  }
  // The frame has its answer and the view its size event there: the size
  // is final, also where it is not the one held for (tiled windows share a
  // change of the frame).
  if (sizeHoldPending_ && (ViewSized() || settleTimedOut_)) EndSizeHold();
  const bool settled = IsSettled();
  if (!whenSettled_.empty() && (settled || settleTimedOut_)) {
    const std::string timeout = settled ? std::string() : TakeSettleTimeout();
    std::vector<std::function<void(const std::string&)>> actions;
    actions.swap(whenSettled_);
    for (const auto& action : actions) action(timeout);
  }
  // A limit that nothing waits for any more is dropped; the next wait
  // starts its own.
  if (settled || (whenSettled_.empty() && !readyAsked_)) {
    if (settled) settleTimer_.Stop();
    settleTimedOut_ = readyAsked_ = false;
  }
}

void CMirvexPlusDrawView::RefreshPointList() {
  if (pointList_ && pointList_->HasWindow()) pointList_->FillPointList();
}

void CMirvexPlusDrawView::RefreshViewSectionPane() {
  CGraphDrawCore* core = Core();
  if (!core || !core->ViewSection.OnFlg) return;
  if (CMirvexPlusTabView* tab = doc_->GetTabView())
    if (ViewSectionPane* pane = tab->FindViewSectionPane()) pane->OnApplyPosition();
}

void CMirvexPlusDrawView::ShowMessages(const std::vector<std::string>& messages) {
  if (CommandEnvelope::AddMessages(messages)) return;
  std::string text;
  for (const std::string& m : messages) {
    if (!text.empty()) text += "\n";
    text += m;
  }
  // Messages quote paths, whose bytes need not be UTF-8: converted as paths
  // are, the box never comes up empty.
  if (!text.empty()) wxMessageBox(CMirvexPlusApp::PathToWx(text), wxMessageBoxCaptionStr, wxOK | wxICON_WARNING);
}

bool CMirvexPlusDrawView::ReadDataFile(const std::string& path, bool replace, std::vector<std::string>& messages) {
  CGraphDrawCore* core = Core();
  if (!core) return false;
  core->Legends.DeleteLists();
  // A read that succeeded may also have said what it left out.
  const bool ok = core->LoadDataFile(path, &messages, replace);
  if (ok)
    if (CMirvexPlusApp* app = doc_ ? doc_->App() : nullptr) app->AddToRecentFileList(path);
  return ok;
}

bool CMirvexPlusDrawView::ReadDataFile(const std::string& path, bool replace) {
  return CommandEnvelope::Run(*this, 0, [&](CGraphDrawCore&, std::vector<std::string>& messages) {
    return ReadDataFile(path, replace, messages);
  });
}

void CMirvexPlusDrawView::RebuildGraph() {
  CommandEnvelope::Run(*this, kCommandRebuild, [](CGraphDrawCore&, std::vector<std::string>&) { return true; });
}

void CMirvexPlusDrawView::RebuildLists() {
  CGraphDrawCore* core = Core();
  if (!core) return;
  if (!MakeCurrent()) {
    listsWanted_ = core->GetDataCount() > 0;
    return;
  }
  ApplyStoredWindowSize(*core);
  {
    BusySign busy(*this);
    core->RebuildDisplayLists();
  }
  listsRebuilt_ = true;
  Refresh(false);
  // The pane cuts again and says so when that fails.
  RefreshViewSectionPane();
  std::vector<std::string> messages;
  TakeBuildErrors(*core, messages);
  ShowMessages(messages);
}

void CMirvexPlusDrawView::ApplyStoredWindowSize(CGraphDrawCore& core) {
  // Only a size a file stored moves the window: a graph never shown has
  // none (0 x 0) and must not shrink it.
  if (core.View.WindowSizeChangeFlg && core.View.WindowSizeStored) ResizeToCameraWindowSize(core);
  core.View.WindowSizeStored = false;
  storedSize_.reset();
}

void CMirvexPlusDrawView::TakeBuildErrors(CGraphDrawCore& core, std::vector<std::string>& messages) {
  if (core.TakeCreationError()) messages.push_back("Graph Creation Error");
  if (core.TakeSectionError()) messages.push_back("Section Creation Error");
}

CMirvexPlusDrawView::BusySign::BusySign(const CMirvexPlusDrawView& view, Text text)
    : frame_(view.doc_ ? view.doc_->MainFrame() : nullptr) {
  wxBeginBusyCursor();
  // A bar the frame has not laid out yet (a start with a file) has no room
  // for the text: its field would be redrawn as a rectangle of negative size.
  wxRect field;
  if (text == Text::Shown && frame_ && frame_->GetStatusBar() && frame_->GetStatusBar()->GetFieldRect(0, field) &&
      field.width > 0 && field.height > 0) {
    status_ = frame_->GetStatusBar()->GetStatusText(0);
    frame_->SetStatusText(UiText("StatusBusy"), 0);
    shown_ = true;
  }
  if (GdkDisplay* display = gdk_display_get_default()) gdk_display_flush(display);
}

CMirvexPlusDrawView::BusySign::~BusySign() {
  if (shown_ && frame_ && frame_->GetStatusBar()) frame_->SetStatusText(status_, 0);
  wxEndBusyCursor();
}

void CMirvexPlusDrawView::KeepFrame() {
  keptFrame_.clear();
  CGraphDrawCore* core = Core();
  if (!core || !created_ || !MakeCurrent()) return;
  const wxSize size = ToPhys(GetClientSize());
  if (size.GetWidth() <= 0 || size.GetHeight() <= 0) return;
  // The last frame is the picture when nothing changed since it.
  if (frameStale_ || lastFrameSize_ != size || lastFrame_.empty()) {
    core->RenderScene();
    KeepLastFrame(size);
  }
  keptFrame_ = lastFrame_;
  keptFrameSize_ = lastFrameSize_;
}

void CMirvexPlusDrawView::DropFrame() {
  keptFrame_.clear();
  keptFrame_.shrink_to_fit();
}

void CMirvexPlusDrawView::PaintKeptFrame() { PaintFrame(keptFrame_, keptFrameSize_); }

bool CMirvexPlusDrawView::PaintFrame(const std::vector<uint8_t>& frame, const wxSize& frameSize) {
  if (frame.empty() || ToPhys(GetClientSize()) != frameSize || !MakeCurrent()) return false;
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  glDisable(GL_FOG);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_ALPHA_TEST);
  for (int i = 0; i < 6; ++i) glDisable(GL_CLIP_PLANE0 + i);
  glViewport(0, 0, frameSize.GetWidth(), frameSize.GetHeight());
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glRasterPos2f(-1.0f, -1.0f);
  glPixelZoom(1.0f, 1.0f);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glDrawBuffer(GL_BACK);
  glDrawPixels(frameSize.GetWidth(), frameSize.GetHeight(), GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopAttrib();
  context_->SwapBuffers();
  return true;
}

void CMirvexPlusDrawView::CaptureIfAsked() {
  const char* out = std::getenv("MIRVEX_CAPTURE_PNG");
  if (!out || !*out || captured_ || !pendingFiles_.empty() || !pendingRecentFile_.empty()) return;
  CGraphDrawCore* core = Core();
  if (!core || core->GetDataCount() == 0) return;
  captured_ = true;
  WhenSettled([this, path = std::string(out)](const std::string& timeout) {
    std::vector<std::string> messages;
    const bool saved = timeout.empty() && SaveImageFile(path, &messages);
    for (const std::string& m : messages) std::fprintf(stderr, "MirvexPlus: %s\n", m.c_str());
    std::fflush(stderr);
    if (CMirvexPlusApp* app = doc_ ? doc_->App() : nullptr) app->ExitProgram(saved ? 0 : 1);
  });
}
