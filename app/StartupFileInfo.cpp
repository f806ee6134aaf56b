#include "StartupFileInfo.h"

#include "files/SettingText.h"
#include "platform/NumberText.h"
#include "platform/TextEncoding.h"
#include "util/StringHelpers.h"

namespace {

constexpr const char* kKeySection = "[CommandLine]";
// A section line must come before this many other non-empty lines.
constexpr int kMaxLinesBeforeSection = 10;

}  // namespace

bool StartupFileInfo::NextLine(std::string_view& line) {
  if (MemoryMode) return NextLineView(line);
  if (!ReadLine()) return false;
  line = CurrentLine;
  return true;
}

bool StartupFileInfo::ClassifyStartupFile() {
  StartupFileKind = 0;
  GraphFileName.clear();
  SettingFileName.clear();
  OutputImageFileName.clear();
  BackGroundImageFileName.clear();
  ApplicationCloseFlg = false;

  const std::string ext = GetLowerExtension(FileName);
  static const char* const kData[] = {".csv", ".stl", ".obj", ".dxf", ".xyz", ".nas", ".igs",
                                      ".iges", ".jww", ".wrl", ".vtp", ".las", ".mirvex"};
  static const char* const kImages[] = {".png", ".jpg", ".jpeg", ".gif", ".bmp"};
  for (const char* e : kData)
    if (ext == e) return StartupFileKind = 1, true;
  for (const char* e : kImages)
    if (ext == e) return StartupFileKind = 2, true;
  if (ext == ".mirvexsetting") return StartupFileKind = 3, true;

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
  while (NextLine(raw)) {
    if (raw.empty()) continue;
    if (raw[0] == '[') {
      inKeys = raw == kKeySection;
      continue;
    }
    if (!inKeys) continue;
    // Key files are written in the user's code page or in UTF-8.
    if (!SplitKeyValue(mirvex::DecodeToUtf8(raw), key, value)) continue;
    if (key == "GraphFileName") GraphFileName = value;
    else if (key == "SettingFileName") SettingFileName = value;
    else if (key == "OutputImageFileName") OutputImageFileName = value;
    else if (key == "BackGroundImageFileName") BackGroundImageFileName = value;
    // The C library's integer reading: "01" and "1.5" are 1, "true" is 0.
    else if (key == "ApplicationCloseFlg") ApplicationCloseFlg = mirvex::ParseIntC(value) == 1;
  }
}
