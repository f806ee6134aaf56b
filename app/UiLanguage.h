#pragma once
// The UI language of the run and the texts in it. The main frame builds the
// Translator when it is created and lends it here for its life; before and
// after, the language is Japanese and fixed texts stay as they are.
#include <string>

#include <wx/string.h>

#include "core/Translator.h"

// The main frame's Translator (null: none), set by the frame alone.
void SetUiTranslator(const Translator* translator);
const Translator* GetUiTranslator();
// The UI language: the main frame's, Japanese before the frame exists.
mirvex::Language UiLanguage();
// The text of `key` in the UI language.
wxString UiText(const char* key);
// `text` through the main frame's Translator; `text` itself before the frame
// exists.
std::string UiTranslate(const std::string& text);
