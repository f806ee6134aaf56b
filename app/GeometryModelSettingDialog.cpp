// The model export settings dialog and the save command around it.
#include "GeometryModelSettingDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "core/CGraphDrawCore.h"
#include "core/Translator.h"
#include "files/CIniFile.h"
#include "files/SystemIniSettings.h"
#include "util/StringHelpers.h"
#include "FileDialogState.h"

namespace {

// Rectangles of the two templates in dialog units: x, y, width, height.
struct Rect {
  int x, y, w, h;
};
// Both languages fill the same set of controls, so the constructor is written once and only the
// numbers differ. Size is the client area, without the title bar.
struct TemplateLayout {
  wxSize Size;
  Rect Ok, Cancel, LineBox, LineLabel, LineEdit, LinePercent, AxisBox, Output, SizeLabel, SizeEdit, SizePercent,
      PosLabel[3], PosEdit[3];
};
// The values are matched to the members by position alone: the size first, then Ok, Cancel and so
// on in the order of TemplateLayout. A member added or moved there must be added or moved in both
// tables, or controls trade places without a compile error.
const TemplateLayout kEnglishLayout = {{162, 197},   {29, 176, 50, 14}, {83, 176, 50, 14}, {7, 7, 148, 35},
                               {18, 23, 51, 8}, {72, 21, 54, 12}, {131, 22, 17, 8}, {7, 54, 148, 105},
                               {18, 69, 45, 10}, {18, 86, 51, 8}, {72, 84, 54, 12}, {131, 86, 17, 8},
                               {{18, 103, 51, 8}, {18, 120, 51, 8}, {18, 137, 51, 8}},
                               {{72, 101, 54, 12}, {72, 118, 54, 12}, {72, 135, 54, 12}}};
const TemplateLayout kJapaneseLayout = {{149, 198},   {22, 177, 50, 14}, {76, 177, 50, 14}, {7, 7, 134, 35},
                                {18, 23, 29, 8}, {55, 21, 54, 12}, {114, 22, 14, 8}, {7, 54, 135, 105},
                                {18, 69, 45, 10}, {18, 86, 20, 8}, {55, 84, 54, 12}, {114, 86, 14, 8},
                                {{18, 103, 23, 8}, {18, 120, 23, 8}, {18, 137, 23, 8}},
                                {{55, 101, 54, 12}, {55, 118, 54, 12}, {55, 135, 54, 12}}};

wxString Text(const std::string& utf8) { return wxString::FromUTF8(utf8); }

}  // namespace

