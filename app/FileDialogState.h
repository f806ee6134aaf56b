#pragma once
// The file dialogs of the document's commands and what they remember: each
// dialog keeps its filter and folder under its key in the INI file, and the
// questions the commands ask (file, graph choice, yes or no) go through one
// replaceable prompts object, so that scripted runs answer them.
#include <functional>
#include <string>
#include <vector>

class CGraphDrawCore;
class wxWindow;

struct FileDialogRequest {
  std::string Key;              // INI section of the dialog's state
  bool Save = true;             // save dialog (overwrite question) or open dialog
  bool WithFilterIndex = true;  // FilterIndex is kept under the key
  bool Multiple = false;        // open dialog: several files
  std::string Title;
  // Filter entries as the dialog shows them: description, pattern, ...
  std::vector<std::string> Filter;
  // Save dialog: the extension each entry writes; when the user changes the
  // entry, a name with an extension of one of the entries takes the new
  // entry's (empty: the name stays as it is).
  std::vector<std::string> Extensions;
  std::string DefaultName;
  // Where the dialog starts when it remembers no folder (empty: its own).
  std::string DefaultFolder;
};

struct FileDialogAnswer {
  bool Ok = false;
  std::vector<std::string> Paths;  // UTF-8, in the dialog's order
  int FilterIndex = 1;             // 1-based entry of the filter
  const std::string& Path() const;
};

// Where a dialog starts: the stored filter entry (1 without FilterIndex) and
// the stored folder (empty: the dialog's own).
struct FileDialogStart {
  int FilterIndex = 1;
  std::string Folder;
};
FileDialogStart LoadFileDialogState(const FileDialogRequest& request);
// After the dialog closed (and after the save it led to): the filter entry
// shown, and the folder of `path` (nothing for an empty path).
void SaveFileDialogState(const FileDialogRequest& request, int filterIndex, const std::string& path);

class DocumentPrompts {
 public:
  virtual ~DocumentPrompts() = default;
  // The file dialog, started as `start` says.
  virtual FileDialogAnswer AskFile(wxWindow* parent, const FileDialogRequest& request, const FileDialogStart& start);
  // The graph-choice dialog: the chosen 0-based position, -1 for cancel.
  virtual int SelectGraph(wxWindow* parent, const std::string& caption, const std::vector<std::string>& names);
  virtual bool AskYesNo(wxWindow* parent, const std::string& text);
  virtual void Inform(wxWindow* parent, const std::string& text);
  virtual void Warn(wxWindow* parent, const std::string& text);

  // The prompts in use: the program's dialogs unless others are installed.
  static DocumentPrompts& Current();
  // Null brings back the dialogs; the caller keeps ownership.
  static void Install(DocumentPrompts* prompts);
};

// The file a save dialog of `core` names its suggestion after: the own
// document last read or saved, else the first data set read from a file;
// empty when there is none.
std::string SaveNameSource(const CGraphDrawCore& core);
// A save dialog's suggestion from a file of the graph (its document, else
// its first data set read from a file; none when `source` is empty): the
// file's name with `extension`, in its folder.
void SuggestSaveName(FileDialogRequest& request, const std::string& source, const std::string& extension);

// The dialog with its stored state: LoadFileDialogState (the request's
// default folder when none is stored), then the prompts.
FileDialogAnswer ShowFileDialog(wxWindow* parent, const FileDialogRequest& request);

// The path a save writes: the chosen path with the extension of the chosen
// filter entry (`extensions[i]` for entry i + 1; other entries keep the path
// as typed). A typed extension of the format of an entry (".jpg" for
// ".jpeg") is kept, and that entry is the one written (`filterIndex`, the
// chosen one otherwise). The overwrite question of the dialog was about the
// typed name; when the extension makes it another existing file, the user
// is asked again. Empty when the user declines.
std::string ConfirmSavePath(wxWindow* parent, const FileDialogAnswer& answer,
                            const std::vector<std::string>& extensions, int* filterIndex = nullptr);

// A whole save command around its writer: the dialog, the path of
// ConfirmSavePath, `save` under the wait cursor (it appends its reasons on
// failure), "Save Error" with the reasons when it fails, then the dialog's
// state (the folder of the written path, or of the typed one). True when
// the file was written.
using SaveAction = std::function<bool(const std::string& path, int filterIndex, std::vector<std::string>& reasons)>;
bool RunSaveDialog(wxWindow* parent, const FileDialogRequest& request, const std::vector<std::string>& extensions,
                   const SaveAction& save);
