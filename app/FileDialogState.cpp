/*
 * Runs the file dialogs and save commands of a graph document. RunSaveDialog leads a save from
 * start to end: ShowFileDialog reads the stored folder and filter entry and asks through the
 * current prompts, ConfirmSavePath settles the extension, the given writer runs, and the dialog's
 * state is stored last. Filter entries count from 1 in requests, answers and the stored state, but
 * from 0 in wxWidgets and in the extension lists, so the code converts at each crossing.
 */
#include "FileDialogState.h"

#include <algorithm>

#include <gtk/gtk.h>
#include <wx/arrstr.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "core/CGraphDrawCore.h"
#include "files/CIniFile.h"
#include "files/SystemIniSettings.h"
#include "import/FileFormats.h"
#include "util/StringHelpers.h"
#include "CommandEnvelope.h"
#include "GraphSelectDialog.h"
#include "MirvexPlusDrawView.h"
#include "UiLanguage.h"

namespace {

// Not owned. Whoever installs an object has to install null again before destroying it, or Current
// would return a dangling reference.
DocumentPrompts* installed = nullptr;

// Whether a path's extension is `extension` or another of the same format.
bool WritesExtension(const std::string& path, const std::string& extension) {
  if (GetLowerExtension(path) == AsciiLower(extension)) return true;
  const FileFormat* typed = FindFileFormat(path);
  // The lookup takes a file name, so "x" is put in front: ".jpeg" is looked up as "x.jpeg". The
  // null test matters because two unknown extensions would otherwise both give null and count as
  // the same format.
  return typed && typed == FindFileFormat("x" + extension);
}

// The patterns of each entry of a filter list (description, patterns, ...),
// lower case.
std::vector<std::vector<std::string>> EntryPatterns(const std::vector<std::string>& filter) {
  std::vector<std::vector<std::string>> entries;
  // Patterns sit at the odd positions, so {"PNG", "*.png", "JPEG", "*.jpg;*.jpeg"} gives {"*.png"}
  // and {"*.jpg", "*.jpeg"}. A last description without a pattern adds no entry.
  for (size_t i = 1; i < filter.size(); i += 2) {
    std::vector<std::string> patterns;
    SplitString(AsciiLower(filter[i]), ";", patterns);
    entries.push_back(patterns);
  }
  return entries;
}

// The name typed in a save chooser follows the entry chosen: an extension
// of one of the entries becomes the new entry's.
struct NameFollowsEntry {
  std::vector<std::vector<std::string>> Patterns;
  std::vector<std::string> Extensions;

  // Handler of the chooser's "notify::filter" signal. With "plot.png" typed and an entry that
  // writes ".jpeg" chosen, the name becomes "plot.jpeg".
  static void Changed(GObject* object, GParamSpec*, gpointer data) {
    const auto* self = static_cast<const NameFollowsEntry*>(data);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(object);
    GtkFileFilter* chosen = gtk_file_chooser_get_filter(chooser);
    GSList* filters = gtk_file_chooser_list_filters(chooser);
    const int entry = chosen ? g_slist_index(filters, chosen) : -1;
    // GTK hands over the list but not the filters in it, so just the list is freed. The current
    // name below is a string of the caller's own and is freed once it has been copied.
    g_slist_free(filters);
    gchar* current = gtk_file_chooser_get_current_name(chooser);
    const std::string name = current ? current : "";
    g_free(current);
    if (entry < 0 || static_cast<size_t>(entry) >= self->Extensions.size() || name.empty()) return;
    const std::string extension = GetLowerExtension(name);
    // A name without an extension stays as typed; ConfirmSavePath adds the extension after the
    // dialog closes.
    if (extension.empty() || ChangeExtension(name, "") == name) return;
    // An ending that no entry lists is taken as part of the name: "run.v2" is left alone unless
    // some entry has the pattern "*.v2".
    const bool known = std::any_of(self->Patterns.begin(), self->Patterns.end(), [&](const std::vector<std::string>& p) {
      return std::find(p.begin(), p.end(), "*" + extension) != p.end();
    });
    const std::string renamed = ChangeExtension(name, self->Extensions[static_cast<size_t>(entry)]);
    if (known && renamed != name) gtk_file_chooser_set_current_name(chooser, renamed.c_str());
  }
  // GLib calls this when the signal connection goes away, which makes the connection the owner of
  // the NameFollowsEntry object.
  static void Free(gpointer data, GClosure*) { delete static_cast<NameFollowsEntry*>(data); }
};

}  // namespace

