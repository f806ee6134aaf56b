// The model export's surfaces and lines, the walk over the data sets and the
// tube pass.
#include "ModelMeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <new>

#include "cad/CGeometry.h"
#include "files/GroupList.h"
#include "import/CShapeData.h"
#include "render/CGeometry_Draw.h"
#include "render/ContourLegend.h"
#include "render/ContourScale.h"
#include "render/MeshPrimitives.h"
#include "util/ImagePixelBuffer.h"
#include "util/MatrixRoutines.h"
#include "util/WorkerThreads.h"

namespace {

// What the 32-bit length fields of a glTF binary file can describe.
constexpr uint64_t kMaxModelBytes = 0xFFFFFFFFull;

// Adds to a running total that all builders of one export share, and throws when it passes the
// limit; ModelMeshBuilder turns that into a failure status. A null budget switches the counting
// off.
void Charge(uint64_t* budget, uint64_t bytes) {
  if (!budget) return;
  *budget += bytes;
  if (*budget > kMaxModelBytes) throw ModelTooLargeError();
}

void PushVertex(ModelMeshPart& part, const double p[3]) {
  part.Positions.push_back(static_cast<float>(p[0]));
  part.Positions.push_back(static_cast<float>(p[1]));
  part.Positions.push_back(static_cast<float>(p[2]));
}

// A mapped segment into a slot; one with an end that is not a number is left
// out, so that no such coordinate reaches the file.
void AddSegment(std::vector<ModelMeshPart>& slots, int slot, const double a[3], const double b[3],
                const ModelBuildContext& context) {
  if (slot < 0 || slot >= static_cast<int>(slots.size())) return;
  double ma[3], mb[3];
  context.MapPoint(a, ma);
  context.MapPoint(b, mb);
  if (!IsFinitePoint(ma) || !IsFinitePoint(mb)) return;
  // Two ends, each with 12 bytes of position and a 4-byte index: 32 bytes per segment.
  Charge(context.Budget, 2 * (12 + 4));
  ModelMeshPart& part = slots[static_cast<size_t>(slot)];
  // Taken before the vertices are added, so that the indices point at the two new ones.
  const uint32_t base = static_cast<uint32_t>(part.VertexCount());
  PushVertex(part, ma);
  PushVertex(part, mb);
  part.LineIndices.push_back(base);
  part.LineIndices.push_back(base + 1);
}

void Lerp(const double a[3], const double b[3], double t, double out[3]) {
  // Each component is read before it is written and used once, so `out` may be `a` itself;
  // AddColoredSegment moves its start point that way.
  for (int k = 0; k < 3; ++k) out[k] = a[k] + t * (b[k] - a[k]);
}

// The lower end has a tolerance of kTiny, the upper end none. A value that is no number counts as
// inside.
bool OutsideRange(double v) { return v < -kTiny || v > 1.0; }

// Valid node count of an element (0 for a node outside the points).
int NodeCount(const ElementRecord& e, const ModelData& model) { return ValidElementNodeCount(e, model.PointCount()); }

double ElementValue(size_t element, const ModelBuildContext& context, const ModelData& model) {
  return context.NormalisedValue(static_cast<int>(element), model);
}

// Values of the line ends: per node, or the element's in element-data mode.
void EndValues(const ModelData& model, size_t element, const int32_t* nodes, int count, bool elementData,
               const ModelBuildContext& context, double* values) {
  if (elementData) {
    const double v = ElementValue(element, context, model);
    for (int k = 0; k < count; ++k) values[k] = v;
  } else {
    for (int k = 0; k < count; ++k) values[k] = context.NormalisedValue(nodes[k], model);
  }
}

float NextV(SampleGenerator* random) {
  // The generator's 0 gives 0.05 and 32767 gives 0.95, which keeps v off the texture's edges. The
  // rows of the colour bar are identical, so v has no effect on the colour. Without a generator v
  // is 0.05.
  const int r = random ? random->Next() : 0;
  return static_cast<float>(r / 32767.0 * 0.9 + 0.05);
}

// Triangles of a face element as node positions in the element (a
// quadrilateral on its shorter diagonal, ties by the node values).
int FaceTriangles(const ModelData& model, const ElementRecord& e, int count, const ModelBuildContext& context,
                  int out[6]) {
  // The results are positions 0 to 3 within the element, not point numbers; callers look them up
  // in e.Node. The return value is the number of triangles.
  if (count == 3) {
    out[0] = 0, out[1] = 1, out[2] = 2;
    return 1;
  }
  const double* p[4];
  double t[4];
  for (int k = 0; k < 4; ++k) {
    p[k] = model.Points.Point(e.Node[k]);
    t[k] = context.NormalisedValue(e.Node[k], model);
  }
  CGeometry_Draw::SplitQuad(p, t, out);
  return 2;
}

// Calls f(node a, node b, node c) for every triangle of every face element.
template <class F>
void ForEachFaceTriangle(const ModelData& model, const ModelBuildContext& context, F&& f) {
  for (const ElementRecord& e : model.Elements) {
    const int count = NodeCount(e, model);
    // Points and lines are passed over, and so are elements with a node outside the point list,
    // for which NodeCount gives 0.
    if (count != 3 && count != 4) continue;
    int tri[6];
    const int triangles = FaceTriangles(model, e, count, context, tri);
    for (int k = 0; k < triangles * 3; k += 3) f(e.Node[tri[k]], e.Node[tri[k + 1]], e.Node[tri[k + 2]]);
  }
}

// The triangles of the face elements [begin, end) as vertex numbers:
// sink(a, b, c) for each whose corners all have a vertex (vertex(node) < 0:
// none).
template <class Vertex, class Sink>
void PieceTriangles(const ModelData& model, const ModelBuildContext& context, int64_t begin, int64_t end,
                    Vertex&& vertex, Sink&& sink) {
  for (int64_t el = begin; el < end; ++el) {
    const ElementRecord& e = model.Elements[static_cast<size_t>(el)];
    const int nodes = NodeCount(e, model);
    if (nodes != 3 && nodes != 4) continue;
    int tri[6];
    const int triangles = FaceTriangles(model, e, nodes, context, tri);
    for (int k = 0; k < triangles * 3; k += 3) {
      const int64_t a = vertex(e.Node[tri[k]]), b = vertex(e.Node[tri[k + 1]]), c = vertex(e.Node[tri[k + 2]]);
      if (a < 0 || b < 0 || c < 0) continue;
      sink(static_cast<uint32_t>(a), static_cast<uint32_t>(b), static_cast<uint32_t>(c));
    }
  }
}

// 4a: every point a vertex, every face element its triangles. Points that do
// not map to numbers give no vertex, and faces on them no triangle. The
// points are mapped and the faces split on the worker threads; the v
// coordinates keep the generator's order. When every point maps, the
// mapped points are the positions and each part of the element list writes
// its triangles straight into their place.
void FillByPoint(ModelMeshPart& part, const ModelData& model, const ModelBuildContext& context) {
  const int32_t n = model.PointCount();
  const size_t count = static_cast<size_t>(n);
  // 12 bytes of position and 8 of texture coordinates per point, charged before the arrays are
  // allocated: a model that is too large stops here.
  Charge(context.Budget, static_cast<uint64_t>(n) * 20);
  std::vector<float> mapped(count * 3);
  std::vector<float> u(count);
  // Bytes and not vector<bool>, which packs neighbours into one byte, so that threads writing
  // different points would disturb each other.
  std::vector<uint8_t> finite(count);
  mirvex::ParallelChunks(n, 1 << 15, [&](int64_t begin, int64_t end) {
    for (int64_t i = begin; i < end; ++i) {
      const size_t k = static_cast<size_t>(i);
      double g[3];
      context.MapPoint(model.Points.Point(static_cast<int32_t>(i)), g);
      finite[k] = IsFinitePoint(g);
      for (int c = 0; c < 3; ++c) mapped[k * 3 + static_cast<size_t>(c)] = static_cast<float>(g[c]);
      u[k] = static_cast<float>(context.NormalisedValue(static_cast<int>(i), model));
    }
  });
  // Vertices already in the part come first; new indices are counted on from here.
  const uint32_t offset = static_cast<uint32_t>(part.VertexCount());
  const bool every = std::all_of(finite.begin(), finite.end(), [](uint8_t f) { return f != 0; });
  std::vector<int64_t> vertexOf;
  part.TexCoords.reserve(part.TexCoords.size() + count * 2);
  // The mapped array can become the positions as it stands only if no point is missing and nothing
  // precedes it. Otherwise the points are copied one by one and renumbered.
  if (every && part.Positions.empty()) {
    part.Positions.swap(mapped);
    // Runs on one thread because NextV advances the shared generator: each vertex must draw its
    // number in point order for the sequence to stay the same.
    for (size_t i = 0; i < count; ++i) {
      part.TexCoords.push_back(u[i]);
      part.TexCoords.push_back(NextV(context.Random));
    }
  } else {
    // Maps a point to its vertex, -1 for none. If the second of four points is not finite, an
    // empty part gets 0, -1, 1, 2.
    vertexOf.assign(count, -1);
    part.Positions.reserve(part.Positions.size() + count * 3);
    uint32_t next = offset;
    for (size_t i = 0; i < count; ++i) {
      // A point left out draws no number from the generator either.
      if (!finite[i]) continue;
      part.Positions.insert(part.Positions.end(), mapped.begin() + static_cast<std::ptrdiff_t>(i * 3),
                            mapped.begin() + static_cast<std::ptrdiff_t>(i * 3 + 3));
      part.TexCoords.push_back(u[i]);
      part.TexCoords.push_back(NextV(context.Random));
      vertexOf[i] = next++;
    }
    // Swapping with an empty vector gives the memory back at once, before the index lists grow;
    // clear() would keep it.
    std::vector<float>().swap(mapped);
  }

  const int64_t elements = static_cast<int64_t>(model.Elements.size());
  // Both passes of the first branch use this same number of pieces, since `at` holds one start
  // position per piece.
  const int64_t pieces = mirvex::ChunkCount(elements, 1 << 15);
  // An empty map marks the branch above in which every point became a vertex, so a vertex number
  // is just the node plus the offset.
  if (vertexOf.empty()) {
    // Every corner has a vertex: a part's triangle count is known before
    // its triangles are.
    auto vertex = [offset](int32_t node) { return static_cast<int64_t>(offset) + node; };
    // Each piece stores its count one place ahead, so the running sum turns the entries into start
    // positions: counts of 6, 3 and 9 become 0, 6, 9, 18, and the last entry is the total.
    std::vector<size_t> at(static_cast<size_t>(pieces) + 1, 0);
    mirvex::ParallelParts(elements, pieces, [&](int64_t piece, int64_t begin, int64_t end) {
      size_t triangles = 0;
      for (int64_t el = begin; el < end; ++el) {
        const int nodes = NodeCount(model.Elements[static_cast<size_t>(el)], model);
        // Must match what PieceTriangles emits, one triangle for three nodes and two for four. A
        // lower count here would make a piece write into its neighbour's range.
        triangles += nodes == 3 ? 1 : nodes == 4 ? 2 : 0;
      }
      at[static_cast<size_t>(piece) + 1] = triangles * 3;
    });
    for (size_t p = 1; p < at.size(); ++p) at[p] += at[p - 1];
    Charge(context.Budget, static_cast<uint64_t>(at.back()) * 4);
    const size_t base = part.TriangleIndices.size();
    part.TriangleIndices.resize(base + at.back());
    // Fetched after the resize, which may move the storage. From here on the vector must keep its
    // size while the threads write through the pointer.
    uint32_t* indices = part.TriangleIndices.data() + base;
    mirvex::ParallelParts(elements, pieces, [&](int64_t piece, int64_t begin, int64_t end) {
      // Every piece writes only between its own start and the next one's, so no lock is needed and
      // the triangles end up in element order.
      uint32_t* out = indices + at[static_cast<size_t>(piece)];
      PieceTriangles(model, context, begin, end, vertex, [&out](uint32_t a, uint32_t b, uint32_t c) {
        out[0] = a, out[1] = b, out[2] = c;
        out += 3;
      });
    });
    return;
  }
  // Each part of the element list collects its triangles; the lists are
  // joined in element order.
  auto vertex = [&vertexOf](int32_t node) { return vertexOf[static_cast<size_t>(node)]; };
  // The triangle counts are not known beforehand here, because faces on missing points drop out;
  // so each piece has its own list.
  std::vector<std::vector<uint32_t>> found(static_cast<size_t>(pieces));
  mirvex::ParallelParts(elements, pieces, [&](int64_t piece, int64_t begin, int64_t end) {
    std::vector<uint32_t>& out = found[static_cast<size_t>(piece)];
    // Six indices per element is the upper limit, two triangles for a quadrilateral, so the list
    // does not grow while it is filled.
    out.reserve(static_cast<size_t>(end - begin) * 6);
    PieceTriangles(model, context, begin, end, vertex, [&out](uint32_t a, uint32_t b, uint32_t c) {
      out.push_back(a);
      out.push_back(b);
      out.push_back(c);
    });
  });
  size_t indices = 0;
  for (const std::vector<uint32_t>& list : found) indices += list.size();
  Charge(context.Budget, static_cast<uint64_t>(indices) * 4);
  part.TriangleIndices.reserve(part.TriangleIndices.size() + indices);
  for (std::vector<uint32_t>& list : found) {
    part.TriangleIndices.insert(part.TriangleIndices.end(), list.begin(), list.end());
    // Each list is freed as soon as it is copied, which keeps the peak memory down.
    std::vector<uint32_t>().swap(list);
  }
}

// 4b: every face element its own vertices, all with the element's value.
void FillByElement(ModelMeshPart& part, const ModelData& model, const ModelBuildContext& context) {
  // Vertices are not shared between faces, because one vertex can carry only one value and
  // neighbouring elements may differ. The faces are handled in order on one thread, as the
  // generator requires.
  for (size_t el = 0; el < model.Elements.size(); ++el) {
    const ElementRecord& e = model.Elements[el];
    const int count = NodeCount(e, model);
    if (count != 3 && count != 4) continue;
    double g[4][3];
    bool finite = true;
    for (int k = 0; k < count; ++k) {
      context.MapPoint(model.Points.Point(e.Node[k]), g[k]);
      finite = finite && IsFinitePoint(g[k]);
    }
    // One bad corner drops the whole face, before anything is charged, added or drawn from the
    // generator.
    if (!finite) continue;
    // 20 bytes per corner plus the indices: 72 for a triangle and 104 for a quadrilateral.
    Charge(context.Budget, static_cast<uint64_t>(count) * 20 + (count == 4 ? 24 : 12));
    const double u = ElementValue(el, context, model);
    const uint32_t base = static_cast<uint32_t>(part.VertexCount());
    for (int k = 0; k < count; ++k) {
      PushVertex(part, g[k]);
      part.TexCoords.push_back(static_cast<float>(u));
      part.TexCoords.push_back(NextV(context.Random));
    }
    static const uint32_t kTriangle[3] = {0, 1, 2};
    // The nodes of a quadrilateral run in rows, so its outline is 0, 1, 3, 2 and the split follows
    // the diagonal from 0 to 3. With one value for the whole face the choice of diagonal does not
    // affect its colour.
    static const uint32_t kQuad[6] = {0, 1, 3, 0, 3, 2};
    const uint32_t* order = count == 3 ? kTriangle : kQuad;
    for (int k = 0; k < (count == 3 ? 3 : 6); ++k) part.TriangleIndices.push_back(base + order[k]);
  }
}

// Clamped before the conversion, since a value outside the byte's range would be undefined there.
// The fraction is cut off: 0.5 gives 127.
uint8_t ColorByte(double c) { return static_cast<uint8_t>(std::clamp(c, 0.0, 1.0) * 255.0); }

// The colour-bar texture: slots -1 .. ColorCount of s pixels, 4 rows.
bool BuildColorBarTexture(const ContourScale& scale, const CGeometry_Draw& draw, int& width, int& slot,
                          std::vector<uint8_t>& png) {
  const int colors = std::clamp(static_cast<int>(scale.ColorCount), 1, ContourScale::MaxColorCount);
  // The slots get narrower as the colours increase, to limit the image width: 10 colours give 60 *
  // 12 = 720 pixels and 256 give 5 * 258 = 1290.
  slot = colors < 30 ? 60 : colors < 60 ? 40 : colors < 100 ? 20 : colors < 256 ? 10 : 5;
  width = slot * (colors + 2);
  // The tiny addend keeps a product that falls just short of a whole number from losing one in the
  // truncation.
  const uint8_t alpha =
      draw.SurfaceTranslucentFlg ? static_cast<uint8_t>(draw.SurfaceTranslucentAlpha * 255.0 + 1e-10) : 255;
  std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
  for (int j = -1; j <= colors; ++j) {
    // The extra slots at both ends repeat the first and the last colour, so texture coordinates
    // slightly outside the scale still meet an end colour.
    const int entry = std::clamp(j, 0, colors - 1);
    for (int x = 0; x < slot; ++x) {
      uint8_t* px = &row[(static_cast<size_t>(j + 1) * slot + x) * 4];
      for (int c = 0; c < 3; ++c) px[c] = ColorByte(scale.DetailColor[c][entry]);
      px[3] = alpha;
    }
  }
  std::vector<uint8_t> pixels;
  for (int y = 0; y < 4; ++y) pixels.insert(pixels.end(), row.begin(), row.end());
  return EncodePngToBuffer(png, pixels.data(), width, 4, 4);
}

}  // namespace

