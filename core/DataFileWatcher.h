#pragma once
// The watch of a graph's data files: the size and last-write time of every
// data file as seen at the previous checks, so that a rewritten file is
// re-read once its writer is done.
#include <cstdint>
#include <map>
#include <set>
#include <string>

class CGraphDrawCore;

// What tells one state of a file from another: its size and its last-write
// time in nanoseconds.
struct DataFileStamp {
  int64_t Size = 0;
  int64_t WriteTimeNs = 0;
  bool operator==(const DataFileStamp& other) const {
    return Size == other.Size && WriteTimeNs == other.WriteTimeNs;
  }
  bool operator!=(const DataFileStamp& other) const { return !(*this == other); }
};

class DataFileWatcher {
 public:
  bool Enabled = false;
  // Path (compared as bytes) to the stamp the graph was read at.
  std::map<std::string, DataFileStamp> FileTimes;
  // Path to a new stamp seen at the last check and not yet read: the file
  // is read once a check finds it unchanged since.
  std::map<std::string, DataFileStamp> Changing;
};

// Empties `out`, then stores the stamp of every path whose file exists; the
// others are left out.
void CollectDataFileTimes(const std::set<std::string>& paths, std::map<std::string, DataFileStamp>& out);

// True when a data file of the graph (clipboard data left out, each path
// once) has a new stamp that two checks in a row found, and can be opened:
// a file still being written is read once it has been quiet. The first
// check after the map was emptied only records. A changed file that cannot
// be opened yet keeps its old stamp, so it counts at a later check. A file
// that has vanished keeps its entry, so it counts once it is written again.
bool CheckDataFilesChanged(DataFileWatcher& watcher, const CGraphDrawCore& core);
