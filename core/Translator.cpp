/*
 * Builds an English-to-Japanese lookup from two keyed resources, and loads and stores the language
 * choice. LoadLocalizationType sets only the variable passed to it, while TranslateText goes by
 * the Language member.
 */
#include "Translator.h"

#include "files/SystemIniSettings.h"
#include "platform/AsciiText.h"
#include "platform/UserLocale.h"
#include "resources/UiResources.h"

void Translator::BuildTable() {
  Table.clear();
  const auto english = mirvex::ParseUiTexts(mirvex::UiResource(mirvex::Language::English, "translations.txt"));
  const auto japanese = mirvex::ParseUiTexts(mirvex::UiResource(mirvex::Language::Japanese, "translations.txt"));
  // Keys found in just one language are dropped. emplace keeps the first entry, so when two keys
  // share an English text, the later key's Japanese text is ignored.
  for (const auto& [key, text] : english)
    if (const auto it = japanese.find(key); it != japanese.end()) Table.emplace(text, it->second);
}

void Translator::LoadLocalizationType(mirvex::Language& language) const {
  const std::string stored = ReadLocalizationType();
  // Where neither file names a language (an installer would write the
  // all-users copy), the user's locale decides.
  if (stored.empty())
    language = mirvex::UserLocaleIsJapanese() ? mirvex::Language::Japanese : mirvex::Language::English;
  else
    language = mirvex::EqualsNoCase(stored, "English") ? mirvex::Language::English : mirvex::Language::Japanese;
}

void Translator::SaveLocalizationType(mirvex::Language language) const { WriteLocalizationType(language); }

std::string Translator::TranslateText(std::string text) const {
  if (Table.empty()) return text;
  auto it = Table.find(text);
  // A match counts only in Japanese, so the table may be filled whatever the language.
  if (it != Table.end() && Language == mirvex::Language::Japanese) return it->second;
  return text;
}
