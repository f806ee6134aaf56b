// The model export's solid glyphs: point markers (cubes, spheres, bubbles),
// vector arrows (a shaft closed by a disk, and a cone head) and the axis
// triad beside the model, built from the glyph primitives and moved into
// place.
#include <algorithm>
#include <cmath>

#include "ModelMeshBuilder.h"
#include "cad/CGeometry.h"
#include "render/AxisTriad.h"
#include "render/CGeometry_Draw.h"
#include "render/ContourScale.h"
#include "render/ListMemory.h"
#include "render/MeshPrimitives.h"
#include "util/MatrixRoutines.h"

namespace {

// The point's slot (-1: no glyph): with contour colouring by its value, which
// must exist, else slot 0.
int PointSlot(int point, const ModelData& model, bool contour, const ModelBuildContext& context,
              const std::vector<ModelMeshPart>& slots, double* normalised = nullptr) {
  int slot = 0;
  if (contour) {
    double v = 0.0;
    if (!context.Scale.GetPointScaleValue(point, model, model.GetCurrentDataArray(), v)) return -1;
    // 0 at CurrentMin and 1 one CurrentWidth above it: with a minimum of 10 and a width of 40, the
    // value 20 gives 0.25. It is handed out unclamped, so that BuildArrows can tell a value
    // outside the range from one at its edge.
    const double t = (v - context.Scale.CurrentMin) / context.Scale.CurrentWidth;
    if (normalised) *normalised = t;
    // The upper bound is ColorCount and not one less, because MakeColorParts adds a slot after the
    // last colour for values above the range.
    slot = std::clamp(context.Scale.ValueToColorIndex(t), 0, static_cast<int>(context.Scale.ColorCount));
  }
  // Covers a slot list shorter than the colour index, so callers may index `slots` with any result
  // that is not negative.
  return slot < static_cast<int>(slots.size()) ? slot : -1;
}

// The glyph mesh moved by m into the slot; normals turned with it when given.
void PlaceGlyph(ModelMeshPart& part, MeshVertices vertices, const MeshTriangles& triangles, MeshVertices* normals,
                const double m[16], const ModelBuildContext& context) {
  // `vertices` is this call's own copy, so a caller can place the same mesh again from the origin.
  // `normals` is turned in place and has to be a copy if the caller needs it later.
  TransformPoints(vertices, m);
  if (normals) TransformDirections(*normals, m);
  AppendMeshToPart(part, vertices, triangles, normals, context.Budget);
}

void BuildPointMarkers(int shape, std::vector<ModelMeshPart>& slots, const CGeometry_PointDraw& points,
                       const ModelData& model, const ModelBuildContext& context, bool contour) {
  // The edge of the cube or the diameter of the sphere: a PointSize of 5 gives 0.02. One mesh
  // built at the origin serves all points, as every marker has the same size.
  const double e = points.PointSize * 0.004;
  MeshVertices vertices, normals;
  MeshTriangles triangles;
  if (shape == 2)
    BuildEllipsoidMesh(12, vertices, triangles, normals, e / 2, e / 2, e / 2);
  else
    BuildBoxMesh(vertices, triangles, e, e, e);
  if (!(e > 0.0)) return;  // no size: no glyph (and no zero normals)
  for (int32_t i = 0; i < model.PointCount(); ++i) {
    double p[3];
    // Left out before a slot is sought, so a point that does not map to numbers adds no
    // coordinates to the file.
    if (!context.MapPoint(model.Points.Point(i), p) || !IsFinitePoint(p)) continue;
    const int slot = PointSlot(i, model, contour, context, slots);
    if (slot < 0) continue;
    double m[16];
    MakeTranslation(m, p);
    // A fresh copy for each marker, because PlaceGlyph turns normals in place. The box mesh comes
    // without normals, so null is passed for it.
    MeshVertices n = normals;
    PlaceGlyph(slots[static_cast<size_t>(slot)], vertices, triangles, shape == 2 ? &n : nullptr, m, context);
  }
}

void BuildBubbles(std::vector<ModelMeshPart>& slots, const CGeometry_PointDraw& points, const ModelData& model,
                  const ModelBuildContext& context, bool contour) {
  const ContourScale& scale = context.Scale;
  const DataArray* current = model.GetCurrentDataArray();
  // Data with several components is sized by its magnitude and takes the range from the array;
  // single values take it from the scale, at the entry for the scale's data type.
  const bool multi = current && current->Components > 1;
  double lo, hi;
  if (multi) {
    lo = current->MagnitudeMin, hi = current->MagnitudeMax;
  } else {
    const int slot = ScaleDataTypeIndex(scale.ScaleDataType);
    lo = scale.ScaleMin[slot], hi = scale.ScaleMax[slot];
  }
  // The sizes are percentages of 0.02: a setting of 50 gives a radius of 0.01.
  const double rMin = points.BubbleSizeMin * 0.02 / 100, rMax = points.BubbleSizeMax * 0.02 / 100;
  // A range must be at least kTiny wide before anything is divided by it. A limit that is no
  // number fails the comparisons and counts as no range.
  const bool valueRange = hi - lo >= kTiny && hi + kTiny >= lo;
  const bool sizeRange = rMax - rMin >= kTiny && rMax + kTiny >= rMin;
  // In this mode the value itself is the radius, stretched by each axis's own scale. That needs
  // one factor per axis, which a logarithmic axis does not have.
  const bool followAxes = points.BubbleRadiusType != 0 && current && current->Kind == kArrayTwoValues && !context.State.AnyLogAxis();
  for (int32_t i = 0; i < model.PointCount(); ++i) {
    double p[3];
    if (!context.MapPoint(model.Points.Point(i), p) || !IsFinitePoint(p)) continue;
    double g = 0.0;
    // The point must have a scale value even when the magnitude replaces it just below.
    if (!scale.GetPointScaleValue(i, model, current, g)) continue;
    if (multi) {
      // The array may hold fewer rows than there are points; those past its end get no bubble.
      if (i >= current->ValueCount) continue;
      g = current->GetMagnitude(i);
    }
    if (valueRange) g = std::clamp(g, lo, hi);
    double radii[3];
    if (followAxes) {
      // The bubble becomes an ellipsoid: with axis scales 0.1, 0.5 and 0.5 the value 2 gives the
      // radii 0.2, 1 and 1.
      for (int k = 0; k < 3; ++k) radii[k] = g * context.Map.GetAxis(k).Scale;
    } else {
      // With the range 0 to 10 the value 2.5 gives f = 0.25, and radii from 0.01 to 0.02 then give
      // 0.0125. Without a value range every bubble gets the largest radius; without a size range,
      // the smaller of the two settings.
      const double f = valueRange ? (g - lo) / (hi - lo) : 1.0;
      const double r = sizeRange ? rMin + (rMax - rMin) * f : std::min(rMin, rMax);
      radii[0] = radii[1] = radii[2] = r;
    }
    // A bubble without a size (or a value that is no number) is nothing to see.
    if (!(std::fabs(radii[0]) > 0.0 && std::fabs(radii[1]) > 0.0 && std::fabs(radii[2]) > 0.0) || !IsFinitePoint(radii))
      continue;
    const int slot = PointSlot(i, model, contour, context, slots);
    if (slot < 0) continue;
    MeshVertices vertices, normals;
    MeshTriangles triangles;
    // The mesh is built anew for each point since the radii differ, unlike the shared mesh of
    // BuildPointMarkers.
    BuildEllipsoidMesh(DrawnSubdivisions(points.BubbleSubdivNumber), vertices, triangles, normals, radii[0], radii[1],
                       radii[2]);
    double m[16];
    MakeTranslation(m, p);
    PlaceGlyph(slots[static_cast<size_t>(slot)], vertices, triangles, &normals, m, context);
  }
}

// The rule for head sizes, worked out once per mesh by MakeArrowHead and evaluated for each arrow
// by At. While Made is false At gives zero for both sizes, which BuildArrow takes as "no head".
struct ArrowHead {
  bool Made = false;
  double Length = 0.0;  // for q = 1, or the fixed length
  double MinLength = 0.0;
  double RadiusRatio = 0.0;  // radius / length when linked with the length
  double Radius = 0.0;
  bool Linked = false;
  // Head length and radius for the point's q.
  void At(double q, double& h, double& r) const {
    if (!Made) {
      h = r = 0.0;
    } else if (!Linked) {
      h = Length, r = Radius;
    } else {
      // q = 0 gives MinLength and q = 1 gives Length: between 0.01 and 0.05, q = 0.5 gives 0.03.
      // The radius follows the length, so the head keeps its shape at every size.
      h = MinLength + (Length - MinLength) * q;
      r = h * RadiusRatio;
    }
  }
};

ArrowHead MakeArrowHead(const CGeometry_VectorDraw& v) {
  ArrowHead head;
  // This is the tangent of half the angle, not an angle: 90 degrees gives 1, and a head of length
  // 0.1 then has the radius 0.05.
  const double halfAngle = std::tan(v.ArrowAngle * M_PI * 0.5 / 180.0);
  if (!v.ArrowSizeLinkedWithLengthFlg) {
    if (v.ArrowSize <= 0.001) return head;
    head.Made = true;
    head.Length = v.ArrowSize * 0.15 / 100;
    head.Radius = halfAngle * head.Length * 0.5;
    return head;
  }
  // Refuses a reversed or empty range and a maximum that is not clearly positive, so head.Length
  // is above zero when the ratio below divides by it. A minimum just under zero passes and counts
  // as 0.
  if (v.ArrowSizeLinkedSizeMin <= -0.001 || v.ArrowSizeLinkedSizeMax <= 0.001 ||
      v.ArrowSizeLinkedSizeMax <= v.ArrowSizeLinkedSizeMin)
    return head;
  head.Made = head.Linked = true;
  head.MinLength = v.ArrowSizeLinkedSizeMin <= kTiny ? 0.0 : v.ArrowSizeLinkedSizeMin * 0.15 / 100;
  head.Length = v.ArrowSizeLinkedSizeMax * 0.15 / 100;
  const double radius = halfAngle * head.Length * 0.5;
  head.RadiusRatio = radius / head.Length;
  return head;
}

// Arrow at p along the unit direction dir, of length l, head h x r.
void BuildArrow(ModelMeshPart& part, const double p[3], const double dir[3], double l, double h, double r,
                const CGeometry_VectorDraw& settings, const ModelBuildContext& context) {
  MeshVertices vertices, normals;
  MeshTriangles triangles, normalIndices;
  // The share of the arrow that lies before the point: 0 puts its tail on the point, 0.5 its
  // middle and 1 its tip.
  const double shift = settings.DrawPositionType == 1 ? 0.5 : settings.DrawPositionType == 2 ? 1.0 : 0.0;
  double m[16];
  // The head takes up the whole arrow, so there is no shaft: the cone stands alone and is shifted
  // by its own length. With l = 0.02 and h = 0.03 the result is 0.03 long. Without a head nothing
  // is drawn.
  if (l < kTiny || l - h < kTiny) {
    if (!(h > 0.0)) return;
    const double base[3] = {p[0] - dir[0] * h * shift, p[1] - dir[1] * h * shift, p[2] - dir[2] * h * shift};
    BuildConeMesh(vertices, triangles, normals, normalIndices, r, h);
    MakeDirectionFrame(m, base, dir);
    PlaceGlyph(part, vertices, triangles, nullptr, m, context);
    return;
  }
  const double foot[3] = {p[0] - dir[0] * l * shift, p[1] - dir[1] * l * shift, p[2] - dir[2] * l * shift};
  const double rs = settings.Width * 0.0025;
  MakeDirectionFrame(m, foot, dir);
  // The shaft stops at l - h, where the cone starts, so that the whole arrow measures l.
  BuildCylinderMesh(vertices, triangles, normals, normalIndices, rs, l - h);
  PlaceGlyph(part, vertices, triangles, nullptr, m, context);
  vertices.clear(), triangles.clear(), normals.clear(), normalIndices.clear();
  // Closes the open tail end of the shaft. It reuses `m`, which still holds the frame at the foot.
  BuildDiskMesh(vertices, triangles, normals, normalIndices, rs);
  PlaceGlyph(part, vertices, triangles, nullptr, m, context);
  if (!(h > 0.0)) return;
  vertices.clear(), triangles.clear(), normals.clear(), normalIndices.clear();
  // Where shaft and cone meet, not the arrow's point; that lies h further along `dir`.
  const double tip[3] = {foot[0] + dir[0] * (l - h), foot[1] + dir[1] * (l - h), foot[2] + dir[2] * (l - h)};
  BuildConeMesh(vertices, triangles, normals, normalIndices, r, h);
  MakeDirectionFrame(m, tip, dir);
  PlaceGlyph(part, vertices, triangles, nullptr, m, context);
}

void BuildArrows(std::vector<ModelMeshPart>& slots, const CGeometry& mesh, const CGeometry_VectorDraw& settings,
                 const ModelBuildContext& context, bool contour, bool inScale) {
  const ModelData& model = mesh.Model;
  const DataArray* current = model.GetCurrentDataArray();
  const ArrowHead head = MakeArrowHead(settings);
  const int rows = std::min(model.PointCount(), current->ValueCount);
  // Three components are read per row below, so the array must have them and hold all its rows.
  if (current->Components < 3 ||
      current->Values.size() < static_cast<size_t>(rows) * static_cast<size_t>(current->Components))
    return;
  for (int32_t i = 0; i < rows; ++i) {
    double p[3];
    if (!context.MapPoint(model.Points.Point(i), p) || !IsFinitePoint(p)) continue;
    const double m = current->GetMagnitude(i);
    // Written as a negated comparison so that a magnitude that is no number is skipped together
    // with the zero vectors, which have no direction.
    if (!(m >= kTiny)) continue;
    double t = 0.0;
    const int slot = PointSlot(i, model, contour, context, slots, &t);
    if (slot < 0) continue;
    // With over-cut on, values outside the scale get no arrow; with it off, PointSlot has already
    // given them an end colour. Without contour colouring `t` stays 0 and is not looked at.
    if (contour && context.Scale.ScaleOverCutFlg && (t < -kTiny || t > 1.0)) continue;
    const double* c = &current->Values[static_cast<size_t>(i) * static_cast<size_t>(current->Components)];
    double dir[3], l, h, r;
    if (!inScale) {
      dir[0] = c[0], dir[1] = c[1], dir[2] = c[2];
      NormalizeVector(dir);
      // Only the direction is turned on a reversed axis, so the length is unaffected.
      for (int k = 0; k < 3; ++k)
        if (context.State.Axes[k].ReverseFlg) dir[k] = -dir[k];
      double q = 1.0, length;
      // A minimum above the maximum selects one fixed length, SizeMin. Otherwise the sizes are
      // percentages: 20 to 100 with q = 0.5 gives 0.6, and l becomes 0.09.
      if (settings.SizeMin <= settings.SizeMax) {
        const double w = current->MagnitudeMax - current->MagnitudeMin;
        if (std::fabs(w) >= kTiny) {
          q = (m - current->MagnitudeMin) / w;
          length = settings.SizeMin * 0.01 + (settings.SizeMax - settings.SizeMin) * 0.01 * q;
        } else {
          // All magnitudes are equal, so there is nothing to interpolate: q stays 1 and arrow and
          // linked head get their full size.
          length = settings.SizeMax * 0.01;
        }
      } else {
        length = settings.SizeMin * 0.01;
      }
      l = 0.15 * length * std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
      head.At(q, h, r);
    } else {
      // Here q is the share of the greatest magnitude, not the place between smallest and
      // greatest: 5 out of 10 gives 0.5 whatever the minimum.
      head.At(m / current->MagnitudeMax, h, r);
      // The vector is scaled like the coordinates, so its length in the model comes out of the
      // normalisation below. A flat axis adds nothing unless all axes share the data scale.
      for (int k = 0; k < 3; ++k)
        dir[k] = context.Map.IsFlat(k) && !context.State.SameDataScaleFlg
                     ? 0.0
                     : c[k] * context.Map.GetAxis(k).Scale * settings.SizeScaleRate;
      l = NormalizeVector(dir);
      if (!(l >= kTiny)) continue;  // no direction to point the head along
    }
    // Last check before the mesh is built; it also catches a quotient from a MagnitudeMax of zero.
    if (!IsFinitePoint(dir) || !std::isfinite(l) || !std::isfinite(h) || !std::isfinite(r)) continue;
    BuildArrow(slots[static_cast<size_t>(slot)], p, dir, l, h, r, settings, context);
  }
}

}  // namespace

