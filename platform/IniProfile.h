#pragma once
// Profile functions over one INI text file, with the semantics the program
// relies on from the Windows ones: "[section]" lines and "key=value" lines,
// section and key names compared without regard to ASCII case, the first
// matching section and the first matching key win, surrounding blanks and one
// pair of matching quotes are stripped from values, ';' starts a comment line,
// and a missing or unreadable file reads as defaults.
//
// The file is read whole at every call; nothing is cached. Each line is
// decoded on its own (UTF-8 when valid, else CP932), so one stray byte spoils
// only its own line. A write is a read-modify-write under an exclusive flock
// on "<path>.lock", saved through a temporary file and a rename, so
// concurrent writers (windows of one process or other processes) never lose
// each other's keys nor leave a broken file. Everything written is UTF-8.
#include <string>
#include <string_view>
#include <vector>

namespace mirvex {

struct ProfileEntry {
  std::string Section;
  std::string Key;
  std::string Value;
};

// The value of `key` in `section`, or `defaultValue` (without its trailing
// blanks) when the file, the section or the key is missing.
std::string ReadProfileString(const std::string& path, std::string_view section, std::string_view key,
                              std::string_view defaultValue);

// Sets `key` of `section` to `value`: replaces the first matching key line,
// or appends the key to the end of the first matching section, or appends the
// section to the file (which is created when missing). Other lines are kept as
// they are. False when nothing was written: names or a value that cannot be
// written as one line (empty names, line breaks, '=' in a key, ']' in a
// section), a folder that does not exist, or a file that exists but cannot be
// read.
bool WriteProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value);

// Sets every entry, in order, as WriteProfileString does, in one locked
// read-modify-write and one rename: either all of them reach the file or
// none. False, with nothing written, when any entry could not be written;
// `why`, when given, then receives the system's reason.
bool WriteProfileStrings(const std::string& path, const std::vector<ProfileEntry>& entries,
                         std::string* why = nullptr);

}  // namespace mirvex
