#pragma once
// A table pasted from a spreadsheet: the clipboard's text cut into rows and
// cells, written as a temporary comma-separated file for the table reader.
// The clipboard itself belongs to the GUI, which installs the text source.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

using ClipboardTable = std::vector<std::vector<std::string>>;

// Gives the clipboard's text (UTF-8); false when it holds none.
using ClipboardTextSource = std::function<bool(std::string& text)>;
// Installs the source every clipboard import reads; an empty one removes it.
void SetClipboardTextSource(ClipboardTextSource source);
// The installed source's text; false without a source or without text.
bool GetClipboardText(std::string& text);

// A cell keeps at most this many bytes of its text, cut at a character
// boundary.
constexpr size_t kClipboardCellBytes = 120;

// Cells end at TAB, rows at CR, LF or CR LF; a cell is kept only when a TAB
// or a line end follows it, and the row after the last line end is dropped.
// False for a text of two bytes or fewer (or when memory runs out).
bool CutClipboardTable(std::string_view text, ClipboardTable& table);

// Writes the table to a new temporary file "<unique name>.csv": every cell
// followed by a comma, every row ended by CR LF, no quoting. False (no file
// left) when the file cannot be made or written; `path` is the file's.
bool WriteClipboardTableCsv(const ClipboardTable& table, std::string& path);
