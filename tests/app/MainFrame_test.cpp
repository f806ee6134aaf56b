#include "app/MainFrame.h"

#include <wx/app.h>
#include <wx/init.h>

#include <gtest/gtest.h>

namespace {

TEST(MainFrame, OpensAndClosesCleanly) {
  int argc = 1;
  char name[] = "MirvexPlus";
  char* argv[] = {name, nullptr};
  wxApp::SetInstance(new wxApp());
  ASSERT_TRUE(wxEntryStart(argc, argv)) << "no display";
  auto* frame = new CMainFrame();
  frame->SetStartupFile("/data/examples/surface.csv");
  EXPECT_EQ(frame->GetTitle(), "surface.csv - Mirvex Plus");
  frame->Show();
  wxTheApp->Yield(true);
  EXPECT_TRUE(frame->IsShown());
  EXPECT_TRUE(frame->Close(true));
  wxTheApp->ProcessPendingEvents();
  wxTheApp->ProcessIdle();  // destroys the closed frame
  wxEntryCleanup();
}

}  // namespace
