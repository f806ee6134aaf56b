/*
 * Builds and draws the colour bar legends of a graph. BuildContourBarList renders the title and
 * value labels, then compiles them with the colour bands, frame, division lines and optional
 * frequency graph into one display list per legend. ContourLegendList::Draw only places and calls
 * these lists, so a changed scale, size or colour shows after the next build. LevelPositions
 * supplies the band boundaries that bands, lines and frequency graph share. Building, drawing and
 * deleting need the OpenGL context current.
 */
#include "ContourLegend.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>

#include "resources/UiResources.h"

namespace {

// Labels are drawn at this many legend units per texel.
constexpr double kLabelScale = 0.005;

// Treats DrawPosition as the label's centre and moves it half a label away from the anchor: 0 puts
// the left or top edge on the anchor, 2 the right or bottom edge, 1 the centre. A half width of 40
// texels moves it 0.2 units. Starting from the anchor each time keeps shifts from adding up.
void PlaceAndDraw(TextLabelTexture& label, const double anchor[3]) {
  std::copy(anchor, anchor + 3, label.DrawPosition);
  if (label.HorizontalAlignment == 0) label.DrawPosition[0] += label.HalfWidth * kLabelScale;
  if (label.HorizontalAlignment == 2) label.DrawPosition[0] -= label.HalfWidth * kLabelScale;
  if (label.VerticalAlignment == 0) label.DrawPosition[1] -= label.HalfHeight * kLabelScale;
  if (label.VerticalAlignment == 2) label.DrawPosition[1] += label.HalfHeight * kLabelScale;
  label.Draw(kLabelScale);
}

}  // namespace

// The title starts at its anchor and stands above it; value labels start at theirs and are centred
// on its height.
ContourLegend::ContourLegend() {
  TitleLabel.HorizontalAlignment = 0;
  TitleLabel.VerticalAlignment = 2;
  ValueLabels.Template.HorizontalAlignment = 0;
  ValueLabels.Template.VerticalAlignment = 1;
}

// Returns ColorCount + 1 boundaries, band k lying between entries k and k + 1. Evenly spaced, 10
// colours on a bar of height 2 put boundary 3 at 0.6005.
std::vector<double> ContourLegend::LevelPositions(double barHeight) const {
  const int N = Scale.ColorCount;
  std::vector<double> y(static_cast<size_t>(N) + 1, 0.0);
  if (Scale.ContourType == 3) {
    // Type 3 fills from both ends towards a narrow middle band. With 11 colours g is 5, so
    // boundaries 5 and 6 lie at 0.475 and 0.525 of the height and the outer bands take 0.095 each.
    const int g = std::max(1, (N - 1) / 2);
    for (int j = 0; j <= g && j <= N; ++j) {
      const double f = 0.475 * j / g;
      y[static_cast<size_t>(j)] = f * barHeight + 0.0005;
      y[static_cast<size_t>(N - j)] = (1.0 - f) * barHeight + 0.0005;
    }
  } else {
    for (int k = 0; k <= N; ++k) y[static_cast<size_t>(k)] = k * barHeight / N + 0.0005;
  }
  return y;
}

void ContourLegend::DeleteLists() {
  if (BarList > 0) glDeleteLists(static_cast<GLuint>(BarList), 1);
  BarList = -1;
  for (TextLabelTexture& label : ValueLabels.Labels) label.DeleteGlObjects();
  TitleLabel.DeleteGlObjects();
}

