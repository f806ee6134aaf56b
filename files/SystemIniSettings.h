#pragma once
// The program's system settings as the INI file holds them: the keys of the
// sections System, Animation, CopyClipboard, DrawSelect and DrawData, each
// one row bound to the live field it sets, the selection tools' sections
// Select1 and Select2, the state of the file dialogs and the UI language.
// The rows are made where their fields are known (core/SystemSettingKeys);
// the readers and writers here follow the file's rules.
#include <optional>
#include <string>
#include <vector>

#include "platform/Language.h"
#include "CIniFile.h"
#include "SettingKeyShow.h"
#include "SettingKeyTable.h"

// The keys of one selection tool's section ("Select%d", 1-based).
struct IniSelectSettings {
  explicit IniSelectSettings(int toolIndex);

  double LineColor[3] = {0.5, 0.5, 1.0};
  double ShapeColor[3];
  double MarkerColor[3];
  double MarkerSize = 100.0;
  bool MarkerShadeFlg = true;
  int MarkerType = 2;
  bool LabelNumberDrawFlg = true;
  bool LabelCoordinateDrawFlg = true;
  int LabelCoordinatePrintValueType = 0;
  int LabelCoordinatePrintValueFiguret = 3;
  bool LabelDataDrawFlg = true;
  bool LabelDataNameDrawFlg = true;
  int LabelDataPrintValueType = 0;
  int LabelDataPrintValueFiguret = 3;
  double LabelLineColor[3] = {0.0, 0.0, 0.0};
  double LabelLineWidth = 1.0;
  double LabelEdgeColor[3] = {0.0, 0.0, 0.0};
  double LabelEdgeWidth = 1.0;
  double LabelBackColor[3] = {1.0, 1.0, 1.0};
  std::string MarkerFontName;  // empty: no font name
  int MarkerFontSize = 12;
  double MarkerFontColor[3] = {0.0, 0.0, 0.0};

  int ToolIndex;  // 0 or 1
};

// What a change of a key on the system settings page does besides setting
// its field.
enum class SystemPageChange {
  Field,           // takes effect through the field alone
  FileWatch,       // likewise, and the file watch's timer restarts
  Written,         // the page writes the system settings to the INI file
  RotationMethod,  // written, and the view turns back to preset view 0
};

// Where the system settings page shows a key, in text keys of the grid's
// table. The page shows the rows in Order; a run of rows with the same
// Group is one group.
struct SystemPagePlace {
  const char* Group = nullptr;  // null: not on the page
  int Order = 0;
  const char* Label = nullptr;
  const char* Description = nullptr;
  SettingKeyShow Show = SettingKeyShow::Choice;
  const std::vector<SettingCodeOption>* Codes = nullptr;
  SystemPageChange Change = SystemPageChange::Written;
  int Fallback = 0;  // the code of a text of none
};

// One key of the system sections over the live fields a T reaches: its
// section, its name, form and way to the field (Form Flag "1"/"0", Int
// "%d", Real "%.5f", Triple "%f,%f,%f"), the value a missing key gives and
// where the system settings page shows it.
template <class T>
struct SystemIniKey {
  const char* Section;
  SettingKey<T> Key;
  std::optional<SettingValue> Default;  // none: the field keeps the value it has
  SystemPagePlace Page = {};
};

// The INI file's reading of a key of `form` into `value`, which holds the
// default on entry; its writing from `value`.
void ReadIniValue(const CIniFile& ini, const char* section, const char* name, SettingForm form, SettingValue& value);
void WriteIniValue(const CIniFile& ini, const char* section, const char* name, SettingForm form,
                   const SettingValue& value);

// The selection tools' sections, kept as values: the document puts them
// into and takes them from its tools.
struct SystemIniSettings {
  IniSelectSettings Select[2] = {IniSelectSettings(0), IniSelectSettings(1)};

  // Reads every key of `keys` into `targets`, then the Select sections with
  // their rules (lower limits).
  template <class T>
  void Read(const CIniFile& ini, const std::vector<SystemIniKey<T>>& keys, T& targets) {
    for (const SystemIniKey<T>& k : keys) {
      SettingValue v;
      if (k.Default)
        v = *k.Default;
      else
        k.Key.Fetch(targets, v);
      ReadIniValue(ini, k.Section, k.Key.Name, k.Key.Form, v);
      k.Key.Apply(targets, v);
    }
    ReadSelectSections(ini);
  }
  // Writes every key of `keys` from `targets` and the Select sections, except
  // LineColor of Select1, which is only ever put in by hand: one replacement
  // of the file.
  template <class T>
  void Write(const CIniFile& ini, const std::vector<SystemIniKey<T>>& keys, const T& targets) const {
    ini.BeginGroup();
    for (const SystemIniKey<T>& k : keys) {
      SettingValue v;
      k.Key.Fetch(targets, v);
      WriteIniValue(ini, k.Section, k.Key.Name, k.Key.Form, v);
    }
    WriteSelectSections(ini);
    ini.CommitGroup();
  }

 private:
  void ReadSelectSections(const CIniFile& ini);
  void WriteSelectSections(const CIniFile& ini) const;
};

// Reads one selection tool's section.
void ReadIniSelectSettings(const CIniFile& ini, IniSelectSettings& settings);
void WriteIniSelectSettings(const CIniFile& ini, const IniSelectSettings& settings);

// File dialog state in the section named by the dialog's key. The dialogs that
// do not use FilterIndex get 1 and never write it.
void ReadFileDialogState(const CIniFile& ini, const std::string& section, bool usesFilterIndex, int& filterIndex,
                         std::string& initialDir);
// Writes FilterIndex (when used), then InitialDir from the confirmed path: an
// existing folder is kept, an existing file gives its folder, and a path that
// names nothing (a failed save) gives its nearest existing folder, always with
// the trailing separator; an empty path, or one with no existing folder,
// writes no folder.
void WriteFileDialogState(const CIniFile& ini, const std::string& section, bool usesFilterIndex, int filterIndex,
                          const std::string& chosenPath);

// LocalizationType of section Setting: the per-user value, or the all-users
// value when the per-user one has fewer than 3 characters.
std::string ReadLocalizationType();
// "Japanese" for Japanese, "English" for anything else, into the per-user file.
void WriteLocalizationType(mirvex::Language language);
