#pragma once
// The drawing of selected points: a sphere per point in the graph, and per
// point a label (a framed text box in front of the graph) tied to its sphere
// by a leader line, or for marker type 1 a number beside the sphere. Labels,
// lines and numbers are placed in view units (0.005 per window pixel, origin
// at the window centre, y up), the frame in which they are hit-tested; the
// drawing scales that frame by the DPI factor, so that they keep their size
// against the graph in a picture larger than the window (a print).
#include <cstdint>
#include <string>
#include <vector>

#include "CTextureLabelDraw.h"

class SelectMarkerStyle;
class ViewTransform;

// What the drawing needs of one selected point for the current view.
struct SelectMarkerInput {
  double Graph[3] = {0.0, 0.0, 0.0};   // the point in graph space
  double Screen[2] = {0.0, 0.0};       // the marker in view units
  double LabelCenter[2] = {0.0, 0.0};  // the label centre in view units
  std::vector<std::string> Lines;      // label text (UTF-8); empty: no label
  std::string Number;                  // marker type 1: the text beside the sphere
};

class SelectMarkerDraw {
 public:
  // The longest label line in characters and the largest label text size in
  // pixels; a larger font size builds labels of this size.
  static constexpr size_t kMaxLineCharacters = 127;
  static constexpr int kMaxFontPixels = 200;
  // Pixels between a label's text and its frame.
  static constexpr int kLabelMargin = 5;

  // Marker radius in graph units for the camera scale S: 0.025 / (S / 100)
  // x MarkerSize / 100.
  static double MarkerRadius(const SelectMarkerStyle& style, double scale);

  // Spheres at the inputs' graph points and, for marker type 1, the number
  // labels; labels (types 2 to 6) with their leader lines. `widths` and
  // `heights` get each label's size in view units (0 for none). The context
  // must be current.
  void Build(const SelectMarkerStyle& style, const std::vector<SelectMarkerInput>& inputs,
             const ViewTransform& camera, double dpiFactor, const TextRasterContext& text,
             std::vector<double>& widths, std::vector<double>& heights);
  // Spheres under the camera, then leader lines, label frames and texts in
  // view units in front of the graph; label `highlighted` (-1 none) is
  // drawn picked, on top of the others.
  void Draw(const ViewTransform& camera, double dpiFactor, int highlighted = -1) const;
  void DeleteLists();

  int32_t SphereList = -1;
  int32_t MarkerList = -1;
  int32_t LeaderList = -1;
  std::vector<CTextureLabelDraw> Labels;  // one per input (invisible: none)
  // Where each label's centre is, in view units, one per label.
  std::vector<double> LabelCenters;

 private:
  void BuildSpheres(const SelectMarkerStyle& style, const std::vector<SelectMarkerInput>& inputs, double radius);
  void BuildLabel(const SelectMarkerStyle& style, const std::vector<std::string>& lines, double dpiFactor,
                  const TextRasterContext& text, bool framed, CTextureLabelDraw& label) const;
  void BuildLeaderLines(const SelectMarkerStyle& style, const std::vector<SelectMarkerInput>& inputs,
                        const std::vector<double>& widths, const std::vector<double>& heights,
                        double screenRadius, double depth, double dpiFactor);

  // What a label was made from; the same source makes the same label.
  struct LabelSource {
    std::vector<std::string> Lines;
    bool Framed = false;
    std::string Font;
    int Size = 0;
    double Colors[9] = {};  // text, background, edge
    double EdgeWidth = 0.0;
    double Scale = 0.0;
    bool operator==(const LabelSource& other) const;
  };
  static LabelSource SourceOf(const SelectMarkerStyle& style, const std::vector<std::string>& lines, bool framed,
                              double scale);
  void DeleteMarkerLists();

  double labelDepth_ = 0.0;
  std::vector<LabelSource> sources_;  // one per label
};

// The end of a leader line from a marker at `marker` to a label centred at
// `center` of width w and height h (view units): the midpoint of the left,
// right, bottom or top edge that faces the marker and lies nearest to it
// (the earlier in that order on a tie); the centre when none faces it.
void LeaderLineEnd(const double marker[2], const double center[2], double w, double h, double end[2]);
