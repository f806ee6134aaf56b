// The document's animation commands: Back, Next, Play, Stop, the type list,
// the interval box, the image sequence and the video, with their update
// rules. The view's timer makes the steps while the animation plays.
#include <wx/combobox.h>
#include <wx/dirdlg.h>
#include <wx/msgdlg.h>
#include <wx/spinctrl.h>

#include "files/CIniFile.h"
#include "resources/UiResources.h"
#include "util/StringHelpers.h"
#include "CommandEnvelope.h"
#include "CommandIds.h"
#include "FileDialogState.h"
#include "MainFrame.h"
#include "MirvexPlusDoc.h"
#include "MirvexPlusDrawView.h"

void CMirvexPlusDoc::BindAnimationCommands() {
  auto command = [this](int id, auto handler, auto update) { BindCommand(id, handler, update); };
  auto stopped = [this](wxUpdateUIEvent& event) { event.Enable(!Animation.Playing && HasData()); };
  command(ID_ANIMATION_FORWARD, [this](wxCommandEvent&) { StepAnimation(false); }, stopped);
  command(ID_ANIMATION_NEXT, [this](wxCommandEvent&) { StepAnimation(true); }, stopped);
  command(ID_ANIMATION_PLAY, [this](wxCommandEvent&) {
    if (Animation.Playing || !HasData()) return;
    Animation.Play();
    if (CMirvexPlusDrawView* view = GetDrawView()) view->RestartTimer();
  }, stopped);
  command(ID_ANIMATION_STOP, [this](wxCommandEvent&) {
    Animation.Stop();
    if (CMirvexPlusDrawView* view = GetDrawView()) view->RestartTimer();
  }, [this](wxUpdateUIEvent& event) { event.Enable(Animation.Playing && HasData()); });
  // The type list and the interval box are controls of the ribbon: only
  // their rules live here (the main frame reads their values).
  Bind(wxEVT_UPDATE_UI, stopped, ID_ANIMATION_TYPE);
  Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(HasData()); }, ID_ANIMATION_INTERVAL);
  command(ID_ANIMATION_SAVE_IMAGE, [this](wxCommandEvent&) { StartImageSequence(); }, stopped);
  command(ID_ANIMATION_SAVE_VIDEO, [this](wxCommandEvent&) { StartVideo(); }, stopped);
}

void CMirvexPlusDoc::StepAnimation(bool forward) {
  CMirvexPlusDrawView* view = GetDrawView();
  if (Animation.Playing || !HasData() || !view) return;
  if (forward)
    Animation.StepForward(core_);
  else
    Animation.StepBack(core_);
  view->Refresh(false);
  UpdateFileListChecks();
}

void CMirvexPlusDoc::SetAnimationMode(int mode) {
  if (mode >= 0 && mode <= 3) Animation.Mode = mode;
}

void CMirvexPlusDoc::SetAnimationInterval(int interval) { Animation.Interval = interval; }

void CMirvexPlusDoc::UpdateAnimationRibbon() {
  if (CMainFrame* frame = MainFrame()) frame->ShowAnimationSettings(Animation.Mode, Animation.Interval);
}

void CMirvexPlusDoc::StartImageSequence() {
  CMirvexPlusDrawView* view = GetDrawView();
  if (!view || Animation.Playing || !HasData()) return;
  const CIniFile ini;
  // The remembered folder, else the data's.
  std::string folder = ini.GetString("SaveAnimationImage", "InitialDir", "");
  if (folder.empty()) folder = GetFolderPath(SaveNameSource(core_));
  wxDirDialog dialog(view, wxString::FromUTF8(mirvex::UiText(UiLanguage(), "AnimationFolderTitle")),
                     wxString::FromUTF8(folder));
  if (dialog.ShowModal() != wxID_OK) return;
  const std::string chosen = dialog.GetPath().utf8_string();
  ini.WriteString("SaveAnimationImage", "InitialDir", chosen);
  view->MakeCurrent();
  Animation.StartImageSequence(core_, chosen);
  view->Refresh(false);
  UpdateFileListChecks();
  view->RestartTimer();
}

void CMirvexPlusDoc::StartVideo() {
  CMirvexPlusDrawView* view = GetDrawView();
  if (!view || Animation.Playing || !HasData()) return;
  FileDialogRequest request;
  request.Key = "SaveAnimationVideo";
  request.Title = mirvex::UiText(UiLanguage(), "SaveTitle");
  request.Filter = {"Avi File (*.avi)", "*.avi"};
  SuggestSaveName(request, SaveNameSource(core_), ".avi");
  const FileDialogAnswer answer = ShowFileDialog(view, request);
  if (!answer.Ok || answer.Path().empty()) return;
  // The file is an AVI file whatever its name: the name gets ".avi".
  FileDialogAnswer named = answer;
  named.FilterIndex = 1;
  const std::string path = ConfirmSavePath(view, named, {".avi"});
  if (path.empty()) return;
  // Its state only after OK.
  SaveFileDialogState(request, answer.FilterIndex, path);
  // The dialog is gone and the wait cursor shows while the file starts.
  bool started = false;
  CommandEnvelope::Run(*view, kCommandTakesLong, [&](CGraphDrawCore& core, std::vector<std::string>&) {
    started = Animation.Recorder.Start(path, Animation, core);
    return true;
  });
  view->Refresh(false);
  UpdateFileListChecks();
  if (started) {
    Animation.VideoFlg = true;
    Animation.Play();
  } else {
    Animation.VideoFlg = Animation.Playing = Animation.ImageSequenceFlg = false;
    view->ShowMessages({"Save Animation Error", Animation.Recorder.Error});
  }
  view->RestartTimer();
}
