#pragma once
// The language of the user interface and of every message. Its number is
// the one the INI file's LocalizationType and the UI tables use (0 English,
// 1 Japanese).
#include <string>

namespace mirvex {

enum class Language { English = 0, Japanese = 1 };

// "Japanese" names Japanese, anything else English (the language names the
// data sets, groups and legends keep).
inline Language LanguageOfName(const std::string& name) {
  return name == "Japanese" ? Language::Japanese : Language::English;
}
// The UI's number: 0 English, any other value Japanese.
inline Language LanguageOfNumber(int number) { return number == 0 ? Language::English : Language::Japanese; }

}  // namespace mirvex