const std::string& FileDialogAnswer::Path() const {
  // The function returns a reference, so the empty answer needs a string that outlives the call.
  static const std::string kNone;
  return Paths.empty() ? kNone : Paths.front();
}

FileDialogStart LoadFileDialogState(const FileDialogRequest& request) {
  FileDialogStart start;
  ReadFileDialogState(CIniFile(), request.Key, request.WithFilterIndex, start.FilterIndex, start.Folder);
  return start;
}

void SaveFileDialogState(const FileDialogRequest& request, int filterIndex, const std::string& path) {
  WriteFileDialogState(CIniFile(), request.Key, request.WithFilterIndex, filterIndex, path);
}

FileDialogAnswer DocumentPrompts::AskFile(wxWindow* parent, const FileDialogRequest& request,
                                          const FileDialogStart& start) {
  // wxWidgets wants one string with the parts joined by bars, as in "PNG|*.png|JPEG|*.jpg".
  wxString filter;
  for (size_t i = 0; i < request.Filter.size(); ++i)
    filter += (i ? "|" : "") + wxString::FromUTF8(request.Filter[i]);
  long style = request.Save ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN | wxFD_FILE_MUST_EXIST;
  if (request.Multiple) style |= wxFD_MULTIPLE;
  wxFileDialog dialog(parent, wxString::FromUTF8(request.Title), wxString::FromUTF8(start.Folder),
                      wxString::FromUTF8(request.DefaultName), filter, style);
  const int entries = static_cast<int>(request.Filter.size() / 2);
  // Turns the stored 1-based entry into a 0-based one and keeps it in range: a stored 5 with three
  // entries selects position 2. The inner max keeps the upper bound from falling below the lower
  // one when the filter is empty, which std::clamp does not allow.
  dialog.SetFilterIndex(std::clamp(start.FilterIndex - 1, 0, std::max(entries - 1, 0)));
  // Connected after the first entry is set, so that setting it does not rename the suggested file.
  if (request.Save && !request.Extensions.empty())
    if (auto* chooser = static_cast<GtkWidget*>(dialog.GetHandle()); chooser && GTK_IS_FILE_CHOOSER(chooser))
      g_signal_connect_data(chooser, "notify::filter", G_CALLBACK(NameFollowsEntry::Changed),
                            new NameFollowsEntry{EntryPatterns(request.Filter), request.Extensions},
                            NameFollowsEntry::Free, GConnectFlags(0));
  FileDialogAnswer answer;
  // The paths below are collected whichever way the dialog was closed, so a caller has to look at
  // Ok before it uses one.
  answer.Ok = dialog.ShowModal() == wxID_OK;
  answer.FilterIndex = dialog.GetFilterIndex() + 1;
  wxArrayString paths;
  if (request.Multiple)
    dialog.GetPaths(paths);
  else if (!dialog.GetPath().empty())
    paths.Add(dialog.GetPath());
  for (const wxString& path : paths) answer.Paths.push_back(path.utf8_string());
  return answer;
}

int DocumentPrompts::SelectGraph(wxWindow* parent, const std::string& caption, const std::vector<std::string>& names) {
  CSelectGraphDialog dialog(parent, UiLanguage());
  dialog.SetCaption(caption);
  dialog.Names = names;
  return dialog.ShowModal() == wxID_OK ? dialog.SelectedIndex : -1;
}

bool DocumentPrompts::AskYesNo(wxWindow* parent, const std::string& text) {
  return wxMessageBox(wxString::FromUTF8(text), wxMessageBoxCaptionStr, wxYES_NO | wxICON_INFORMATION, parent) ==
         wxYES;
}

void DocumentPrompts::Inform(wxWindow* parent, const std::string& text) {
  wxMessageBox(wxString::FromUTF8(text), wxMessageBoxCaptionStr, wxOK | wxICON_INFORMATION, parent);
}

void DocumentPrompts::Warn(wxWindow* parent, const std::string& text) {
  wxMessageBox(wxString::FromUTF8(text), wxMessageBoxCaptionStr, wxOK | wxICON_WARNING, parent);
}

DocumentPrompts& DocumentPrompts::Current() {
  static DocumentPrompts dialogs;
  return installed ? *installed : dialogs;
}

void DocumentPrompts::Install(DocumentPrompts* prompts) { installed = prompts; }

std::string SaveNameSource(const CGraphDrawCore& core) {
  if (!core.DocumentPath.empty()) return core.DocumentPath;
  // Data sets pasted from the clipboard are passed over, as they have no file to name the
  // suggestion after.
  for (int i = 0; i < core.GetDataCount(); ++i)
    if (const ShapeDataNode* node = core.GetDataAt(i); node && !node->Data.FromClipboardFlg)
      return node->Data.GetFilePath();
  return std::string();
}

