#include "ScaleAxesDraw.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "GraphSpaceMapping.h"
#include "util/MatrixRoutines.h"

namespace {

constexpr double kExact = 0.99999999;

// The scale plane holding axes i and j.
int PlaneOf(int i, int j) {
  const int lo = std::min(i, j), hi = std::max(i, j);
  if (lo == 0 && hi == 1) return CScalePlaneDraw::kXY;
  if (lo == 0 && hi == 2) return CScalePlaneDraw::kXZ;
  return CScalePlaneDraw::kYZ;
}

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

}  // namespace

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
    LowCoord[a] = std::min(lo, hi);
    HighCoord[a] = std::max(lo, hi);
    const double unit[3] = {a == 0 ? 1.0 : 0.0, a == 1 ? 1.0 : 0.0, a == 2 ? 1.0 : 0.0};
    Rotate(camera.RotationMatrix, unit, DirPlus[a]);
    for (int k = 0; k < 3; ++k) DirMinus[a][k] = -DirPlus[a][k];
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
    std::fill(TickOffset[a], TickOffset[a] + 3, 0.0);
  }
  if (!PrepareAxes(camera, axes, planes)) return;
  const double m = render.DpiFactor;
  if (withLabels) {
    for (int a = 0; a < 3; ++a) {
      NameLabels[a].AssignText(axes[a].Label);
      UnitLabels[a].AssignText(axes[a].Unit);
      for (TextLabelTexture* label : {&NameLabels[a], &UnitLabels[a]}) {
        label->RenderText(m, text);
        label->BuildList();
      }
    }
  }
  for (int a = 0; a < 3; ++a) {
    if (!(std::fabs(DirMinus[a][2]) < 0.999) || axes[a].FlatAxisFlg) continue;
    std::vector<double> values, ends;
    BuildAxis(a, render, camera, axes, planes, values, ends);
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
  // The two other axes, in the order the edge rules name them.
  const int b = a == 0 ? 1 : 0;
  const int c = a == 2 ? 1 : 2;
  const double T = TickLength(camera);
  double nearEnd[3], farEnd[3];
  for (int k = 0; k < 3; ++k) {
    nearEnd[k] = NearHigh[k] ? HighCoord[k] : LowCoord[k];
    farEnd[k] = NearHigh[k] ? LowCoord[k] : HighCoord[k];
  }
  if (a == 2) {
    // Exact side views of the Z axis.
    if (DirPlus[1][2] > kExact && DirPlus[0][0] < kExact) farEnd[0] = LowCoord[0];
    const bool highNearY = (NearHigh[1] && DirPlus[0][2] < kExact) || (DirPlus[0][2] < -kExact && DirPlus[1][0] < -kExact);
    nearEnd[1] = highNearY ? HighCoord[1] : LowCoord[1];
    farEnd[1] = highNearY ? LowCoord[1] : HighCoord[1];
  }
  // Outward from the near (or far) end of axis k.
  auto outward = [&](int k, bool fromNear, double tick[3]) {
    tick[0] = tick[1] = tick[2] = 0.0;
    const double sign = NearHigh[k] ? 1.0 : -1.0;
    tick[k] = fromNear ? sign * T : -sign * T;
  };
  auto clashes = [&](const double tick[3]) {
    for (int k = 0; k < a; ++k)
      if (Distance(tick, TickOffset[k]) < 0.2 * T) return true;
    return false;
  };

  double pos[3] = {0.0, 0.0, 0.0};  // the axis line's place on b and c
  double tick[3] = {0.0, 0.0, 0.0};
  auto sideView = [&](int along, int r) {
    pos[along] = (LowCoord[along] + HighCoord[along]) * 0.5;
    const double theta = ScreenAngle(DirPlus[r]);
    const bool high = theta > 170.0 && theta < 350.0;
    pos[r] = high ? HighCoord[r] : LowCoord[r];
    tick[r] = high ? T : -T;
  };
  if (Along[b]) {
    sideView(b, c);
  } else if (Along[c]) {
    sideView(c, b);
  } else {
    double pa[3], pb[3], ra[3], rb[3];
    pa[a] = pb[a] = LowCoord[a];
    pa[b] = farEnd[b];
    pa[c] = nearEnd[c];
    pb[b] = nearEnd[b];
    pb[c] = farEnd[c];
    Rotate(camera.RotationMatrix, pa, ra);
    Rotate(camera.RotationMatrix, pb, rb);
    bool onB;
    if (a == 0)
      onB = ra[1] > rb[1];
    else if (a == 1)
      onB = !(ra[1] <= rb[1] - 0.011);
    else
      onB = ra[1] > rb[1] + 0.01;
    if (onB) {
      pos[b] = nearEnd[b];
      pos[c] = farEnd[c];
      outward(b, true, tick);
      if (a > 0 && (clashes(tick) || Along[b])) outward(c, false, tick);
    } else {
      pos[b] = farEnd[b];
      pos[c] = nearEnd[c];
      outward(c, true, tick);
      if (a > 0 && (clashes(tick) || Along[c])) outward(b, false, tick);
    }
  }
  std::copy(tick, tick + 3, TickOffset[a]);

  // Grid lines lie at the far ends, or at the near end of the normal of a
  // face-on plane that asks for its grid in front.
  auto gridEnd = [&](int normal, int plane) {
    const bool front = planes[plane].Plane2DScaleType == 1 && Along[normal];
    return front ? nearEnd[normal] : farEnd[normal];
  };
  auto otherEnd = [&](int k, double v) { return v == LowCoord[k] ? HighCoord[k] : LowCoord[k]; };
  const int planeAC = PlaneOf(a, c), planeAB = PlaneOf(a, b);
  const double gb = gridEnd(b, planeAC), gc = gridEnd(c, planeAB);

  const ScaleSetting& s = axes[a];
  std::vector<double> mains, subs;
  if (!s.CollectMainStepValues(mains)) mains.clear();
  const GraphSpaceMapping map(axes);
  const GLuint list = glGenLists(1);
  if (list == 0) return;
  AxisLists[a] = static_cast<int32_t>(list);
  const double step = s.ScaleStep;
  const double logEnd = s.LogScaleFlg ? std::pow(step, 0.1) : 1.0;
  glNewList(list, GL_COMPILE);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glLineWidth(static_cast<GLfloat>(render.DpiFactor));
  glBegin(GL_LINES);
  auto gridLines = [&](double g, bool frame) {
    double p0[3], p1[3], p2[3];
    p0[a] = p1[a] = p2[a] = g;
    p0[b] = gb;
    p0[c] = otherEnd(c, gc);
    p1[b] = gb;
    p1[c] = gc;
    p2[b] = otherEnd(b, gb);
    p2[c] = gc;
    if (frame || Grid[planeAC]) Line(p0, p1);
    if (frame || Grid[planeAB]) Line(p1, p2);
  };
  for (size_t i = 0; i < mains.size(); ++i) {
    const double x = mains[i];
    const double g = map.MapValue(a, x);
    const bool end = s.LogScaleFlg ? (x < s.ScaleMin * logEnd || x > s.ScaleMax / logEnd)
                                   : (std::fabs(x - s.ScaleMin) < step / 10.0 || std::fabs(x - s.ScaleMax) < step / 10.0);
    glColor3dv(s.ScaleColor);
    gridLines(g, end);
    double edge[3], outer[3];
    edge[a] = g;
    edge[b] = pos[b];
    edge[c] = pos[c];
    for (int k = 0; k < 3; ++k) outer[k] = edge[k] + tick[k];
    Line(outer, edge);
    MarkPoints[a].insert(MarkPoints[a].end(), edge, edge + 3);
    if (s.DrawValueFlg) {
      values.push_back(x);
      ends.insert(ends.end(), outer, outer + 3);
    }
    if (s.DrawSubScaleFlg) {
      const double next = s.LogScaleFlg ? x * step : x + step;
      if (s.CollectSubStepValues(x, next, subs)) {
        glColor3dv(s.ScaleSubColor);
        for (double u : subs) gridLines(map.MapValue(a, u), false);
      }
    }
  }
  glEnd();
  glEndList();
  // The title and unit anchors follow the value ends.
  double mid[3], unit[3];
  mid[a] = (LowCoord[a] + HighCoord[a]) * 0.5;
  unit[a] = HighCoord[a];
  mid[b] = unit[b] = pos[b];
  mid[c] = unit[c] = pos[c];
  for (int k = 0; k < 3; ++k) {
    mid[k] += tick[k];
    unit[k] += tick[k];
  }
  ends.insert(ends.end(), mid, mid + 3);
  ends.insert(ends.end(), unit, unit + 3);
}

