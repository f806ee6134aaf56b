/*
 * Turns three axis settings and a camera into display lists. PrepareAxes stores the box ends and
 * view directions that the helpers read, so it runs before them; for each axis the helpers then
 * choose a box edge, a mark direction and a grid corner, and BuildAxis compiles the lines while
 * collecting values and mark ends for BuildAxisLabels. Axes are built in the order X, Y, Z,
 * because a later one turns its marks away from those before it. Label anchors are rotated at
 * build time, so the label lists fit just the rotation they were built with.
 */
#include "ScaleAxesDraw.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "GraphSpaceMapping.h"
#include "util/MatrixRoutines.h"

namespace {

// The cosine above which a direction counts as exactly along a view axis, about 0.008 degrees off
// at most.
constexpr double kExact = 0.99999999;

// The scale plane holding axes i and j.
int PlaneOf(int i, int j) {
  const int lo = std::min(i, j), hi = std::max(i, j);
  if (lo == 0 && hi == 1) return CScalePlaneDraw::kXY;
  if (lo == 0 && hi == 2) return CScalePlaneDraw::kXZ;
  return CScalePlaneDraw::kYZ;
}

// Column-major, and just the 3x3 part: a translation in the matrix is ignored, so directions and
// points are treated alike.
void Rotate(const double r[16], const double p[3], double out[3]) {
  for (int k = 0; k < 3; ++k) out[k] = r[k] * p[0] + r[4 + k] * p[1] + r[8 + k] * p[2];
}

double Distance(const double a[3], const double b[3]) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Screen angle of a direction, degrees 0 .. 360.
double ScreenAngle(const double d[3]) {
  double a = std::atan2(d[1], d[0]) * 180.0 / M_PI;
  if (a < 0.0) a += 360.0;
  return a;
}

// Column-major: x goes to +y and y to -x, a quarter turn counter-clockwise.
void SetQuarterTurn(double m[16]) {
  Matrix4SetIdentity(m);
  m[0] = 0.0;
  m[1] = 1.0;
  m[4] = -1.0;
  m[5] = 0.0;
}

void Line(const double p[3], const double q[3]) {
  glVertex3dv(p);
  glVertex3dv(q);
}


// The two other axes of `a`, in the order the edge rules name them.
void OtherAxes(int a, int& b, int& c) {
  // Axis 0 gives 1 and 2, axis 1 gives 0 and 2, axis 2 gives 0 and 1, so b is always the lower
  // index.
  b = a == 0 ? 1 : 0;
  c = a == 2 ? 1 : 2;
}

// The near and far coordinate of each axis, as the edge rules of one axis
// take them.
struct BoxEnds {
  double Near[3], Far[3];
};

BoxEnds EndsForAxis(const ScaleAxesDraw& d, int a) {
  BoxEnds e;
  for (int k = 0; k < 3; ++k) {
    e.Near[k] = d.NearHigh[k] ? d.HighCoord[k] : d.LowCoord[k];
    e.Far[k] = d.NearHigh[k] ? d.LowCoord[k] : d.HighCoord[k];
  }
  // The changes below differ from the plain near and far rule just when X or Y lies along the
  // view. PlaceAxisLine then takes the side-view path, which doesn't read these ends, so they move
  // the grid corner and not the axis line.
  if (a == 2) {
    // Exact side views of the Z axis.
    if (d.DirPlus[1][2] > kExact && d.DirPlus[0][0] < kExact) e.Far[0] = d.LowCoord[0];
    const bool highNearY =
        (d.NearHigh[1] && d.DirPlus[0][2] < kExact) || (d.DirPlus[0][2] < -kExact && d.DirPlus[1][0] < -kExact);
    // Near and far are set together so that they stay opposite ends of Y.
    e.Near[1] = highNearY ? d.HighCoord[1] : d.LowCoord[1];
    e.Far[1] = highNearY ? d.LowCoord[1] : d.HighCoord[1];
  }
  return e;
}

// The axis line's place on the two other axes, and its mark offset.
struct AxisPlace {
  double Pos[3] = {0.0, 0.0, 0.0};
  double Tick[3] = {0.0, 0.0, 0.0};
};

// The mark offset of length T outward from the near (or far) end of axis k.
void Outward(const ScaleAxesDraw& d, int k, bool fromNear, double T, double tick[3]) {
  // The near end lies on the high side when NearHigh is set, so outward is positive there and
  // negative at the far end. With T = 0.035 and NearHigh set, the near end gives +0.035 and the
  // far end -0.035.
  tick[0] = tick[1] = tick[2] = 0.0;
  const double sign = d.NearHigh[k] ? 1.0 : -1.0;
  tick[k] = fromNear ? sign * T : -sign * T;
}

// Whether the offset lies within 0.2 T of the mark offset of an axis built
// before axis `a`.
bool Clashes(const ScaleAxesDraw& d, int a, const double tick[3], double T) {
  // Offsets have length T along one axis, so two that agree are 0 apart, while others are at least
  // 1.4 T apart. An axis that was not built has a zero offset, which is T away and never clashes.
  for (int k = 0; k < a; ++k)
    if (Distance(tick, d.TickOffset[k]) < 0.2 * T) return true;
  return false;
}

// Looking along axis `along`: the line at its middle, at the end of axis r
// that the screen angle of +r picks, the marks pointing that way.
void PlaceInSideView(const ScaleAxesDraw& d, int along, int r, double T, AxisPlace& place) {
  // Depth along the view direction doesn't show on screen, so the middle serves as well as either
  // end.
  place.Pos[along] = (d.LowCoord[along] + d.HighCoord[along]) * 0.5;
  const double theta = ScreenAngle(d.DirPlus[r]);
  // This keeps the line at the left or at the bottom: +r pointing right (0) or up (90) picks the
  // low end, pointing left (180) or down (270) the high end. The limits sit 10 degrees before the
  // horizontal, so a nearly level axis at 355 degrees is still treated like one at 0.
  const bool high = theta > 170.0 && theta < 350.0;
  place.Pos[r] = high ? d.HighCoord[r] : d.LowCoord[r];
  place.Tick[r] = high ? T : -T;
}

// Otherwise: on the lower of the two candidate edges that face the viewer,
// compared at the axis's low coordinate, the marks turned away from a clash.
void PlaceOnLowerEdge(const ScaleAxesDraw& d, int a, const ViewTransform& camera, const BoxEnds& e, double T,
                      AxisPlace& place) {
  int b, c;
  OtherAxes(a, b, c);
  double pa[3], pb[3], ra[3], rb[3];
  // Both candidates share the low coordinate of the axis and differ in which of the two other axes
  // is at its near end. After the rotation, component 1 is the height on screen.
  pa[a] = pb[a] = d.LowCoord[a];
  pa[b] = e.Far[b];
  pa[c] = e.Near[c];
  pb[b] = e.Near[b];
  pb[c] = e.Far[c];
  Rotate(camera.RotationMatrix, pa, ra);
  Rotate(camera.RotationMatrix, pb, rb);
  // The margins decide near ties, so that small rotations don't make an axis jump. With heights ra
  // = -0.500 and rb = -0.495, X and Z stay on the first edge, while Y takes the second, as it
  // leaves that one just when the first is at least 0.011 lower.
  bool onB;
  if (a == 0)
    onB = ra[1] > rb[1];
  else if (a == 1)
    onB = !(ra[1] <= rb[1] - 0.011);
  else
    onB = ra[1] > rb[1] + 0.01;
  double* tick = place.Tick;
  if (onB) {
    place.Pos[b] = e.Near[b];
    place.Pos[c] = e.Far[c];
    // Marks first point away from the box along b. On a clash they turn to c, where this edge sits
    // at the far end, hence the false.
    Outward(d, b, true, T, tick);
    if (a > 0 && (Clashes(d, a, tick, T) || d.Along[b])) Outward(d, c, false, T, tick);
  } else {
    place.Pos[b] = e.Far[b];
    place.Pos[c] = e.Near[c];
    Outward(d, c, true, T, tick);
    if (a > 0 && (Clashes(d, a, tick, T) || d.Along[c])) Outward(d, b, false, T, tick);
  }
}

AxisPlace PlaceAxisLine(const ScaleAxesDraw& d, int a, const ViewTransform& camera, const BoxEnds& e, double T) {
  int b, c;
  OtherAxes(a, b, c);
  AxisPlace place;
  if (d.Along[b])
    PlaceInSideView(d, b, c, T, place);
  else if (d.Along[c])
    PlaceInSideView(d, c, b, T, place);
  else
    PlaceOnLowerEdge(d, a, camera, e, T, place);
  return place;
}

// Where the two grid planes of an axis meet: grid lines lie at the far
// ends, or at the near end of the normal of a face-on plane that asks for
// its grid in front.
struct GridCorner {
  int PlaneAC, PlaneAB;
  double B, C;  // on the two other axes
};

GridCorner GridCornerOf(const ScaleAxesDraw& d, int a, const CScalePlaneDraw planes[3], const BoxEnds& e) {
  int b, c;
  OtherAxes(a, b, c);
  auto gridEnd = [&](int normal, int plane) {
    // A plane seen face-on hides nothing behind its grid, so type 1 may move the lines to the near
    // end of its normal; in other views they stay at the back.
    const bool front = planes[plane].Plane2DScaleType == 1 && d.Along[normal];
    return front ? e.Near[normal] : e.Far[normal];
  };
  GridCorner g;
  // The plane holding a and c has b as its normal, so its lines sit at a coordinate on b, and the
  // other plane's at one on c.
  g.PlaneAC = PlaneOf(a, c);
  g.PlaneAB = PlaneOf(a, b);
  g.B = gridEnd(b, g.PlaneAC);
  g.C = gridEnd(c, g.PlaneAB);
  return g;
}

// The grid lines of value coordinate v in the two planes of the corner
// (both when `frame`, else those whose grid flag is set).
void DrawGridLines(const ScaleAxesDraw& d, int a, const GridCorner& g, double v, bool frame) {
  int b, c;
  OtherAxes(a, b, c);
  // The exact comparison works because the corner coordinates are copies of LowCoord or HighCoord,
  // not computed values.
  auto otherEnd = [&](int k, double x) { return x == d.LowCoord[k] ? d.HighCoord[k] : d.LowCoord[k]; };
  double p0[3], p1[3], p2[3];
  p0[a] = p1[a] = p2[a] = v;
  p0[b] = g.B;
  p0[c] = otherEnd(c, g.C);
  p1[b] = g.B;
  p1[c] = g.C;
  p2[b] = otherEnd(b, g.B);
  p2[c] = g.C;
  // Both lines start from the shared corner p1. They are bare vertex pairs, so a GL_LINES block
  // must be open.
  if (frame || d.Grid[g.PlaneAC]) Line(p0, p1);
  if (frame || d.Grid[g.PlaneAB]) Line(p1, p2);
}

// Into the open list: per main value the frame or grid lines and the mark,
// and the grid lines of its sub steps; the mark points, and with the value
// labels on the values and their outer mark ends, collected.
void DrawMarksAndGrids(const ScaleAxesDraw& d, int a, const RenderContext& render, const ScaleSetting axes[3],
                       const std::vector<double>& mains, const GridCorner& corner, const AxisPlace& place,
                       std::vector<double>& marks, std::vector<double>& values, std::vector<double>& ends) {
  int b, c;
  OtherAxes(a, b, c);
  const ScaleSetting& s = axes[a];
  const GraphSpaceMapping map(axes);
  const double step = s.ScaleStep;
  // A tenth of a step measured as a factor: a step of 10 gives about 1.259. On an axis from 1 to
  // 1000, values below 1.259 or above 794 then count as ends.
  const double logEnd = s.LogScaleFlg ? std::pow(step, 0.1) : 1.0;
  std::vector<double> subs;
  // These state changes are compiled into the list and not undone in it, so they still hold for
  // what is drawn after it.
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glLineWidth(static_cast<GLfloat>(render.DpiFactor));
  glBegin(GL_LINES);
  for (size_t i = 0; i < mains.size(); ++i) {
    const double x = mains[i];
    const double g = map.MapValue(a, x);
    const bool end = s.LogScaleFlg ? (x < s.ScaleMin * logEnd || x > s.ScaleMax / logEnd)
                                   : (std::fabs(x - s.ScaleMin) < step / 10.0 || std::fabs(x - s.ScaleMax) < step / 10.0);
    glColor3dv(s.ScaleColor);
    DrawGridLines(d, a, corner, g, end);
    double edge[3], outer[3];
    edge[a] = g;
    edge[b] = place.Pos[b];
    edge[c] = place.Pos[c];
    for (int k = 0; k < 3; ++k) outer[k] = edge[k] + place.Tick[k];
    Line(outer, edge);
    marks.insert(marks.end(), edge, edge + 3);
    if (s.DrawValueFlg) {
      // Entry i of values belongs to the three numbers at 3 * i in ends; BuildAxisLabels relies on
      // this pairing.
      values.push_back(x);
      ends.insert(ends.end(), outer, outer + 3);
    }
    if (s.DrawSubScaleFlg) {
      const double next = s.LogScaleFlg ? x * step : x + step;
      // When the sub steps can't be listed, this interval just has no sub lines; the main marks go
      // on.
      if (s.CollectSubStepValues(x, next, subs)) {
        glColor3dv(s.ScaleSubColor);
        for (double u : subs) DrawGridLines(d, a, corner, map.MapValue(a, u), false);
      }
    }
  }
  glEnd();
}

// The title anchor (the middle of the axis) and the unit anchor (its high
// end), both at the outer end of the marks, after the value ends.
void AppendTitleAnchors(const ScaleAxesDraw& d, int a, const AxisPlace& place, std::vector<double>& ends) {
  int b, c;
  OtherAxes(a, b, c);
  double mid[3], unit[3];
  mid[a] = (d.LowCoord[a] + d.HighCoord[a]) * 0.5;
  unit[a] = d.HighCoord[a];
  mid[b] = unit[b] = place.Pos[b];
  mid[c] = unit[c] = place.Pos[c];
  for (int k = 0; k < 3; ++k) {
    mid[k] += place.Tick[k];
    unit[k] += place.Tick[k];
  }
  ends.insert(ends.end(), mid, mid + 3);
  ends.insert(ends.end(), unit, unit + 3);
}

}  // namespace

