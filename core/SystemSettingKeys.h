#pragma once
// The system keys of the INI file, each declared once: section, name, form,
// default, the live field it sets and where the system settings page shows
// it. The document reads and writes them (files/SystemIniSettings), the
// settings grid's system page shows and edits them.
#include <string>
#include <vector>

#include "files/SystemIniSettings.h"

class AnimationController;
class CGraphDrawCore;

// The live fields of one document window that the keys reach. A part left
// null is skipped: its keys neither read nor write (the grid has no
// animation, the ribbon reads only the animation's keys).
struct SystemSettingTargets {
  CGraphDrawCore* Core = nullptr;  // the graph core, its camera, its window-zoom and selection tools
  bool* FileWatchFlg = nullptr;    // the document's DataFileWatcher
  AnimationController* Animation = nullptr;
};

using SystemSettingKey = SystemIniKey<SystemSettingTargets>;

// Every system key in the file's reading and writing order, the selection
// tools' sections last.
const std::vector<SystemSettingKey>& SystemSettingKeys();
// The row of `name` in section `section`; null when there is none.
const SystemSettingKey* FindSystemSettingKey(const std::string& section, const std::string& name);

// Writes the system keys of `targets` into the per-user INI file. False when
// the file could not be written (it keeps what it held), with `message`, in
// the language of the targets' core, saying so and giving the system's
// reason.
bool WriteSystemSettings(const SystemSettingTargets& targets, std::string& message);