double ModelBuildContext::NormalisedValue(int index, const ModelData& model) const {
  double v = 0.0;
  // A point without a value counts as 0, the lower end of the scale, so that every vertex has a
  // usable coordinate.
  if (!Scale.GetPointScaleValue(index, model, model.GetCurrentDataArray(), v)) return 0.0;
  const double t = (v - Scale.CurrentMin) / Scale.CurrentWidth;
  // A value that gives no number would put one into the file.
  return std::isfinite(t) ? t : 0.0;
}

ModelExportSettings ModelExportSettings::FromList(const std::vector<double>& values) {
  ModelExportSettings s;
  // A list that is too short gives the default settings as a whole and not a mixture; entries
  // after the sixth are ignored. The order must stay that of ToList.
  if (values.size() < 6) return s;
  s.LineThickness = values[0];
  s.AxesOutput = values[1] > 0.5;
  s.AxisSize = values[2];
  for (int k = 0; k < 3; ++k) s.AxisPosition[k] = values[static_cast<size_t>(3 + k)];
  return s;
}

std::vector<double> ModelExportSettings::ToList() const {
  return {LineThickness, AxesOutput ? 1.0 : 0.0, AxisSize, AxisPosition[0], AxisPosition[1], AxisPosition[2]};
}

ModelPartSummary SummariseModelParts(const std::vector<ModelMeshPart>& parts) {
  ModelPartSummary s;
  s.Parts = parts.size();
  for (const ModelMeshPart& part : parts) {
    s.Triangles += part.TriangleIndices.size() / 3;
    s.Segments += part.LineIndices.size() / 2;
    s.Vertices += part.VertexCount();
  }
  double box[6];
  ModelMeshBuilderSteps::PartsBoundingBox(parts, box);
  // Turns minimum and maximum pairs per axis into the three minima followed by the three maxima.
  for (int k = 0; k < 3; ++k) s.Box[k] = box[2 * k], s.Box[3 + k] = box[2 * k + 1];
  return s;
}

