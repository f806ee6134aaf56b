/*
 * Gives commands the numbers that menus, ribbons and accelerators share, and declares the lookups
 * between the two languages' ids. Original numbers stay readable in the enum, while CommandNumber
 * turns the high ones into values wx accepts at compile time. The distance between a Japanese id
 * and its English twin varies, so twins have to be found through CommandPairs and not by
 * arithmetic. A new command therefore needs a free number here and, for its twin to be known, an
 * entry in that table.
 */
#pragma once
// Command ids of the ribbon, the menus and the accelerators. Most commands
// have a Japanese id (the Japanese ribbon's) and an English twin (the English
// ribbon's); both ids of a pair run one handler and one update rule.
#include <vector>

// The system's command numbers. A wx menu id stays below 32767, so numbers
// from 32768 up move down: 32768-33279 to 6000-6511, 57344-57855 to
// 7000-7511 (clear of wx's own ids, 4999-5999).
constexpr int CommandNumber(int number) {
  // The higher block is tested first, because its numbers also satisfy the second test. For
  // example 57600 becomes 7256, 32778 becomes 6010 and 1001 stays as it is. Numbers between the
  // two blocks do not belong here: 33768 would become 7000, the same value as 57344. The enum
  // would accept such a duplicate without an error.
  return number >= 57344 ? number - 57344 + 7000 : number >= 32768 ? number - 32768 + 6000 : number;
}

enum CommandId : int {
  ID_WINDOW_MANAGER = 131,
  // FIRST and LAST bound the range for code that handles the looks together, so a look added past
  // 220 has to move LAST as well.
  ID_VIEW_APPLOOK_FIRST = 210,  // 210-220: the application looks
  ID_VIEW_APPLOOK_OFF_2007_BLUE = 216,
  ID_VIEW_APPLOOK_WINDOWS_7 = 220,
  // Shares its value with ID_VIEW_APPLOOK_WINDOWS_7, so the two names cannot both be case labels
  // in one switch.
  ID_VIEW_APPLOOK_LAST = 220,

  // Numbers from here to 1041 are below 32768 and need no CommandNumber. Their English twins lie
  // in the 6000 block: ID_FILE_OPEN_ADD_JP is 1001 and ID_FILE_OPEN_ADD_EN is 6213.
  ID_FILE_OPEN_ADD_JP = 1001,
  ID_FILE_RELOAD_JP = 1002,
  ID_FILE_SAVE_SHAPE_DATA = 1003,  // save one data set (no ribbon button)
  ID_FILE_SAVE_IMAGE_JP = 1004,
  ID_CLIPBOARD_READ_JP = 1005,
  ID_VIEW_DIRECTION_ISO_XZ_JP = 1007,
  ID_VIEW_DIRECTION_XY_PLUS_JP = 1008,
  ID_VIEW_DIRECTION_XY_MINUS_JP = 1009,
  ID_VIEW_DIRECTION_XZ_PLUS_JP = 1010,
  ID_VIEW_DIRECTION_XZ_MINUS_JP = 1011,
  ID_VIEW_DIRECTION_YZ_PLUS_JP = 1012,
  ID_VIEW_DIRECTION_YZ_MINUS_JP = 1013,
  ID_MOUSE_SELECT_GRAPH_TRANSLATE = 1014,
  ID_MOUSE_SELECT_GRAPH_ROTATE_JP = 1015,
  ID_MOUSE_SELECT_GRAPH_SCALE = 1016,
  ID_MOUSE_SELECT_AXIS_TRANSLATE = 1017,
  ID_MOUSE_SELECT_AXIS_SCALE = 1018,
  ID_MOUSE_SELECT_CONTOURBAR_TRANSLATE = 1019,
  ID_MOUSE_SELECT_CONTOURBAR_SCALE = 1020,
  ID_MOUSE_SELECT_TITLE_TRANSLATE = 1021,
  ID_VIEW_FIT = 1023,
  ID_VIEW_SECTION_JP_JP = 1024,
  ID_SETTING_FILE_OPEN_JP = 1025,
  ID_SETTING_FILE_SAVE_JP = 1026,
  ID_OPEN_WEB_PAGE = 1027,  // the product's web page (no ribbon button)
  // The numbers 1028 to 1036 are skipped here, and the header controls of the settings panes use
  // 1031 to 1034 of them. Check the control ids before taking a number from this gap.
  ID_SETTING_SCALE_JP = 1037,
  ID_SETTING_LEGEND_JP = 1038,
  ID_SETTING_AXIS = 1039,
  ID_SETTING_SELECT = 1040,
  ID_SETTING_SYSTEM = 1041,

