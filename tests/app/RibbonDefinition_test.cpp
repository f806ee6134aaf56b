/*
 * Checks the ribbon definition by building it with ForLanguage in Japanese and English and
 * comparing it with hand-written tables. The tables hold system command numbers, which
 * CommandNumber turns into the ids the definition carries, and they are matched by position, so
 * the order of their rows is part of what is tested. Flatten reduces a whole definition to one
 * list, so that the two languages can be compared item by item without their texts. The last test
 * checks that the ids fit the ranges wx leaves free.
 */
#include "app/RibbonDefinition.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/CommandIds.h"

using mirvex::Language;

namespace {

// One ribbon button as the two ribbon definitions name it.
struct Row {
  // A button may have a different number in each language, as 1001 and 32981 for the additional
  // open, or one for both, as 32953 for showing the settings. Neither is compared directly: each
  // goes through CommandNumber first.
  int Japanese, English;  // the system's command numbers
  // Compared with the text of the page that holds the button. It is repeated in each row because a
  // row stands for one button and carries its whole path.
  const char* CategoryJp;
  const char* CategoryEn;
  // Compared with the text of the panel inside that page. Panel and category together tell apart
  // buttons with equal texts, such as the two 全表示 rows under データ and グループ.
  const char* PanelJp;
  const char* PanelEn;
  const char* TextJp;
  const char* TextEn;
};

// The rows run page by page, panel by panel and button by button, in the definition's own order. A
// new button needs its row at the same place, since a row put elsewhere shifts the comparison of
// those between.
const std::vector<Row> kCategories = {
    {32978, 32979, "ホーム", "Home", "ファイル", "File", "開く", "Open"},
    {1001, 32981, "ホーム", "Home", "ファイル", "File", "追加読み込み", "Additional File Open"},
    {1002, 32982, "ホーム", "Home", "ファイル", "File", "再読み込み", "File Reload"},
    {32983, 32984, "ホーム", "Home", "ファイル", "File", "保存", "Save"},
    {1004, 32990, "ホーム", "Home", "ファイル", "File", "画像保存", "Save Image"},
    {1005, 32991, "ホーム", "Home", "クリップボード", "Clipboard", "読み込み", "Read Clipboard Data"},
    {32792, 32992, "ホーム", "Home", "クリップボード", "Clipboard", "追加読み込み", "Additional Read"},
    {32804, 32993, "ホーム", "Home", "クリップボード", "Clipboard", "画像コピー", "Copy Image"},
    {1037, 33018, "ホーム", "Home", "設定", "Settings", "スケール", "Scale"},
    {1039, 33020, "ホーム", "Home", "設定", "Settings", "軸", "Axis"},
    {32781, 33024, "ホーム", "Home", "設定", "Settings", "タイトル", "Title"},
    {1040, 33021, "ホーム", "Home", "設定", "Settings", "選択", "Selection"},
    {32782, 33023, "ホーム", "Home", "設定", "Settings", "背景", "Background"},
    {1041, 33022, "ホーム", "Home", "設定", "Settings", "システム", "System"},
    {32790, 33025, "ホーム", "Home", "情報", "Information", "選択", "Selection"},
    {32813, 33026, "ホーム", "Home", "情報", "Information", "一覧表示", "List Display"},
    {32835, 33027, "ホーム", "Home", "情報", "Information", "一覧保存", "Save List"},
    {32902, 33028, "ホーム", "Home", "情報", "Information", "最小/最大の追加", "Add Min/Max"},
    {32903, 33029, "ホーム", "Home", "情報", "Information", "最小/最大の削除", "Remove Min/Max"},
    {32970, 33030, "ホーム", "Home", "情報", "Information", "指定点の保存", "Save Specified Point"},
    {32884, 33034, "ホーム", "Home", "メモ", "Memo", "メモ追加", "Add Memo"},
    {57600, 32977, "ホーム", "Home", "ウィンドウ", "Window", "新規ウィンドウ", "New Window"},
    {32953, 32953, "ホーム", "Home", "ウィンドウ", "Window", "設定画面の表示", "Show Settings"},
    {32954, 32954, "ホーム", "Home", "ウィンドウ", "Window", "設定画面の非表示", "Hide Settings"},
    {131, 131, "ホーム", "Home", "ウィンドウ", "Window", "ウィンドウ", "Window"},
    {57650, 57650, "ホーム", "Home", "ウィンドウ", "Window", "重ねて表示", "Overlay"},
    {57651, 57651, "ホーム", "Home", "ウィンドウ", "Window", "上下に並べて表示", "Display Above And Below"},
    {57652, 57652, "ホーム", "Home", "ウィンドウ", "Window", "左右に並べて表示", "Display Left And Right"},
    {32836, 33035, "表示", "View", "データ", "Data", "全表示", "Show All"},
    {32837, 33036, "表示", "View", "データ", "Data", "全非表示", "Hide All"},
    {32841, 33037, "表示", "View", "データ", "Data", "単一表示", "Single View"},
    {32870, 33038, "表示", "View", "グループ", "Group", "全表示", "Show All"},
    {32869, 33039, "表示", "View", "グループ", "Group", "全非表示", "Hide All"},
    {32868, 33040, "表示", "View", "グループ", "Group", "単一表示", "Single View"},
    {32874, 33041, "表示", "View", "グループ", "Group", "グループ追加", "Add Group"},
    {32890, 32890, "アニメーション", "Animation", "操作", "Operation", "前へ", "Forward"},
    {32891, 32891, "アニメーション", "Animation", "操作", "Operation", "開始", "Play"},
    {32892, 32892, "アニメーション", "Animation", "操作", "Operation", "停止", "Stop"},
    {32893, 32893, "アニメーション", "Animation", "操作", "Operation", "次へ", "Next"},
    {32899, 32899, "アニメーション", "Animation", "設定", "設定", "種類", "Type"},
    {32900, 32900, "アニメーション", "Animation", "設定", "設定", "間隔", "Interval"},
    {32909, 32909, "アニメーション", "Animation", "ファイル", "File", "画像保存", "Save Image"},
    {32965, 32965, "アニメーション", "Animation", "ファイル", "File", "動画保存", "Save Video"},
};

// The application menu; "-" rows are separators, 0 the recent-file list.
struct MenuRow {
  // Both are 0 in the row for the recent files, which is checked by its kind and not by an id.
  int Japanese, English;
  const char* TextJp;
  const char* TextEn;
};
// Texts must match to the character, and a command may be spelled differently here than in the
// ribbon: 57600 is 新規ウインドウ in this menu but 新規ウィンドウ in the table above. Don't copy texts from one
// table to the other.
const std::vector<MenuRow> kApplicationMenu = {
    {32956, 32975, "初期化", "Initialize"},
    {57600, 32977, "新規ウインドウ", "New Window"},
    {32978, 32979, "開く", "Open"},
    {1001, 32981, "追加読み込み", "Additional File Open"},
    {1002, 32982, "再読み込み", "File Reload"},
    {32983, 32984, "保存", "Save"},
    {32968, 32985, "3Dモデルの保存（Office用）", "Save 3D Model (for Office)"},
    {1025, 32986, "設定ファイルを開く", "Open Settings File"},
    {1026, 32987, "設定ファイルの保存", "Save Settings File"},
    {32913, 32988, "デフォルト設定の保存", "Save Default Settings"},
    {32914, 32989, "デフォルト設定のリセット", "Reset Default Settings"},
    {0, 0, "最近使ったファイル", "Recently Used Files"},
    {32995, 32996, "閉じる(&C)", "Close(&C)"},
    {57665, 57665, "終了", "Exit"},
};

// What must agree between the languages for one item. The text is left out because it differs by
// design.
struct Flat {
  RibbonItem::Kind Kind;
  int Id;
};

// Appends each item before the entries of its menu, to any depth; an empty menu ends the
// recursion. An item with two plain entries thus adds three elements: itself, then the two in
// order. Separators are kept, so their places are compared too.
void Flatten(const std::vector<RibbonItem>& items, std::vector<Flat>& out) {
  for (const RibbonItem& item : items) {
    out.push_back({item.ItemKind, item.Id});
    Flatten(item.Menu, out);
  }
}

// The order of menus, pages and tab row is the same for each language, so equal indexes mean equal
// positions. Pages and panels add no element of their own.
std::vector<Flat> Flatten(const RibbonDefinition& def) {
  std::vector<Flat> out;
  for (const RibbonGroup& menu : def.Menus) Flatten(menu.Items, out);
  for (const RibbonPage& page : def.Pages)
    for (const RibbonGroup& panel : page.Panels) Flatten(panel.Items, out);
  Flatten(def.TabRow.Items, out);
  return out;
}

// Walks the buttons and the table in step, once for each language.
TEST(RibbonDefinition, CategoriesCarryTheTextsAndIdsOfEachLanguage) {
  for (Language language : {Language::Japanese, Language::English}) {
    SCOPED_TRACE(mirvex::LanguageName(language));
    const RibbonDefinition def = RibbonDefinition::ForLanguage(language);
    ASSERT_EQ(def.Pages.size(), 3u);
    // Declared outside the page and panel loops because it counts on across them: the first button
    // of the second page continues where the first page ended.
    size_t row = 0;
    for (const RibbonPage& page : def.Pages)
      for (const RibbonGroup& panel : page.Panels)
        for (const RibbonItem& item : panel.Items) {
          // Stops the test when the definition has more buttons than the table, before the next
          // line would index past its end.
          ASSERT_LT(row, kCategories.size());
          const Row& want = kCategories[row++];
          SCOPED_TRACE(want.TextEn);
          EXPECT_EQ(page.Text, language == Language::Japanese ? want.CategoryJp : want.CategoryEn);
          EXPECT_EQ(panel.Text, language == Language::Japanese ? want.PanelJp : want.PanelEn);
          EXPECT_EQ(item.Text, language == Language::Japanese ? want.TextJp : want.TextEn);
          EXPECT_EQ(item.Id, CommandNumber(language == Language::Japanese ? want.Japanese : want.English));
        }
    // The opposite case: with too few buttons the loops end early, and only this count shows that
    // rows were left over.
    EXPECT_EQ(row, kCategories.size());
  }
}

TEST(RibbonDefinition, TheApplicationMenuInBothLanguages) {
  for (Language language : {Language::Japanese, Language::English}) {
    SCOPED_TRACE(mirvex::LanguageName(language));
    const RibbonDefinition def = RibbonDefinition::ForLanguage(language);
    ASSERT_FALSE(def.Menus.empty());
    // Pointers into def, which lives until the end of this pass of the language loop, as does this
    // vector.
    std::vector<const RibbonItem*> items;
    // The application menu is the first of the menus; the check above keeps the index valid when
    // there are none.
    for (const RibbonItem& item : def.Menus[0].Items) {
      // Separators have no row in the table, so they must go before items and rows are paired by
      // index.
      if (item.ItemKind == RibbonItem::Kind::Separator) continue;
      // The full rebuild, printing, saving one data set and the web page
      // have no place of their own in the ribbon.
      if (item.Id == ID_GRAPH_REBUILD || item.Id == ID_FILE_PRINT || item.Id == ID_FILE_PRINT_DIRECT ||
          item.Id == ID_FILE_PRINT_PREVIEW || item.Id == ID_FILE_SAVE_SHAPE_DATA || item.Id == ID_OPEN_WEB_PAGE)
        continue;
      items.push_back(&item);
    }
    // Has to stop the test, not just report: the loop below uses one index for both lists.
    ASSERT_EQ(items.size(), kApplicationMenu.size());
    for (size_t i = 0; i < items.size(); ++i) {
      const MenuRow& want = kApplicationMenu[i];
      SCOPED_TRACE(want.TextEn);
      EXPECT_EQ(items[i]->Text, language == Language::Japanese ? want.TextJp : want.TextEn);
      // Testing the Japanese number is enough, as the recent-file row has 0 in both fields.
      if (want.Japanese == 0)
        EXPECT_EQ(items[i]->ItemKind, RibbonItem::Kind::Recent);
      else
        EXPECT_EQ(items[i]->Id, CommandNumber(language == Language::Japanese ? want.Japanese : want.English));
    }
  }
}

// Both definitions have one structure: each position holds the same kind
// of element, the Japanese one with the Japanese id of the English one's
// pair.
TEST(RibbonDefinition, BothLanguagesShareOneStructureOfTwinIds) {
  const std::vector<Flat> japanese = Flatten(RibbonDefinition::ForLanguage(Language::Japanese));
  const std::vector<Flat> english = Flatten(RibbonDefinition::ForLanguage(Language::English));
  // Ends the test when one language has an extra item, because the loop indexes both lists by the
  // length of the Japanese one.
  ASSERT_EQ(japanese.size(), english.size());
  for (size_t i = 0; i < japanese.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(japanese[i].Kind, english[i].Kind);
    // For the pair 1001 and 32981, the id of the English button must lead to the id of the
    // Japanese one. Where both languages share an id, it must map to itself.
    EXPECT_EQ(JapaneseCommandId(english[i].Id), japanese[i].Id);
    // A Japanese id is its own result, so applying the mapping twice changes nothing.
    EXPECT_EQ(JapaneseCommandId(japanese[i].Id), japanese[i].Id);
  }
}

TEST(RibbonDefinition, TabRowGroupHoldsTheModesViewsAndTheStyleMenu) {
  // The mouse-mode and view buttons in the interface language: their texts
  // are the tab row's tooltips.
  struct Want {
    int Japanese, English;
    const char* TextJp;
    const char* TextEn;
  };
  // In tab row order with separators left out. The position matters below: the view direction is
  // entry 13, and its menu is reached by that index.
  const Want modes[] = {{1014, 33009, "移動", "Move"},
                        {1016, 33011, "拡大・縮小", "Zoom"},
                        {1015, 33010, "回転", "Rotate"},
                        {1021, 33012, "タイトル移動", "Move Title"},
                        {1017, 33013, "軸の移動", "Move Axes"},
                        {1018, 33014, "軸の拡大・縮小", "Zoom Axes"},
                        {1019, 33015, "凡例の移動", "Move Legend"},
                        {1020, 33016, "凡例の拡大・縮小", "Zoom Legend"},
                        {32796, 33017, "選択", "Select"},
                        {1023, 33008, "フィット", "Fit"},
                        {32785, 33006, "回転中心", "Rotation Center"},
                        {32788, 33007, "ウインドウ拡大", "Window Zoom"},
                        {1024, 33005, "断面表示", "Section View"},
                        {32794, 33004, "ビュー方向", "View Direction"}};
  for (Language language : {Language::Japanese, Language::English}) {
    const RibbonDefinition def = RibbonDefinition::ForLanguage(language);
    const bool japanese = language == Language::Japanese;
    std::vector<const RibbonItem*> buttons;
    for (const RibbonItem& item : def.TabRow.Items)
      if (item.ItemKind != RibbonItem::Kind::Separator) buttons.push_back(&item);
    // The 14 buttons of the table plus the style menu and the version button, 16 in all. Failing
    // here ends the test, which also protects the fixed indexes 13 to 15 used further down.
    ASSERT_EQ(buttons.size(), std::size(modes) + 2);
    for (size_t i = 0; i < std::size(modes); ++i) {
      EXPECT_EQ(buttons[i]->Id, CommandNumber(japanese ? modes[i].Japanese : modes[i].English));
      EXPECT_EQ(buttons[i]->Text, japanese ? modes[i].TextJp : modes[i].TextEn);
    }
    // These two follow the table's entries 0 to 13, so they stand at 14 and 15.
    EXPECT_EQ(buttons[14]->Text, japanese ? "スタイル" : "Style");
    EXPECT_EQ(buttons[15]->Text, japanese ? "バージョン情報" : "About");
  }
  // The menus behind the buttons are checked in English only, on a fresh definition, as those of
  // the loop are gone by now.
  const RibbonDefinition def = RibbonDefinition::ForLanguage(Language::English);
  std::vector<const RibbonItem*> buttons;
  for (const RibbonItem& item : def.TabRow.Items)
    if (item.ItemKind != RibbonItem::Kind::Separator) buttons.push_back(&item);
  // The view-direction menu: seven directions with their English texts.
  std::vector<std::string> directions;
  // Collecting the texts first lets one comparison cover their number, order and wording.
  for (const RibbonItem& item : buttons[13]->Menu) directions.push_back(item.Text);
  EXPECT_EQ(directions, (std::vector<std::string>{"Top Side", "Front Side", "Right Side", "Bottom Side", "Back Side",
                                                  "Left Side", "Isometric"}));
  // The style menu: the looks 216-220, a separator, the two languages.
  const RibbonItem& style = *buttons[14];
  // Five looks, one separator and two languages make 8; the fixed indexes below rely on it.
  ASSERT_EQ(style.Menu.size(), 8u);
  // These ids are compared as they stand, without CommandNumber: 216 for entry 0 up to 220 for
  // entry 4.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(style.Menu[i].Id, 216 + i);
  EXPECT_EQ(style.Menu[5].ItemKind, RibbonItem::Kind::Separator);
  EXPECT_EQ(style.Menu[6].Id, CommandNumber(32973));
  EXPECT_EQ(style.Menu[6].Text, "English");
  EXPECT_EQ(style.Menu[7].Text, "Japanese");
  // The last button is the version one at index 15.
  EXPECT_EQ(buttons.back()->Id, CommandNumber(57664));
}

TEST(RibbonDefinition, CommandNumbersStayClearOfTheToolkitIds) {
  // wx menu ids lie below 32767 and its own ids in 4999-5999.
  for (Language language : {Language::English, Language::Japanese})
    for (int id : RibbonDefinition::ForLanguage(language).CommandIds()) {
      // Both bounds are exclusive. System numbers such as 57600 lie above the limit, so they can't
      // serve as menu ids unchanged. The id is printed on failure, and the loop goes on to report
      // the others.
      EXPECT_TRUE(id > 0 && id < 32767) << id;
      // Here both ends count as taken: 4998 and 6000 are the nearest ids allowed.
      EXPECT_FALSE(id >= 4999 && id <= 5999) << id;
    }
  // The tables hold numbers above 32768, such as 32781, and above 57344, such as 57600. Both kinds
  // have to be brought below the limit, and these two starting points must not land on the same
  // id, or one menu id would stand for two commands.
  EXPECT_NE(CommandNumber(32768), CommandNumber(57344));
}

}  // namespace
