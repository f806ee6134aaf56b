#pragma once
// The program's main window: the MDI parent of the document windows, with
// the ribbon, the application menu and the tab-row group in the UI
// language. It holds the UI language and its table of translated texts for
// the whole run; a language command only stores the choice for the next
// start.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/accel.h>
#include <wx/defs.h>  // the feature switches tabmdi.h reads
#include <wx/aui/tabmdi.h>
#include <wx/docview.h>
#include <wx/filehistory.h>

#include "FrameSettle.h"
#include "GraphWindowBook.h"
#include "RibbonDefinition.h"
#include "UiLanguage.h"

class AnimationController;
class CMirvexPlusDoc;
class CMainRibbonBar;
class CMirvexPlusDrawView;
class wxComboBox;
class wxMenuBar;
class wxRibbonBar;
class wxRibbonButtonBar;
class wxRibbonPanel;
class wxRibbonToolBar;

struct LinkCopyData;
class CMirvexPlusApp;

// The application menu's recent files: each entry shows the file's name
// (the one form the menu has room for, in and across sessions), its full
// path the item's help and tooltip.
class RecentFileHistory : public wxFileHistory {
 public:
  RecentFileHistory(size_t count, wxWindowID baseId);
  void AddFileToHistory(const wxString& file) override;
  void RemoveFileFromHistory(size_t index) override;
  void AddFilesToMenu() override;
  void AddFilesToMenu(wxMenu* menu) override;

 private:
  void ShowPaths();
};

class CMainFrame : public wxDocParentFrameAny<wxAuiMDIParentFrame> {
 public:
  // `app` outlives the frame.
  CMainFrame(CMirvexPlusApp& app, wxDocManager* manager);
  CMirvexPlusApp& App() const { return app_; }
  ~CMainFrame() override;
  // The first show lays the frame out at its own size, never at the few
  // pixels wx realizes it at under a window manager.
  bool Show(bool show = true) override;

  // The settings-column width for the screen: 330.5 logical pixels at the
  // screen's vertical resolution.
  static int SettingsColumnWidth();
  // With no document window left nothing of the frame has the focus and
  // its keys (Ctrl+O) reach no window: the windows' notebook takes it.
  void KeepKeyFocus();
  // The settings column of every document window on (its screen width) or
  // off (width 0); windows created later follow.
  void ShowSettingPanes(bool show);
  // The look of the ribbon (ids 210-220), kept as "ApplicationLook" in the
  // GUI's own state.
  void ApplyAppLook(unsigned id);

  // Sets the frame's rectangle. A window manager may give the frame another
  // size, or this one only after others: the size waits for its answer
  // (Settle).
  void AskRect(const wxRect& rect);
  // The frame's map, configure and layout events; each change lets every
  // graph view check whether it has settled.
  const FrameSettle& Settle() const { return *settle_; }

  // The graph windows' area, which stacks or tiles them.
  CGraphWindowBook* GetWindowBook() const { return book_; }
  // Overlay (one stack), Display Above And Below (rows) and Display Left
  // And Right (columns).
  void ArrangeWindows(WindowArrangement arrangement);
  // A window closed: the tiles and the tab labels of the windows left.
  void WindowsChanged();
  // The frame's title names the active graph window: "<its title> -
  // MirvexPlus", "MirvexPlus" alone with no window.
  void ShowActiveTitle();

  // The keys of the accelerator table: they send the Japanese ids under
  // both UI languages.
  static std::vector<wxAcceleratorEntry> Accelerators();

  // The draw view of the active document window, or null: where requests
  // of the link library go.
  CMirvexPlusDrawView* GetActiveDrawView() const;

  // The UI language, read once at construction, and the translated titles
  // (lent to UiLanguage.h while the frame lives).
  Translator UiTranslator;
  // Whether document windows created from now on show the settings column.
  bool ShowSettingPanesFlg = true;
  // The application menu's list of recent files.
  wxMenu* GetRecentFileMenu() const { return recentMenu_; }
  // A request of another program: the active graph window runs it; with no
  // window it is dropped and the caller reads a failed reply.
  void OnCopyData(const LinkCopyData* copyData);
  wxRibbonBar* GetRibbonBar() const;
  wxRibbonToolBar* GetTabRowBar() const { return tabRow_; }
  // The definition the ribbon and the menus were built from.
  const RibbonDefinition& GetRibbonDefinition() const { return definition_; }
  // The ribbon's animation type list selects `mode` (0 to 3; another value
  // leaves it) and its interval box shows `interval`.
  void ShowAnimationSettings(int mode, int interval);

 private:
  CMirvexPlusApp& app_;
  wxAuiMDIClientWindow* OnCreateClient() override;
  void BuildMenuBar();
  // Menu items of commands that a key of the frame runs show that key.
  void ShowAcceleratorHints(wxMenuBar& bar);
  void BuildRibbon();
  void BuildTabRow();
  void BindFrameCommands();
  void LayoutTop(wxSizeEvent& event);
  // How far the lowest button of the active ribbon page lies below its
  // bar's bottom (0: every button whole).
  int RibbonOverflow() const;
  // The folded ribbon panel shown opened in a window of its own, or null.
  wxRibbonPanel* OpenedPanel() const;
  // Closes it: its buttons go back into the ribbon.
  void CloseOpenedPanels();
  // Whether `window` lies in an opened panel's window.
  static bool InOpenedPanel(wxWindow* window);
  class OpenedPanelCloser;
  std::unique_ptr<OpenedPanelCloser> panelCloser_;
  // Ribbon and tab-row clicks go on as menu commands of the same id.
  void SendCommand(int id);
  // The menu of a dropdown button; false for another id.
  bool DropdownMenu(int id, wxMenu& menu) const;
  // A recent-file entry opens in the active window (a new one when none is
  // active); an entry that cannot be read leaves the list.
  void OnRecentFile(wxCommandEvent& event);
  // Open and Open Settings File with no document window active: a new
  // window, closed again when the dialog is cancelled or fails.
  void OnFileOpen(wxCommandEvent& event);
  void OnLocalizationType(wxCommandEvent& event);
  // The ribbon's animation type list: its four modes, the INI's mode chosen.
  void FillAnimationType(wxComboBox* combo);
  // The animation mode and interval of the INI file.
  static void ReadAnimationSettings(AnimationController& animation);

  RibbonDefinition definition_;
  CGraphWindowBook* book_ = nullptr;
  std::unique_ptr<FrameSettle> settle_;
  bool settleCheckPosted_ = false;
  wxMenu* recentMenu_ = nullptr;
  CMainRibbonBar* ribbon_ = nullptr;
  wxRibbonToolBar* tabRow_ = nullptr;
  wxRibbonBar* tabRowBar_ = nullptr;       // the tab-row group's own ribbon
  wxWindow* tabRowWindow_ = nullptr;       // shows its tools in the tab row
  int ribbonExtraHeight_ = 0;  // added to the ribbon's height for its buttons
  // The menus of the dropdown buttons, by button id.
  std::map<int, std::vector<RibbonItem>> dropdowns_;
  // The ribbon's own colours, the Windows 7 look.
  wxColour defaultColours_[3];
};

// The main frame of the running program, or null before it exists.
CMainFrame* GetMainFrame();
