/*
 * Draws the selected points as spheres, with number labels beside them or framed text labels
 * joined to them by leader lines. Build compiles the display lists and lays out the labels; Draw
 * only replays them and may run many times per Build. Spheres are placed in graph coordinates
 * under the camera transform, while leader lines and labels lie in view units in front. Labels,
 * sources_ and LabelCenters run parallel to the inputs, with two centre values per label.
 * Building, drawing and deleting all need the OpenGL context that owns the lists.
 */
#include "SelectMarkerDraw.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#include "DisplayListDelete.h"
#include "GraphDrawState.h"
#include "SelectMarkerStyle.h"
#include "ViewTransform.h"
#include "platform/TextEncoding.h"

namespace {

// Label depths in view units, in front of the graph: leader lines, then the
// labels, each later label a little nearer so that it covers the earlier.
double LeaderDepth(double scale) { return scale / 100.0 * 2.0 - 0.35; }
// At scale 100 the labels start at 1.7 and the leader lines lie at 1.65, so a label covers the end
// of its line.
double LabelDepth(double scale) { return scale / 100.0 * 2.0 - 0.3; }

}  // namespace

// Dividing by the scale cancels the camera's zoom, so the spheres keep their size on screen: with
// MarkerSize 100 the radius is 0.025 at scale 100 and 0.0125 at scale 200. The scale must not be
// zero.
double SelectMarkerDraw::MarkerRadius(const SelectMarkerStyle& style, double scale) {
  return 0.025 / (scale / 100.0) * style.MarkerSize / 100.0;
}

// Picks the nearest of the four edge midpoints that face the marker. For a marker at (0,0) and a
// label 0.4 by 0.2 centred on (1,0.2), the left (0.8,0.2) and lower (1,0.1) midpoints face it, and
// the left one wins with squared distance 0.68 against 1.01. If the marker lies inside the label
// no edge faces it, and the label's centre is returned.
void LeaderLineEnd(const double marker[2], const double center[2], double w, double h, double end[2]) {
  const double candidates[4][2] = {{center[0] - w / 2, center[1]},
                                   {center[0] + w / 2, center[1]},
                                   {center[0], center[1] - h / 2},
                                   {center[0], center[1] + h / 2}};
  end[0] = center[0];
  end[1] = center[1];
  double best = HUGE_VAL;
  for (int i = 0; i < 4; ++i) {
    const double dx = candidates[i][0] - marker[0], dy = candidates[i][1] - marker[1];
    const bool faces = (i == 0 && dx >= 0) || (i == 1 && dx <= 0) || (i == 2 && dy >= 0) || (i == 3 && dy <= 0);
    const double d = dx * dx + dy * dy;
    if (faces && d < best) {
      best = d;
      end[0] = candidates[i][0];
      end[1] = candidates[i][1];
    }
  }
}

namespace {

void DeleteLabel(CTextureLabelDraw& label) {
  label.CTextureBaseDraw::DeleteLists();
  label.Release();
}

}  // namespace

// Decides whether Build may reuse a label. A style field that BuildLabel starts to read must be
// added here and in SourceOf, or labels made with the old value stay on screen. Positions are left
// out on purpose of reuse: moving a label does not change its image.
bool SelectMarkerDraw::LabelSource::operator==(const LabelSource& o) const {
  return Lines == o.Lines && Framed == o.Framed && Font == o.Font && Size == o.Size &&
         std::equal(Colors, Colors + 9, o.Colors) && EdgeWidth == o.EdgeWidth && Scale == o.Scale;
}

SelectMarkerDraw::LabelSource SelectMarkerDraw::SourceOf(const SelectMarkerStyle& style,
                                                         const std::vector<std::string>& lines, bool framed,
                                                         double scale) {
  LabelSource source;
  source.Lines = lines;
  source.Framed = framed;
  source.Font = style.Template.FontFace;
  source.Size = style.Template.FontSize;
  // Colors holds three triples in a row: text, background, edge.
  std::copy_n(style.Template.Color, 3, source.Colors);
  std::copy_n(style.LabelBackColor, 3, source.Colors + 3);
  std::copy_n(style.LabelEdgeColor, 3, source.Colors + 6);
  source.EdgeWidth = style.LabelEdgeWidth;
  source.Scale = scale;
  return source;
}

