// The data tree's items for a graph of 5,000 data sets in 20 groups with
// two legends and ten section lines: the rebuild that every data change
// runs, and a check-mark refresh. The rebuild must stay O(items) (well
// under a second); there is no reference tool for this tree.
#include <cstdio>
#include <string>

#include "BenchUtil.h"
#include "app/FileListTreeModel.h"
#include "core/CGraphDrawCore.h"

int main() {
  constexpr int kData = 5000;
  constexpr int kGroups = 20;
  CGraphDrawCore core;
  for (int j = 0; j < kData; ++j) {
    if (!core.AddData()) return 1;
    core.GetDataAt(j)->Data.SetName("data" + std::to_string(j) + ".csv");
    core.GetDataAt(j)->Data.GroupIndex = j % kGroups;
  }
  for (int g = 0; g < kGroups; ++g) core.Groups.AppendGroup(true, "group" + std::to_string(g));
  core.Legends.CreateContourLegend(2);
  for (int s = 0; s < 10; ++s) {
    SectionLineData line;
    line.Name = "line" + std::to_string(s);
    line.GroupIndex = {s, s + 10};
    core.SectionLines.Lines.push_back(line);
  }
  core.SectionLines.RebuildGroupIndex();
  core.RebuildGroupMembers();

  FileListTreeModel model(core, nullptr);
  const double fillMs = bench::MedianMs([&] { model.Rebuild(); }, 5);
  const double checksMs = bench::MedianMs([&] { model.UpdateCheckStates(); }, 5);
  bench::Report("tree_items_5000", static_cast<double>(model.Items().size()), "items");
  bench::Report("tree_fill_5000", fillMs, "ms");
  bench::Report("tree_checks_5000", checksMs, "ms");
  return 0;
}
