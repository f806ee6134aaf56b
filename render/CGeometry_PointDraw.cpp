#include "CGeometry_PointDraw.h"

#include <GL/gl.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

#include "CGeometry_Draw.h"
#include "ContourScale.h"
#include "EntityPoints.h"
#include "ListMemory.h"
#include "VertexArrayList.h"
#include "cad/CGeometry.h"

void CGeometry_PointDraw::SetPointType(int type) {
  static const int kShape[7] = {0, 1, 1, 3, 3, 2, 2};
  static const int kMode[7] = {0, 1, 2, 1, 2, 1, 2};
  if (type == 0) {
    ColorMode = 0;
  } else if (type >= 1 && type <= 6) {
    Shape = kShape[type];
    ColorMode = kMode[type];
  }
}

int CGeometry_PointDraw::GetPointType() const {
  if (ColorMode != 1 && ColorMode != 2) return 0;
  switch (Shape) {
    case 1: return ColorMode;
    case 3: return ColorMode + 2;
    case 2: return ColorMode + 4;
    default: return 0;
  }
}

void CGeometry_PointDraw::SetBubbleSizeMax(double size) { BubbleSizeMax = size < 1.0 || std::isnan(size) ? 1.0 : size; }

void CGeometry_PointDraw::SetBubbleSubdivNumber(int count) { BubbleSubdivNumber = count < 8 ? 8 : count; }

void CGeometry_PointDraw::SetBubbleTranslucentAlpha(double alpha) {
  if (!(alpha >= 0.00001)) alpha = 0.00001;
  if (alpha > 1.0) alpha = 1.0;
  BubbleTranslucentAlpha = alpha;
}

namespace {

// What the list builders of one entity share: the points mapped once (for
// bubbles, or when they are at hand), else the mapping each fill applies to
// its own points.
struct PointPrep {
  const ModelData* Model = nullptr;
  const ContourScale* Scale = nullptr;
  const DataArray* Current = nullptr;
  const MappedPoints* Points = nullptr;
  const GraphSpaceMapping* Mapping = nullptr;
  size_t Count = 0;
};

// Contour colour of point i; false when it has no scale value.
bool ContourColour(const PointPrep& prep, size_t i, double colour[3]) {
  return prep.Scale && PointContourColour(*prep.Scale, *prep.Model, prep.Current, i, false, colour);
}

// Colour of point i from a colour array (red, green, blue, alpha); only the
// components the array has are read: missing colour components are 0, a
// missing alpha is 1. False for a row the array does not hold.
bool DataColour(const DataArray& a, size_t i, double rgba[4]) {
  const size_t c = a.Components > 0 ? static_cast<size_t>(a.Components) : 0;
  if (c == 0 || i >= static_cast<size_t>(std::max(a.ValueCount, 0)) || (i + 1) * c > a.Values.size()) return false;
  const double* row = &a.Values[i * c];
  for (size_t k = 0; k < 4; ++k) rgba[k] = k < c ? row[k] : (k == 3 ? 1.0 : 0.0);
  return true;
}

}  // namespace