void MakeTranslation(double m[16], const double point[3]) {
  Matrix4SetIdentity(m);
  // The matrices are stored by columns, so the translation sits in elements 12 to 14.
  m[12] = point[0], m[13] = point[1], m[14] = point[2];
}

void MakeDirectionFrame(double m[16], const double origin[3], const double direction[3]) {
  static const double kZ[3] = {0.0, 0.0, 1.0};
  // The glyph meshes extend along +z from the origin, so this turns +z onto the direction. The
  // origin is entered afterwards, as the rotation is written into the same matrix.
  RotationBetweenVectors(m, kZ, direction);
  m[12] = origin[0], m[13] = origin[1], m[14] = origin[2];
}

void AppendMeshToPart(ModelMeshPart& part, const std::vector<double>& vertices, const std::vector<int32_t>& triangles,
                      const std::vector<double>* normals, uint64_t* budget) {
  // 12 bytes of position per vertex, 12 more with normals, and 4 per index. `normals` must hold as
  // many numbers as `vertices` for the part's arrays to match.
  Charge(budget, vertices.size() / 3 * (normals ? 24 : 12) + triangles.size() * 4);
  const uint32_t base = static_cast<uint32_t>(part.VertexCount());
  for (double v : vertices) part.Positions.push_back(static_cast<float>(v));
  if (normals)
    for (double v : *normals) part.Normals.push_back(static_cast<float>(v));
  // The mesh counts its vertices from 0; adding `base` makes the indices fit the part, which may
  // already hold other meshes.
  for (int32_t t : triangles) part.TriangleIndices.push_back(base + static_cast<uint32_t>(t));
}

