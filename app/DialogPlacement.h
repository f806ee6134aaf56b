#pragma once
// Keeps the program's own modal dialogs inside the screen's work area: a
// dialog centred on a frame partly off the screen, or sized past the
// display, is moved and cut to the work area before it is shown. Every
// message box passes here too: one without a title of its own takes the
// program's (GTK's own boxes as well), and each shows the icon of its kind
// (GTK's boxes show none).
// A colour dialog is titled in the interface's language.
#include <wx/modalhook.h>

class wxTopLevelWindow;

class DialogPlacementHook : public wxModalDialogHook {
 public:
  DialogPlacementHook();
  ~DialogPlacementHook() override;

  // Centres `window` on its parent (the screen without one) within the work
  // area of the parent's display, no larger than that area.
  static void PlaceInWorkArea(wxTopLevelWindow& window);

 protected:
  int Enter(wxDialog* dialog) override;
  void Exit(wxDialog*) override {}

 private:
  unsigned long iconHook_ = 0;  // GTK's hook that gives a box its icon
};
