// How files reach a graph window: the open dialog, start-up and dropped
// path lists (by kind, in a fixed order), key files, settings files and the
// reload of all data files.
#include <cstdio>
#include <functional>
#include <memory>

#include <wx/arrstr.h>
#include <wx/docview.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "core/CGraphDrawCore.h"
#include "util/StringHelpers.h"
#include "import/FileFormats.h"
#include "resources/UiResources.h"
#include "CommandEnvelope.h"
#include "FileDialogState.h"
#include "MainFrame.h"
#include "MirvexPlusApp.h"
#include "MirvexPlusDoc.h"
#include "MirvexPlusDrawView.h"
#include "MirvexPlusTabView.h"
#include "StartupFileInfo.h"

namespace {

const char* const kOpenDialogKey = "OpenShapeData";

// Opens a path in a new document window, which opens it as its own list.
void OpenInNewWindow(const std::string& path) {
  if (wxDocManager* manager = wxDocManager::GetDocumentManager())
    manager->CreateDocument(CMirvexPlusApp::PathToWx(path), wxDOC_SILENT);
}

// Once files opened further windows, the settings column of every window
// is hidden (windows made from now on start without it) and the windows
// stand side by side.
void HideSettingColumnsAndTile(CMainFrame* frame) {
  if (!frame) return;
  frame->ShowSettingPanes(false);
  frame->ArrangeWindows(WindowArrangement::Columns);
}

// A failed file ends its list: the box names the files of the list left
// unopened after it.
void SayNotOpened(std::vector<std::string>& messages, std::vector<std::string>::const_iterator from,
                  std::vector<std::string>::const_iterator to) {
  if (from == to) return;
  std::string names;
  for (auto it = from; it != to; ++it) names += (names.empty() ? "" : ", ") + GetFileName(*it);
  messages.push_back(mirvex::UiText(UiLanguage(), "FilesNotOpened", {names}));
}

}  // namespace

wxString CMirvexPlusDrawView::OpenFileDialogFilter() {
  struct Entry {
    const char* description;
    std::vector<const char*> extensions;
  };
  // The entries of the format table that the dialog opens; the document's
  // pattern keeps its usual capitals.
  std::vector<Entry> entries;
  for (const FileFormat& format : FileFormats()) {
    if (!format.OpenFilter) continue;
    Entry entry{format.OpenFilter, {}};
    if (format.Id == FileFormatId::Document)
      entry.extensions.push_back("Mirvex");
    else
      for (const char* e : format.Extensions)
        if (e) entry.extensions.push_back(e + 1);
    entries.push_back(entry);
  }
  // GTK patterns are case-sensitive: each extension as written, in lower
  // and in upper case.
  auto patterns = [](const std::vector<const char*>& extensions) {
    wxString out;
    for (const char* e : extensions) {
      const wxString ext(e);
      wxArrayString forms;
      for (const wxString& form : {ext, ext.Lower(), ext.Upper()})
        if (forms.Index(form) == wxNOT_FOUND) forms.Add(form);
      for (const wxString& form : forms) out += (out.empty() ? "" : ";") + wxString("*.") + form;
    }
    return out;
  };
  std::vector<const char*> all;
  for (const Entry& entry : entries) all.insert(all.end(), entry.extensions.begin(), entry.extensions.end());
  wxString filter = "Supported Files|" + patterns(all);
  for (const Entry& entry : entries) filter += "|" + wxString(entry.description) + "|" + patterns(entry.extensions);
  filter += "|All Files (*.*)|*";
  return filter;
}

