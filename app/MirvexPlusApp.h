#pragma once
#include <wx/app.h>

class CMainFrame;

class CMirvexPlusApp : public wxApp {
 public:
  bool OnInit() override;

 private:
  CMainFrame* frame_ = nullptr;
};
