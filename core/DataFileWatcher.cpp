#include "DataFileWatcher.h"

#include <sys/stat.h>
#include <unistd.h>

#include "CGraphDrawCore.h"
#include "platform/RegularFile.h"

namespace {

// The data file can be opened for a reload now (a regular file, readable).
bool CanReopenDataFile(const std::string& path) {
  const int fd = mirvex::OpenRegularFile(path);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

}  // namespace

void CollectDataFileTimes(const std::set<std::string>& paths, std::map<std::string, DataFileStamp>& out) {
  out.clear();
  for (const std::string& path : paths) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) continue;
    out[path] = DataFileStamp{static_cast<int64_t>(st.st_size),
                              static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
  }
}

bool CheckDataFilesChanged(DataFileWatcher& watcher, const CGraphDrawCore& core) {
  std::set<std::string> paths;
  for (int i = 0; i < core.GetDataCount(); ++i) {
    const CShapeData& data = core.GetDataAt(i)->Data;
    if (data.FromClipboardFlg || data.GetFilePath().empty()) continue;
    paths.insert(data.GetFilePath());
  }
  std::map<std::string, DataFileStamp> now;
  CollectDataFileTimes(paths, now);
  std::map<std::string, DataFileStamp> changing;
  bool changed = false;
  if (!watcher.FileTimes.empty()) {
    for (auto& [path, stamp] : now) {
      const auto old = watcher.FileTimes.find(path);
      if (old == watcher.FileTimes.end() || old->second == stamp) continue;
      const auto seen = watcher.Changing.find(path);
      if (seen == watcher.Changing.end() || seen->second != stamp || !CanReopenDataFile(path)) {
        // New since the last check, or not to be opened yet: looked at again.
        changing.emplace(path, stamp);
        stamp = old->second;
      } else {
        changed = true;
      }
    }
    // A data file that is gone keeps its last stamp.
    for (const auto& [path, stamp] : watcher.FileTimes)
      if (paths.count(path) && !now.count(path)) now.emplace(path, stamp);
  }
  watcher.FileTimes.swap(now);
  watcher.Changing.swap(changing);
  return changed;
}