bool CMirvexPlusDrawView::ShowOpenFileDialog(int mode) {
  if (!Core()) return false;
  FileDialogRequest request;
  request.Key = kOpenDialogKey;
  request.Save = false;
  request.Multiple = true;
  request.Title = UiTranslate("Open");
  for (const wxString& piece : wxSplit(OpenFileDialogFilter(), '|', '\0'))
    request.Filter.push_back(piece.utf8_string());
  return CommandEnvelope::Run(
      *this, kCommandRemoveTabs | kCommandAsksUser, [&](CGraphDrawCore&, std::vector<std::string>&) -> CommandResult {
        doc_->Watcher.FileTimes.clear();
        // No parent window: the dialog is modal for the whole application.
        const FileDialogAnswer answer = ShowFileDialog(nullptr, request);
        // The folder and filter are kept after a successful open only.
        if (!answer.Ok || answer.Paths.empty()) return false;
        const std::vector<std::string>& chosen = answer.Paths;
        std::string last;
        const bool ok = CommandEnvelope::Run(
            *this, kCommandLoad & ~kCommandRefreshTree,
            [&](CGraphDrawCore&, std::vector<std::string>& messages) {
              for (size_t i = 0; i < chosen.size(); ++i) {
                last = chosen[i];
                const size_t said = messages.size();
                if (!ReadDataFile(last, i == 0 && mode == 1, messages)) {
                  if (messages.size() == said) messages.push_back("Open Error");
                  SayNotOpened(messages, chosen.begin() + static_cast<std::ptrdiff_t>(i) + 1, chosen.end());
                  return false;
                }
              }
              LoadImageFiles(last);
              return true;
            },
            "Open Error");
        if (ok) SaveFileDialogState(request, answer.FilterIndex, last);
        // The tree and the panes are refilled after the box.
        return CommandResult(ok, kCommandRefreshTree | kCommandRefreshPanes);
      });
}

bool CMirvexPlusDrawView::ReloadDataFiles() {
  return CommandEnvelope::Run(
      *this, kCommandLoad,
      [](CGraphDrawCore& core, std::vector<std::string>& messages) {
        core.Legends.DeleteLists();
        return core.ReloadDataFiles(&messages);
      },
      "Open Error");
}

bool CMirvexPlusDrawView::ReadClipboardData(int mode) {
  return CommandEnvelope::Run(
      *this, kCommandLoad | kCommandRemoveTabs,
      [mode](CGraphDrawCore& core, std::vector<std::string>& messages) {
        core.Legends.DeleteLists();
        return core.LoadClipboardData(&messages, mode == 1);
      },
      "Clipboard Error");
}

bool CMirvexPlusDrawView::SaveImageFile(const std::string& path, std::vector<std::string>* messages) {
  CGraphDrawCore* core = Core();
  if (core && MakeCurrent()) return core->SaveImageFile(path, messages);
  if (messages) messages->push_back(path);
  return false;
}

bool CMirvexPlusDrawView::OpenFileList(const std::vector<std::string>& names) {
  for (size_t i = 0; i < names.size(); ++i) {
    if (i == 0) {
      if (!OpenSettingFile(-1, names[i])) return false;
    } else {
      OpenInNewWindow(names[i]);
    }
  }
  if (names.size() >= 2) HideSettingColumnsAndTile(doc_->MainFrame());
  return true;
}

bool CMirvexPlusDrawView::OpenSettingFile(int index, const std::string& path) {
  // Whichever way the file came (command, drop, command line, key file), a
  // playing animation or image sequence stops and stays stopped.
  if (doc_) doc_->Animation.Stop();
  return CommandEnvelope::Run(*this, kCommandRemoveTabs | kCommandCancelSelection | kCommandRefreshTree | kCommandRebuild,
                              [&](CGraphDrawCore& core, std::vector<std::string>& messages) {
                                core.Legends.DeleteLists();
                                std::vector<std::string> why;
                                const bool loaded = core.LoadSettingFile(index, path, &why);
                                // Also a file that loaded says which data sets it left out.
                                messages.insert(messages.end(), why.begin(), why.end());
                                if (!loaded) {
                                  if (why.empty()) messages.push_back("The settings file could not be read: " + path);
                                  return false;
                                }
                                LoadImageFiles(path, &messages);
                                return true;
                              });
}

void CMirvexPlusDrawView::RebuildGraphWithImages() {
  CommandEnvelope::Run(*this, 0, [this](CGraphDrawCore& core, std::vector<std::string>& messages) {
    if (!MakeCurrent()) return true;
    const wxSize size = ToPhys(GetClientSize());
    core.View.SetWindowSize(size.GetWidth(), size.GetHeight(), core.View.HoldScaleFlg);
    core.InitLighting();
    core.ApplyChangedSettings(&messages);
    core.SetViewport(core.WindowWidth, core.WindowHeight);
    RefreshViewSectionPane();
    TakeBuildErrors(core, messages);
    return true;
  });
}

