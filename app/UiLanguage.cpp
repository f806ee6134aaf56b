/*
 * Keeps one borrowed pointer and works out language and texts from it at each call, so a text
 * fetched earlier keeps its old language when the translator changes.
 */
#include "UiLanguage.h"

#include "resources/UiResources.h"

namespace {

const Translator* uiTranslator = nullptr;

}  // namespace

void SetUiTranslator(const Translator* translator) { uiTranslator = translator; }

const Translator* GetUiTranslator() { return uiTranslator; }

mirvex::Language UiLanguage() { return uiTranslator ? uiTranslator->Language : mirvex::Language::Japanese; }

wxString UiText(const char* key) { return wxString::FromUTF8(mirvex::UiText(UiLanguage(), key)); }

std::string UiTranslate(const std::string& text) { return uiTranslator ? uiTranslator->TranslateText(text) : text; }
