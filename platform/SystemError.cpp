#include "SystemError.h"

#include <locale.h>
#include <string.h>

#include <atomic>

namespace mirvex {
namespace {

std::atomic<Language> g_language{Language::English};

locale_t EnglishLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

// Japanese messages written in UTF-8 (the codeset is the C library's
// encoding of the words: under the C locale's it would give "????").
locale_t JapaneseLocale() {
  static const locale_t japanese = [] {
    for (const char* name : {"ja_JP.UTF-8", "ja_JP.utf8"})
      if (locale_t l = newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr)))
        return l;
    return static_cast<locale_t>(nullptr);
  }();
  return japanese;
}

}  // namespace

void SetSystemErrorLanguage(Language language) { g_language = language; }

std::string SystemErrorText(int error) {
  locale_t words = g_language == Language::Japanese ? JapaneseLocale() : static_cast<locale_t>(nullptr);
  if (words == static_cast<locale_t>(nullptr)) words = EnglishLocale();
  if (words == static_cast<locale_t>(nullptr)) return strerror(error);
  return strerror_l(error, words);
}

}  // namespace mirvex
