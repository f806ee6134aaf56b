#include "StartupFileInfo.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "util/StringHelpers.h"

namespace {

std::string Trimmed(const std::string& s) {
  const size_t begin = s.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return std::string();
  const size_t end = s.find_last_not_of(" \t\r\n");
  return s.substr(begin, end - begin + 1);
}

// Only the start of a file of unknown type is looked at.
constexpr std::streamsize kMaxScannedBytes = 1 << 20;

}  // namespace

bool StartupFileInfo::ClassifyStartupFile() {
  Kind = 0;
  const std::string ext = GetLowerExtension(Path);
  static const char* const kData[] = {".csv", ".stl", ".obj", ".dxf", ".xyz", ".nas", ".igs",
                                      ".iges", ".jww", ".wrl", ".vtp", ".las", ".mirvex"};
  static const char* const kImages[] = {".png", ".jpg", ".jpeg", ".gif", ".bmp"};
  for (const char* e : kData)
    if (ext == e) return Kind = 1, true;
  for (const char* e : kImages)
    if (ext == e) return Kind = 2, true;
  if (ext == ".mirvexsetting") return Kind = 3, true;

  std::error_code ec;
  if (!std::filesystem::is_regular_file(Path, ec)) return false;
  std::ifstream in(Path, std::ios::binary);
  if (!in) return false;
  std::string line;
  std::streamsize scanned = 0;
  bool inKeys = false;
  while (scanned < kMaxScannedBytes && std::getline(in, line)) {
    scanned += static_cast<std::streamsize>(line.size()) + 1;
    const std::string text = Trimmed(line);
    if (!inKeys) {
      if (text.empty() || text[0] != '[') continue;
      if (text != "[CommandLine]") return Kind = 3, true;
      Kind = 4;
      inKeys = true;
      continue;
    }
    if (!text.empty() && text[0] == '[') break;
    const size_t eq = text.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = Trimmed(text.substr(0, eq));
    const std::string value = Trimmed(text.substr(eq + 1));
    if (key == "GraphFileName") GraphFileName = value;
    else if (key == "SettingFileName") SettingFileName = value;
    else if (key == "OutputImageFileName") OutputImageFileName = value;
    else if (key == "BackGroundImageFileName") BackGroundImageFileName = value;
    else if (key == "ApplicationCloseFlg") ApplicationCloseFlg = value == "1";
  }
  return true;
}
