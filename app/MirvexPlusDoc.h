#pragma once
// One graph window's document: it owns the graph core by value, reads the
// system settings into it when built and writes them back when destroyed.
// Files reach the graph through the draw view; the document never saves
// itself and is never marked modified.
#include <functional>
#include <string>

#include <wx/docview.h>

#include "core/CGraphDrawCore.h"
#include "core/AnimationController.h"
#include "core/DataFileWatcher.h"
#include "core/SystemSettingKeys.h"
#include "files/SystemIniSettings.h"
#include "CommandIds.h"

class CFileListTreeView;
class CMirvexPlusDrawView;
class CMirvexPlusTabView;
class CMainFrame;
class CMirvexPlusApp;
enum class TreeSettingPage;

// A marker font size above what labels are built at (a hand-edited INI),
// read into a selection tool, is not taken: the tool gets back the size it
// had before the read (`before`), and one message box, shown once the event
// loop runs, names every dropped entry.
void DropOversizedMarkerFonts(const int (&before)[2], CGraphDrawCore& core);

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
  // The main frame the document's window stands in; null before the window
  // exists and while it goes.
  CMainFrame* MainFrame() const;
  // The application, through that frame.
  CMirvexPlusApp* App() const;

  // The system keys of the INI file straight into and from the fields that
  // use them (core/SystemSettingKeys), and the selection tools' sections.
  void ReadSystemSettings();
  // False, with what to tell the user in `message`, when the INI file could
  // not be written.
  bool WriteSystemSettings(std::string& message);
  bool LoadDefaultSettingFile();
  // The data tree and the window title after the data changed.
  void RefreshFileListView();
  // The data tree's check marks after draw flags changed.
  void UpdateFileListChecks();
  CFileListTreeView* GetFileListTree() const;
  // Adds the settings page `page` as a tab beside the others (the page reads
  // the thing it edits from the data tree's current record); nothing while
  // the page's class does not exist.
  void OpenSettingPage(TreeSettingPage page, int index);
  // The list window of selected points refilled and the view repainted
  // (after the selection changed).
  void RefreshPointListWindow();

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
  // The ribbon's type list and interval box show this window's animation.
  void UpdateAnimationRibbon();
  void StartImageSequence();
  void StartVideo();
  // The file commands (MirvexPlusDoc_Files.cpp). Each asks through
  // DocumentPrompts::Current() and reports a failure in a warning box.
  void InitializeGraph();
  bool ReloadDataFiles();
  // Save one data set: the graph choice when there are two or more.
  void SaveShapeData();
  // The save dialog of one data set; true when the file was written.
  bool SaveShapeDataDialog(int dataIndex);
  void SaveImage();
  // A settings file applied to all data sets (-1) or one; the animation
  // stops and the view rebuilds whatever the result.
  bool OpenSettingFile(int dataIndex, const std::string& path);
  // True when the chosen settings were applied.
  bool OpenSettingFileDialog();
  void SaveSettingFileDialog();
  void SaveDefaultSettings();
  void ResetDefaultSettings();
  // The whole graph in one of its six file kinds; true when it was written.
  bool SaveAllDialog();
  // The product's web page in the desktop's browser; "Download Error" when
  // no browser takes it.
  void OpenWebPage();
  const CGraphDrawCore& GetCore() const { return core_; }

 private:
  void BindCommands();
  // Both ids of the pair `id` get the handler and the update rule.
  template <class Handler, class Update>
  void BindCommand(int id, Handler handler, Update update) {
    for (int twin : CommandTwins(id)) {
      Bind(wxEVT_MENU, handler, twin);
      Bind(wxEVT_UPDATE_UI, update, twin);
    }
  }
  void BindAnimationCommands();
  void BindDisplayCommands();
  void BindFileCommands();
  void RemoveSettingTabs();
  // The graph-choice dialog over the data sets' names, after "[All Graph]"
  // when asked: the chosen position in that list, -1 for cancel.
  int ChooseDataSet(const std::string& caption, bool withAllGraphs);
  // Refills the list of selected points when its window is open.
  void RefreshPointList();
  void BindSelectCommands();
  // Read Clipboard (mode 1 replaces, 0 adds) and Copy Image.
  void BindClipboardCommands();
  void ReadClipboardCommand(int mode);
  void CopyImageCommand();
  // Print, quick print and print preview of the graph.
  void BindPrintCommands();

  // The core, the file watch and the animation, as the system keys reach them.
  SystemSettingTargets SystemTargets();

  CGraphDrawCore core_;
  bool systemWritten_ = false;  // by the close, before the document goes

  wxDECLARE_DYNAMIC_CLASS(CMirvexPlusDoc);
};