// Leaves the labels alone, so that Build can call this first and still reuse them.
void SelectMarkerDraw::DeleteMarkerLists() {
  DeleteList(SphereList);
  DeleteList(MarkerList);
  DeleteList(LeaderList);
}

void SelectMarkerDraw::DeleteLists() {
  DeleteMarkerLists();
  for (CTextureLabelDraw& label : Labels) DeleteLabel(label);
  Labels.clear();
  sources_.clear();
  LabelCenters.clear();
}

// Makes one sphere list and a marker list that calls it once per input. The call is recorded, not
// expanded, so SphereList must live as long as MarkerList. When glGenLists yields 0 the function
// returns early, and Draw skips a marker list that is not positive.
void SelectMarkerDraw::BuildSpheres(const SelectMarkerStyle& style, const std::vector<SelectMarkerInput>& inputs,
                                    double radius) {
  const GLuint sphere = glGenLists(1);
  if (sphere == 0) return;
  SphereList = static_cast<int32_t>(sphere);
  GLUquadric* quadric = gluNewQuadric();
  glNewList(sphere, GL_COMPILE);
  glPushMatrix();
  glScaled(radius, radius, radius);
  if (style.MarkerShadeFlg) {
    const GLfloat diffuse[4] = {static_cast<GLfloat>(style.MarkerColor[0]), static_cast<GLfloat>(style.MarkerColor[1]),
                                static_cast<GLfloat>(style.MarkerColor[2]), 1.0f};
    const GLfloat specular[4] = {0.9f, 0.9f, 0.9f, 1.0f};
    const GLfloat ambient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 50.0f);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    // The scaling above also acts on the normals: a radius of 0.025 alone stretches them to length
    // 40, which would spoil the lighting unless they are brought back to unit length.
    glEnable(GL_NORMALIZE);
  } else {
    glColor3dv(style.MarkerColor);
  }
  // Without a quadric the list is still completed, just with no sphere in it; glEndList must be
  // reached in either case.
  if (quadric) {
    gluQuadricDrawStyle(quadric, GLU_FILL);
    gluQuadricNormals(quadric, GLU_SMOOTH);
    gluSphere(quadric, 1.0, 30, 30);
  }
  if (style.MarkerShadeFlg) {
    // Recorded in the list, so lighting is off after each shaded sphere; the leader lines drawn
    // later take their plain glColor3dv colour.
    glDisable(GL_NORMALIZE);
    glDisable(GL_LIGHTING);
  }
  glPopMatrix();
  glEndList();
  if (quadric) gluDeleteQuadric(quadric);

  const GLuint markers = glGenLists(1);
  if (markers == 0) return;
  MarkerList = static_cast<int32_t>(markers);
  glNewList(markers, GL_COMPILE);
  for (const SelectMarkerInput& in : inputs) {
    glPushMatrix();
    glTranslated(in.Graph[0], in.Graph[1], in.Graph[2]);
    glCallList(sphere);
    glPopMatrix();
  }
  glEndList();
}

void SelectMarkerDraw::BuildLabel(const SelectMarkerStyle& style, const std::vector<std::string>& lines,
                                  double dpiFactor, const TextRasterContext& text, bool framed,
                                  CTextureLabelDraw& label) const {
  // Cleared first, so that every early return leaves a label that Draw and the leader lines skip.
  label.VisibleFlg = false;
  if (lines.empty()) return;
  label.SetFontSize(std::min(style.Template.FontSize, kMaxFontPixels));
  label.SetFontName(style.Template.FontFace);
  std::copy_n(style.Template.Color, 3, label.TextColor);
  std::copy_n(style.LabelBackColor, 3, label.BackColor);
  std::copy_n(style.LabelEdgeColor, 3, label.FrameColor);
  // The frame, its margin and the text are dpiFactor times their size on
  // screen, as the graph is.
  label.FrameLineWidth = static_cast<float>(std::clamp(style.LabelEdgeWidth, 0.1, 5.0) * dpiFactor);
  label.Margin = static_cast<int32_t>(std::lround(kLabelMargin * dpiFactor));
  label.FrameFlg = framed;
  label.TextLines.clear();
  // Lines are cut at a whole character.
  for (const std::string& line : lines) label.TextLines.push_back(mirvex::Utf8Truncate(line, kMaxLineCharacters));
  if (!label.RenderTextImage(dpiFactor, text)) return;
  label.BuildLists();
  label.VisibleFlg = label.QuadList > 0;
}