// Without withLabels the label textures survive, so a camera change can place them again without
// rendering text. Lists are set to -1 after deletion, which makes a second call harmless to them.
void ScaleAxesDraw::DeleteLists(bool withLabels) {
  for (int a = 0; a < 3; ++a) {
    for (int32_t* list : {&AxisLists[a], &LabelLists[a]}) {
      if (*list > 0) glDeleteLists(static_cast<GLuint>(*list), 1);
      *list = -1;
    }
    if (withLabels) {
      NameLabels[a].DeleteGlObjects();
      UnitLabels[a].DeleteGlObjects();
      ValueLabels[a].DeleteAll();
    }
  }
}

void ScaleAxesDraw::BuildScalePlanes(const ScaleSetting axes[3], CScalePlaneDraw planes[3]) {
  for (int p = 0; p < 3; ++p) {
    CScalePlaneDraw& plane = planes[p];
    // Old lists go before the test of DrawFlg, so switching the axes off also frees them.
    if (plane.PlaneList > 0) glDeleteLists(static_cast<GLuint>(plane.PlaneList), 1);
    if (plane.PlacedList > 0) glDeleteLists(static_cast<GLuint>(plane.PlacedList), 1);
    plane.PlaneList = plane.PlacedList = -1;
    if (!DrawFlg) continue;
    int a, b, n;
    plane.Axes(a, b, n);
    if (!axes[a].FlatAxisFlg && !axes[b].FlatAxisFlg) plane.BuildLists(axes);
  }
}