  // From here on the written number is not the id at run time: 32778 stands for 6010. Compare ids
  // by name, since a literal 32778 does not match this command.
  ID_GRAPH_REBUILD = CommandNumber(32778),
  ID_SETTING_TITLE = CommandNumber(32781),
  ID_SETTING_BACK_GROUND = CommandNumber(32782),
  ID_VIEW_ROTATE_CENTER = CommandNumber(32785),
  ID_VIEW_WINDOW_ZOOM_JP = CommandNumber(32788),
  ID_SELECT_INFORMATION_JP = CommandNumber(32790),
  ID_CLIPBOARD_READ_ADD_JP = CommandNumber(32792),
  // A missing suffix does not mean that a command has one id for both languages: this one has
  // none, yet ID_VIEW_DIRECTION_EN exists.
  ID_VIEW_DIRECTION = CommandNumber(32794),
  ID_MOUSE_SELECT_GRAPH_SELECT = CommandNumber(32796),
  ID_COPY_IMAGE_JP = CommandNumber(32804),
  ID_SELECT_LIST_DISPLAY_JP = CommandNumber(32813),
  ID_SELECT_LIST_SAVE_JP = CommandNumber(32835),
  ID_DATA_ALL_SHOW_JP = CommandNumber(32836),
  ID_DATA_ALL_HIDE_JP = CommandNumber(32837),
  ID_SHAPE_DRAW_FLG_ONE_SELECT = CommandNumber(32841),
  ID_GROUP_DRAW_FLG_ONE_SELECT = CommandNumber(32868),
  ID_GROUP_ALL_HIDE_JP = CommandNumber(32869),
  ID_GROUP_ALL_SHOW_JP = CommandNumber(32870),
  ID_GROUP_ADD_JP = CommandNumber(32874),
  ID_MEMO_ADD_JP = CommandNumber(32884),
  // The animation commands have no _EN names in this enum, so one id serves both languages.
  ID_ANIMATION_FORWARD = CommandNumber(32890),
  ID_ANIMATION_PLAY = CommandNumber(32891),
  ID_ANIMATION_STOP = CommandNumber(32892),
  ID_ANIMATION_NEXT = CommandNumber(32893),
  ID_ANIMATION_TYPE = CommandNumber(32899),
  ID_ANIMATION_INTERVAL = CommandNumber(32900),
  ID_SELECT_MINMAX_ADD_JP = CommandNumber(32902),
  ID_SELECT_MINMAX_REMOVE_JP = CommandNumber(32903),
  ID_ANIMATION_SAVE_IMAGE = CommandNumber(32909),
  ID_DEFAULT_SETTING_SAVE_JP = CommandNumber(32913),
  ID_DEFAULT_SETTING_RESET_JP = CommandNumber(32914),
  ID_TAB_VIEW_WINDOW_ALL_SHOW = CommandNumber(32953),
  ID_TAB_VIEW_WINDOW_ALL_HIDE = CommandNumber(32954),
  ID_FILE_INITIALIZE_JP = CommandNumber(32956),
  ID_ANIMATION_SAVE_VIDEO = CommandNumber(32965),
  ID_FILE_SAVE_MODEL_JP = CommandNumber(32968),
  ID_SELECT_POINT_SAVE_JP = CommandNumber(32970),
  ID_LOCALIZATION_TYPE_ENGLISH = CommandNumber(32973),
  ID_LOCALIZATION_TYPE_JAPANESE = CommandNumber(32974),
  // English ids begin here but are mixed with Japanese and shared ones up to ID_FILE_CLOSE_EN, so
  // a range test cannot tell the language. ID_FILE_OPEN_JP and ID_FILE_OPEN_EN, for instance, are
  // neighbours at 6210 and 6211.
  ID_FILE_INITIALIZE_EN = CommandNumber(32975),
  ID_FILE_NEW_FRAME = CommandNumber(32976),
  ID_FILE_NEW_EN = CommandNumber(32977),
  ID_FILE_OPEN_JP = CommandNumber(32978),
  ID_FILE_OPEN_EN = CommandNumber(32979),
  ID_FILE_OPEN_ADD_EN = CommandNumber(32981),
  ID_FILE_RELOAD_EN = CommandNumber(32982),
  ID_FILE_SAVE_JP = CommandNumber(32983),
  ID_FILE_SAVE_EN = CommandNumber(32984),
  ID_FILE_SAVE_MODEL_EN = CommandNumber(32985),
  ID_SETTING_FILE_OPEN_EN = CommandNumber(32986),
  ID_SETTING_FILE_SAVE_EN = CommandNumber(32987),
  ID_DEFAULT_SETTING_SAVE_EN = CommandNumber(32988),
  ID_DEFAULT_SETTING_RESET_EN = CommandNumber(32989),
  ID_FILE_SAVE_IMAGE_EN = CommandNumber(32990),
  ID_CLIPBOARD_READ_EN = CommandNumber(32991),
  ID_CLIPBOARD_READ_ADD_EN = CommandNumber(32992),
  ID_COPY_IMAGE_EN = CommandNumber(32993),
  ID_FILE_CLOSE_JP = CommandNumber(32995),
  ID_FILE_CLOSE_EN = CommandNumber(32996),
  ID_VIEW_DIRECTION_ISO_XZ_EN = CommandNumber(32997),
  ID_VIEW_DIRECTION_XY_PLUS_EN = CommandNumber(32998),
  ID_VIEW_DIRECTION_XY_MINUS_EN = CommandNumber(32999),
  ID_VIEW_DIRECTION_XZ_PLUS_EN = CommandNumber(33000),
  ID_VIEW_DIRECTION_XZ_MINUS_EN = CommandNumber(33001),
  ID_VIEW_DIRECTION_YZ_PLUS_EN = CommandNumber(33002),
  ID_VIEW_DIRECTION_YZ_MINUS_EN = CommandNumber(33003),
  ID_VIEW_DIRECTION_EN = CommandNumber(33004),
  ID_VIEW_SECTION_EN = CommandNumber(33005),
  ID_VIEW_ROTATE_CENTER_EN = CommandNumber(33006),
  ID_VIEW_WINDOW_ZOOM_EN = CommandNumber(33007),
  ID_VIEW_FIT_EN = CommandNumber(33008),
  ID_MOUSE_SELECT_GRAPH_TRANSLATE_EN = CommandNumber(33009),
  ID_MOUSE_SELECT_GRAPH_ROTATE_EN = CommandNumber(33010),
  ID_MOUSE_SELECT_GRAPH_SCALE_EN = CommandNumber(33011),
  ID_MOUSE_SELECT_TITLE_TRANSLATE_EN = CommandNumber(33012),
  ID_MOUSE_SELECT_AXIS_TRANSLATE_EN = CommandNumber(33013),
  ID_MOUSE_SELECT_AXIS_SCALE_EN = CommandNumber(33014),
  ID_MOUSE_SELECT_CONTOURBAR_TRANSLATE_EN = CommandNumber(33015),
  ID_MOUSE_SELECT_CONTOURBAR_SCALE_EN = CommandNumber(33016),
  ID_MOUSE_SELECT_GRAPH_SELECT_EN = CommandNumber(33017),
  ID_SETTING_SCALE_EN = CommandNumber(33018),
  ID_SETTING_LEGEND_EN = CommandNumber(33019),
  ID_SETTING_AXIS_EN = CommandNumber(33020),
  ID_SETTING_SELECT_EN = CommandNumber(33021),
  ID_SETTING_SYSTEM_EN = CommandNumber(33022),
  ID_SETTING_BACK_GROUND_EN = CommandNumber(33023),
  ID_SETTING_TITLE_EN = CommandNumber(33024),
  ID_SELECT_INFORMATION_EN = CommandNumber(33025),
  ID_SELECT_LIST_DISPLAY_EN = CommandNumber(33026),
  ID_SELECT_LIST_SAVE_EN = CommandNumber(33027),
  ID_SELECT_MINMAX_ADD_EN = CommandNumber(33028),
  ID_SELECT_MINMAX_REMOVE_EN = CommandNumber(33029),
  ID_SELECT_POINT_SAVE_EN = CommandNumber(33030),
  ID_MEMO_ADD_EN = CommandNumber(33034),
  ID_DATA_ALL_SHOW_EN = CommandNumber(33035),
  ID_DATA_ALL_HIDE_EN = CommandNumber(33036),
  ID_SHAPE_DRAW_FLG_ONE_SELECT_EN = CommandNumber(33037),
  ID_GROUP_ALL_SHOW_EN = CommandNumber(33038),
  ID_GROUP_ALL_HIDE_EN = CommandNumber(33039),
  ID_GROUP_DRAW_FLG_ONE_SELECT_EN = CommandNumber(33040),
  ID_GROUP_ADD_EN = CommandNumber(33041),

