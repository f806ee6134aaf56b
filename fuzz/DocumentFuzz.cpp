// libFuzzer target of the own text document: the input, written as a
// ".mirvex" file, is opened into an empty graph as the program opens a file.
// A failed read says why and adds nothing; a read document is saved again,
// and what the program writes must read back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "core/CGraphDrawCore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using mirvex::fuzz::TempPath;
  static const std::string input = TempPath(".mirvex"), again = TempPath("-again.mirvex");
  if (!mirvex::fuzz::WriteInput(input, data, size)) return 0;
  CGraphDrawCore core;
  core.SetLanguage(mirvex::Language::English);
  std::vector<std::string> messages;
  if (!core.LoadDataFile(input, &messages, false)) {
    if (messages.empty() || core.GetDataCount() != 0) {
      std::fprintf(stderr, "a failed read without a message, or with data sets left\n");
      std::abort();
    }
    return 0;
  }
  if (!core.SaveGraphFile(again, false)) return 0;  // a data set without a table
  CGraphDrawCore back;
  messages.clear();
  if (!back.LoadDataFile(again, &messages, false) || back.GetDataCount() != core.GetDataCount()) {
    std::fprintf(stderr, "a saved document does not read back: %s\n", messages.empty() ? "" : messages[0].c_str());
    std::abort();
  }
  return 0;
}
