#include "FailureMessage.h"

#include <initializer_list>
#include <utility>

#include "resources/UiResources.h"
#include "util/StringHelpers.h"

namespace {

std::string Text(mirvex::Language language, const std::string& key) {
  return mirvex::UiText(static_cast<int>(language), key);
}

// The text with each "%s" replaced by the next of the values.
std::string Fill(std::string text, std::initializer_list<std::string> values) {
  size_t at = 0;
  for (const std::string& value : values) {
    at = text.find("%s", at);
    if (at == std::string::npos) break;
    text.replace(at, 2, value);
    at += value.size();
  }
  return text;
}

// The text's "%s" filled from the detail: a text of several "%s" takes the
// detail's lines in turn, the last one the rest.
std::string FillDetail(std::string text, const std::string& detail) {
  size_t at = 0, from = 0;
  while ((at = text.find("%s", at)) != std::string::npos) {
    const bool last = text.find("%s", at + 2) == std::string::npos;
    const size_t end = last ? std::string::npos : detail.find('\n', from);
    const std::string value = from > detail.size() ? std::string() : detail.substr(from, end == std::string::npos ? std::string::npos : end - from);
    text.replace(at, 2, value);
    at += value.size();
    from = end == std::string::npos ? detail.size() + 1 : end + 1;
  }
  return text;
}

}  // namespace

std::string FailureText(const FailureReason& reason, mirvex::Language language) {
  std::string text = FillDetail(Text(language, std::string("Fail") + FailureCodeName(reason.Code)), reason.Detail);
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
