#pragma once
// The program's system settings as the INI file holds them: the keys of the
// sections System, Animation, CopyClipboard, DrawSelect, DrawData and the
// selection tools' sections Select1 and Select2, each one row bound to the
// live field it sets, the state of the file dialogs and the UI language.
// The rows are made where their fields are known (core/SystemSettingKeys);
// the readers and writers here follow the file's rules.
#include <optional>
#include <string>
#include <vector>

#include "platform/Language.h"
#include "CIniFile.h"
#include "SettingKeyShow.h"
#include "SettingKeyTable.h"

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
// section, its name, form and way to the field (Form Flag "1"/"0", Int and
// Long "%d", Real "%.5f", Triple "%f,%f,%f"), the value a missing key
// gives, where the system settings page shows it and whether it is written.
template <class T>
struct SystemIniKey {
  const char* Section;
  SettingKey<T> Key;
  std::optional<SettingValue> Default;  // none: the field keeps the value it has
  SystemPagePlace Page = {};
  bool Written = true;  // false: only read, so a hand edit of it stays in the file
};

// The INI file's reading of a key of `form` into `value`, which holds the
// default on entry; its writing from `value`.
void ReadIniValue(const CIniFile& ini, const char* section, const char* name, SettingForm form, SettingValue& value);
void WriteIniValue(const CIniFile& ini, const char* section, const char* name, SettingForm form,
                   const SettingValue& value);

// Reading and writing the rows of the system sections.
struct SystemIniSettings {
  // Reads every key of `keys` into `targets`; the rows' setters keep the
  // fields in their bounds.
  template <class T>
  void Read(const CIniFile& ini, const std::vector<SystemIniKey<T>>& keys, T& targets) const {
    for (const SystemIniKey<T>& k : keys) {
      SettingValue v;
      if (k.Default)
        v = *k.Default;
      else if (k.Key.Fetch)
        k.Key.Fetch(targets, v);
      ReadIniValue(ini, k.Section, k.Key.Name, k.Key.Form, v);
      k.Key.Apply(targets, v);
    }
  }
  // Writes every written key of `keys` from `targets`: one replacement of
  // the file. False when the file was left as it was, with the system's
  // reason in `why` when given.
  template <class T>
  bool Write(const CIniFile& ini, const std::vector<SystemIniKey<T>>& keys, const T& targets,
             std::string* why = nullptr) const {
    ini.BeginGroup();
    for (const SystemIniKey<T>& k : keys) {
      if (!k.Written || !k.Key.Fetch) continue;
      SettingValue v;
      k.Key.Fetch(targets, v);
      WriteIniValue(ini, k.Section, k.Key.Name, k.Key.Form, v);
    }
    return ini.CommitGroup(why);
  }
};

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
