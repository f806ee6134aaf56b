#pragma once
// One path given at start-up, dropped on a graph window or opened by another
// program, classified by its extension or, for any other extension, by the
// first section line of its text; a "[CommandLine]" key file also gives its
// keys. The reader's FileName is the path being classified.
#include <cstdint>
#include <string>

#include "util/TextLineReader.h"

class StartupFileInfo : public TextLineReader {
 public:
  explicit StartupFileInfo(std::string path) { FileName = std::move(path); }

  // Sets StartupFileKind; for a key file also reads its keys. False only
  // when a file of no known extension cannot be opened (a folder included).
  bool ClassifyStartupFile();

  // 0 not usable, 1 data file or own document, 2 image, 3 settings file,
  // 4 "[CommandLine]" key file.
  int32_t StartupFileKind = 0;
  // Key file values, UTF-8, as given (nothing trimmed).
  std::string GraphFileName;
  std::string SettingFileName;
  std::string OutputImageFileName;
  std::string BackGroundImageFileName;
  bool ApplicationCloseFlg = false;
  // The first line (from 1) of a key whose line could not be read (a key or
  // value longer than a settings line holds); 0 when every key line read.
  // Such a key file is not run.
  int64_t RefusedLine = 0;

 private:
  void ReadKeys();
};
