// libFuzzer target of the binary document and the binary settings file: the
// input is opened as the program opens it, a settings file (by its marker)
// onto a graph of one data set, anything else as a ".mirvex" document into
// an empty graph. A failed read says why and changes nothing; what was read
// saves again in the binary form, and that must read back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/CGraphDrawCore.h"
#include "FuzzInput.h"

namespace {

using mirvex::fuzz::TempPath;

[[noreturn]] void Fault(const char* what, const std::vector<std::string>& messages) {
  std::fprintf(stderr, "%s: %s\n", what, messages.empty() ? "" : messages[0].c_str());
  std::abort();
}

void Settings(const std::string& input, const std::string& again) {
  CGraphDrawCore core;
  core.SetLanguage(mirvex::Language::English);
  core.AddData();
  core.RebuildGroupMembers();
  std::vector<std::string> messages;
  if (!core.LoadSettingFile(-1, input, &messages)) {
    if (messages.empty()) Fault("a failed settings read without a message", messages);
    return;
  }
  messages.clear();
  if (!core.SaveSettingFile(-1, again, &messages)) Fault("a read settings file does not save", messages);
  CGraphDrawCore back;
  back.AddData();
  back.RebuildGroupMembers();
  if (!back.LoadSettingFile(-1, again, &messages)) Fault("a saved settings file does not read back", messages);
}

void Document(const std::string& input, const std::string& again) {
  CGraphDrawCore core;
  core.SetLanguage(mirvex::Language::English);
  std::vector<std::string> messages;
  if (!core.LoadDataFile(input, &messages, false)) {
    if (messages.empty() || core.GetDataCount() != 0) Fault("a failed read without a message, or with data sets left", messages);
    return;
  }
  // An empty document reads, but a graph without data refuses to overwrite a file.
  if (core.GetDataCount() == 0) return;
  if (!core.SaveGraphFile(again, true, &messages)) Fault("a read document does not save", messages);
  CGraphDrawCore back;
  if (!back.LoadDataFile(again, &messages, false) || back.GetDataCount() != core.GetDataCount())
    Fault("a saved document does not read back", messages);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string document = TempPath("-binary.mirvex"), settings = TempPath("-binary.MirvexSetting"),
                           again = TempPath("-again.mirvex"), againSettings = TempPath("-again.MirvexSetting");
  static const char kSettingMagic[] = "Mirvex Setting Binary";
  const bool isSettings = size >= sizeof kSettingMagic && std::memcmp(data, kSettingMagic, sizeof kSettingMagic) == 0;
  const std::string& input = isSettings ? settings : document;
  if (!mirvex::fuzz::WriteInput(input, data, size)) return 0;
  if (isSettings) Settings(input, againSettings);
  else Document(input, again);
  return 0;
}
