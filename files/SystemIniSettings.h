#pragma once
// The program's system settings as the INI file holds them: every key of the
// sections System, Animation, CopyClipboard, DrawSelect, DrawData, Select1
// and Select2 with its type and default, the state of the file dialogs and the
// UI language. The document copies these values into its graph core and
// selection tools; the readers and writers here follow the file's rules.
#include <string>

#include "platform/Language.h"

class CIniFile;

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

struct SystemIniSettings {
  SystemIniSettings();

  // [System]
  bool ReadAfterScaleResetFlg = true;
  bool ReadCsvSettingDataFlg = true;
  bool ReReadFileUpdateFlg = false;
  bool WindowSizeChangeFlg = true;
  bool WindowSizeFitFlg = false;
  bool DeleteAfterScaleResetFlg = true;
  bool RunMultiAppFlg = true;
  // [Animation]
  int AnimationType = 3;  // key Type
  int TimeStep = 5;
  // [CopyClipboard]
  bool ImageTransparentFlg = false;
  // [DrawSelect]
  double DrawSelectLineColor[3] = {0.5, 0.5, 1.0};  // key LineColor
  // [DrawData]
  int MouseRotateType = 0;
  double KeySettingRotateDelta = 2.0;
  // [Select1], [Select2]
  IniSelectSettings Select[2];

  // Reads every key. Keys whose default is "the value held" keep the current
  // field when missing; the others fall back to their fixed defaults. The
  // rules of the Select sections (lower limits) are applied.
  void Read(const CIniFile& ini);
  // Writes every key of the sections, except LineColor of Select1 and both
  // ShapeColor keys, which are only ever put in by hand.
  void Write(const CIniFile& ini) const;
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