CGeometryModelSettingDialog::CGeometryModelSettingDialog(wxWindow* parent, const ModelExportSettings& values,
                                                         mirvex::Language language)
    : wxDialog(parent, wxID_ANY, Text(GetGeometryModelDialogTexts(language).Title), wxDefaultPosition,
               wxDefaultSize, wxCAPTION),
      values_(values) {
  const GeometryModelDialogTexts t = GetGeometryModelDialogTexts(language);
  // Any language other than Japanese gets the English layout.
  const TemplateLayout& l = language == mirvex::Language::Japanese ? kJapaneseLayout : kEnglishLayout;
  // Dialog units follow the dialog's font: a horizontal unit is a quarter of the average character
  // width, a vertical one an eighth of the character height. With characters of 8 x 16 pixels the
  // 50 x 14 OK button becomes 100 x 28 pixels.
  auto pos = [this](const Rect& r) { return ConvertDialogToPixels(wxPoint(r.x, r.y)); };
  auto size = [this](const Rect& r) { return ConvertDialogToPixels(wxSize(r.w, r.h)); };
  // Created in template (tab) order; the group boxes first, so that the
  // controls inside them stay on top.
  new wxStaticBox(this, wxID_ANY, Text(t.LineSettings), pos(l.LineBox), size(l.LineBox));
  new wxStaticBox(this, wxID_ANY, Text(t.AxisSettings), pos(l.AxisBox), size(l.AxisBox));
  new wxStaticText(this, wxID_ANY, Text(t.LineThickness), pos(l.LineLabel), size(l.LineLabel));
  // The index in edits_ is a contract with FormatEditTexts and ReadEditTexts: 0 is the line
  // thickness, 1 the axis size, 2 to 4 the X, Y and Z positions. It is separate from the creation
  // order, which sets the tab order.
  edits_[0] = new wxTextCtrl(this, kModelLineThicknessEdit, wxString(), pos(l.LineEdit), size(l.LineEdit));
  new wxStaticText(this, wxID_ANY, Text(t.Percent), pos(l.LinePercent), size(l.LinePercent));
  axes_ = new wxCheckBox(this, kModelAxesOutputCheck, Text(t.Output), pos(l.Output), size(l.Output));
  new wxStaticText(this, wxID_ANY, Text(t.Size), pos(l.SizeLabel), size(l.SizeLabel));
  edits_[1] = new wxTextCtrl(this, kModelAxisSizeEdit, wxString(), pos(l.SizeEdit), size(l.SizeEdit));
  new wxStaticText(this, wxID_ANY, Text(t.Percent), pos(l.SizePercent), size(l.SizePercent));
  const std::string* positions[3] = {&t.PositionX, &t.PositionY, &t.PositionZ};
  const int ids[3] = {kModelAxisPositionXEdit, kModelAxisPositionYEdit, kModelAxisPositionZEdit};
  for (int k = 0; k < 3; ++k) {
    new wxStaticText(this, wxID_ANY, Text(*positions[k]), pos(l.PosLabel[k]), size(l.PosLabel[k]));
    edits_[2 + k] = new wxTextCtrl(this, ids[k], wxString(), pos(l.PosEdit[k]), size(l.PosEdit[k]));
  }
  wxButton* ok = new wxButton(this, wxID_OK, Text(t.Ok), pos(l.Ok), size(l.Ok));
  // Cancel has no handler here: wxDialog itself ends the modal loop with wxID_CANCEL, and values_
  // keeps what the constructor was given.
  new wxButton(this, wxID_CANCEL, Text(t.Cancel), pos(l.Cancel), size(l.Cancel));
  ok->SetDefault();
  SetClientSize(ConvertDialogToPixels(l.Size));

  const std::array<std::string, 5> texts = GeometryModelSettingModel::FormatEditTexts(values_);
  // ChangeValue, unlike SetValue, sends no text event while the fields are being filled.
  for (int k = 0; k < 5; ++k) edits_[k]->ChangeValue(wxString::FromUTF8(texts[static_cast<size_t>(k)]));
  axes_->SetValue(values_.AxesOutput);
  edits_[0]->SetFocus();

  Bind(wxEVT_BUTTON, &CGeometryModelSettingDialog::OnOk, this, wxID_OK);
  // The hook sees a key before the focused control and before the dialog's own handling of Enter
  // and Escape, which is what lets it stop them.
  Bind(wxEVT_CHAR_HOOK, &CGeometryModelSettingDialog::OnCharHook, this);
}

// Replaces values_ as a whole from the fields, then ends the modal loop. The event is not skipped,
// so wxDialog's own handling of OK does not run after this one.
void CGeometryModelSettingDialog::OnOk(wxCommandEvent&) {
  std::array<std::wstring, 5> texts;
  for (int k = 0; k < 5; ++k) texts[static_cast<size_t>(k)] = edits_[k]->GetValue().ToStdWstring();
  values_ = GeometryModelSettingModel::ReadEditTexts(texts, axes_->GetValue());
  EndModal(wxID_OK);
}

void CGeometryModelSettingDialog::OnCharHook(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  // The numeric pad's Enter has its own key code in wx, while SwallowsKey knows only the main one,
  // so it is mapped first. Returning without Skip ends the key's handling.
  if (GeometryModelSettingModel::SwallowsKey(key == WXK_NUMPAD_ENTER ? WXK_RETURN : key)) return;
  // Without Skip the other keys would never reach the edit fields, and nothing could be typed.
  event.Skip();
}