void ScaleAxesDraw::BuildAxisLabels(int a, const RenderContext& render, const TextRasterContext& text,
                                    const ViewTransform& camera, const ScaleSetting axes[3],
                                    const std::vector<double>& values, const std::vector<double>& ends,
                                    bool withLabels) {
  const double m = render.DpiFactor;
  const double s = 0.005 / (camera.Scale * 0.01 * m);
  const int n = static_cast<int>(values.size());
  TextLabelArray& array = ValueLabels[a];
  if (withLabels || array.Labels.empty()) {
    array.Template.CopyStyle(axes[a].ValueLabel);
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
  const int shown = std::min(n, array.Count);
  if (shown > 1) {
    TextLabelTexture probe;
    probe.SetDirection(d[0], d[1]);
    double e0[3], e1[3];
    Rotate(camera.RotationMatrix, &ends[0], e0);
    Rotate(camera.RotationMatrix, &ends[3], e1);
    if (probe.Angle > 240.0 && probe.Angle < 300.0 && width * s > std::fabs(e1[0] - e0[0]) * m) {
      SetQuarterTurn(placement);
      std::swap(width, height);
    }
  }
  double titlePlacement[16];
  Matrix4SetIdentity(titlePlacement);
  if (std::fabs(DirPlus[a][0]) < 1e-8 && std::fabs(DirPlus[a][2]) < 1e-8) SetQuarterTurn(titlePlacement);
  const double W = width / 2 + 5 * m, H = height / 2 + 5 * m;
  const double frame[4][3] = {{-W, -H, 0.0}, {W, -H, 0.0}, {W, H, 0.0}, {-W, H, 0.0}};

  const GLuint list = glGenLists(1);
  if (list == 0) return;
  LabelLists[a] = static_cast<int32_t>(list);
  double depth = a == 0 ? -0.5 : (a == 1 ? 0.0 : 0.5);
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
    const bool overlaps = anyDrawn && box[0] < last[2] && last[0] < box[2] && box[1] < last[3] && last[1] < box[3];
    if (!overlaps && label.List >= 0) {
      label.Draw(s);
      std::copy(box, box + 4, last);
      anyDrawn = true;
    }
    depth += 0.005;
  }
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
  Rotate(camera.RotationMatrix, camera.Translation, t);
  glPushMatrix();
  glMultMatrixd(camera.ViewMatrix);
  glScaled(m, m, m);
  glTranslated(t[0], t[1], t[2]);
  for (int32_t list : LabelLists)
    if (list > 0) glCallList(static_cast<GLuint>(list));
  glPopMatrix();
}