bool ScaleAxesDraw::PrepareAxes(const ViewTransform& camera, const ScaleSetting axes[3],
                                const CScalePlaneDraw planes[3]) {
  if (!DrawFlg) return false;
  const GraphSpaceMapping map(axes);
  for (int a = 0; a < 3; ++a) {
    ScaleMin[a] = axes[a].ScaleMin;
    ScaleMax[a] = axes[a].ScaleMax;
    ScaleStep[a] = axes[a].ScaleStep;
    ScaleSubStep[a] = axes[a].ScaleSubStep;
    const double lo = map.MapValue(a, ScaleMin[a]), hi = map.MapValue(a, ScaleMax[a]);
    // Sorted, so that the low end is below the high end even when ScaleMin maps to the larger
    // coordinate.
    LowCoord[a] = std::min(lo, hi);
    HighCoord[a] = std::max(lo, hi);
    const double unit[3] = {a == 0 ? 1.0 : 0.0, a == 1 ? 1.0 : 0.0, a == 2 ? 1.0 : 0.0};
    Rotate(camera.RotationMatrix, unit, DirPlus[a]);
    for (int k = 0; k < 3; ++k) DirMinus[a][k] = -DirPlus[a][k];
    // Component 2 points towards the viewer. An axis exactly across the view compares equal and
    // counts as near at its low end.
    NearHigh[a] = DirPlus[a][2] > DirMinus[a][2];
    Along[a] = std::fabs(DirMinus[a][2]) > kExact;
  }
  for (int p = 0; p < 3; ++p) Grid[p] = planes[p].PlaneScaleDrawFlg;
  return true;
}

