// Building settings grid pages without a window: the system page, and a
// page of 1,000 rows of every kind through the builders (100 groups of ten).
#include <cstdio>
#include <string>

#include "BenchUtil.h"
#include "core/CGraphDrawCore.h"
#include "settings_grid/CSettingPropertyGridCtrl.h"

namespace {

// Times page building against a host whose callbacks do nothing, so the figures hold the grid's
// own work and no redraw or settings write. The host lends the grid its core and two small values
// by pointer and therefore has to outlive it. Two pages are each built 20 times and averaged, and
// the row counts taken afterwards decide the exit code.
class BenchHost : public SettingsGridHost {
 public:
  CGraphDrawCore* GetCore() override { return &Core; }
  void RebuildGraphWithImages() override {}
  void InvalidateDrawView() override {}
  void RestartTimer() override {}
  void RebuildTree() override {}
  void UpdateTreeCheckStates() override {}
  bool WriteSystemSettings(std::string&) override { return true; }
  void ShowWarning(const std::string&) override {}
  void DropBackgroundTexture() override {}
  bool* FileWatchFlg() override { return &watch_; }
  double* SelectionFrameColor() override { return colour_; }
  void StopAnimation() override {}
  CGraphDrawCore Core;

 private:
  bool watch_ = false;
  double colour_[3] = {0.5, 0.5, 1.0};
};

// Counts the direct children of the top-level properties; the groups themselves and anything
// nested deeper are left out.
int CountRows(const CSettingPropertyGridCtrl& grid) {
  int n = 0;
  for (int i = 0; i < grid.GetPropertyCount(); ++i) n += grid.GetProperty(i)->GetChildCount();
  return n;
}

}  // namespace

int main() {
  BenchHost host;
  host.Core.InitFontNames();
  CSettingPropertyGridCtrl grid(mirvex::Language::Japanese, &host);
  constexpr int kRuns = 20;

  bench::Timer systemTimer;
  for (int r = 0; r < kRuns; ++r) grid.BuildPropertyPage(70);
  const double systemMs = systemTimer.Seconds() * 1000.0 / kRuns;
  // Has to be counted here, while the system page is still the one in the grid.
  const int systemRows = CountRows(grid);

  grid.BuildPropertyPage(50);  // fills the font and size lists
  const double colour[3] = {0.2, 0.4, 0.6};
  bench::Timer bigTimer;
  for (int r = 0; r < kRuns; ++r) {
    // Clearing is part of the timed work. Without it the rows of all 20 runs would pile up and the
    // count of 1,000 would not hold.
    grid.RemoveAll();
    for (int g = 0; g < 100; ++g) {
      PropertyNode* group = grid.AddGroupProperty("Group " + std::to_string(g));
      grid.AddDisplayProperty(group, "Item", g % 2 == 0);
      grid.AddDisplayFormatProperty(group, g % 4, "Value");
      grid.AddFontProperty(group, "Grid Sans");
      grid.AddTextSizeProperty(group, 12);
      grid.AddColourRow(group, "Colour", colour, "A colour", colour);
      // These five rows and the five above make ten per group; group 3 gets 0.75, 1.75 and so on
      // up to 4.75.
      for (int t = 0; t < 5; ++t) grid.AddTextRow(group, "Number", FormatGridNumber(g * 0.25 + t), "A number");
    }
  }
  const double bigMs = bigTimer.Seconds() * 1000.0 / kRuns;
  const int bigRows = CountRows(grid);

  bench::Report("grid_build_system_page", systemMs, "ms");
  bench::Report("grid_build_system_rows", systemRows, "rows");
  bench::Report("grid_build_1000", bigMs, "ms");
  bench::Report("grid_build_1000_rows", bigRows, "rows");
  bench::Report("grid_build_goal", 100.0, "ms");
  // Only the row counts can fail the run; a time above the goal is reported but does not change
  // the exit code.
  return systemRows == 11 && bigRows == 1000 ? 0 : 1;
}