bool CMirvexPlusDrawView::OpenRecentFile(const std::string& path) {
  if (!Core()) return false;
  if (!created_) {
    pendingRecentFile_ = path;
    return true;
  }
  const bool ok = CommandEnvelope::Run(
      *this, kCommandLoad | kCommandRemoveTabs | kCommandRefreshPanes,
      [&](CGraphDrawCore&, std::vector<std::string>& messages) {
        if (!ReadDataFile(path, true, messages)) return false;
        LoadImageFiles(path);
        return true;
      },
      "Open Error");
  // An entry that cannot be read leaves the list (its reader said why).
  if (!ok)
    if (CMirvexPlusApp* app = doc_->App()) app->RemoveFromRecentFileList(path);
  return ok;
}

bool CMirvexPlusDrawView::SetBackgroundImageFile(const std::string& path) {
  return CommandEnvelope::Run(*this, 0, [&path](CGraphDrawCore& core, std::vector<std::string>& messages) {
    core.BackImage.FileName = path;
    if (core.BackImage.LoadImageFile(std::string())) return true;
    messages.insert(messages.end(), {"Image Open Error", path});
    return false;
  });
}

void CMirvexPlusDrawView::LoadImageFiles(const std::string& path, std::vector<std::string>* messages) {
  CGraphDrawCore* core = Core();
  if (!core || !MakeCurrent()) return;
  core->ReloadImages(path, messages);
}

bool CMirvexPlusDrawView::OpenFile(const std::string& path) { return OpenFiles({path}); }

bool CMirvexPlusDrawView::OpenFiles(const std::vector<std::string>& paths) { return OpenFileKinds(paths, false); }

bool CMirvexPlusDrawView::OpenFileKinds(const std::vector<std::string>& paths, bool keyFileRan) {
  if (!Core()) return false;
  if (!created_) {
    pendingFiles_.insert(pendingFiles_.end(), paths.begin(), paths.end());
    return true;
  }
  if (CMirvexPlusTabView* tab = doc_->GetTabView()) tab->RemoveSettingTabs();
  std::vector<std::string> dataFiles, images, settingFiles;
  bool newWindow = false;
  for (size_t i = 0; i < paths.size(); ++i) {
    const std::string& path = paths[i];
    StartupFileInfo info(path);
    // What start-up cannot classify (no known kind, a missing file) is
    // opened as the open dialog opens it: read, or told why not. A folder
    // cannot be.
    if (FileExists(path, true)) {
      wxString text = UiText("OpenFolderRefused");
      text.Replace("%s", CMirvexPlusApp::PathToWx(path));
      ShowMessages({text.utf8_string()});
      return false;
    }
    if (!info.ClassifyStartupFile() || info.StartupFileKind == 0) {
      dataFiles.push_back(path);
      continue;
    }
    switch (info.StartupFileKind) {
      case 1: dataFiles.push_back(path); break;
      case 2: images.push_back(path); break;
      case 3: settingFiles.push_back(path); break;
      case 4:
        if (!keyFileRan) {
          // The other files open after it, once its picture is taken; a
          // key file that closes the program opens nothing further.
          std::vector<std::string> rest(paths.begin(), paths.begin() + static_cast<std::ptrdiff_t>(i));
          rest.insert(rest.end(), paths.begin() + static_cast<std::ptrdiff_t>(i) + 1, paths.end());
          return RunStartupFileInfo(info, [this, rest] { OpenFileKinds(rest, true); });
        } else {
          OpenInNewWindow(path);
          newWindow = true;
        }
        break;
      default: break;
    }
  }
  // The files in the order they are opened; each opens in a command of its
  // own, whose box names what a failure leaves unopened.
  std::vector<std::string> order = dataFiles;
  order.insert(order.end(), images.begin(), images.end());
  order.insert(order.end(), settingFiles.begin(), settingFiles.end());
  size_t next = 0;
  auto open = [&](unsigned steps, const std::function<bool(std::vector<std::string>&)>& step) {
    const size_t at = next++;
    return CommandEnvelope::Run(*this, steps, [&](CGraphDrawCore&, std::vector<std::string>& messages) {
      const size_t said = messages.size();
      if (step(messages)) return true;
      if (messages.size() == said) messages.push_back("Open Error");
      SayNotOpened(messages, order.begin() + static_cast<std::ptrdiff_t>(at) + 1, order.end());
      return false;
    });
  };
  for (const std::string& path : dataFiles) {
    const bool ok = open(kCommandLoad & ~kCommandCancelSelection, [&](std::vector<std::string>& messages) {
      const bool read = ReadDataFile(path, false, messages);
      LoadImageFiles(path);
      CancelPointSelection();
      return read;
    });
    if (!ok) return false;
  }
  for (const std::string& path : images)
    if (!open(0, [&](std::vector<std::string>&) { return SetBackgroundImageFile(path); })) return false;
  // The first settings file applies here, the others open in windows of
  // their own (columns hidden).
  for (size_t i = 0; i < settingFiles.size(); ++i) {
    if (i > 0) {
      OpenInNewWindow(settingFiles[i]);
      newWindow = true;
    } else if (!open(0, [&](std::vector<std::string>&) { return OpenSettingFile(-1, settingFiles[0]); })) {
      return false;
    }
  }
  RestartTimer();
  if (newWindow) HideSettingColumnsAndTile(doc_->MainFrame());
  return true;
}