void ScaleAxesDraw::BuildLists(const RenderContext& render, const TextRasterContext& text,
                               const ViewTransform& camera, const ScaleSetting axes[3], CScalePlaneDraw planes[3],
                               bool withLabels) {
  DeleteLists(withLabels);
  for (int a = 0; a < 3; ++a) {
    MarkPoints[a].clear();
    // The zero offset keeps an axis skipped below from causing clashes with values of an earlier
    // build.
    std::fill(TickOffset[a], TickOffset[a] + 3, 0.0);
  }
  if (!PrepareAxes(camera, axes, planes)) return;
  const double m = render.DpiFactor;
  if (withLabels) {
    for (int a = 0; a < 3; ++a) {
      NameLabels[a].AssignText(axes[a].Label);
      UnitLabels[a].AssignText(axes[a].Unit);
      // The labels' own lists are made here, before any axis list is open, because OpenGL can't
      // compile one list inside another.
      for (TextLabelTexture* label : {&NameLabels[a], &UnitLabels[a]}) {
        label->RenderText(m, text);
        label->BuildList();
      }
    }
  }
  for (int a = 0; a < 3; ++a) {
    // An axis within about 2.6 degrees of the view direction would shrink to a dot and is skipped.
    // The negated test also skips a NaN direction.
    if (!(std::fabs(DirMinus[a][2]) < 0.999) || axes[a].FlatAxisFlg) continue;
    std::vector<double> values, ends;
    BuildAxis(a, render, camera, axes, planes, values, ends);
    // Without a list BuildAxis left ends empty, and BuildAxisLabels needs at least the six numbers
    // of the title and unit anchors.
    if (AxisLists[a] < 0) continue;
    BuildAxisLabels(a, render, text, camera, axes, values, ends, withLabels);
  }
  for (int p = 0; p < 3; ++p) {
    int a, b, n;
    planes[p].Axes(a, b, n);
    if (!axes[a].FlatAxisFlg && !axes[b].FlatAxisFlg) planes[p].BuildPlacedList(axes, NearHigh);
  }
}

