#pragma once
// The watch of a graph's data files: the last-write time of every data file
// as seen at the previous check, so that a rewritten file is re-read.
#include <cstdint>
#include <map>
#include <set>
#include <string>

class CGraphDrawCore;

class DataFileWatcher {
 public:
  bool Enabled = false;
  // Path (compared as bytes) to last-write time in seconds.
  std::map<std::string, int64_t> FileTimes;
};

// Empties `out`, then stores the last-write time of every path whose file
// exists; the others are left out.
void CollectDataFileTimes(const std::set<std::string>& paths, std::map<std::string, int64_t>& out);

// True when a data file of the graph (clipboard data left out, each path
// once) has a new last-write time and can be opened. The first check after
// the map was emptied only records. A changed file that cannot be opened
// yet keeps its old time, so it counts at a later check. A file that has
// vanished keeps its entry, so it counts once it is written again.
bool CheckDataFilesChanged(DataFileWatcher& watcher, const CGraphDrawCore& core);
