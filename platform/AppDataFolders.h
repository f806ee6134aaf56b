#pragma once
// Where the program keeps its settings: the per-user application-data folder
// is $XDG_CONFIG_HOME (default ~/.config), the all-users one the first entry
// of $XDG_CONFIG_DIRS (default /etc/xdg). The program's own file name names
// its folder and INI file there.
#include <string>

namespace mirvex {

// $XDG_CONFIG_HOME when it is an absolute path, else the home folder's
// ".config" ($HOME, or the password database); empty when no home is known.
std::string UserAppDataFolder();

// The first absolute entry of $XDG_CONFIG_DIRS, else "/etc/xdg".
std::string CommonAppDataFolder();

// Path of the running program's file (/proc/self/exe), or the path last given
// to SetProgramFilePath. Empty when neither can be had.
std::string ProgramFilePath();

// Makes ProgramFilePath answer `path` (tests, tools); an empty path restores
// the running program's file.
void SetProgramFilePath(std::string path);

// Creates the folder (one level, mode 0700) unless it exists; true when a
// folder of that name exists afterwards.
bool EnsureFolder(const std::string& path);

}  // namespace mirvex