bool CMirvexPlusDrawView::RunStartupFileInfo(const StartupFileInfo& info, std::function<void()> then) {
  // A run that ends the program is unattended: what would be shown in boxes
  // goes to standard error, and a failed step ends the program with status 1.
  const bool closes = info.ApplicationCloseFlg;
  auto messages = std::make_shared<std::vector<std::string>>();
  auto finish = [this, closes, file = info.FileName, messages, then](bool ok) {
    if (!closes) {
      if (ok && then) then();
      return;
    }
    if (!ok) {
      std::string text = "MirvexPlus: key file " + file + " failed";
      for (const std::string& m : *messages) text += "\n  " + m;
      std::fprintf(stderr, "%s\n", text.c_str());
      std::fflush(stderr);
    }
    // Closing the program the ordinary way closes the documents first, which
    // write the system settings.
    if (CMirvexPlusApp* app = doc_ ? doc_->App() : nullptr) app->ExitProgram(ok ? 0 : 1);
  };
  const bool ok = RunKeyFileSteps(info, closes ? messages.get() : nullptr);
  if (!ok || info.OutputImageFileName.empty()) {
    finish(ok);
    return ok;
  }
  // The picture is what the window shows once the window manager has sized
  // it and the view has drawn at that size.
  WhenSettled([this, closes, out = info.OutputImageFileName, messages, finish](const std::string& timeout) {
    std::vector<std::string> why{"Save Error"};
    if (!timeout.empty()) why.push_back(timeout);
    const bool saved = timeout.empty() && SaveImageFile(out, &why);
    if (!saved && closes)
      messages->insert(messages->end(), why.begin(), why.end());
    else if (!saved)
      ShowMessages(why);
    finish(saved);
  });
  return true;
}

bool CMirvexPlusDrawView::RunKeyFileSteps(const StartupFileInfo& info, std::vector<std::string>* sink) {
  // One command: the steps' messages come in one box.
  return CommandEnvelope::Run(*this, kCommandCancelSelection, [&](CGraphDrawCore&, std::vector<std::string>& messages) {
    if (info.RefusedLine > 0) {
      messages.push_back(mirvex::UiText(UiLanguage(), "KeyFileLineRefused", {info.FileName, std::to_string(info.RefusedLine)}));
      return false;
    }
    if (!info.GraphFileName.empty()) {
      const bool ok = CommandEnvelope::Run(
          *this, kCommandLoad & ~kCommandCancelSelection,
          [&](CGraphDrawCore&, std::vector<std::string>& read) { return ReadDataFile(info.GraphFileName, true, read); });
      if (!ok) {
        // Unattended, standard error also names the file that failed.
        if (sink) messages.insert(messages.end(), {"Open Error", info.GraphFileName});
        return false;
      }
    }
    if (!info.SettingFileName.empty() && !OpenSettingFile(0, info.SettingFileName)) return false;
    return info.BackGroundImageFileName.empty() || SetBackgroundImageFile(info.BackGroundImageFileName);
  }, std::string(), sink);
}

void CMirvexPlusDrawView::OnDropFiles(wxDropFilesEvent& event) {
  std::vector<std::string> paths;
  for (int i = 0; i < event.GetNumberOfFiles(); ++i) paths.push_back(event.GetFiles()[i].utf8_string());
  OpenFiles(paths);
}
