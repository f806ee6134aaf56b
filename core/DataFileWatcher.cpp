#include "DataFileWatcher.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "CGraphDrawCore.h"

void CollectDataFileTimes(const std::set<std::string>& paths, std::map<std::string, int64_t>& out) {
  out.clear();
  for (const std::string& path : paths) {
    std::error_code ec;
    const std::filesystem::path p(path);
    if (!std::filesystem::exists(p, ec) || ec) continue;
    const auto time = std::filesystem::last_write_time(p, ec);
    if (ec) continue;
    out[path] = std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
  }
}

bool CheckDataFilesChanged(DataFileWatcher& watcher, const CGraphDrawCore& core) {
  std::set<std::string> paths;
  for (int i = 0; i < core.GetDataCount(); ++i) {
    const CShapeData& data = core.GetDataAt(i)->Data;
    if (data.FromClipboardFlg || data.GetFilePath().empty()) continue;
    paths.insert(data.GetFilePath());
  }
  std::map<std::string, int64_t> now;
  CollectDataFileTimes(paths, now);
  bool changed = false;
  if (!watcher.FileTimes.empty()) {
    for (auto& [path, time] : now) {
      const auto old = watcher.FileTimes.find(path);
      if (old == watcher.FileTimes.end() || old->second == time) continue;
      std::ifstream file(path, std::ios::binary);
      if (!file) {
        time = old->second;  // still being written: looked at again next time
      } else {
        changed = true;
      }
    }
    // A data file that is gone keeps its last time.
    for (const auto& [path, time] : watcher.FileTimes)
      if (paths.count(path) && !now.count(path)) now.emplace(path, time);
  }
  watcher.FileTimes.swap(now);
  return changed;
}
