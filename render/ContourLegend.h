#pragma once
// The contour legends of a graph as records: each legend's settings, its name
// and the groups bound to it. The graph core keeps the binding between groups
// and legends through the legends' group lists.
#include <string>
#include <vector>

class ContourLegend {
 public:
  bool DrawFlg = true;
  double DrawPosition[2] = {200.0, 0.0};
  int BarList = -1;  // display list of the whole legend, -1 when none
  double Size = 100.0;
  double Height = 350.0;
  double Width = 20.0;
  double FrameColor[3] = {0.0, 0.0, 0.0};
  std::string Label;
  bool AutoLabelFlg = false;
  int FrequencyGraphType = 0;
  double FrequencyGraphSize = 30.0;
  double FrequencyGraphColor[3] = {0.5, 0.5, 0.5};
  std::vector<int> Groups;  // indices of the groups bound to this legend
  std::string Name = "Contour";
};

class ContourLegendList {
 public:
  int GetCount() const { return static_cast<int>(Legends.size()); }
  // The legend n steps from the first, stopping at the last one; none only for
  // an empty list (a negative n gives the first).
  ContourLegend* GetLegend(int n) {
    if (Legends.empty()) return nullptr;
    if (n < 0) n = 0;
    if (n >= GetCount()) n = GetCount() - 1;
    return &Legends[static_cast<size_t>(n)];
  }

  std::vector<ContourLegend> Legends;
  bool FreeTextureSizeFlg = false;
  std::vector<std::string> DefaultSettingLines;
  std::string LanguageName = "Japanese";
};