// Needs Labels, widths and heights filled for every input, so Build calls it after its label loop.
// All lines go into one list at one depth.
void SelectMarkerDraw::BuildLeaderLines(const SelectMarkerStyle& style, const std::vector<SelectMarkerInput>& inputs,
                                        const std::vector<double>& widths, const std::vector<double>& heights,
                                        double screenRadius, double depth, double dpiFactor) {
  const GLuint list = glGenLists(1);
  if (list == 0) return;
  LeaderList = static_cast<int32_t>(list);
  glNewList(list, GL_COMPILE);
  // Line width cannot be changed between glBegin and glEnd, so it is set ahead of them.
  glLineWidth(static_cast<GLfloat>(style.LabelLineWidth * dpiFactor));
  glColor3dv(style.LabelLineColor);
  glBegin(GL_LINES);
  for (size_t i = 0; i < inputs.size(); ++i) {
    if (!Labels[i].VisibleFlg) continue;
    const SelectMarkerInput& in = inputs[i];
    double end[2];
    LeaderLineEnd(in.Screen, in.LabelCenter, widths[i], heights[i], end);
    const double dx = end[0] - in.Screen[0], dy = end[1] - in.Screen[1];
    const double d = std::sqrt(dx * dx + dy * dy);
    double start[2] = {in.Screen[0], in.Screen[1]};
    // Starts the line at the sphere's rim instead of its centre. With the marker at (0,0), the end
    // at (0.3,0.4) and a radius of 0.025, d is 0.5 and the start (0.015,0.02). An end within the
    // sphere keeps the centre as start, which also avoids dividing by a zero distance.
    if (d > screenRadius) {
      start[0] += dx / d * screenRadius;
      start[1] += dy / d * screenRadius;
    }
    glVertex3d(start[0], start[1], depth);
    glVertex3d(end[0], end[1], depth);
  }
  glEnd();
  glEndList();
}

// Rebuilds the spheres and leader lines on every call but renders only labels whose source
// changed. `widths` and `heights` return the label sizes in view units, with 0 for a hidden label.
void SelectMarkerDraw::Build(const SelectMarkerStyle& style, const std::vector<SelectMarkerInput>& inputs,
                             const ViewTransform& camera, double dpiFactor, const TextRasterContext& text,
                             std::vector<double>& widths, std::vector<double>& heights) {
  DeleteMarkerLists();
  widths.assign(inputs.size(), 0.0);
  heights.assign(inputs.size(), 0.0);
  const bool numbers = style.MarkerType == 1;
  // Type 1 shows numbers and types 2 to 6 show text lines. Any other type drops the labels but
  // goes on to build the spheres; only an empty input leaves nothing at all.
  if (inputs.empty() || (!numbers && (style.MarkerType < 2 || style.MarkerType > 6))) {
    DeleteLists();
    if (inputs.empty()) return;
  }
  const double radius = MarkerRadius(style, camera.Scale);
  BuildSpheres(style, inputs, radius);
  if (!numbers && (style.MarkerType < 2 || style.MarkerType > 6)) return;
  const double f = dpiFactor > 0.0 ? dpiFactor : 1.0;
  // The sphere's radius on the screen, in view units.
  const double screenRadius = radius * camera.Scale / 100.0;
  // A label whose text and style are those it was made from is kept: a drag
  // or a view change rebuilds every frame, but only moves the labels.
  std::vector<CTextureLabelDraw> previous;
  std::vector<LabelSource> previousSources;
  previous.swap(Labels);
  // Both vectors are swapped out and resized together, so an index valid in `previous` is valid in
  // `previousSources`.
  previousSources.swap(sources_);
  std::vector<bool> kept(previous.size(), false);
  Labels.resize(inputs.size());
  sources_.resize(inputs.size());
  LabelCenters.assign(inputs.size() * 2, 0.0);
  for (size_t i = 0; i < inputs.size(); ++i) {
    const SelectMarkerInput& in = inputs[i];
    CTextureLabelDraw& label = Labels[i];
    const std::vector<std::string> lines =
        numbers ? (in.Number.empty() ? std::vector<std::string>() : std::vector<std::string>{in.Number}) : in.Lines;
    sources_[i] = SourceOf(style, lines, !numbers, f);
    // Labels are matched by index, not by content: removing the first of three markers shifts the
    // others, and they are rendered again unless their sources happen to be equal.
    if (i < previous.size() && sources_[i] == previousSources[i]) {
      label = previous[i];
      // The new label now draws with the old one's lists, so the clean-up loop below must not
      // delete them.
      kept[i] = true;
    } else {
      BuildLabel(style, lines, f, text, !numbers, label);
    }
    if (!label.VisibleFlg) continue;
    // A label pixel is 0.005 / f view units of the window: 190 text pixels plus a margin of 10 at
    // f = 2 give 0.5. Draw's scaling by f later restores the picture size.
    widths[i] = (label.TextWidth + label.Margin) * 0.005 / f;
    heights[i] = (label.TextHeight + label.Margin) * 0.005 / f;
    double* c = &LabelCenters[i * 2];
    if (numbers) {
      // Beside the sphere: the text starts 1.5 radii right of it.
      c[0] = in.Screen[0] + 1.5 * screenRadius + label.TextWidth * 0.5 * 0.005 / f;
      c[1] = in.Screen[1];
    } else {
      c[0] = in.LabelCenter[0];
      c[1] = in.LabelCenter[1];
    }
  }
  // Covers labels that were replaced as well as those past the end of a shorter input list.
  for (size_t i = 0; i < previous.size(); ++i)
    if (!kept[i]) DeleteLabel(previous[i]);
  labelDepth_ = LabelDepth(camera.Scale);
  if (!numbers) BuildLeaderLines(style, inputs, widths, heights, screenRadius, LeaderDepth(camera.Scale), f);
}