namespace {

// Pixels or circles of [first, end): fixed or contour colours; or, with a
// colour array, the opaque (pass 0) or translucent (pass 1) points. A fixed
// colour is set once in the list's state, other colours per point. Safe on
// any thread.
VertexArrays FillPoints(const CGeometry_PointDraw& draw, const PointPrep& prep, size_t first, size_t end,
                        const DataArray* colours, int pass) {
  const bool fixed = draw.ColorMode == 1;
  VertexArrays out(GL_POINTS, false, 0, fixed ? 0 : (pass == 1 ? 4 : 3));
  end = std::min(end, prep.Count);
  first = std::min(first, end);
  // The graph-space points and in-box flags of [first, end), from index first.
  std::vector<double> ownMapped;
  std::vector<uint8_t> ownInside;
  const double* mapped = nullptr;
  const uint8_t* inside = nullptr;
  if (prep.Points) {
    mapped = prep.Points->Mapped.data() + first * 3;
    inside = prep.Points->Inside.data() + first;
  } else {
    ownMapped.resize((end - first) * 3);
    ownInside.resize(end - first);
    if (end > first)
      prep.Mapping->Map(&prep.Model->Points.Points[first * 3], ownMapped.data(), end - first, ownInside.data());
    mapped = ownMapped.data();
    inside = ownInside.data();
  }
  out.Reserve(end - first);
  for (size_t i = first; i < end; ++i) {
    if (!inside[i - first]) continue;
    double colour[4] = {draw.PointColor[0], draw.PointColor[1], draw.PointColor[2], 1.0};
    if (colours) {
      if (!fixed && !DataColour(*colours, i, colour)) continue;
      const bool opaque = colour[3] > 0.999;
      if (opaque != (pass == 0)) continue;
    } else {
      if (draw.ColorMode == 2 && !ContourColour(prep, i, colour)) continue;
    }
    if (!fixed) {
      if (pass == 1)
        out.Color(colour[0], colour[1], colour[2], colour[3]);
      else
        out.Color(colour[0], colour[1], colour[2]);
    }
    out.Vertex(mapped + (i - first) * 3);
  }
  return out;
}

// The list of filled points; none when it got no point.
void CompilePointList(CGeometry_PointDraw& draw, const VertexArrays& points, bool circle, double pointSize,
                      int pass) {
  if (points.Count() == 0) return;
  const GLuint list = pass == 1 ? draw.NewSubList() : draw.NewList();
  if (list == 0) return;
  const bool fixed = draw.ColorMode == 1;
  draw.CompileArrayList(
      list, points,
      [&] {
        glPointSize(static_cast<GLfloat>(pointSize));
        if (circle) glEnable(GL_POINT_SMOOTH);
        if (pass == 1) {
          glDepthMask(GL_FALSE);
          glEnable(GL_BLEND);
          glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
        if (fixed) {
          if (pass == 1)
            glColor4d(draw.PointColor[0], draw.PointColor[1], draw.PointColor[2], 1.0);
          else
            glColor3d(draw.PointColor[0], draw.PointColor[1], draw.PointColor[2]);
        }
      },
      [&] {
        if (pass == 1) {
          glDisable(GL_BLEND);
          glDepthMask(GL_TRUE);
        }
        if (circle) glDisable(GL_POINT_SMOOTH);
      });
}

// Unit-sphere table of one bubble: per vertex (ring a, longitude b) the
// position factors and the unnormalised normal factors, made once per list.
struct BubbleTable {
  int M = 0;
  std::vector<double> CosT, SinT, CosP, SinP;  // a = 0..m, b = 0..m
  explicit BubbleTable(int m) : M(m), CosT(m + 1), SinT(m + 1), CosP(m + 1), SinP(m + 1) {
    const double dt = M_PI / m, dp = 2.0 * M_PI / m;
    for (int a = 0; a <= m; ++a) {
      const double t = a * dt + M_PI / 2.0;
      CosT[a] = std::cos(t);
      SinT[a] = std::sin(t);
      const double p = a * dp;
      CosP[a] = std::cos(p);
      SinP[a] = std::sin(p);
    }
  }
};

void BubbleVertex(const BubbleTable& tab, int a, int b, const double r[3], const double c[3]) {
  const double ct = tab.CosT[a], st = tab.SinT[a], cp = tab.CosP[b], sp = tab.SinP[b];
  double n[3] = {r[1] * r[2] * cp * ct * ct, r[0] * r[2] * sp * ct * ct, r[0] * r[1] * st * ct};
  const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (len != 0.0)
    for (double& c : n) c /= len;
  if (a == 0)
    for (double& c : n) c = -c;
  glNormal3dv(n);
  glVertex3d(c[0] + r[0] * cp * ct, c[1] + r[1] * sp * ct, c[2] + r[2] * st);
}


// Bubbles of [first, end). Returns the number drawn; a list that got no
// bubble is deleted again.
size_t BuildBubbleList(CGeometry_PointDraw& draw, const PointPrep& prep, size_t first, size_t end,
                       const GraphDrawState& state, const BubbleTable& tab) {
  const bool translucent = draw.BubbleTranslucentFlg;
  const GLuint list = translucent ? draw.NewSubList() : draw.NewList();
  if (list == 0) return 0;
  const ContourScale* scale = prep.Scale;
  const DataArray* current = prep.Current;
  const bool multi = current && current->Components > 1;
  // Value range.
  double lo = 0.0, hi = 0.0;
  bool haveRange = false;
  if (multi) {
    lo = current->MagnitudeMin;
    hi = current->MagnitudeMax;
    haveRange = true;
  } else if (scale) {
    const int slot = ScaleDataTypeIndex(scale->ScaleDataType);
    lo = scale->ScaleMin[slot];
    hi = scale->ScaleMax[slot];
    haveRange = true;
  }
  auto valid = [](double a, double b) { return !(b - a < DBL_MIN) && !(a - b > DBL_MIN) && std::isfinite(b - a); };
  const bool valueRange = haveRange && valid(lo, hi);
  const double rmin = draw.BubbleSizeMin * 0.02 / 100.0;
  const double rmax = draw.BubbleSizeMax * 0.02 / 100.0;
  const bool radiusRange = valid(rmin, rmax);
  const bool anyLog = state.AnyLogAxis();
  const bool dataRadii = draw.BubbleRadiusType != 0 && current && current->Kind == kArrayTwoValues && !anyLog;
  const double mapScale[3] = {state.Axes[0].MapScale, state.Axes[1].MapScale, state.Axes[2].MapScale};
  const size_t comps = current && current->Components > 0 ? static_cast<size_t>(current->Components) : 0;

  glNewList(list, GL_COMPILE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1, 1);
  if (translucent) {
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  } else {
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_NORMALIZE);
    // The material of every bubble but its diffuse colour, which follows
    // the current colour, so that the list holds no material call per bubble.
    const GLfloat specular[4] = {0.9f, 0.9f, 0.9f, 1.0f};
    const GLfloat ambient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 50.0f);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
  }
  const int m = tab.M;
  size_t drawn = 0;
  for (size_t i = first; i < end && i < prep.Count; ++i) {
    if (!prep.Points->Inside[i]) continue;
    double v = 0.0;
    if (scale) {
      if (!scale->GetPointScaleValue(static_cast<int>(i), *prep.Model, current, v)) continue;
    } else if (draw.ColorMode == 2) {
      continue;
    }
    double t = v;
    if (multi) {
      t = 0.0;
      if (static_cast<int64_t>(i) < current->ValueCount && (i + 1) * comps <= current->Values.size() &&
          (current->Kind == kArrayTwoValues ||
           ((current->Kind == kArrayVector || current->Kind == kArrayVectorValue) && comps >= 3)))
        t = current->GetMagnitude(static_cast<int>(i));
    }
    if (valueRange) t = std::clamp(t, lo, hi);
    double r[3];
    if (dataRadii) {
      for (int k = 0; k < 3; ++k) r[k] = t * mapScale[k];
    } else {
      const double f = valueRange ? (t - lo) / (hi - lo) : 1.0;
      const double radius = radiusRange ? rmin + f * (rmax - rmin) : std::min(rmin, rmax);
      r[0] = r[1] = r[2] = radius;
    }
    if (!(r[0] >= 1e-6 && r[1] >= 1e-6 && r[2] >= 1e-6)) continue;
    double colour[3] = {draw.BubbleColor[0], draw.BubbleColor[1], draw.BubbleColor[2]};
    if (draw.ColorMode == 2 && !ContourColour(prep, i, colour)) continue;
    if (translucent)
      glColor4d(colour[0], colour[1], colour[2], draw.BubbleTranslucentAlpha);
    else
      glColor3d(colour[0], colour[1], colour[2]);
    const double* g = prep.Points->At(i);
    // Each strip (i, j), (i, j+1), (i+1, j), (i+1, j+1) is one quadrilateral.
    glBegin(GL_QUADS);
    for (int a = 0; a < m; ++a)
      for (int b = 0; b < m; ++b) {
        BubbleVertex(tab, a, b, r, g);
        BubbleVertex(tab, a, b + 1, r, g);
        BubbleVertex(tab, a + 1, b + 1, r, g);
        BubbleVertex(tab, a + 1, b, r, g);
      }
    glEnd();
    ++drawn;
  }
  if (translucent) {
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  } else {
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_NORMALIZE);
    glDisable(GL_LIGHT0);
    glDisable(GL_LIGHTING);
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glEndList();
  if (drawn == 0) {
    if (translucent)
      draw.PopSubList();
    else
      draw.PopList();
  }
  return drawn;
}

}  // namespace