// Each step can end the command early: the data check, the file dialog, the check of the model's
// parts, the settings dialog, the save. Cancelling either dialog returns false and adds no
// message, while a refusal or failure adds its text to `messages`.
CommandResult RunModelExportCommand(wxWindow* parent, CGraphDrawCore& core, const Translator& translator,
                                    std::vector<std::string>& messages) {
  if (!CanExportModel(core)) {
    messages.push_back(translator.TranslateText("Unsupported Data"));
    return false;
  }
  static const char kStateKey[] = "Save3dModel";
  const CIniFile ini;
  // The stored filter index counts from 1 and wxFileDialog's from 0, hence the -1 before the
  // dialog and the +1 at each write: a stored 1 selects wx filter 0. A stored 0 or less also
  // selects filter 0.
  int filterIndex = 1;
  std::string folder;
  ReadFileDialogState(ini, kStateKey, true, filterIndex, folder);
  // Named after the graph's file, in its folder unless one is remembered.
  const std::string source = SaveNameSource(core);
  if (folder.empty()) folder = GetFolderPath(source);
  // A source "/data/beam.dat" suggests "beam.glb". With no source the name stays empty, so that a
  // bare extension is not suggested.
  const std::string name = source.empty() ? std::string() : ChangeExtension(GetFileName(source), ".glb");
  wxFileDialog files(parent, wxString::FromUTF8(translator.TranslateText("Save")), wxString::FromUTF8(folder),
                     wxString::FromUTF8(name), "GLB File (*.glb)|*.glb", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  files.SetFilterIndex(filterIndex > 0 ? filterIndex - 1 : 0);
  if (files.ShowModal() != wxID_OK) {
    // Cancelling still stores the chosen filter, with an empty path since no file was picked.
    WriteFileDialogState(ini, kStateKey, true, files.GetFilterIndex() + 1, std::string());
    return false;
  }
  const std::string chosen = files.GetPath().utf8_string();
  // A graph of nothing the model can hold is refused before its options.
  std::vector<std::string> empty;
  // Asked with the same ".glb" path that the save uses below. The reasons gathered in `empty`
  // follow the "Save Error" line, as those of a failed save do.
  if (!core.GlbModelMayHoldParts(ChangeExtension(chosen, ".glb"), &empty)) {
    messages.push_back("Save Error");
    messages.insert(messages.end(), empty.begin(), empty.end());
    WriteFileDialogState(ini, kStateKey, true, files.GetFilterIndex() + 1, chosen);
    return false;
  }
  // Stays false when the settings dialog is cancelled, so that case shares the return at the end
  // with a failed save.
  bool saved = false;
  // The dialog starts from the preset on every export. Only the axes check box depends on the
  // graph; values typed for an earlier export are not brought back.
  CGeometryModelSettingDialog settings(parent, GeometryModelSettingModel::Preset(core.Axis.DrawFlg),
                                       translator.Language);
  if (settings.ShowModal() == wxID_OK) {
    const std::string path = ChangeExtension(chosen, ".glb");
    std::vector<std::string> why;
    {
      // The inner block limits the wait cursor to the save: it is restored before the result is
      // looked at.
      wxBusyCursor wait;
      saved = core.SaveGlbFile(path, settings.GetValues().ToList(), &why);
    }
    if (!saved) {
      messages.push_back("Save Error");
      messages.insert(messages.end(), why.begin(), why.end());
    }
  }
  // Reached after a save, a failed save and cancelled settings alike, so the file picked is
  // remembered in each case.
  WriteFileDialogState(ini, kStateKey, true, files.GetFilterIndex() + 1, chosen);
  // The tree refresh is requested only when a file was written; otherwise no flag is set.
  return CommandResult(saved, saved ? unsigned{kCommandRefreshTree} : 0u);
}
