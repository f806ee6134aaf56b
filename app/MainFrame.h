#pragma once
// The program's main window: the MDI parent of the document windows. It holds
// the UI language and its table of translated texts for the whole run.
#include <wx/docmdi.h>

#include "core/Translator.h"

struct LinkCopyData;

class CMainFrame : public wxDocMDIParentFrame {
 public:
  explicit CMainFrame(wxDocManager* manager);
  ~CMainFrame() override;

  // The settings-column width for the screen: 225.5 logical pixels at the
  // screen's vertical resolution.
  static int SettingsColumnWidth();

  // Language 0 English, 1 Japanese; read once at construction.
  Translator UiTranslator;
  // Whether document windows created from now on show the settings column.
  bool ShowSettingPanesFlg = true;
  // The File menu's list of recent files.
  wxMenu* GetRecentFileMenu() const { return recentMenu_; }
  // A request of another program: the active graph window runs it; with no
  // window it is dropped and the caller reads a failed reply.
  void OnCopyData(const LinkCopyData* copyData);

 private:
  // A recent-file entry opens in the active window (a new one when none is
  // active); a file that is gone is dropped from the list.
  void OnRecentFile(wxCommandEvent& event);

  wxMenu* recentMenu_ = nullptr;
};

// The main frame of the running program, or null before it exists.
CMainFrame* GetMainFrame();
