#pragma once
// The language of the user's locale, for choices the program makes when no
// setting names a language.

namespace mirvex {

// True when the locale of messages (LC_ALL, else LC_MESSAGES, else LANG: the
// first that is set and not empty) is Japanese ("ja", "ja_JP.UTF-8", ...).
bool UserLocaleIsJapanese();

}  // namespace mirvex