  // This block moves to 7000 and up. The Japanese id is 7256 here while ID_FILE_NEW_EN is 6209, so
  // the English twin is not necessarily the larger number.
  ID_FILE_NEW_JP = CommandNumber(57600),
  // A separate id, 7258, distinct from ID_FILE_CLOSE_JP at 6227 and ID_FILE_CLOSE_EN at 6228.
  ID_FILE_CLOSE = CommandNumber(57602),
  ID_FILE_PRINT = CommandNumber(57607),
  ID_FILE_PRINT_DIRECT = CommandNumber(57608),
  ID_FILE_PRINT_PREVIEW = CommandNumber(57609),
  // Just the first of the sixteen entries has a name. They run from 7272 to 7287, so an entry's
  // index is its id minus this one, and no other command may take a number in between.
  ID_FILE_MRU_FILE1 = CommandNumber(57616),  // 57616-57631: the recent-file entries
  ID_WINDOW_CASCADE = CommandNumber(57650),
  ID_WINDOW_TILE_HORZ = CommandNumber(57651),
  ID_WINDOW_TILE_VERT = CommandNumber(57652),
  ID_APP_ABOUT = CommandNumber(57664),
  ID_APP_EXIT = CommandNumber(57665),
};

// A Japanese id and its English twin; a command with one id for both
// languages has it twice.
struct CommandPair {
  // Holds the id after CommandNumber. Both members are plain ints, so the compiler does not notice
  // a pair written in the wrong order.
  int Japanese;
  int English;
};

// Every pair of the ribbons, menus and accelerators.
const std::vector<CommandPair>& CommandPairs();
// The Japanese id of a pair for either of its ids; other ids unchanged.
int JapaneseCommandId(int id);
// Both ids of the pair `id` belongs to (one id when it has no twin).
std::vector<int> CommandTwins(int id);

