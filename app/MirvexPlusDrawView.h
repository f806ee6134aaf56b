#pragma once
// The OpenGL window of one graph document: it makes the window's context,
// hands it to the document's graph core, paints by asking the core for a
// frame and swapping buffers, passes size changes to the camera and the
// viewport, and opens the files given to the window.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <wx/glcanvas.h>
#include <wx/timer.h>

#include "platform/GlContext.h"
#include "platform/Language.h"
#include "MouseFlags.h"

class FrameSettle;

class CGraphDrawCore;
struct LinkCopyData;
class CGraphSelectInformationDialog;
class CMainFrame;
class CMirvexPlusDoc;
class StartupFileInfo;
class wxMenu;

// The core's view of a canvas and its context.
class CanvasGlContext : public mirvex::GlContext {
 public:
  CanvasGlContext(wxGLCanvas* canvas, std::unique_ptr<wxGLContext> context);
  ~CanvasGlContext() override;
  bool MakeCurrent() override;
  void SwapBuffers() override;
  int Width() const override;
  int Height() const override;
  // The size pictures are drawn at instead of the canvas's (a minimised
  // frame's stored size on its way).
  std::optional<wxSize> PictureSize;

 private:
  wxGLCanvas* canvas_;
  std::unique_ptr<wxGLContext> context_;
};

class CMirvexPlusDrawView : public wxGLCanvas {
  friend class CommandEnvelope;

 public:
  CMirvexPlusDrawView(wxWindow* parent, CMirvexPlusDoc* doc);
  ~CMirvexPlusDrawView() override;

  // Opens one path, or a list of paths, by kind in this order: the first
  // key file, all data files (added in their order), images, settings files
  // (the first here); further key and settings files open new windows. A
  // failure shows the reader's messages once and stops the rest. Files
  // given before the window's context exists are opened as soon as it does.
  bool OpenFile(const std::string& path);
  bool OpenFiles(const std::vector<std::string>& paths);
  // Runs a key file's steps, stopping at the first failure; its picture is
  // taken once the window is settled (WhenSettled), then `then` runs when
  // every step succeeded. With its ApplicationCloseFlg the program ends
  // instead (status 1 after a failure, the messages on standard error).
  // False when a step before the picture failed.
  bool RunStartupFileInfo(const StartupFileInfo& info, std::function<void()> then = {});
  // Reads one data file (replace true: the graph's data is replaced) in a
  // command's action, its messages appended to `messages`; a file read
  // enters the recent-file list.
  bool ReadDataFile(const std::string& path, bool replace, std::vector<std::string>& messages);
  // The same read as a command of its own.
  bool ReadDataFile(const std::string& path, bool replace);
  // A recent-file entry: the file replaces the graph's data. Given before the
  // window's context exists, it opens as soon as it does.
  bool OpenRecentFile(const std::string& path);
  // Rebuilds every list (a command: CommandEnvelope.h). With
  // WindowSizeChangeFlg on and a window size read from a file since the last
  // rebuild, the window is first resized so that this view's client area
  // gets that size, without rescaling the picture.
  void RebuildGraph();
  // Refills the point list when its window exists.
  void RefreshPointList();
  void RebuildGraphWithImages();
  // With the view section on, the view-section pane applies its position
  // again.
  void RefreshViewSectionPane();
  // The open dialog: the first chosen file replaces (mode 1) or is added
  // (mode 0), the others are added; stops at the first failure.
  bool ShowOpenFileDialog(int mode);
  // Re-reads every data file (a failing file keeps its old content), then
  // rebuilds.
  bool ReloadDataFiles();
  // A table on the clipboard as data (mode 1 replaces), rebuilt and
  // refreshed; "Clipboard Error" when it failed without a reason.
  bool ReadClipboardData(int mode);
  // A picture of the view at its size; a failure's reason goes into
  // `messages` when given.
  bool SaveImageFile(const std::string& path, std::vector<std::string>* messages = nullptr);
  // Whether the window shows its picture at its settled size, known from
  // events: the frame mapped, each size asked of it answered by its
  // configure event and the frame laid out there, no stored window size on
  // its way, no command running, the view's size event at its size and a
  // frame drawn at it (a view in a hidden tab draws none and needs none).
  bool IsSettled() const;
  // Why the window is not settled (the first condition that is false, in
  // the UI language); empty when it is.
  std::string UnsettledReason() const;
  // IsSettled, or the wait for it has reached its limit (started here when
  // none runs): TakeSettleTimeout then says so. While a command runs, false
  // however long it runs: the limit counts only while none does.
  bool ReadyForPictures();
  // After a wait that reached its limit with the window still unsettled:
  // the message naming the condition, also written to standard error;
  // empty otherwise. Taken once per limit.
  std::string TakeSettleTimeout();
  // Runs `action` from the event loop once the window is settled and no
  // command runs, with an empty text; when the limit comes first, with the
  // limit's message (TakeSettleTimeout). Dropped when the view goes first.
  void WhenSettled(std::function<void(const std::string& timeout)> action);
  // Runs what waits for the settled window when it may run now; the
  // frame's events call it.
  void CheckSettled();
  // Settings files for all data sets: the first here, each further one in a
  // new window; false when the first cannot be applied.
  bool OpenFileList(const std::vector<std::string>& names);
  // The background picture; a failure says "Image Open Error".
  bool SetBackgroundImageFile(const std::string& path);
  // The background and scale-plane pictures again, each retried in the
  // folder of `path`; a picture that can't be read adds "Image Open Error"
  // and its name to `messages`.
  void LoadImageFiles(const std::string& path, std::vector<std::string>* messages = nullptr);
  // Applies a settings file to all data sets (-1) or one; rebuilds.
  bool OpenSettingFile(int index, const std::string& path);
  // Deleting after a yes/no question; the axis ranges follow when
  // DeleteAfterScaleResetFlg is on (then the lists are rebuilt). Deleting
  // the only legend does nothing.
  void DeleteData(int index);
  void DeleteSelectedData(std::vector<int> indices);
  void DeleteGroup(int group);
  void DeleteLegend(int legend);
  void FitView();
  void ToggleWindowZoom();
  // The open dialog's filter: one entry per kind, each pattern in lower and
  // upper case.
  static wxString OpenFileDialogFilter();