// Without relabel the existing label textures are reused and only the bar list is compiled anew,
// unless the number of labels has changed. A new title text reaches its texture only when the
// labels are rendered.
void ContourLegend::BuildContourBarList(double d, const TextRasterContext& context, bool relabel) {
  if (BarList > 0) glDeleteLists(static_cast<GLuint>(BarList), 1);
  BarList = -1;
  if (relabel) {
    for (TextLabelTexture& label : ValueLabels.Labels) label.DeleteGlObjects();
    TitleLabel.DeleteGlObjects();
  }

  const ContourScale& scale = Scale;
  const int N = scale.ColorCount;
  const double s = Size * 0.01 * d;
  // Size is a percentage: Height 400 at Size 100 and d = 1 gives a bar 2 units high.
  const double H = Height / 200.0 * s;
  const double W = Width / 200.0 * s + 0.0005;
  const std::vector<double> y = LevelPositions(H);
  if (AutoLabelFlg) Label = scale.GetScaleDataLabel();

  // LabelCount counts intervals, so one label more is shown; the clamp keeps that total within
  // MaxLabels.
  const int labelCount = std::clamp(scale.LabelCount, 0, ContourScale::MaxLabels - 1);
  const bool render = relabel || ValueLabels.Count != labelCount + 1;
  if (render) {
    TitleLabel.AssignText(Label);
    TitleLabel.RenderText(d, context);
    TitleLabel.BuildList();
    ValueLabels.Resize(labelCount + 1);
  }
  const int shown = std::min(labelCount + 1, ValueLabels.Count);
  std::vector<std::array<double, 3>> anchors(static_cast<size_t>(shown));
  for (int j = 0; j < shown; ++j) {
    TextLabelTexture& label = ValueLabels.Labels[static_cast<size_t>(j)];
    if (render) {
      label.SetNumberText(scale.LabelValues[j]);
      label.RenderText(d, context);
      label.BuildList();
    }
    // Each label lies 0.0001 in front of the one before, so overlapping labels do not share a
    // depth.
    anchors[static_cast<size_t>(j)] = {W + 0.025 * d, scale.LabelPositions[j] * (H + 0.0005), 0.0005 + 0.0001 * j};
  }

  // OpenGL can have only one list open at a time, so the label work stays ahead of glNewList. If
  // no list is available BarList remains -1 and the legend is not drawn.
  const GLuint list = glGenLists(1);
  if (list == 0) return;
  BarList = static_cast<int>(list);
  glNewList(list, GL_COMPILE);
  glLineWidth(static_cast<GLfloat>(d));
  // Pushes the filled bands back in depth, so the division lines at the same z stay visible.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.0f, 1.0f);
  for (int k = 0; k < N; ++k) {
    const int entry = std::min(k, ContourScale::MaxColorCount - 1);
    glColor3d(scale.DetailColor[0][entry], scale.DetailColor[1][entry], scale.DetailColor[2][entry]);
    glBegin(GL_TRIANGLE_STRIP);
    glVertex3d(0.0005, y[static_cast<size_t>(k)], 0.0005);
    glVertex3d(W, y[static_cast<size_t>(k)], 0.0005);
    glVertex3d(0.0005, y[static_cast<size_t>(k) + 1], 0.0005);
    glVertex3d(W, y[static_cast<size_t>(k) + 1], 0.0005);
    glEnd();
  }
  glDisable(GL_POLYGON_OFFSET_FILL);

  const double T = H + 0.001;
  glColor3dv(FrameColor);
  glBegin(GL_LINE_STRIP);
  glVertex3d(W, 0.0005, 0.0205);
  if (d < 1.5)
    glVertex3d(W + 0.001, T + 0.001, 0.0205);
  else
    glVertex3d(W, T, 0.0205);
  glVertex3d(0.0005, T, 0.0205);
  glVertex3d(0.0005, 0.0005, 0.0205);
  glVertex3d(W, 0.0005, 0.0205);
  glEnd();

  const auto division = [&](int k) {
    glVertex3d(W, y[static_cast<size_t>(k)], 0.0005);
    glVertex3d(0.0005, y[static_cast<size_t>(k)], 0.0005);
  };
  glBegin(GL_LINES);
  // Up to ContourBarValueMax colours every inner boundary gets a line. Beyond that type 3 marks
  // just its middle band, boundaries 5 and 6 of 11 colours, and other types get none.
  if (N <= scale.ContourBarValueMax) {
    for (int k = 1; k < N; ++k) division(k);
  } else if (scale.ContourType == 3) {
    const int h = (N - 1) / 2;
    division(h);
    division(h + 1);
  }
  glEnd();

  if (FrequencyGraphType == 1 || FrequencyGraphType == 2) {
    int most = 0;
    for (int k = 0; k < N; ++k) most = std::max(most, scale.FrequencyCounts[k]);
    // The highest count sets the scale, so with all counts zero there is nothing to divide by.
    // Values run to the left of the bar: 30 of at most 60 with L = 0.5 ends at x = -0.25.
    if (most > 0) {
      glLineWidth(static_cast<GLfloat>(d));
      glColor3dv(FrequencyGraphColor);
      const double L = FrequencyGraphSize / 200.0;
      if (FrequencyGraphType == 1) {
        glBegin(GL_LINE_STRIP);
        for (int k = 0; k < N; ++k)
          glVertex3d(-static_cast<double>(scale.FrequencyCounts[k]) / most * L,
                     (y[static_cast<size_t>(k)] + y[static_cast<size_t>(k) + 1]) * 0.5, 0.0005);
        glEnd();
      } else {
        glEnable(GL_POLYGON_OFFSET_FILL);
        for (int k = 0; k < N; ++k) {
          if (scale.FrequencyCounts[k] <= 0) continue;
          const double x = -static_cast<double>(scale.FrequencyCounts[k]) / most * L;
          glBegin(GL_TRIANGLE_STRIP);
          // Bars are extended by 0.0005 at both ends, so neighbours overlap instead of leaving a
          // gap.
          glVertex3d(0.0005, y[static_cast<size_t>(k)] - 0.0005, 0.0005);
          glVertex3d(x, y[static_cast<size_t>(k)] - 0.0005, 0.0005);
          glVertex3d(0.0005, y[static_cast<size_t>(k) + 1] + 0.0005, 0.0005);
          glVertex3d(x, y[static_cast<size_t>(k) + 1] + 0.0005, 0.0005);
          glEnd();
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
      }
    }
  }

  // Positions are recorded as the list is compiled, so moving a label takes a rebuild.
  for (int j = 0; j < shown; ++j) PlaceAndDraw(ValueLabels.Labels[static_cast<size_t>(j)], anchors[static_cast<size_t>(j)].data());
  const double title[3] = {0.0005, 0.065 * d + H + 0.0005, 0.0005 + 0.0001 * shown};
  PlaceAndDraw(TitleLabel, title);
  glEndList();
}

// Appends n legends, copied from the default one if there is one. Name, groups and texture flag
// are then set anew, so a copy does not keep the default's groups.
void ContourLegendList::CreateContourLegend(int n) {
  for (int i = 0; i < n; ++i) {
    if (DefaultLegend) {
      Legends.push_back(*DefaultLegend);
    } else {
      Legends.emplace_back();
      Legends.back().Scale.SetDefaults();
    }
    ContourLegend& legend = Legends.back();
    legend.Name = mirvex::UiText(Language, "LegendName", {std::to_string(GetCount())});
    legend.Groups.clear();
    legend.Scale.FreeTextureSizeFlg = FreeTextureSizeFlg;
  }
}

void ContourLegendList::Draw(double d, const LegendViewState& view) const {
  // Hidden legends take a depth step too, so showing or hiding one does not move the others.
  double z = 1e-5;
  for (const ContourLegend& legend : Legends) {
    glPushMatrix();
    glTranslated(0.0, 0.0, z);
    if (legend.BarList >= 0 && legend.DrawFlg) {
      glPushMatrix();
      // Half the bar height is subtracted, which centres the bar on the origin when
      // DrawPosition[1] is 0: Height 400 at Size 100 and d = 1 moves a bar of 2 units down by 1.
      // DrawPosition counts half pixels, leftwards from the window's right edge and downwards.
      glTranslated((view.WindowWidth - legend.DrawPosition[0]) * 0.5 * d * 0.005,
                   -(legend.Height * legend.Size / 100.0 + legend.DrawPosition[1]) * 0.5 * d * 0.005,
                   view.Scale / 100.0 * 2.0 * d);
      glCallList(static_cast<GLuint>(legend.BarList));
      glPopMatrix();
    }
    glPopMatrix();
    z += 0.06;
  }
}

// The legends themselves stay; Draw passes over them until their lists are built again.
void ContourLegendList::DeleteLists() {
  for (ContourLegend& legend : Legends) legend.DeleteLists();
}
