#include "MirvexPlusApp.h"

#include "MainFrame.h"

bool CMirvexPlusApp::OnInit() {
  frame_ = new CMainFrame();
  if (argc > 1) frame_->SetStartupFile(argv[1]);
  frame_->Show();
  SetTopWindow(frame_);
  return true;
}
