#pragma once
// The system's text for an error number, in the language of the interface
// where the C library has its words for it (its message catalog), else in
// its English words; always UTF-8. The process's own locale is left alone.
#include <string>

#include "Language.h"

namespace mirvex {

std::string SystemErrorText(int error);

// The language of SystemErrorText's words (English until set): the program
// sets the interface language. Any thread.
void SetSystemErrorLanguage(Language language);

}  // namespace mirvex
