#pragma once
// One path given at start-up or dropped on a graph window, classified by its
// extension, or by the first section line of a text file.
#include <cstdint>
#include <string>

class StartupFileInfo {
 public:
  explicit StartupFileInfo(std::string path) : Path(std::move(path)) {}

  // Sets Kind; for a "[CommandLine]" key file also reads its keys. False for
  // a file of no known extension that cannot be opened (a folder included).
  bool ClassifyStartupFile();

  std::string Path;
  int32_t Kind = 0;  // 0 none, 1 data file or own document, 2 image, 3 settings file, 4 key file
  std::string GraphFileName;
  std::string SettingFileName;
  std::string OutputImageFileName;
  std::string BackGroundImageFileName;
  bool ApplicationCloseFlg = false;
};
