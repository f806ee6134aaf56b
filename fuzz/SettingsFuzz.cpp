// libFuzzer target of the settings text: the input, written as a settings
// file, is applied to a graph of one data set as the program applies a
// settings file (onto loaded data, so no data file it names is opened). A
// refused file says why.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "core/CGraphDrawCore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string input = mirvex::fuzz::TempPath(".txt");
  if (!mirvex::fuzz::WriteInput(input, data, size)) return 0;
  CGraphDrawCore core;
  core.SetLanguage(mirvex::Language::English);
  if (!core.AddData()) return 0;
  core.GetDataAt(0)->Data.SetFilePath("/nonexistent/d.csv", true);
  core.RebuildGroupMembers();
  std::vector<std::string> messages;
  if (!core.LoadSettingFile(-1, input, &messages) && messages.empty()) {
    std::fprintf(stderr, "a refused settings file without a message\n");
    std::abort();
  }
  return 0;
}
