#include "MainFrame.h"

#include <wx/filename.h>

namespace {
const char* const kApplicationTitle = "Mirvex Plus";
}

CMainFrame::CMainFrame() : wxFrame(nullptr, wxID_ANY, kApplicationTitle, wxDefaultPosition, wxSize(1024, 720)) {
  CreateStatusBar();
}

void CMainFrame::SetStartupFile(const wxString& path) {
  SetTitle(wxFileName(path).GetFullName() + " - " + kApplicationTitle);
  SetStatusText(path);
}
