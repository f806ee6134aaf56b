#pragma once
// A settings page as text lines, for comparing whole pages in tests.
#include <functional>
#include <string>
#include <vector>

#include "platform/NumberText.h"
#include "settings_grid/CSettingPropertyGridCtrl.h"

namespace mirvex::test {

// The expected lines of page `Kind` in `Language`.
struct LayoutCase {
  int Kind;
  int Language;
  std::vector<std::string> Lines;
};

// The page as lines "position label = value [options]"; colours as bytes;
// combos of up to `maxOptions` options list them; "(disabled)" and
// "(hidden)" mark those states.
inline std::vector<std::string> Layout(const CSettingPropertyGridCtrl& grid, size_t maxOptions = 3) {
  std::vector<std::string> lines;
  std::function<void(const PropertyNode*, const std::string&)> walk = [&](const PropertyNode* node,
                                                                          const std::string& pos) {
    std::string line = pos + " " + node->Label;
    if (node->Kind == PropertyKind::Colour)
      line += FormatC(" = (%d,%d,%d)", node->Colour.Red, node->Colour.Green, node->Colour.Blue);
    else if (node->Kind != PropertyKind::Group)
      line += " = " + node->Value;
    if (node->Kind == PropertyKind::Combo && node->Options.size() <= maxOptions) {
      line += " [";
      for (size_t i = 0; i < node->Options.size(); ++i) line += (i ? "|" : "") + node->Options[i];
      line += "]";
    }
    if (!node->Enabled) line += " (disabled)";
    if (!node->Shown) line += " (hidden)";
    lines.push_back(line);
    for (int i = 0; i < node->GetChildCount(); ++i) walk(node->GetChild(i), pos + "." + std::to_string(i));
  };
  for (int i = 0; i < grid.GetPropertyCount(); ++i) walk(grid.GetProperty(i), std::to_string(i));
  return lines;
}

}  // namespace mirvex::test