bool UsesElementData(const CGeometry& mesh, const ContourScale& scale) {
  // When this is true, NormalisedValue has to be given element numbers and not point numbers, as
  // EndValues and FillByElement do.
  const DataArray* current = mesh.Model.GetCurrentDataArray();
  return current && current->Kind == kArrayElementValue && scale.ScaleDataType != 0 && scale.ScaleDataType != 1 &&
         scale.ScaleDataType != 2;
}

std::vector<ModelMeshPart> MakeColorParts(bool contour, const double color[3], const ContourScale& scale,
                                          double alpha) {
  std::vector<ModelMeshPart> slots;
  const int colors = std::clamp(static_cast<int>(scale.ColorCount), 1, ContourScale::MaxColorCount);
  // One slot more than there are colours, for values above the range: 10 colours give 11 slots,
  // and the last repeats the tenth colour. Without contour colouring everything goes to slot 0.
  const int count = contour ? colors + 1 : 1;
  slots.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    ModelMeshPart& part = slots[static_cast<size_t>(i)];
    for (int c = 0; c < 3; ++c)
      part.BaseColor[c] = static_cast<float>(contour ? scale.DetailColor[c][std::min(i, colors - 1)] : color[c]);
    part.BaseColor[3] = static_cast<float>(alpha);
  }
  return slots;
}

