#pragma once
// Helpers of the settings-column pane tests: frames of the graph read back
// from the view, commands sent through the main frame, panes opened in the
// window's settings column.
#include <GL/gl.h>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include <wx/button.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>

#include "app/CommandFormViewBase.h"
#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "app/MirvexPlusTabView.h"
#include "files/CIniFile.h"
#include "TestSupport.h"
#include "ViewSession.h"

namespace mirvex::test {

// One frame of the graph from the view's back buffer, RGBA rows bottom first.
struct Frame {
  std::vector<uint8_t> Pixels;
  int Width = 0, Height = 0;
  // Pixels whose colour differs from `other`'s (same size expected).
  int CountChanged(const Frame& other) const {
    if (other.Pixels.size() != Pixels.size()) return -1;
    int changed = 0;
    for (size_t i = 0; i < Pixels.size(); i += 4)
      if (std::memcmp(&Pixels[i], &other.Pixels[i], 3) != 0) ++changed;
    return changed;
  }
};

inline Frame Render(ViewSession& s) {
  Frame f;
  if (!s.View().MakeCurrent()) return f;
  CGraphDrawCore& core = s.Doc().GetCore();
  f.Width = core.WindowWidth;
  f.Height = core.WindowHeight;
  f.Pixels.resize(size_t(4) * f.Width * f.Height);
  core.RenderScene();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, f.Width, f.Height, GL_RGBA, GL_UNSIGNED_BYTE, f.Pixels.data());
  return f;
}

// Handles what the last action caused (RunningProgram::HandleAll).
[[nodiscard]] inline ::testing::AssertionResult Settle() { return RunningProgram::HandleAll(); }

// A command of the main frame, as the ribbon sends it, and what it caused
// handled.
[[nodiscard]] inline ::testing::AssertionResult SendCommand(int id) {
  wxCommandEvent event(wxEVT_MENU, id);
  event.SetEventObject(GetMainFrame());
  GetMainFrame()->ProcessWindowEvent(event);
  return Settle() << " (after the command " << id << ")";
}

inline CMirvexPlusTabView& Tabs(ViewSession& s) { return *s.Doc().GetTabView(); }
inline wxNotebook& Notebook(ViewSession& s) { return *Tabs(s).GetTabWindow(); }

// A pane of class T added as a tab with `caption`.
template <class T>
T* OpenPane(ViewSession& s, const char* caption) {
  auto* pane = dynamic_cast<T*>(Tabs(s).AddSettingTab(wxCLASSINFO(T), caption));
  EXPECT_TRUE(Settle()) << "after opening the pane " << caption;
  return pane;
}

// A click on the button `id` of `pane` (kCloseButtonId, kApplyButtonId or
// one of its own).
inline void ClickButton(wxWindow* pane, int id) {
  auto* button = dynamic_cast<wxButton*>(pane->FindWindow(id));
  if (!button) return;
  wxCommandEvent click(wxEVT_BUTTON, id);
  click.SetEventObject(button);
  button->ProcessWindowEvent(click);
}

// Text in the edit `id` of `pane`, as if typed, without a change event.
inline void TypeInto(wxWindow* pane, int id, const wxString& text) {
  if (auto* edit = dynamic_cast<wxTextCtrl*>(pane->FindWindow(id))) edit->ChangeValue(text);
}

// A ViewSession set-up: the program starts in English.
inline void UseEnglish() { CIniFile().WriteString("Setting", "LocalizationType", "English"); }

// The section view switched on by its command; its pane.
inline wxWindow* OpenViewSection(ViewSession& s) {
  EXPECT_TRUE(SendCommand(ID_VIEW_SECTION_JP_JP));
  return dynamic_cast<wxWindow*>(Tabs(s).FindViewSectionPane());
}

// The class names of the column's tabs, in order.
inline std::vector<std::string> TabClasses(ViewSession& s) {
  std::vector<std::string> names;
  for (size_t i = 0; i < Notebook(s).GetPageCount(); ++i)
    names.push_back(wxString(Notebook(s).GetPage(i)->GetClassInfo()->GetClassName()).utf8_string());
  return names;
}

// The settings text the graph writes now; empty when it cannot be saved.
inline std::string SettingsText(CGraphDrawCore& core) {
  TempDir dir;
  const std::string path = dir.File("settings.txt");
  return core.SaveSettingFile(-1, path) ? ReadBytes(path) : std::string();
}

}  // namespace mirvex::test