void CGeometry_PointDraw::BuildLists(const CGeometry& entity, const RenderContext& context,
                                     const GraphDrawState& state, const ContourScale* scale,
                                     const PointMapping* mapping) {
  if (ColorMode != 1 && ColorMode != 2) return;
  const GraphSpaceMapping graphMapping = state.Mapping();
  int shape = Shape;
  if (shape == 3 && BubbleRadiusType == 1 && !state.SameDataScaleFlg &&
      (graphMapping.IsFlat(0) || graphMapping.IsFlat(1) || graphMapping.IsFlat(2)))
    return;
  const ModelData& model = entity.Model;
  PointPrep prep;
  prep.Model = &model;
  prep.Scale = scale;
  prep.Count = static_cast<size_t>(std::max(model.PointCount(), 0));
  const size_t n = prep.Count;
  if (n == 0) return;
  prep.Current = model.GetCurrentDataArray();
  const DataArray* colours = nullptr;
  if (prep.Current) {
    const DataArray& a = *prep.Current;
    if (a.Kind == kArrayElementValue && scale && scale->ScaleDataType > 2 && ColorMode == 2) {
      if (static_cast<size_t>(a.ValueCount) != n || model.Elements.size() != n) return;
      for (const ElementRecord& e : model.Elements)
        if (e.Type != kElementPoint) return;
    } else if (a.Kind == kArrayColour) {
      colours = &a;
    }
  }
  size_t lists = n / kPointChunkLimit + 1;
  if (shape == 3) {
    if (n > kBubbleLimit)
      shape = 2;
    else
      lists *= static_cast<size_t>(DrawnSubdivisions(BubbleSubdivNumber)) * 2;
  }
  if (shape == 3 && !colours) {
    // Four vertices per quadrilateral, m x m of them per bubble.
    const uint64_t m = static_cast<uint64_t>(DrawnSubdivisions(BubbleSubdivNumber));
    ReserveListMemory(SaturatingProduct(n, SaturatingProduct(m * m, 4)));
  }
  // Bubbles take the points mapped whole; pixels and circles map their own
  // share in the fills unless the points are mapped already.
  MappedPoints own;
  prep.Mapping = &graphMapping;
  const bool bubbles = shape == 3 && !colours;
  if (mapping && (bubbles || mapping->Made())) {
    prep.Points = &mapping->Get();
  } else if (bubbles) {
    own.Map(model, graphMapping);
    prep.Points = &own;
  }
  if (prep.Points && prep.Points->Count != n) return;

  const double share = static_cast<double>(n) / static_cast<double>(lists);
  const double pointSize = PointSize * context.DpiFactor;
  std::unique_ptr<BubbleTable> table;
  if (shape == 3) table = std::make_unique<BubbleTable>(DrawnSubdivisions(BubbleSubdivNumber));
  auto range = [&](size_t k) {
    const size_t first = static_cast<size_t>(static_cast<double>(k) * share);
    const size_t last = k + 1 == lists ? n : static_cast<size_t>(static_cast<double>(k + 1) * share);
    return std::make_pair(first, last);
  };
  if (shape == 3) {
    for (size_t k = 0; k < lists; ++k) {
      const auto [first, last] = range(k);
      if (first < n && !colours) BuildBubbleList(*this, prep, first, last, state, *table);
    }
    return;
  }
  // With a colour array each range gives an opaque and a translucent list.
  const bool circle = shape == 2;
  const size_t passes = colours ? 2 : 1;
  FillAndCompileInOrder(
      lists * passes,
      [&](size_t item) {
        const auto [first, last] = range(item / passes);
        return FillPoints(*this, prep, first, last, colours, static_cast<int>(item % passes));
      },
      [&](size_t item, const VertexArrays& points) {
        CompilePointList(*this, points, circle, pointSize, static_cast<int>(item % passes));
      });
}