// Draws the spheres under the camera transform, then the leader lines and labels in view units.
// `highlighted` is the index of the picked label; a negative one, or one past the end, highlights
// nothing.
void SelectMarkerDraw::Draw(const ViewTransform& camera, double dpiFactor, int highlighted) const {
  if (MarkerList > 0) {
    GraphDrawState state;
    state.View = &camera;
    PushCameraTransform(state, dpiFactor);
    glCallList(static_cast<GLuint>(MarkerList));
    // Pairs with the matrix pushed by PushCameraTransform.
    glPopMatrix();
  }
  if (LeaderList <= 0 && Labels.empty()) return;
  const double f = dpiFactor > 0.0 ? dpiFactor : 1.0;
  // View units of the window, scaled about its centre into those of the
  // picture (the depth too, as the graph's); a label pixel is a picture pixel.
  glPushMatrix();
  glScaled(f, f, f);
  if (LeaderList > 0) glCallList(static_cast<GLuint>(LeaderList));
  const double s = 0.005 / f;
  // Each later label a little nearer, within a fixed band of depth.
  const double step = std::min(0.02, 0.05 / static_cast<double>(Labels.size()));
  auto drawLabel = [&](size_t i, bool picked) {
    const CTextureLabelDraw& label = Labels[i];
    if (!label.VisibleFlg || label.QuadList < 0) return;
    glPushMatrix();
    glTranslated(LabelCenters[i * 2], LabelCenters[i * 2 + 1], labelDepth_ + step * static_cast<double>(i));
    glScaled(s, s, s);
    // The matrix given last acts first: the label is centred in pixels, scaled to view units and
    // then moved to its place.
    glMultMatrixd(label.CenteringMatrix);
    if (label.FrameFlg && label.FrameList > 0) glCallList(static_cast<GLuint>(label.FrameList));
    if (picked && label.HighlightList > 0) glCallList(static_cast<GLuint>(label.HighlightList));
    glCallList(static_cast<GLuint>(label.QuadList));
    glPopMatrix();
  };
  // Labels.size() matches no index, so the loop below draws every label plainly.
  const size_t picked = highlighted >= 0 ? static_cast<size_t>(highlighted) : Labels.size();
  for (size_t i = 0; i < Labels.size(); ++i)
    if (i != picked) drawLabel(i, false);
  if (picked < Labels.size()) {
    // The picked label in drawing order (its highlight over its frame, the
    // text over both), in front of every other label.
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_DEPTH_TEST);
    drawLabel(picked, true);
    glPopAttrib();
  }
  glPopMatrix();
}
