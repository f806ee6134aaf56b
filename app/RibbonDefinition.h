#pragma once
// The ribbon, the application menu and the tab-row group of one UI language,
// read from the language's "ribbon.txt" in resources/.
#include <string>
#include <string_view>
#include <vector>

#include "platform/Language.h"

struct RibbonItem {
  enum class Kind { Item, Radio, Separator, Recent, Button, Toggle, Dropdown, Combo, Spin };
  Kind ItemKind = Kind::Item;
  int Id = -1;  // -1: no command (a separator, or a dropdown that only opens its menu)
  std::string Text;
  bool Large = false;
  std::string Icon;               // a wxArtProvider id, or empty
  std::vector<RibbonItem> Menu;   // a dropdown's menu
};

struct RibbonGroup {
  std::string Text;
  std::vector<RibbonItem> Items;
};

struct RibbonPage {
  std::string Text;
  std::vector<RibbonGroup> Panels;
};

struct RibbonDefinition {
  std::vector<RibbonGroup> Menus;  // the menu bar: the application menu first
  std::vector<RibbonPage> Pages;
  RibbonGroup TabRow;              // the buttons right of the category tabs

  // The definition of the UI language.
  static RibbonDefinition ForLanguage(mirvex::Language language);
  // Lines "kind | id | text | size | icon"; unknown kinds are skipped.
  static RibbonDefinition Parse(std::string_view text);
  // Every command id of the menus, pages and tab row (dropdown menus
  // included), in order, repeated where a command appears twice.
  std::vector<int> CommandIds() const;
};