void ScaleAxesDraw::BuildAxis(int a, const RenderContext& render, const ViewTransform& camera,
                              const ScaleSetting axes[3], const CScalePlaneDraw planes[3], std::vector<double>& values,
                              std::vector<double>& ends) {
  // At Scale 100 the length is 0.035 * 100 / 100 = 0.035, at 300 it is 0.0175. The axes of one
  // build share it, which Clashes depends on.
  const double T = TickLength(camera);
  const BoxEnds box = EndsForAxis(*this, a);
  const AxisPlace place = PlaceAxisLine(*this, a, camera, box, T);
  std::copy(place.Tick, place.Tick + 3, TickOffset[a]);
  const GridCorner corner = GridCornerOf(*this, a, planes, box);
  std::vector<double> mains;
  // An axis whose values can't be listed is still built, without marks, so its title and unit have
  // a place.
  if (!axes[a].CollectMainStepValues(mains)) mains.clear();
  const GLuint list = glGenLists(1);
  if (list == 0) return;
  AxisLists[a] = static_cast<int32_t>(list);
  glNewList(list, GL_COMPILE);
  DrawMarksAndGrids(*this, a, render, axes, mains, corner, place, MarkPoints[a], values, ends);
  glEndList();
  AppendTitleAnchors(*this, a, place, ends);
}

