#pragma once
// The graph as the settings text writer sees it, with its data count and
// document path: what a failed read must leave as it was.
#include <string>

#include "core/CGraphDrawCore.h"
#include "core/SettingFiles.h"
#include "files/CSettingTextWriter.h"

namespace mirvex::test {

inline std::string GraphSnapshot(const CGraphDrawCore& core) {
  CSettingTextWriter w;
  BuildAllSettingLines(w, core);
  std::string text = std::to_string(core.GetDataCount()) + "|" + core.DocumentPath + "|";
  for (const std::string& line : w.Lines) text += line;
  return text;
}

}  // namespace mirvex::test
