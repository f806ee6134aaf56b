#pragma once
#include <wx/frame.h>

// The program's main window.
class CMainFrame : public wxFrame {
 public:
  CMainFrame();
  // Shows the file the program was started on in the title.
  void SetStartupFile(const wxString& path);
};