void AppendFilledParts(std::vector<ModelMeshPart>& out, std::vector<ModelMeshPart>& slots, double width) {
  // Empty slots are left out and the others moved, so `slots` is not to be used again afterwards.
  for (ModelMeshPart& part : slots)
    if (part.HasLines()) {
      part.LineWidth = width;
      out.push_back(std::move(part));
    }
}

void AppendFilledGlyphParts(std::vector<ModelMeshPart>& out, std::vector<ModelMeshPart>& slots) {
  for (ModelMeshPart& part : slots)
    if (part.VertexCount() > 0 && part.HasTriangles()) out.push_back(std::move(part));
}

// Cuts the segment where its linearly running value crosses a colour boundary and puts each piece
// into its colour's slot. It orders the ends by value, trims the part below the range when
// over-cut is on, then walks up through the boundaries.
void AddColoredSegment(const double p0In[3], const double p1In[3], double v0, double v1, bool contour,
                       const ModelBuildContext& context, std::vector<ModelMeshPart>& slots) {
  const ContourScale& scale = context.Scale;
  const bool overCut = scale.ScaleOverCutFlg;
  const int colors = scale.ColorCount;
  // Nothing to cut: one colour, linear axes and no trimming. With a logarithmic axis the segment
  // goes on to be cut, and the ends of each piece are mapped separately.
  if (!contour && !context.State.AnyLogAxis() && !overCut) {
    AddSegment(slots, 0, p0In, p1In, context);
    return;
  }
  int c0 = scale.ValueToColorIndex(v0), c1 = scale.ValueToColorIndex(v1);
  // Both ends in one colour need no cut. Colour 0 is the exception with over-cut on: one end may
  // lie below the range and the other inside, and then the start has to be trimmed first.
  if (c0 == c1 && (c0 > 0 || !overCut || (v0 < kTiny && v1 < kTiny))) {
    if (overCut && (OutsideRange(v0) || OutsideRange(v1))) return;
    AddSegment(slots, contour ? std::clamp(c0, 0, colors) : 0, p0In, p1In, context);
    return;
  }
  double p0[3] = {p0In[0], p0In[1], p0In[2]}, p1[3] = {p1In[0], p1In[1], p1In[2]};
  // The loop below climbs from low to high, so points, values and colour indices change places
  // together.
  if (v0 > v1) {
    std::swap(p0, p1);
    std::swap(v0, v1);
    std::swap(c0, c1);
  }
  if (overCut && OutsideRange(v0)) {
    // Moves the start to where the value reaches 0: from -0.5 to 0.5 that is t = 0.5, the middle.
    // Crossings practically at an end are not worth a cut, and a quotient that is no number fails
    // the test.
    const double t = (0.0 - v0) / (v1 - v0);
    if (std::isfinite(t) && t >= -1e-6 && t <= 1.000001 && t > 1e-6 && t < 0.999999) {
      Lerp(p0, p1, t, p0);
      v0 = 0.0;
    }
  }
  double lastT = 0.0;
  for (int k = c0; k <= c1; ++k) {
    const double b = scale.UpperLevelBoundary(k);
    // With boundaries at 0.25 and 0.5, a segment from 0.1 to 0.4 first gives t = 0.5, a piece in
    // colour 0. The rest starts at 0.25 and gives t = 1.67, past the end, so it goes whole into
    // colour 1.
    const double t = (b - v0) / (v1 - v0);
    lastT = t;
    // Passes over a boundary at or before the current start, which would give an empty piece, and
    // over a quotient that is no number.
    if (!(t >= 1e-6)) continue;
    // Past the end: the last piece runs to p1.
    const bool toEnd = t > 1.000001;
    double cut[3];
    if (toEnd)
      std::copy(p1, p1 + 3, cut);
    else
      Lerp(p0, p1, t, cut);
    const double atCut = v0 + t * (v1 - v0);
    if (!(overCut && OutsideRange(atCut))) AddSegment(slots, contour ? std::clamp(k, 0, colors) : 0, p0, cut, context);
    if (toEnd) break;
    // The next piece starts at this cut, and its t is measured over what is left of the segment,
    // so point and value must advance together.
    std::copy(cut, cut + 3, p0);
    v0 = atCut;
  }
  // What remains above the last boundary when the loop ended before reaching p1. It gets the last
  // colour, or is dropped with over-cut on when its end lies outside the range.
  if (c1 == colors && lastT < 1.000001 && !(overCut && OutsideRange(v1)))
    AddSegment(slots, contour ? colors - 1 : 0, p0, p1, context);
}

