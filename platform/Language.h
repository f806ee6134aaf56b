#pragma once
// The language of the user interface and of every message. The program
// passes it as this type; a number or a name is turned into it only where a
// file, a peer or a command line holds one.
#include <string>

namespace mirvex {

enum class Language { English = 0, Japanese = 1 };

// "Japanese" names Japanese, anything else English (the language names the
// data sets, groups and legends keep, and the probe's --language).
inline Language LanguageOfName(const std::string& name) {
  return name == "Japanese" ? Language::Japanese : Language::English;
}
// The name LanguageOfName reads back: "Japanese" or "English".
inline const char* LanguageName(Language language) {
  return language == Language::Japanese ? "Japanese" : "English";
}

}  // namespace mirvex