void BuildPointGlyphs(std::vector<ModelMeshPart>& out, const CGeometry& mesh, const CGeometry_Draw& draw,
                      const ModelBuildContext& context) {
  const CGeometry_PointDraw& points = draw.PointDraw;
  if (points.ColorMode == 0) return;
  const bool contour = points.ColorMode == 2;
  // Bubbles whose radii follow the axis scales are not drawn with a flat axis, unless all axes
  // share one data scale.
  if (points.Shape == 3 && points.BubbleRadiusType == 1 && !context.State.SameDataScaleFlg &&
      context.State.FlatAxisCount >= 1)
    return;
  const ModelData& model = mesh.Model;
  const DataArray* current = model.GetCurrentDataArray();
  // Element values are looked up by point number here, which fits only when points and elements
  // are equal in number and every element is a single point.
  if (current && current->Kind == kArrayElementValue && UsesElementData(mesh, context.Scale) && contour) {
    if (model.PointCount() != current->ValueCount || model.PointCount() != model.ElementCount()) return;
    for (const ElementRecord& e : model.Elements)
      if (e.Type != kElementPoint) return;
  }
  if (current && current->Kind == kArrayColour) return;
  std::vector<ModelMeshPart> slots;
  if (points.Shape == 3) {
    const double alpha = points.BubbleTranslucentFlg ? points.BubbleTranslucentAlpha : 1.0;
    slots = MakeColorParts(contour, points.BubbleColor, context.Scale, alpha);
    BuildBubbles(slots, points, model, context, contour);
  } else {
    slots = MakeColorParts(contour, points.PointColor, context.Scale, 1.0);
    BuildPointMarkers(points.Shape, slots, points, model, context, contour);
  }
  AppendFilledGlyphParts(out, slots);
}