void AddIsoLines(const double p0[3], const double p1[3], const double p2[3], double v0, double v1, double v2,
                 bool contour, const ModelBuildContext& context, std::vector<ModelMeshPart>& slots) {
  const ContourScale& scale = context.Scale;
  const int c[3] = {scale.ValueToColorIndex(v0), scale.ValueToColorIndex(v1), scale.ValueToColorIndex(v2)};
  // All corners lie in the same colour, so no boundary runs through the triangle.
  if (c[0] == c[1] && c[1] == c[2]) return;
  const double* p[3] = {p0, p1, p2};
  const double v[3] = {v0, v1, v2};
  const int lo = std::min({c[0], c[1], c[2]}), hi = std::max({c[0], c[1], c[2]});
  // Goes one level further on both sides, so that a boundary exactly at a corner value is not
  // missed through rounding. Only inner boundaries give lines: 10 colours have 9.
  for (int k = lo - 1; k <= hi + 1; ++k) {
    if (k <= 0 || k >= scale.ColorCount) continue;
    const double level = scale.UpperLevelBoundary(k - 1);
    double cross[3][3];
    bool has[3] = {false, false, false};
    int count = 0;
    for (int edge = 0; edge < 3; ++edge) {
      int a = edge, b = (edge + 1) % 3;
      // Always runs from the lower to the higher value, so two triangles sharing an edge compute
      // the same crossing and their lines meet.
      if (v[a] > v[b]) std::swap(a, b);
      const double t = (level - v[a]) / (v[b] - v[a]);
      // An edge with equal values at both ends divides by zero and is dropped here, as is a
      // crossing beyond the ends.
      if (!(std::isfinite(t) && t >= -1e-6 && t <= 1.000001)) continue;
      Lerp(p[a], p[b], t, cross[edge]);
      has[edge] = true;
      ++count;
    }
    // The line passes through a corner, so two edges report the same point. The comparison drops
    // one of the closest pair: if crossings 0 and 1 coincide, s is 0 and 0 goes, leaving 1 and 2
    // as the ends.
    if (count == 3) {
      auto dist2 = [](const double* a, const double* b) {
        return (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]);
      };
      const double r = dist2(cross[1], cross[2]), s = dist2(cross[0], cross[1]), t = dist2(cross[2], cross[0]);
      has[r > s ? 0 : r < t ? 1 : 2] = false;
      count = 2;
    }
    if (count != 2) continue;
    const double* ends[2];
    int n = 0;
    for (int edge = 0; edge < 3; ++edge)
      if (has[edge]) ends[n++] = cross[edge];
    // The level is the upper boundary of colour k - 1, so the line takes the colour above it.
    AddSegment(slots, contour ? std::min(k, static_cast<int>(scale.ColorCount)) : 0, ends[0], ends[1], context);
  }
}

void BuildLineElements(std::vector<ModelMeshPart>& out, const CGeometry& mesh, const ModelBuildContext& context,
                       const double color[3], bool contour, bool elementData, double width) {
  const ModelData& model = mesh.Model;
  std::vector<ModelMeshPart> slots = MakeColorParts(contour, color, context.Scale, 1.0);
  for (size_t el = 0; el < model.Elements.size(); ++el) {
    const ElementRecord& e = model.Elements[el];
    // Only two-node elements are wanted here; the edges of faces belong to BuildWireFrame.
    if (NodeCount(e, model) != 2) continue;
    double values[2];
    EndValues(model, el, e.Node, 2, elementData, context, values);
    AddColoredSegment(model.Points.Point(e.Node[0]), model.Points.Point(e.Node[1]), values[0], values[1], contour,
                      context, slots);
  }
  AppendFilledParts(out, slots, width);
}

void BuildWireFrame(std::vector<ModelMeshPart>& out, const CGeometry& mesh, const CGeometry_Draw& draw,
                    const ModelBuildContext& context) {
  if (draw.WireFrameType == 0) return;
  const ModelData& model = mesh.Model;
  const bool contour = draw.WireFrameType == 2;
  const bool elementData = UsesElementData(mesh, context.Scale);
  std::vector<ModelMeshPart> slots = MakeColorParts(contour, draw.WireFrameColor, context.Scale, 1.0);
  // Edges as node positions: the first for 2 nodes, three for 3, the
  // outline 0, 1, 3, 2 for 4.
  static const int kEdges[3][8] = {{0, 1}, {0, 1, 1, 2, 2, 0}, {0, 1, 1, 3, 3, 2, 2, 0}};
  static const int kEdgeCount[3] = {1, 3, 4};
  for (size_t el = 0; el < model.Elements.size(); ++el) {
    const ElementRecord& e = model.Elements[el];
    const int count = NodeCount(e, model);
    if (count < 2) continue;
    double values[4];
    EndValues(model, el, e.Node, count, elementData, context, values);
    // Selects the row of both tables: two nodes give row 0, three row 1 and four row 2.
    const int shape = count - 2;
    for (int k = 0; k < kEdgeCount[shape]; ++k) {
      const int a = kEdges[shape][2 * k], b = kEdges[shape][2 * k + 1];
      AddColoredSegment(model.Points.Point(e.Node[a]), model.Points.Point(e.Node[b]), values[a], values[b], contour,
                        context, slots);
    }
  }
  AppendFilledParts(out, slots, draw.WireFrameWidth);
}

void BuildContourLines(std::vector<ModelMeshPart>& out, const CGeometry& mesh, const CGeometry_Draw& draw,
                       const ModelBuildContext& context) {
  if (draw.ContourLineType == 0) return;
  const ModelData& model = mesh.Model;
  const bool contour = draw.ContourLineType == 2;
  std::vector<ModelMeshPart> slots = MakeColorParts(contour, draw.ContourLineColor, context.Scale, 1.0);
  ForEachFaceTriangle(model, context, [&](int32_t a, int32_t b, int32_t c) {
    AddIsoLines(model.Points.Point(a), model.Points.Point(b), model.Points.Point(c), context.NormalisedValue(a, model),
                context.NormalisedValue(b, model), context.NormalisedValue(c, model), contour, context, slots);
  });
  AppendFilledParts(out, slots, draw.ContourLineWidth);
}

