#include "Translator.h"

#include "files/SystemIniSettings.h"
#include "platform/AsciiText.h"
#include "platform/UserLocale.h"

namespace {

struct TableRow {
  const char* english;
  const char* japanese;
};

const TableRow kRows[] = {
    {"Are you sure you want to initialize?", "初期化をしますか？"},
    {"Open", "開く"},
    {"Save", "保存"},
    {"Save Image", "画像の保存"},
    {"Open Settings File", "設定ファイルを開く"},
    {"Save Settings File", "設定ファイルの保存"},
    {"[All Graph]", "[すべてのグラフ]"},
    {"Made the current settings the default settings for the next startup and file loading.",
     "現在の設定を次回の起動時やファイル読み込み時のデフォルト設定にしました。"},
    {"Reset Default Settings.", "デフォルト設定をリセットしました。"},
    {"Save Default Settings", "デフォルト設定の保存"},
    {"Unsupported Data", "対応していないデータです"},
    {"Graph", "グラフ"},
    {"Section View", "断面表示"},
    {"Data Settings", "データの設定"},
    {"Graph Settings", "グラフの設定"},
    {"Group Settings", "グループの設定"},
    {"Legend Settings", "凡例の設定"},
    {"Legend Group Selection", "凡例グループ選択"},
    {"Add Section Line", "断面線の追加"},
    {"Section Line Settings", "断面線の設定"},
    {"Scale Settings", "スケールの設定"},
    {"Axis Settings", "軸の設定"},
    {"Selection Settings", "選択の設定"},
    {"Background Setting", "背景の設定"},
    {"Title Settings", "タイトルの設定"},
    {"System Settings", "システムの設定"},
    {"Memo (Add)", "メモ（追加）"},
    {"Memo (Edit)", "メモ（編集）"},
    {"Apply", "適用"},
    {"Close", "閉じる"},
    {"List Display", "一覧表示"},
    {"Name", "名前"},
    {"Data", "データ"},
    {"Selection List File (*.csv)|*.csv|", "選択一覧ファイル (*.csv)|*.csv|"},
    {"Point Data File (*.csv)|*.csv|", "点データファイル (*.csv)|*.csv|"},
    {"Please select data", "データを選択してください"},
    {"Please enter the point number", "点番号を入力してください"},
    {"Please specify the folder", "フォルダを指定して下さい"},
    {"No memo have been entered. \nAre you sure you want to delete it?", "メモが入力されていません。\n削除しますか？"},
    {"The setting of custom section (specified 3 points) is invalid", "任意断面（３点指定）の設定が不正です"},
    {"Legend", "凡例"},
    {"Section Line", "断面線"},
    {"Do you want to delete the selected data?", "選択したデータを削除しますか"},
};

using mirvex::EqualsNoCase;

}  // namespace

void Translator::BuildTable() {
  Table.clear();
  for (const TableRow& row : kRows) Table.emplace(row.english, row.japanese);
}

void Translator::LoadLocalizationType(int& language) const {
  const std::string stored = ReadLocalizationType();
  // Where neither file names a language (an installer would write the
  // all-users copy), the user's locale decides.
  if (stored.empty())
    language = mirvex::UserLocaleIsJapanese() ? 1 : 0;
  else
    language = EqualsNoCase(stored, "English") ? 0 : 1;
}

void Translator::SaveLocalizationType(int language) const { WriteLocalizationType(language); }

std::string Translator::TranslateText(std::string text) const {
  if (Table.empty()) return text;
  auto it = Table.find(text);
  if (it != Table.end() && Language == 1) return it->second;
  return text;
}