void BuildVectorArrows(std::vector<ModelMeshPart>& out, const CGeometry& mesh, const CGeometry_Draw& draw,
                       const ModelBuildContext& context) {
  const CGeometry_VectorDraw& settings = draw.VectorDraw;
  const DataArray* current = mesh.Model.GetCurrentDataArray();
  if (settings.VectorType == 0 || !current || (current->Kind != kArrayVector && current->Kind != kArrayVectorValue)) return;
  const bool contour = settings.VectorType == 2;
  std::vector<ModelMeshPart> slots = MakeColorParts(contour, settings.VectorColor, context.Scale, 1.0);
  // Arrows in data scale need linear axes; with any logarithmic axis the arrows fall back to the
  // sizes from the settings.
  const bool inScale = !(context.State.AnyLogAxis() || settings.VectorSizeType == 0);
  BuildArrows(slots, mesh, settings, context, contour, inScale);
  AppendFilledGlyphParts(out, slots);
}

void BuildAxisTriadParts(const ModelExportSettings& settings, const ModelExportScene& scene,
                         std::vector<ModelMeshPart>& out, const double box[6]) {
  // The triad's unit of length: an average extent of 2 and an AxisSize of 0.5 give d = 1. All
  // measures below are fractions of it, so the triad grows with the model.
  const double d = ModelMeshBuilderSteps::AverageExtent(box) * settings.AxisSize;
  const double origin[3] = {(box[1] - box[0]) / 2 * settings.AxisPosition[0],
                            (box[3] - box[2]) / 2 * settings.AxisPosition[1],
                            (box[5] - box[4]) / 2 * settings.AxisPosition[2]};
  const double s = 0.012 * d;
  const double b = 0.015 * d + 1.75 * 0.012 * d;
  // Places the letter just short of the arrow's end: shaft 0.175 d and head 0.0525 d less 0.0144 d
  // make 0.2131 d along the axis. `b` moves it 0.036 d to the side, clear of the cone's radius of
  // 0.015 d.
  const double along = 0.175 * d + 0.0525 * d - 1.2 * 0.012 * d;
  static const double kBlack[3] = {0.0, 0.0, 0.0};
  static const double kRed[3] = {1.0, 0.0, 0.0}, kGreen[3] = {0.0, 1.0, 0.0}, kBlue[3] = {0.0, 0.0, 1.0};
  const AxisTriad* triad = scene.Axis;
  const double* colors[3] = {triad ? triad->ColorX : kRed, triad ? triad->ColorY : kGreen,
                             triad ? triad->ColorZ : kBlue};
  // Letter strokes (pairs of ends) in the letter's own frame.
  const std::vector<std::vector<double>> strokes = {
      {s, 0, s, -s, 0, -s, s, 0, -s, -s, 0, s},
      {0, 0, 0, 0, -s, s, 0, 0, 0, 0, s, s, 0, 0, 0, 0, 0, -s},
      {-s, 0, s, s, 0, s, s, 0, s, -s, 0, -s, -s, 0, -s, s, 0, -s}};
  for (int axis = 0; axis < 3; ++axis) {
    const bool reversed = scene.State.Axes && scene.State.Axes[axis].ReverseFlg;
    const double a = reversed ? -along : along;
    const double offset[3][3] = {{a, 0, b}, {0, a, b}, {b, 0, a}};
    ModelMeshPart letter;
    for (int c = 0; c < 3; ++c) letter.BaseColor[c] = static_cast<float>(kBlack[c]);
    const std::vector<double>& ends = strokes[static_cast<size_t>(axis)];
    // Three numbers make a point and each point is used once, so the indices simply count up: the
    // 12 numbers of the first letter give 4 points and 2 strokes, the 18 of the others 3 strokes.
    for (size_t k = 0; k + 2 < ends.size(); k += 3) {
      for (int c = 0; c < 3; ++c)
        letter.Positions.push_back(static_cast<float>(ends[k + static_cast<size_t>(c)] + origin[c] + offset[axis][c]));
      letter.LineIndices.push_back(static_cast<uint32_t>(k / 3));
    }
    // ModelMeshBuilder calls this after the tube pass, so the letters stay plain lines.
    out.push_back(std::move(letter));

    // The arrow along the axis: quarter turns of +z about +Y or +X.
    ModelMeshPart arrow;
    for (int c = 0; c < 3; ++c) arrow.BaseColor[c] = static_cast<float>(colors[axis][c]);
    double dir[3] = {0.0, 0.0, 0.0};
    dir[axis] = reversed ? -1.0 : 1.0;
    MeshVertices vertices, normals;
    MeshTriangles triangles, normalIndices;
    double m[16];
    MakeDirectionFrame(m, origin, dir);
    BuildDiskMesh(vertices, triangles, normals, normalIndices, 0.004 * d);
    TransformPoints(vertices, m);
    AppendMeshToPart(arrow, vertices, triangles, nullptr, nullptr);
    vertices.clear(), triangles.clear(), normals.clear(), normalIndices.clear();
    // Disk and shaft share the frame at the origin; the cone needs a second one, moved to the end
    // of the shaft.
    BuildCylinderMesh(vertices, triangles, normals, normalIndices, 0.004 * d, 0.175 * d);
    TransformPoints(vertices, m);
    AppendMeshToPart(arrow, vertices, triangles, nullptr, nullptr);
    vertices.clear(), triangles.clear(), normals.clear(), normalIndices.clear();
    const double tip[3] = {origin[0] + dir[0] * 0.175 * d, origin[1] + dir[1] * 0.175 * d,
                           origin[2] + dir[2] * 0.175 * d};
    BuildConeMesh(vertices, triangles, normals, normalIndices, 0.015 * d, 0.0525 * d);
    MakeDirectionFrame(m, tip, dir);
    TransformPoints(vertices, m);
    AppendMeshToPart(arrow, vertices, triangles, nullptr, nullptr);
    out.push_back(std::move(arrow));
  }
}