void ScaleAxesDraw::BuildAxisLabels(int a, const RenderContext& render, const TextRasterContext& text,
                                    const ViewTransform& camera, const ScaleSetting axes[3],
                                    const std::vector<double>& values, const std::vector<double>& ends,
                                    bool withLabels) {
  const double m = render.DpiFactor;
  // Graph units per label pixel: 0.005 at Scale 100 and DPI factor 1, 0.0025 when either doubles.
  // Labels thus keep their size on screen while zooming.
  const double s = 0.005 / (camera.Scale * 0.01 * m);
  const int n = static_cast<int>(values.size());
  TextLabelArray& array = ValueLabels[a];
  if (withLabels || array.Labels.empty()) {
    array.Template.CopyStyle(axes[a].ValueLabel);
    // The template collects the largest width and height of this build, so the old maxima must go
    // first.
    array.Template.TextWidth = array.Template.TextHeight = 0;
    if (array.Resize(n)) {
      for (int i = 0; i < n; ++i) {
        TextLabelTexture& label = array.Labels[static_cast<size_t>(i)];
        label.SetNumberText(values[static_cast<size_t>(i)]);
        label.RenderText(m, text);
        label.BuildList();
        array.Template.TextWidth = std::max(array.Template.TextWidth, label.TextWidth);
        array.Template.TextHeight = std::max(array.Template.TextHeight, label.TextHeight);
      }
    }
  }
  double d[3];
  Rotate(camera.RotationMatrix, TickOffset[a], d);
  double width = array.Template.TextWidth, height = array.Template.TextHeight;
  double placement[16];
  Matrix4SetIdentity(placement);
  // Labels kept from an earlier build may be fewer than the values now; the smaller count keeps
  // both arrays in range.
  const int shown = std::min(n, array.Count);
  if (shown > 1) {
    TextLabelTexture probe;
    probe.SetDirection(d[0], d[1]);
    double e0[3], e1[3];
    Rotate(camera.RotationMatrix, &ends[0], e0);
    Rotate(camera.RotationMatrix, &ends[3], e1);
    // Level labels below the axis are turned upright when the widest doesn't fit between the first
    // two marks. At DPI factor 1 and s = 0.005, a width of 60 takes 0.3 and is turned if the marks
    // are 0.2 apart.
    if (probe.Angle > 240.0 && probe.Angle < 300.0 && width * s > std::fabs(e1[0] - e0[0]) * m) {
      SetQuarterTurn(placement);
      std::swap(width, height);
    }
  }
  double titlePlacement[16];
  Matrix4SetIdentity(titlePlacement);
  if (std::fabs(DirPlus[a][0]) < 1e-8 && std::fabs(DirPlus[a][2]) < 1e-8) SetQuarterTurn(titlePlacement);
  // Half the largest value label plus a margin of 5 logical pixels: 40 by 16 at DPI factor 1 gives
  // W = 25 and H = 13. Title and unit are placed with this frame, to clear the value labels.
  const double W = width / 2 + 5 * m, H = height / 2 + 5 * m;
  const double frame[4][3] = {{-W, -H, 0.0}, {W, -H, 0.0}, {W, H, 0.0}, {-W, H, 0.0}};

  const GLuint list = glGenLists(1);
  if (list == 0) return;
  LabelLists[a] = static_cast<int32_t>(list);
  // Each label gets its own depth, 0.005 above the one before. The axes start 0.5 apart, which is
  // room for 100 such steps.
  double depth = a == 0 ? -0.5 : (a == 1 ? 0.0 : 0.5);
  // Depth is captured by reference, so each call takes its value at that moment.
  auto anchor = [&](TextLabelTexture& label, const double* p) {
    double r[3];
    Rotate(camera.RotationMatrix, p, r);
    label.Anchor[0] = r[0];
    label.Anchor[1] = r[1];
    label.Anchor[2] = depth;
    label.SetDirection(d[0], d[1]);
  };
  glNewList(list, GL_COMPILE);
  // A value label that would overlap the one drawn before it is left out
  // (short axes of true-scale data); its mark and grid line stay.
  double last[4] = {0.0, 0.0, 0.0, 0.0};
  bool anyDrawn = false;
  for (int i = 0; i < shown; ++i) {
    TextLabelTexture& label = array.Labels[static_cast<size_t>(i)];
    std::copy(placement, placement + 16, label.PlacementMatrix);
    anchor(label, &ends[static_cast<size_t>(i) * 3]);
    label.PlaceBesideAnchor(s, m);
    double box[4];
    label.PlacedInkBox(s, box);
    // Boxes that merely touch don't overlap. The comparison is with the last label drawn, not the
    // last one tried: for x ranges 0-10, 8-18 and 16-26 on one row, the second is dropped and the
    // third drawn.
    const bool overlaps = anyDrawn && box[0] < last[2] && last[0] < box[2] && box[1] < last[3] && last[1] < box[3];
    if (!overlaps && label.List >= 0) {
      label.Draw(s);
      std::copy(box, box + 4, last);
      anyDrawn = true;
    }
    depth += 0.005;
  }
  // AppendTitleAnchors put the title anchor and then the unit anchor last, so they are found from
  // the end whether or not values are drawn.
  const size_t tail = ends.size() - 6;
  TextLabelTexture* framed[2] = {&NameLabels[a], &UnitLabels[a]};
  for (int k = 0; k < 2; ++k) {
    TextLabelTexture& label = *framed[k];
    std::copy(titlePlacement, titlePlacement + 16, label.PlacementMatrix);
    std::copy(&frame[0][0], &frame[0][0] + 12, &label.FrameCorners[0][0]);
    anchor(label, &ends[tail + static_cast<size_t>(k) * 3]);
    label.DrawBesideFramed(s, m);
    depth += 0.005;
  }
  glEndList();
}

void ScaleAxesDraw::Draw(const RenderContext& render, const ViewTransform& camera,
                         const CScalePlaneDraw planes[3]) const {
  if (!DrawFlg) return;
  const double m = render.DpiFactor;
  glPushMatrix();
  glMultMatrixd(camera.ViewMatrix);
  glScaled(m, m, m);
  glMultMatrixd(camera.RotationMatrix);
  glTranslated(camera.Translation[0], camera.Translation[1], camera.Translation[2]);
  for (int32_t list : AxisLists)
    if (list > 0) glCallList(static_cast<GLuint>(list));
  for (int p = 0; p < 3; ++p) planes[p].Draw();
  glPopMatrix();
  double t[3];
  // Rotating p + T equals rotating p and adding the rotated T. The label anchors are already
  // rotated, so this pass needs just the rotated translation, and the labels keep facing the
  // viewer.
  Rotate(camera.RotationMatrix, camera.Translation, t);
  glPushMatrix();
  glMultMatrixd(camera.ViewMatrix);
  glScaled(m, m, m);
  glTranslated(t[0], t[1], t[2]);
  for (int32_t list : LabelLists)
    if (list > 0) glCallList(static_cast<GLuint>(list));
  glPopMatrix();
}
