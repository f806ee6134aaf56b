// The list window of selected points over 100,000 picked points of a grid
// with data values: the points added through the pick entry (one hash
// lookup each), the fill of the window's virtual list (its row count and the
// running numbers), one screen of cells, and every cell as a full scroll
// through the list would draw it. The goal is a fill under one second; no
// reference tool lists these records, so the figures stand against the goal.
#include <cstdio>
#include <string>
#include <vector>

#include "BenchUtil.h"
#include "app/SelectPointListModel.h"
#include "core/CGraphDrawCore.h"

namespace {

constexpr int kColumns = 400;
constexpr int kRows = 250;  // 100,000 points
constexpr int kCellColumns = 7;
constexpr int kScreenRows = 30;

}  // namespace

int main() {
  const std::string path = bench::WorkDir() + "/point_list_grid.csv";
  bench::MakeOnce(path, -1, [](std::FILE* f) {
    std::fputs("FormatType,3\nheader one\nheader two\n", f);
    for (int j = 0; j < kRows; ++j) {
      for (int i = 0; i < kColumns; ++i) std::fprintf(f, "%d,%d,%.3f,%.4f\n", i, j, 0.01 * (i + j), 0.5 * i - j);
      std::fputs("\n", f);
    }
  });
  CGraphDrawCore core;
  std::vector<std::string> messages;
  if (!core.LoadDataFile(path, &messages, false)) {
    std::fprintf(stderr, "cannot load %s\n", path.c_str());
    return 1;
  }
  const int count = kColumns * kRows;

  bench::Timer add;
  core.StartPointSelection();
  for (int i = 0; i < count; ++i) core.OnPointPicked(0, 0, i, false);
  const double addMs = add.Seconds() * 1000.0;
  if (core.ActivePointList().Count() != static_cast<size_t>(count)) {
    std::fprintf(stderr, "%zu points listed, %d expected\n", core.ActivePointList().Count(), count);
    return 1;
  }

  SelectPointListModel model;
  const double fillMs = bench::MedianMs([&] { model.Fill(core); }, 5);
  size_t characters = 0;
  const double screenMs = bench::MedianMs(
      [&] {
        for (long row = 0; row < kScreenRows; ++row)
          for (long column = 0; column < kCellColumns; ++column) characters += model.CellText(row, column).size();
      },
      5);
  bench::Timer all;
  for (long row = 0; row < count; ++row)
    for (long column = 0; column < kCellColumns; ++column) characters += model.CellText(row, column).size();
  const double allMs = all.Seconds() * 1000.0;
  if (characters == 0) return 1;

  bench::Report("point_list_add_100000", addMs, "ms");
  bench::Report("point_list_fill_100000", fillMs, "ms");
  bench::Report("point_list_screen_cells", screenMs, "ms");
  bench::Report("point_list_all_cells_100000", allMs, "ms");
  bench::Report("point_list_fill_goal", 1000.0, "ms");
  return 0;
}