  // Timer: every 2000 ms while the data-file watch is on, else off.
  void RestartTimer();
  void StopTimer();
  int GetTimerKind() const { return timerKind_; }
  // One timer tick: reloads when a data file changed.
  void OnTimerTick();
  // Ends a point selection after the data changed.
  void CancelPointSelection();
  // A request of another program, run on this window's graph with the timer
  // stopped; a failure shows the messages it collected.
  void OnLinkData(const LinkCopyData* copyData);

  // The marker (kind 1) or memo (kind 2) popup in the UI language; null for
  // other kinds.
  static wxMenu* CreateContextMenu(int kind, mirvex::Language language);
  // Replaces the selection tool's right press in select mode when set (a
  // test's hook), answering the context-menu kind (0 none, 1 marker label
  // hit, 2 memo hit).
  std::function<int(int x, int y)> SelectToolRightButtonDown;

  // Deletes every list and texture with the context current, then the
  // context; the view paints nothing afterwards. Safe to call twice.
  void ReleaseGraph();

  // Makes the window's context current; a window that has come on the
  // screen since its last try gets its context first.
  bool MakeCurrent();
  bool HasContext() const { return context_ != nullptr; }
  // Marks the picture as changed before asking for a paint: a paint with no
  // change since the last drawn frame (an expose) shows that frame again
  // instead of drawing the lists.
  void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override;
  // Paints handled and frames drawn for them (the rest showed the last frame).
  int64_t PaintCount() const { return paintCount_; }
  int64_t DrawCount() const { return drawCount_; }
  // The messages joined by line breaks in one warning box; while a key
  // file that closes the program runs, they are kept for standard error.
  void ShowMessages(const std::vector<std::string>& messages);
  // The boxes of a rebuild or view-section cut that just failed ("Graph
  // Creation Error", "Section Creation Error"), added to `messages`.
  static void TakeBuildErrors(CGraphDrawCore& core, std::vector<std::string>& messages);
  CGraphSelectInformationDialog* GetPointListDialog() const { return pointList_.get(); }
  CMirvexPlusDoc* GetDocument() const { return doc_; }
  // A test's hook: called while the first picture after a rebuild is drawn.
  std::function<void()> DuringFirstPicture;

  // Long work on the GUI thread: the wait cursor and the status text
  // "StatusBusy" while it lasts, sent to the X server at once (the work
  // gives the loop no chance to). The status text is that of the view's
  // main frame. Inside a paint only the cursor changes: a new status text
  // repaints the status bar at once, and a repaint of the frame started
  // within the view's own paint breaks the toolkit's drawing (a crash).
  class BusySign {
   public:
    enum class Text { Shown, Kept };
    explicit BusySign(const CMirvexPlusDrawView& view, Text text = Text::Shown);
    ~BusySign();
    BusySign(const BusySign&) = delete;
    BusySign& operator=(const BusySign&) = delete;

   private:
    CMainFrame* frame_;
    wxString status_;
    bool shown_ = false;
  };

