// Writing and reading the settings text of a graph of 1,000 data sets and
// 100 legends, through the core's settings-file save and load.
#include <cstdio>
#include <string>

#include "BenchUtil.h"
#include "core/CGraphDrawCore.h"
#include "core/SettingFiles.h"

namespace {

// Groups are appended from index 1, so 100 legends add Group1 to Group99. The legends are created
// before they are indexed, and the member rebuild comes last, when every GroupIndex is final.
void Fill(CGraphDrawCore& core, int dataSets, int legends) {
  for (int i = 0; i < dataSets; ++i) {
    core.AddData();
    CShapeData& d = core.GetDataAt(i)->Data;
    d.SetDataKind(i % 3 == 0 ? 1 : 2);
    d.SetFilePath("/data/set" + std::to_string(i) + ".csv", true);
  }
  for (int g = 1; g < legends; ++g) core.Groups.AppendGroup(true, "Group" + std::to_string(g));
  CreateContourLegends(core.Legends, legends);
  // Deals the data sets out in turn: number 250 goes to group 50, and 1000 sets over 100 groups
  // make ten each. legends must not be zero.
  for (int i = 0; i < dataSets; ++i) core.GetDataAt(i)->Data.GroupIndex = i % legends;
  for (int g = 0; g < legends; ++g) core.Legends.Legends[static_cast<size_t>(g)].Groups = {g};
  core.RebuildGroupMembers();
}

}  // namespace

int main() {
  constexpr int kDataSets = 1000, kLegends = 100;
  const std::string path = bench::WorkDir() + "/settings_text.txt";
  CGraphDrawCore source;
  Fill(source, kDataSets, kLegends);

  bench::Timer writeTimer;
  const bool saved = source.SaveSettingFile(-1, path);
  const double writeSeconds = writeTimer.Seconds();

  CGraphDrawCore target;
  // The target gets the same data sets, groups and legends before its timer starts, so only the
  // load is measured.
  Fill(target, kDataSets, kLegends);
  bench::Timer readTimer;
  const bool loaded = target.LoadSettingFile(-1, path);
  const double readSeconds = readTimer.Seconds();

  bench::Report("settings_text_write", writeSeconds, "s");
  bench::Report("settings_text_read", readSeconds, "s");
  // The times are reported even after a failed save or load; this flag tells whether they count.
  bench::Report("settings_text_ok", saved && loaded ? 1.0 : 0.0, "flag");
  std::remove(path.c_str());
  return saved && loaded ? 0 : 1;
}