void SuggestSaveName(FileDialogRequest& request, const std::string& source, const std::string& extension) {
  if (source.empty()) return;
  // A name already in the request is kept, while the folder is replaced either way. For
  // "/data/run1.dat" and ".png" the suggestion is "run1.png" in the folder of run1.dat.
  if (request.DefaultName.empty()) request.DefaultName = ChangeExtension(GetFileName(source), extension);
  request.DefaultFolder = GetFolderPath(source);
}

FileDialogAnswer ShowFileDialog(wxWindow* parent, const FileDialogRequest& request) {
  FileDialogStart start = LoadFileDialogState(request);
  if (start.Folder.empty()) start.Folder = request.DefaultFolder;
  return DocumentPrompts::Current().AskFile(parent, request, start);
}

std::string ConfirmSavePath(wxWindow* parent, const FileDialogAnswer& answer,
                            const std::vector<std::string>& extensions, int* filterIndex) {
  if (filterIndex) *filterIndex = answer.FilterIndex;
  const std::string& typed = answer.Path();
  if (typed.empty()) return typed;
  const size_t entry = static_cast<size_t>(answer.FilterIndex - 1);
  // Entry 0 would wrap to a huge size_t above, and entries past the list have no extension; both
  // keep the typed path.
  if (answer.FilterIndex < 1 || entry >= extensions.size()) return typed;
  // A typed extension of an entry's format wins over the chosen entry.
  if (ChangeExtension(typed, "") != typed) {
    // With ".jpeg" chosen, "a.jpg" is returned unchanged because both belong to one format.
    if (WritesExtension(typed, extensions[entry])) return typed;
    for (size_t i = 0; i < extensions.size(); ++i)
      if (WritesExtension(typed, extensions[i])) {
        // For the extensions {".png", ".jpeg"} and the second entry chosen, a typed "a.png"
        // reports entry 1, so the writer produces the format that the name shows.
        if (filterIndex) *filterIndex = static_cast<int>(i) + 1;
        return typed;
      }
  }
  const std::string path = ChangeExtension(typed, extensions[entry]);
  // An unchanged path was already covered by the dialog's own overwrite question, so asking here
  // would ask twice.
  if (path != typed && FileExists(path, false)) {
    wxString question = UiText("SaveReplaceQuestion");
    question.Replace("%s", wxString::FromUTF8(GetFileName(path)));
    if (!DocumentPrompts::Current().AskYesNo(parent, question.utf8_string())) return std::string();
  }
  return path;
}

bool RunSaveDialog(wxWindow* parent, const FileDialogRequest& asked, const std::vector<std::string>& extensions,
                   const SaveAction& save) {
  FileDialogRequest request = asked;
  // Extensions set by the caller stay in force for renaming inside the chooser; ConfirmSavePath
  // uses the separate list in either case.
  if (request.Extensions.empty()) request.Extensions = extensions;
  const FileDialogAnswer answer = ShowFileDialog(parent, request);
  std::string path;
  int filterIndex = answer.FilterIndex;
  // After a cancel, or a declined replacement, path stays empty and the writer is not called.
  if (answer.Ok) path = ConfirmSavePath(parent, answer, extensions, &filterIndex);
  bool saved = false;
  if (!path.empty()) {
    std::vector<std::string> reasons;
    // The dialog is gone and the wait cursor shows before the writing
    // starts, and the windows are drawn while it lasts.
    if (auto* view = dynamic_cast<CMirvexPlusDrawView*>(parent)) {
      // The lambda returns true even when the writer fails; the outcome travels in saved, and the
      // reasons in the outer list, for the warning below.
      CommandEnvelope::Run(*view, kCommandTakesLong, [&](CGraphDrawCore&, std::vector<std::string>&) {
        saved = save(path, filterIndex, reasons);
        return true;
      });
    } else {
      wxBusyCursor wait;
      saved = save(path, filterIndex, reasons);
    }
    // Reported after the block above has ended, so the wait cursor made there no longer covers the
    // message box.
    if (!saved) {
      std::string text = "Save Error";
      for (const std::string& reason : reasons) text += "\n" + reason;
      DocumentPrompts::Current().Warn(parent, text);
    }
  }
  // Runs after a cancel or a failed save too. It stores the entry the dialog showed, not the one
  // ConfirmSavePath may have switched to.
  SaveFileDialogState(request, answer.FilterIndex, path.empty() ? answer.Path() : path);
  return saved;
}