void BuildSurfaceParts(std::vector<ModelMeshPart>& out, const CGeometry& mesh, const CGeometry_Draw& draw,
                       const ModelBuildContext& context) {
  const ModelData& model = mesh.Model;
  const ContourScale& scale = context.Scale;
  const bool elementData = UsesElementData(mesh, scale);
  const double alpha = draw.SurfaceTranslucentFlg ? draw.SurfaceTranslucentAlpha : 1.0;
  if (draw.SurfaceType == 2) {
    ModelMeshPart part;
    part.BaseColor[3] = static_cast<float>(alpha);
    if (elementData)
      FillByElement(part, model, context);
    else
      FillByPoint(part, model, context);
    int width = 0, slot = 0;
    // Without its texture the surface, its line elements, wire frame and
    // contour lines are all left out.
    if (!BuildColorBarTexture(scale, draw, width, slot, part.Texture)) return;
    // Moves u = 0 to 1 onto the colour slots between the two end slots. With 10 colours the width
    // is 720 and a slot 60, so u = 0 becomes 0.083 and u = 1 becomes 0.917.
    const float a = static_cast<float>(width - 2 * slot) / static_cast<float>(width);
    const float b = static_cast<float>(slot) / static_cast<float>(width);
    // Steps by two because u and v alternate; v is left alone.
    for (size_t i = 0; i < part.TexCoords.size(); i += 2) part.TexCoords[i] = a * part.TexCoords[i] + b;
    if (part.HasTriangles()) out.push_back(std::move(part));
    // BuildWireFrame also draws two-node elements, so they are added here only while the wire
    // frame is off; otherwise they would appear twice.
    if (draw.WireFrameType == 0) BuildLineElements(out, mesh, context, draw.WireFrameColor, true, elementData, draw.WireFrameWidth);
  } else if (draw.SurfaceType == 1) {
    ModelMeshPart part;
    for (int c = 0; c < 3; ++c) part.BaseColor[c] = static_cast<float>(draw.SurfaceColor[c]);
    part.BaseColor[3] = static_cast<float>(alpha);
    FillByPoint(part, model, context);
    part.TexCoords.clear();  // drawn for the generator's sequence, never written
    if (part.HasTriangles()) out.push_back(std::move(part));
    if (draw.WireFrameType == 0)
      BuildLineElements(out, mesh, context, draw.SurfaceColor, false, false, draw.WireFrameWidth);
  }
  // Wire frame and contour lines have switches of their own and are built for other surface types
  // too, including one that draws no surface.
  BuildWireFrame(out, mesh, draw, context);
  BuildContourLines(out, mesh, draw, context);
}

