#pragma once
// The program's main window: the MDI parent of the document windows. It holds
// the UI language and its table of translated texts for the whole run.
#include <wx/docmdi.h>

#include "core/Translator.h"

class CMainFrame : public wxDocMDIParentFrame {
 public:
  explicit CMainFrame(wxDocManager* manager);

  // The settings-column width for the screen: 225.5 logical pixels at the
  // screen's vertical resolution.
  static int SettingsColumnWidth();

  // Language 0 English, 1 Japanese; read once at construction.
  Translator UiTranslator;
  // Whether document windows created from now on show the settings column.
  bool ShowSettingPanesFlg = true;
};

// The main frame of the running program, or null before it exists.
CMainFrame* GetMainFrame();
