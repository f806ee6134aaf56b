#pragma once
// The contour legends of a graph: each legend's settings, its colour scale,
// its title and value labels, its display list (one band per level, frame,
// division lines, frequency graph, labels), its name and the groups bound
// to it. The graph core keeps the binding between groups and legends
// through the legends' group lists.
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "ContourScale.h"
#include "platform/Language.h"
#include "CTextureLabelDraw.h"
#include "TextLabelTexture.h"

// What drawing the legends needs of the view: the window width in pixels
// and the zoom in percent.
struct LegendViewState {
  int WindowWidth = 0;
  double Scale = 100.0;
};

class ContourLegend {
 public:
  ContourLegend();

  // Rebuilds the legend's display list at DPI factor d (screen dots per inch
  // / 96). With relabel the title and value labels are rendered again,
  // otherwise only placed again (unless there are no value labels yet).
  // Must not be called while another list is being compiled.
  void BuildContourBarList(double d, const TextRasterContext& context, bool relabel);
  // Deletes the bar list and the labels' lists and textures.
  void DeleteLists();
  // Boundary positions y0 .. yN of the levels for bar height `barHeight`.
  std::vector<double> LevelPositions(double barHeight) const;

  bool DrawFlg = true;
  double DrawPosition[2] = {200.0, 0.0};
  int BarList = -1;  // display list of the whole legend, -1 when none
  TextLabelTexture TitleLabel;
  TextLabelArray ValueLabels;
  double Size = 100.0;
  double Height = 350.0;
  double Width = 20.0;
  double FrameColor[3] = {0.0, 0.0, 0.0};
  std::string Label;
  bool AutoLabelFlg = false;
  int FrequencyGraphType = 0;  // 0 none, 1 line graph, 2 bar graph
  double FrequencyGraphSize = 30.0;
  double FrequencyGraphColor[3] = {0.5, 0.5, 0.5};
  ContourScale Scale;
  std::vector<int> Groups;  // indices of the groups bound to this legend
  std::string Name = "Contour";
};

class ContourLegendList {
 public:
  int GetCount() const { return static_cast<int>(Legends.size()); }
  // The legend n steps from the first, stopping at the last one; none only for
  // an empty list (a negative n gives the first).
  ContourLegend* GetLegend(int n) { return Legends.empty() ? nullptr : &Legends[LegendIndex(n)]; }
  const ContourLegend* GetLegend(int n) const { return Legends.empty() ? nullptr : &Legends[LegendIndex(n)]; }
  // Appends n new legends (nothing for n <= 0): each a copy of the default
  // legend when there is one, else a legend of the built-in defaults; then
  // the name "Legend%d" ("凡例%d" in Japanese) with the count after
  // appending, no groups, the list's free-texture-size flag.
  void CreateContourLegend(int n);
  // The legend new legends copy (the default settings file's look); none
  // gives the built-in defaults.
  void SetDefaultLegend(std::optional<ContourLegend> legend) { DefaultLegend = std::move(legend); }
  // Draws every legend's bar list, each 0.06 nearer the viewer than the
  // one before, at DPI factor d.
  void Draw(double d, const LegendViewState& view) const;
  void DeleteLists();

  std::vector<ContourLegend> Legends;
  bool FreeTextureSizeFlg = false;
  std::optional<ContourLegend> DefaultLegend;
  mirvex::Language Language = mirvex::Language::Japanese;  // of the default legend names (the core's)

 private:
  // The index GetLegend takes for n: within 0 .. count - 1.
  size_t LegendIndex(int n) const { return static_cast<size_t>(n < 0 ? 0 : (n >= GetCount() ? GetCount() - 1 : n)); }
};
