#include "FailureMessage.h"

#include <utility>

#include "resources/UiResources.h"
#include "util/StringHelpers.h"

namespace {

std::string Text(mirvex::Language language, const std::string& key) {
  return mirvex::UiText(static_cast<int>(language), key);
}

// The text with each "%s" replaced by the next of the values.
std::string Fill(std::string text, const std::vector<std::string>& values) {
  size_t at = 0;
  for (const std::string& value : values) {
    at = text.find("%s", at);
    if (at == std::string::npos) break;
    text.replace(at, 2, value);
    at += value.size();
  }
  return text;
}

// The detail as the values of a text: a text of several "%s" takes the
// detail's lines in turn, the last one the rest.
std::vector<std::string> DetailValues(const std::string& text, const std::string& detail) {
  size_t slots = 0;
  for (size_t at = text.find("%s"); at != std::string::npos; at = text.find("%s", at + 2)) ++slots;
  std::vector<std::string> values;
  size_t from = 0;
  while (values.size() + 1 < slots) {
    const size_t end = detail.find('\n', from);
    if (end == std::string::npos) break;
    values.push_back(detail.substr(from, end - from));
    from = end + 1;
  }
  values.push_back(detail.substr(from));
  return values;
}

}  // namespace

std::string FailureText(const FailureReason& reason, mirvex::Language language) {
  const std::string reasonText = Text(language, std::string("Fail") + FailureCodeName(reason.Code));
  std::string text = Fill(reasonText, DetailValues(reasonText, reason.Detail));
  if (reason.Offset >= 0) text = Fill(Text(language, "FailAtByte"), {text, std::to_string(reason.Offset)});
  if (reason.File.empty()) return text;
  return Fill(Text(language, "FailWithinFile"), {GetFileName(reason.File), text});
}

std::string ReadFailureMessage(const FailureReason& reason, const std::string& path, mirvex::Language language) {
  return Fill(Text(language, "FailReadSentence"), {GetFileName(path), FailureText(reason, language)});
}

std::string SaveFailureMessage(const FailureReason& reason, const std::string& path, mirvex::Language language) {
  const std::string name = GetFileName(path);
  if (name.empty()) return Fill(Text(language, "FailSaveSentenceNoName"), {FailureText(reason, language)});
  return Fill(Text(language, "FailSaveSentence"), {name, FailureText(reason, language)});
}

void AppendCadFailureMessages(std::vector<std::string>& messages, const char* kind, const FailureReason& reason,
                              const std::string& path, mirvex::Language language) {
  std::string sentence = FailureText(reason, language);
  if (!sentence.empty() && sentence[0] >= 'a' && sentence[0] <= 'z') sentence[0] = static_cast<char>(sentence[0] - 32);
  messages.push_back(Fill(Text(language, "FailCadHead"), {kind, path}));
  messages.push_back(std::move(sentence));
}
