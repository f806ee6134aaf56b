// The pictures of every command of both ribbon files (menus, pages, tab row
// and dropdown menus): each an SVG picture with an alpha channel, drawn,
// not a square tile and without the mask colour; the tab row's pictures and
// tooltips tell its buttons apart, in the interface language.
#include "app/CommandIcons.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <wx/image.h>
#include <wx/ribbon/toolbar.h>

#include <gtest/gtest.h>

#include "app/MainFrame.h"
#include "app/RibbonDefinition.h"
#include "files/SystemIniSettings.h"
#include "IniTestFolders.h"
#include "ProgramHarness.h"
#include "TestSupport.h"

using mirvex::Language;

namespace {

using mirvex::test::DataPath;
using mirvex::test::RunningProgram;

void CollectButtons(const std::vector<RibbonItem>& items, std::vector<const RibbonItem*>& out) {
  for (const RibbonItem& item : items) {
    if (item.ItemKind == RibbonItem::Kind::Separator || item.ItemKind == RibbonItem::Kind::Recent) continue;
    if (item.ItemKind != RibbonItem::Kind::Combo && item.ItemKind != RibbonItem::Kind::Spin) out.push_back(&item);
    CollectButtons(item.Menu, out);
  }
}

// Every element of a definition that shows a picture.
std::vector<const RibbonItem*> Buttons(const RibbonDefinition& def) {
  std::vector<const RibbonItem*> out;
  for (const RibbonGroup& menu : def.Menus) CollectButtons(menu.Items, out);
  for (const RibbonPage& page : def.Pages)
    for (const RibbonGroup& panel : page.Panels) CollectButtons(panel.Items, out);
  CollectButtons(def.TabRow.Items, out);
  return out;
}

struct Look {
  int Opaque = 0;          // pixels of alpha 128 or more
  size_t Colours = 0;      // distinct colours among them
  int Magenta = 0;         // pixels of the old mask colour
  int OpaqueCorners = 0;  // a square tile fills all four
  std::vector<uint8_t> Pixels;
};

Look LookAt(const wxBitmap& bitmap) {
  Look look;
  const wxImage image = bitmap.ConvertToImage();
  const int w = image.GetWidth(), h = image.GetHeight();
  std::set<uint32_t> colours;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
      const uint8_t a = image.HasAlpha() ? image.GetAlpha(x, y) : 255;
      look.Pixels.insert(look.Pixels.end(), {r, g, b, a});
      const bool corner = (x == 0 || x == w - 1) && (y == 0 || y == h - 1);
      if (corner && a >= 128) ++look.OpaqueCorners;
      if (a == 0) continue;
      if (r > 200 && g < 80 && b > 200) ++look.Magenta;
      if (a >= 128) {
        ++look.Opaque;
        colours.insert(static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | b);
      }
    }
  look.Colours = colours.size();
  return look;
}

TEST(CommandIcons, EveryCommandOfBothRibbonFilesHasItsPicture) {
  mirvex::test::IniTestFolders folders;
  RunningProgram program({});
  ASSERT_TRUE(program.Started());
  for (Language language : {Language::English, Language::Japanese}) {
    SCOPED_TRACE(mirvex::LanguageName(language));
    const RibbonDefinition def = RibbonDefinition::ForLanguage(language);
    const std::vector<const RibbonItem*> buttons = Buttons(def);
    ASSERT_GT(buttons.size(), 80u);
    std::set<int> ids;
    for (const RibbonItem* item : buttons) {
      SCOPED_TRACE(item->Text + " " + item->Icon);
      if (item->Id >= 0) ids.insert(item->Id);
      for (int size : {16, 32}) {
        const wxBitmap bitmap = CommandIcon(item->Icon, size);
        ASSERT_TRUE(bitmap.IsOk());
        EXPECT_EQ(bitmap.GetSize(), wxSize(size, size));
        // Drawn at that size on the screen too (a bitmap scaled for a
        // denser screen takes more room in a tool bar).
        EXPECT_EQ(bitmap.GetLogicalSize(), wxSize(size, size));
        EXPECT_TRUE(bitmap.HasAlpha());
        const Look look = LookAt(bitmap);
        EXPECT_GT(look.Opaque, size * size / 16);  // drawn, not blank
        EXPECT_GE(look.Colours, 2u);               // more than a silhouette
        EXPECT_EQ(look.Magenta, 0);
        EXPECT_LT(look.OpaqueCorners, 4);          // no square tile
      }
    }
    // Every command id of the file is among them, but the animation's
    // type and interval fields.
    for (const RibbonPage& page : def.Pages)
      for (const RibbonGroup& panel : page.Panels)
        for (const RibbonItem& item : panel.Items)
          if (item.ItemKind == RibbonItem::Kind::Combo || item.ItemKind == RibbonItem::Kind::Spin) ids.insert(item.Id);
    for (int id : def.CommandIds()) EXPECT_EQ(ids.count(id), 1u) << id;
  }
  // Names that are no picture draw nothing.
  for (const char* bad : {"", "nothing", "folder+nothing", "+plus", "../en/texts"})
    EXPECT_FALSE(CommandIcon(bad, 16).IsOk()) << bad;
}

// The buttons of the tab row and of the view directions look different from
// each other (moving and zooming the legend included), and the tab row
// gives each its own tooltip in the interface language.
TEST(CommandIcons, TabRowButtonsDifferInPictureAndTooltip) {
  for (Language language : {Language::English, Language::Japanese}) {
    SCOPED_TRACE(mirvex::LanguageName(language));
    mirvex::test::IniTestFolders folders;
    WriteLocalizationType(language);
    RunningProgram program({});
    ASSERT_TRUE(program.Started());
    const RibbonDefinition def = RibbonDefinition::ForLanguage(language);
    wxRibbonToolBar* row = GetMainFrame()->GetTabRowBar();
    ASSERT_NE(row, nullptr);
    std::map<std::vector<uint8_t>, std::string> pictures;
    std::set<std::string> tips;
    std::vector<const RibbonItem*> shown;
    for (const RibbonItem& item : def.TabRow.Items)
      if (item.ItemKind != RibbonItem::Kind::Separator) shown.push_back(&item);
    for (const RibbonItem& item : def.TabRow.Items)
      if (item.ItemKind == RibbonItem::Kind::Dropdown && item.Id >= 0)
        for (const RibbonItem& direction : item.Menu) shown.push_back(&direction);
    ASSERT_EQ(shown.size(), 23u);  // 16 buttons, 7 directions
    for (size_t i = 0; i < shown.size(); ++i) {
      const RibbonItem& item = *shown[i];
      SCOPED_TRACE(item.Text);
      const auto [at, fresh] = pictures.emplace(LookAt(CommandIcon(item.Icon, 16)).Pixels, item.Text);
      EXPECT_TRUE(fresh) << "looks like " << at->second;
      if (i >= 16) continue;
      EXPECT_TRUE(tips.insert(item.Text).second);
      if (item.Id < 0) continue;
      const std::string tip = row->GetToolHelpString(item.Id).utf8_string();
      EXPECT_EQ(tip, item.Text);
      bool ascii = !tip.empty();
      for (unsigned char c : tip) ascii = ascii && c < 0x80;
      EXPECT_EQ(ascii, language == Language::English) << tip;
    }
  }
}

}  // namespace