namespace ModelMeshBuilderSteps {

namespace {

// The group of a data set the model holds: shown, in a shown group; null
// for any other.
const GroupEntry* ShownGroupOf(const ModelExportScene& scene, const CShapeData* data) {
  if (!data || !data->GetDrawFlg() || !scene.Groups || !scene.Groups->IsValidIndex(data->GroupIndex)) return nullptr;
  const GroupEntry& group = scene.Groups->Entries[static_cast<size_t>(data->GroupIndex)];
  return group.DrawFlg ? &group : nullptr;
}

// Whether an entity of `data` gives parts of its kind: meshes always, curves
// when drawn as lines.
bool EntityGivesParts(const CShapeData& data, const CGeometry& entity) {
  switch (entity.Type) {
    case GeometryMesh:
      return true;
    case GeometryLine:
    case GeometryCircle:
    case GeometryEllipse:
    case GeometryNurbsCurve:
      return data.Draw.CadCurveLineType == 1;
    default:
      return false;
  }
}

}  // namespace

bool CollectParts(const ModelExportScene& scene, std::vector<ModelMeshPart>& parts) {
  // One generator and one byte count serve the whole export. The start value is fixed, and the
  // numbers are used up in the order of data sets and entities, so changing that order changes the
  // v coordinates.
  SampleGenerator random(10);
  uint64_t budget = 0;
  static const ContourScale kNoLegendScale;
  for (const CShapeData* data : scene.DataSets) {
    const GroupEntry* shown = ShownGroupOf(scene, data);
    if (!shown) continue;
    const GroupEntry& group = *shown;
    const ContourScale* scale = &kNoLegendScale;
    if (scene.Legends && !scene.Legends->empty()) {
      // The index is forced into the list: with three legends -1 uses the first and 7 the last.
      // Without any legend the default scale above applies.
      const size_t n = static_cast<size_t>(std::max(group.LegendIndex, 0));
      scale = &(*scene.Legends)[std::min(n, scene.Legends->size() - 1)].Scale;
    }
    ModelBuildContext context(scene.State, *scale);
    context.Random = &random;
    context.Budget = &budget;
    const CGeometry_Draw& draw = data->Draw;
    for (const CGeometry* entity : data->Model.Entities) {
      if (!entity || !EntityGivesParts(*data, *entity)) continue;
      if (entity->Type == GeometryMesh) {
        // For vector data the arrows take the place of the surface, wire frame and contour lines;
        // point glyphs are built in either case.
        if (data->GetDataKind() == kKindVectors)
          BuildVectorArrows(parts, *entity, draw, context);
        else
          BuildSurfaceParts(parts, *entity, draw, context);
        BuildPointGlyphs(parts, *entity, draw, context);
      } else {
        // Curves are drawn in their own colour and not by value.
        BuildLineElements(parts, *entity, context, entity->Color, false, false, draw.CadCurveWidth);
      }
    }
  }
  return !parts.empty();
}

bool MayHoldParts(const ModelExportScene& scene) {
  // A quick test without building anything, with the same two conditions as CollectParts. True is
  // no promise: CollectParts can still come out empty, for instance when all drawing is switched
  // off.
  for (const CShapeData* data : scene.DataSets)
    if (ShownGroupOf(scene, data))
      for (const CGeometry* entity : data->Model.Entities)
        if (entity && EntityGivesParts(*data, *entity)) return true;
  return false;
}

bool PartsBoundingBox(const std::vector<ModelMeshPart>& parts, double box[6]) {
  bool first = true;
  for (const ModelMeshPart& part : parts)
    for (size_t i = 0; i + 2 < part.Positions.size(); i += 3)
      for (int k = 0; k < 3; ++k) {
        const double v = part.Positions[i + static_cast<size_t>(k)];
        if (first || v < box[2 * k]) box[2 * k] = v;
        if (first || v > box[2 * k + 1]) box[2 * k + 1] = v;
        // Cleared only after the third coordinate, so the first vertex sets the limits of all
        // three axes.
        if (k == 2) first = false;
      }
  if (first) std::fill(box, box + 6, 0.0);
  return !first;
}

double AverageExtent(const double box[6]) { return ((box[1] - box[0]) + (box[3] - box[2]) + (box[5] - box[4])) / 3.0; }

void ConvertLinesToTubes(const ModelExportSettings& settings, std::vector<ModelMeshPart>& parts, const double box[6]) {
  std::vector<ModelMeshPart> lines;
  // Walks backwards so that erasing does not shift parts still to be visited. The lines are
  // collected in reverse, and the tubes are appended in that reversed order.
  for (size_t i = parts.size(); i-- > 0;)
    if (parts[i].HasLines()) {
      lines.push_back(std::move(parts[i]));
      parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(i));
    }
  const double extent = AverageExtent(box);
  // Counted afresh from the parts that remain, since the bytes charged for the lines no longer
  // apply once tubes replace them.
  uint64_t budget = 0;
  for (const ModelMeshPart& part : parts)
    budget += part.Positions.size() * 4 + part.Normals.size() * 4 + part.TexCoords.size() * 4 + part.Texture.size() +
              part.TriangleIndices.size() * 4;
  MeshVertices vertices, normals;
  MeshTriangles triangles, normalIndices;
  for (const ModelMeshPart& line : lines) {
    ModelMeshPart tube;
    std::copy(line.BaseColor, line.BaseColor + 4, tube.BaseColor);
    tube.MetallicFactor = 0.05f;
    tube.RoughnessFactor = 0.95f;
    tube.LineWidth = line.LineWidth;
    // The width is relative to the model: a LineWidth of 2, an extent of 1 and a thickness of 1
    // give a radius of 0.003.
    const double r = line.LineWidth * 0.0015 * extent * settings.LineThickness;
    for (size_t s = 0; s + 1 < line.LineIndices.size(); s += 2) {
      // The positions were already mapped when AddSegment stored them, so they must not go through
      // MapPoint again.
      const float* a = &line.Positions[static_cast<size_t>(line.LineIndices[s]) * 3];
      const float* b = &line.Positions[static_cast<size_t>(line.LineIndices[s + 1]) * 3];
      const double p0[3] = {a[0], a[1], a[2]};
      double d[3] = {b[0] - p0[0], b[1] - p0[1], b[2] - p0[2]};
      const double l = NormalizeVector(d);
      vertices.clear(), normals.clear(), triangles.clear(), normalIndices.clear();
      // Each segment becomes a cylinder of its own along +z, which the frame below moves onto the
      // segment; `l` was taken while `d` was normalised.
      BuildCylinderMesh(vertices, triangles, normals, normalIndices, r, l);
      double m[16];
      MakeDirectionFrame(m, p0, d);
      TransformPoints(vertices, m);
      AppendMeshToPart(tube, vertices, triangles, nullptr, &budget);
    }
    parts.push_back(std::move(tube));
  }
}

}  // namespace ModelMeshBuilderSteps

bool ModelMeshBuilder(const ModelExportSettings& settings, const ModelExportScene& scene,
                      std::vector<ModelMeshPart>& parts, SaveStatus* status) {
  using namespace ModelMeshBuilderSteps;
  SaveStatus scratch;
  // Lets the code below report failures without testing for a null status each time.
  SaveStatus& s = status ? *status : scratch;
  parts.clear();
  try {
    if (!CollectParts(scene, parts)) return s.Fail(SaveFailure::ModelEmpty);
    double box[6];
    // Measured before the tubes and the triad are added, since both take their size from the box
    // and would otherwise change it.
    PartsBoundingBox(parts, box);
    ConvertLinesToTubes(settings, parts, box);
    if (settings.AxesOutput) BuildAxisTriadParts(settings, scene, parts, box);
    return true;
  } catch (const ModelTooLargeError&) {
    // A failure may come halfway through, so the unfinished parts are removed and the caller gets
    // either a complete model or none.
    parts.clear();
    return s.Fail(SaveFailure::ModelTooLarge);
  } catch (const std::bad_alloc&) {
    // std::bad_alloc derives from std::exception, so its handler has to stand before the general
    // one to keep its own status.
    parts.clear();
    return s.Fail(SaveFailure::OutOfMemory);
  } catch (const std::exception& e) {
    parts.clear();
    return s.Fail(SaveFailure::System, e.what());
  }
}
