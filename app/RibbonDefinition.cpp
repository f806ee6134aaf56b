/*
 * Turns the text of a ribbon resource into menus, pages of panels and a tab row, and collects the
 * command ids found in them. Parse goes through the lines once with a pointer to the list being
 * filled: heading lines move the pointer and item lines append to its list. CommandIds walks the
 * finished tree, nested menus included.
 */
#include "RibbonDefinition.h"

#include <cstdlib>

#include "resources/UiResources.h"
#include "CommandIds.h"

namespace {

// The match is exact and case-sensitive; `kind` is written only when the word is found.
bool ItemKindOf(const std::string& word, RibbonItem::Kind& kind) {
  static const struct {
    const char* word;
    RibbonItem::Kind kind;
  } kKinds[] = {
      {"item", RibbonItem::Kind::Item},         {"radio", RibbonItem::Kind::Radio},
      {"separator", RibbonItem::Kind::Separator}, {"recent", RibbonItem::Kind::Recent},
      {"button", RibbonItem::Kind::Button},     {"toggle", RibbonItem::Kind::Toggle},
      {"dropdown", RibbonItem::Kind::Dropdown}, {"combo", RibbonItem::Kind::Combo},
      {"spin", RibbonItem::Kind::Spin},
  };
  for (const auto& k : kKinds)
    if (word == k.word) return kind = k.kind, true;
  return false;
}

// Puts an item's own id before those of its menu. The menu is searched even when the item itself
// has no command.
void CollectIds(const std::vector<RibbonItem>& items, std::vector<int>& ids) {
  for (const RibbonItem& item : items) {
    if (item.Id >= 0) ids.push_back(item.Id);
    CollectIds(item.Menu, ids);
  }
}

}  // namespace

RibbonDefinition RibbonDefinition::ForLanguage(mirvex::Language language) {
  return Parse(mirvex::UiResource(language, "ribbon.txt"));
}

RibbonDefinition RibbonDefinition::Parse(std::string_view text) {
  RibbonDefinition def;
  std::vector<RibbonItem>* items = nullptr;     // where items go now
  std::vector<RibbonItem>* outer = nullptr;     // the list a dropdown's "end" returns to
  // The first field is read without a check, so each split line must have at least one.
  for (const std::vector<std::string>& f : mirvex::SplitResourceLines(text, '|')) {
    const std::string& word = f[0];
    const std::string second = f.size() > 1 ? f[1] : std::string();
    if (word == "menu") {
      def.Menus.push_back({second, {}});
      items = &def.Menus.back().Items;
    } else if (word == "page") {
      def.Pages.push_back({second, {}});
      // A page has no items of its own, so item lines before its first panel are dropped.
      items = nullptr;
    } else if (word == "panel" && !def.Pages.empty()) {
      def.Pages.back().Panels.push_back({second, {}});
      items = &def.Pages.back().Panels.back().Items;
    } else if (word == "tabrow") {
      def.TabRow.Text = second;
      items = &def.TabRow.Items;
    } else if (word == "end") {
      if (outer) items = outer;
      outer = nullptr;
    } else if (RibbonItem::Kind kind; items && ItemKindOf(word, kind)) {
      RibbonItem item;
      item.ItemKind = kind;
      if (kind == RibbonItem::Kind::Recent) {
        item.Text = second;
      } else if (kind != RibbonItem::Kind::Separator) {
        // The files name the system's command numbers.
        item.Id = second == "-" || second.empty() ? -1 : CommandNumber(std::atoi(second.c_str()));
        // Trailing fields may be left out and keep their defaults: "button|57|Open|large" gives a
        // large button with an empty Icon.
        if (f.size() > 2) item.Text = f[2];
        item.Large = f.size() > 3 && f[3] == "large";
        if (f.size() > 4) item.Icon = f[4];
      }
      items->push_back(item);
      // Only one level opens: a dropdown met inside an open one is added as a plain entry, and the
      // lines after it stay in the same menu. The pointer into the last element holds because
      // nothing is appended to the outer list while its menu is being filled.
      if (kind == RibbonItem::Kind::Dropdown && !outer) {
        outer = items;
        items = &items->back().Menu;
      }
    }
  }
  return def;
}

std::vector<int> RibbonDefinition::CommandIds() const {
  std::vector<int> ids;
  for (const RibbonGroup& menu : Menus) CollectIds(menu.Items, ids);
  for (const RibbonPage& page : Pages)
    for (const RibbonGroup& panel : page.Panels) CollectIds(panel.Items, ids);
  CollectIds(TabRow.Items, ids);
  return ids;
}
