#pragma once
// One graph window's document: it owns the graph core by value, copies the
// system settings into it when built and writes them back when destroyed.
// Files reach the graph through the draw view; the document never saves
// itself and is never marked modified.
#include <functional>
#include <string>

#include <wx/docview.h>

#include "core/CGraphDrawCore.h"
#include "core/AnimationController.h"
#include "core/DataFileWatcher.h"
#include "files/SystemIniSettings.h"

class CMirvexPlusDrawView;
class CMirvexPlusTabView;

class CMirvexPlusDoc : public wxDocument {
 public:
  CMirvexPlusDoc();
  ~CMirvexPlusDoc() override;

  bool OnNewDocument() override;
  bool OnOpenDocument(const wxString& path) override;
  bool OnCloseDocument() override;
  bool IsModified() const override { return false; }

  CMirvexPlusDrawView* GetDrawView() const;
  CMirvexPlusTabView* GetTabView() const;

  void ReadSystemSettings();
  void WriteSystemSettings();
  bool LoadDefaultSettingFile();
  // The data tree and the window title after the data changed.
  void RefreshFileListView();

  // The document's commands: each handler serves the Japanese and the
  // English id of its pair.
  bool HasData() const { return core_.GetDataCount() > 0; }
  // Enabled while the graph holds a data set.
  void OnUpdateHasData(wxUpdateUIEvent& event);
  // One of the seven view directions (0 isometric to 6 right side); nothing
  // without data or without a draw view.
  void SetViewDirection(int direction);
  // Shows or hides the section view and its pane.
  void ToggleViewSection();

  CGraphDrawCore& GetCore() { return core_; }
  // The data-file watch (ReReadFileUpdateFlg of the system settings).
  DataFileWatcher Watcher;
  // The animation of this window (mode and interval from the INI file).
  AnimationController Animation;
  // Back, Next, Play, Stop, the image sequence and the video; the type list
  // and the interval box of the ribbon set the mode and the interval.
  void StepAnimation(bool forward);
  void SetAnimationMode(int mode);
  void SetAnimationInterval(int interval);
  void StartImageSequence();
  void StartVideo();
  const CGraphDrawCore& GetCore() const { return core_; }
  // The system settings as read from the INI file; the settings grids edit
  // the ones that have no field in the core.
  SystemIniSettings& GetSystemSettings() { return system_; }

 private:
  void BindCommands();
  void BindAnimationCommands();
  // Both ids of the pair `id` get the handler and the update rule.
  void BindCommandPair(int id, const std::function<void(wxCommandEvent&)>& handler,
                       const std::function<void(wxUpdateUIEvent&)>& update);
  // Read Clipboard (mode 1 replaces, 0 adds) and Copy Image.
  void BindClipboardCommands();
  void ReadClipboardCommand(int mode);
  void CopyImageCommand();
  // Print, quick print and print preview of the graph.
  void BindPrintCommands();

  CGraphDrawCore core_;
  // The system settings whose targets do not exist yet (animation, file
  // watch, selection tools) are kept here so that they are written back as
  // they were read.
  SystemIniSettings system_;

  wxDECLARE_DYNAMIC_CLASS(CMirvexPlusDoc);
};