 private:
  void OnCreate();
  void OnPaint(wxPaintEvent& event);
  void OnSize(wxSizeEvent& event);
  // Keeps the window size a file stored before the window's own size
  // (its first size event, or its creation) replaces it in the camera.
  void KeepStoredSize(const CGraphDrawCore& core);
  void BindInput();
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnRightDown(wxMouseEvent& event);
  void OnRightUp(wxMouseEvent& event);
  void OnMiddleUp(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnWheel(wxMouseEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  void OnDropFiles(wxDropFilesEvent& event);
  void OnContextCommand(wxCommandEvent& event);
  // A mouse event's decoded buttons and keys and its window pixel.
  struct Press {
    MouseFlags Flags;
    wxPoint Position;
  };
  Press ReadPress(const wxMouseEvent& event) const;
  void EndButtonRelease(CGraphDrawCore& core);
  bool AskDelete(const std::string& name, const std::string& fixedQuestion);
  void DeleteSteps(const std::function<void(CGraphDrawCore&)>& steps, bool rebuildAlways);
  void AfterDeleteQuestion();
  CGraphDrawCore* Core() const;
  // The WindowSizeChangeFlg step of RebuildGraph. Under GTK the document
  // windows are tabs of the main frame, so the main frame is resized; its
  // size arrives later, so HoldScaleFlg stays set until this view's size
  // events reach the expected size or the frame's answer gave it another
  // (or the settle limit has passed); pictures wait for it too.
  void ResizeToCameraWindowSize(CGraphDrawCore& core);
  // Resizes the main frame so that this view gets the client size `wanted`.
  void ResizeViewTo(const wxSize& wanted);
  // The main frame's events, or null.
  const FrameSettle* Frame() const;
  // The frame mapped, its asked sizes answered and its layout run there.
  bool FrameSized() const;
  // FrameSized, and the view's last size event at its size.
  bool ViewSized() const;
  // Holds the scale until the view's size events reach `target` or settle.
  void HoldSizeUntilSettled(const wxSize& target);
  void EndSizeHold();
  // Starts the settle limit unless it runs or was reached.
  void StartSettleLimit();
  // Test and diagnosis hook: with MIRVEX_CAPTURE_PNG set, once a frame
  // shows data, the view's picture is saved there when the window is
  // settled (as Save Image takes it) and the program closes (status 1, the
  // reason on standard error, when it could not be saved).
  void CaptureIfAsked();
  // The stored-size step of a rebuild and of a link request: with
  // WindowSizeChangeFlg on and a window size read from a file, the window
  // takes that size (ResizeToCameraWindowSize).
  void ApplyStoredWindowSize(CGraphDrawCore& core);
  // OpenFiles; with `keyFileRan` the first key file has run (these are the
  // files after it).
  bool OpenFileKinds(const std::vector<std::string>& paths, bool keyFileRan);
  // The key file's steps before its picture as one command; `sink` takes
  // its messages instead of a box (a run that ends the program).
  bool RunKeyFileSteps(const StartupFileInfo& info, std::vector<std::string>* sink);
  // A video that a link request asked for: started, or its reply failed.
  void StartLinkVideo(const LinkCopyData* copyData, const std::string& requestText, CGraphDrawCore& core);
  // The rebuild step of the command envelope.
  void RebuildLists();
  // The picture shown while a command changes the graph: taken before it
  // starts, drawn by the paints meanwhile, dropped after.
  void KeepFrame();
  void DropFrame();
  void PaintKeptFrame();
  // Draws a frame read back earlier (RGBA, bottom row first) and swaps;
  // false when it does not match the window's size or the context.
  bool PaintFrame(const std::vector<uint8_t>& frame, const wxSize& size);
  // The back buffer after a drawn frame, kept for the exposes after it.
  void KeepLastFrame(const wxSize& size);

  CMirvexPlusDoc* doc_;
  std::unique_ptr<CanvasGlContext> context_;
  bool created_ = false;
  bool released_ = false;
  std::vector<std::string> pendingFiles_;
  std::string pendingRecentFile_;
  bool captured_ = false;
  wxTimer timer_;
  int timerKind_ = 0;  // 0 none, 1 animation, 2 data-file watch
  std::unique_ptr<CGraphSelectInformationDialog> pointList_;
  // The window size a file stored, kept from the size events before the
  // rebuild that applies it.
  std::optional<wxSize> storedSize_;
  std::optional<wxSize> waitingSize_;  // a stored size waiting for the frame's first size
  bool sizeHoldPending_ = false;
  wxSize sizeHoldTarget_;
  std::vector<std::function<void(const std::string&)>> whenSettled_;
  wxTimer settleTimer_;         // the settle limit
  bool settleTimedOut_ = false;  // the limit was reached, not yet taken
  bool settleDeferred_ = false;  // the limit ended while a command ran: it starts again after
  bool readyAsked_ = false;      // ReadyForPictures waits for the limit
  bool sawMap_ = false;          // the frame's map was seen
  wxSize drawnSize_;  // the view's size at the last frame drawn since its last size change
  wxSize sizedTo_;    // the view's size at the last size event
  std::vector<uint8_t> keptFrame_;  // RGBA, bottom row first
  wxSize keptFrameSize_;
  // The last drawn frame and whether anything changed since.
  std::vector<uint8_t> lastFrame_;
  wxSize lastFrameSize_;
  bool frameStale_ = true;
  // Set by a rebuild: the next drawn frame is the first of the new lists.
  bool listsRebuilt_ = false;
  // A rebuild came before the window had its context: the lists are built
  // once it has.
  bool listsWanted_ = false;
  int64_t paintCount_ = 0;
  int64_t drawCount_ = 0;
};
