#include "StartupFileInfo.h"

#include "files/SettingText.h"
#include "import/FileFormats.h"
#include "platform/NumberText.h"
#include "platform/TextEncoding.h"
#include "util/StringHelpers.h"

namespace {

constexpr const char* kKeySection = "[CommandLine]";
// A section line must come before this many other non-empty lines.
constexpr int kMaxLinesBeforeSection = 10;

}  // namespace

bool StartupFileInfo::ClassifyStartupFile() {
  StartupFileKind = 0;
  GraphFileName.clear();
  SettingFileName.clear();
  OutputImageFileName.clear();
  BackGroundImageFileName.clear();
  ApplicationCloseFlg = false;
  RefusedLine = 0;

  // Data files and own documents open as data, pictures as the background,
  // settings files as settings; other files by their first section line.
  if (const FileFormat* format = FindFileFormat(FileName); format && format->Opens) {
    switch (format->Kind) {
      case FileKind::Data:
      case FileKind::Document: return StartupFileKind = 1, true;
      case FileKind::Picture: return StartupFileKind = 2, true;
      case FileKind::Settings: return StartupFileKind = 3, true;
      case FileKind::Model: break;
    }
  }

  if (!Open()) return false;
  Rewind();
  int otherLines = 0;
  std::string_view line;
  while (otherLines < kMaxLinesBeforeSection && NextLine(line)) {
    if (line.empty()) continue;
    if (line[0] != '[') {
      ++otherLines;
      continue;
    }
    StartupFileKind = line == kKeySection ? 4 : 3;
    break;
  }
  if (StartupFileKind == 4) ReadKeys();
  Close();
  return true;
}

void StartupFileInfo::ReadKeys() {
  Rewind();
  bool inKeys = false;
  std::string_view raw;
  std::string key, value;
  int64_t number = 0;
  while (NextLine(raw)) {
    ++number;
    if (raw.empty()) continue;
    if (raw[0] == '[') {
      inKeys = raw == kKeySection;
      continue;
    }
    if (!inKeys) continue;
    // Key files are written in the user's code page or in UTF-8.
    const std::string line = mirvex::DecodeToUtf8(raw);
    if (!SplitKeyValue(line, key, value)) {
      // A key whose line can't be taken whole fails the file: a run
      // without it would do something else than the file says.
      if (line.size() > 1 && line.find('=', 1) != std::string::npos && RefusedLine == 0) RefusedLine = number;
      continue;
    }
    if (key == "GraphFileName") GraphFileName = value;
    else if (key == "SettingFileName") SettingFileName = value;
    else if (key == "OutputImageFileName") OutputImageFileName = value;
    else if (key == "BackGroundImageFileName") BackGroundImageFileName = value;
    // The C library's integer reading: "01" and "1.5" are 1, "true" is 0.
    else if (key == "ApplicationCloseFlg") ApplicationCloseFlg = mirvex::ParseIntC(value) == 1;
  }
}
