// Face lists of mesh entities and of the tessellated faces of CAD entities:
// fixed colour, contour colour through the 1-D colour texture, banded along
// the colour levels, or a mesh's own picture through its texture
// coordinates; lit or unlit, opaque or translucent. Points are mapped and
// values normalised once per entity; each chunk of faces is one
// list holding one run of independent triangles (GL_TRIANGLES keeps the
// vertex order and the provoking vertex of one strip per triangle), or, for
// flat-lit quadrilaterals in the colour texture, one strip that draws the
// same triangles with fewer vertices. The
// vertices of a few chunks at a time are filled into arrays on the worker
// threads, then handed to OpenGL in chunk order.
#include <GL/gl.h>

#include <cfloat>
#include <cmath>
#include <functional>

#include "CGeometry_Draw.h"
#include "cad/CGeometry.h"
#include "util/LargeVector.h"

#include "CTextureLabelDraw.h"
#include "ContourScale.h"
#include "VertexArrayList.h"

namespace {

// What the face builders of one entity share.
struct FacePrep {
  const ModelData* Model = nullptr;
  const ContourScale* Scale = nullptr;
  GraphSpaceMapping Mapping;
  std::vector<double> Mapped;  // graph space, x y z per point
  // Normalised values per point, or per element in element mode; empty when
  // there is no scale.
  std::vector<double> T;
  bool ElementMode = false;
  // Smooth normals in graph space (unit length), per point and per element.
  bool Smooth = false;
  bool UseFeatureFlags = false;
  std::vector<double> PointNormals;
  std::vector<uint8_t> PointNormalFlags;
  std::vector<double> ElementNormals;
  std::vector<uint8_t> ElementNormalFlags;
  int ShadeType = 0;
  bool AnyLog = false;
  bool Translucent = false;
  double Alpha = 1.0;

  explicit FacePrep(const GraphDrawState& state) : Mapping(state.Mapping()) {}
  const double* P(int32_t i) const { return &Mapped[static_cast<size_t>(i) * 3]; }
  double ValueAt(size_t element, int32_t point) const {
    if (T.empty()) return 0.0;
    return ElementMode ? T[element] : T[static_cast<size_t>(point)];
  }
};

void SetShadeMaterial(int shadeType) {
  auto set = [](GLenum face, const GLfloat* a, const GLfloat* d, const GLfloat* s, GLfloat shin) {
    glMaterialfv(face, GL_AMBIENT, a);
    glMaterialfv(face, GL_DIFFUSE, d);
    glMaterialfv(face, GL_SPECULAR, s);
    glMaterialf(face, GL_SHININESS, shin);
  };
  const GLfloat ambient[4] = {0, 0, 0, 1};
  const GLfloat diffuse[4] = {0.8f, 0.8f, 0.8f, 1};
  const GLfloat specular[4] = {1, 1, 1, 1};
  const GLfloat shininess = 2.5f;
  const GLfloat white[4] = {1, 1, 1, 1};
  const GLfloat dull[4] = {0.05f, 0.05f, 0.05f, 1};
  const GLfloat dullAmbient[4] = {0.5f, 0.5f, 0.5f, 1};
  switch (shadeType) {
    case 0:
      set(GL_FRONT_AND_BACK, white, white, specular, 0.01f);
      break;
    case 2:
      set(GL_FRONT, ambient, diffuse, specular, shininess);
      set(GL_BACK, dullAmbient, dull, dull, 0.01f);
      break;
    case 3:
      set(GL_BACK, ambient, diffuse, specular, shininess);
      set(GL_FRONT, dullAmbient, dull, dull, 0.01f);
      break;
    default:
      set(GL_FRONT_AND_BACK, ambient, diffuse, specular, shininess);
      break;
  }
}

// Lit faces through a colour texture (1-D) or a picture (2-D).
void EnableLitTexture(int shadeType, int texture, GLenum target = GL_TEXTURE_1D) {
  SetShadeMaterial(shadeType);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_NORMALIZE);
  glEnable(target);
  glBindTexture(target, static_cast<GLuint>(texture));
}

void DisableLitTexture(GLenum target = GL_TEXTURE_1D) {
  glDisable(target);
  glDisable(GL_NORMALIZE);
  glDisable(GL_LIGHT0);
  glDisable(GL_LIGHTING);
}

void FaceNormal(const double* a, const double* b, const double* c, double n[3]) {
  const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  n[0] = u[1] * v[2] - u[2] * v[1];
  n[1] = u[2] * v[0] - u[0] * v[2];
  n[2] = u[0] * v[1] - u[1] * v[0];
  const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (len != 0.0)
    for (int k = 0; k < 3; ++k) n[k] /= len;
}

void ToGraphNormals(const NormalArray& in, const double scale[3], std::vector<double>& out,
                    std::vector<uint8_t>& flags) {
  const size_t n = static_cast<size_t>(in.Count());
  out.assign(n * 3, 0.0);
  flags.assign(in.Flags.begin(), in.Flags.end());
  if (in.Vectors.size() < n * 3) {
    flags.assign(n, 0);
    return;
  }
  for (size_t i = 0; i < n; ++i) {
    double* o = &out[i * 3];
    for (int k = 0; k < 3; ++k) o[k] = in.Vectors[i * 3 + static_cast<size_t>(k)] * scale[k];
    const double len = std::sqrt(o[0] * o[0] + o[1] * o[1] + o[2] * o[2]);
    if (len != 0.0)
      for (int k = 0; k < 3; ++k) o[k] /= len;
  }
}

FacePrep PrepareFaces(const ModelData& model, const GraphDrawState& state, const ContourScale* scale,
                      const CGeometry_Draw& draw) {
  FacePrep prep(state);
  prep.Model = &model;
  prep.Scale = scale;
  prep.AnyLog = state.AnyLogAxis();
  prep.ShadeType = draw.SurfaceShadeType;
  prep.Translucent = draw.SurfaceTranslucentFlg;
  prep.Alpha = draw.SurfaceTranslucentAlpha;
  const size_t n = static_cast<size_t>(model.PointCount());
  mirvex::ResizeLarge(prep.Mapped, n * 3);
  if (n) prep.Mapping.MapInParallel(model.Points.Points.data(), prep.Mapped.data(), n);
  if (scale) {
    const DataArray* current = model.GetCurrentDataArray();
    prep.ElementMode = current && current->Kind == kArrayElementValue && scale->ScaleDataType > 2;
    scale->NormalisedValues(model, current, prep.ElementMode, prep.T);
  }
  prep.Smooth = draw.SmoothShading();
  if (prep.Smooth) {
    const double scales[3] = {state.Axes[0].MapScale, state.Axes[1].MapScale, state.Axes[2].MapScale};
    ToGraphNormals(model.PointNormals, scales, prep.PointNormals, prep.PointNormalFlags);
    prep.UseFeatureFlags = !model.FeatureEdges.PointClasses.empty();
    if (prep.UseFeatureFlags) ToGraphNormals(model.ElementNormals, scales, prep.ElementNormals, prep.ElementNormalFlags);
  }
  return prep;
}

// One face element as corner point indices: 3 for a triangle (codes 20 and
// 21), 4 for a quadrilateral (stored 0, 1, 3, 2); 0 for anything else or a
// corner outside the points.
int FaceCorners(const ModelData& model, const ElementRecord& e, int32_t corners[4]) {
  int count = 0;
  if (IsTriangleElement(e.Type))
    count = 3;
  else if (e.Type == kElementQuad)
    count = 4;
  else
    return 0;
  const int32_t points = model.PointCount();
  for (int k = 0; k < count; ++k) {
    corners[k] = e.Node[k];
    if (corners[k] < 0 || corners[k] >= points) return 0;
  }
  return count;
}

// The triangles of a face as corner positions (0..3): 1 or 2 triangles.
int FaceTriangles(const FacePrep& prep, size_t element, int count, const int32_t corners[4], int tri[6]) {
  tri[0] = 0;
  tri[1] = 1;
  tri[2] = 2;
  if (count == 3) return 1;
  const double* p[4];
  double t[4];
  for (int k = 0; k < 4; ++k) {
    p[k] = prep.Model->Points.Point(corners[k]);
    t[k] = prep.ValueAt(element, corners[k]);
  }
  CGeometry_Draw::SplitQuad(p, t, tri);
  return 2;
}

// Calls f(element, corner count, corners, triangles as corner positions,
// triangle count) for every face element of [first, end).
template <class F>
void ForEachFace(const FacePrep& prep, size_t first, size_t end, F&& f) {
  const ModelData& model = *prep.Model;
  for (size_t e = first; e < end; ++e) {
    int32_t corners[4];
    const int count = FaceCorners(model, model.Elements[e], corners);
    if (count == 0) continue;
    int tri[6];
    const int triangles = FaceTriangles(prep, e, count, corners, tri);
    f(e, count, corners, tri, triangles);
  }
}

// Per-vertex normals of a face (all corners) when smooth shading finds one
// for every corner; false otherwise.
bool CornerNormals(const FacePrep& prep, size_t element, int count, const int32_t corners[4], double out[4][3]) {
  if (!prep.Smooth) return false;
  const double* elementNormal = nullptr;
  if (prep.UseFeatureFlags) {
    if (element >= prep.ElementNormalFlags.size() || !prep.ElementNormalFlags[element]) return false;
    elementNormal = &prep.ElementNormals[element * 3];
  }
  const std::vector<uint8_t>& classes = prep.Model->FeatureEdges.PointClasses;
  for (int k = 0; k < count; ++k) {
    const size_t p = static_cast<size_t>(corners[k]);
    const double* n = nullptr;
    if (elementNormal && p < classes.size() && classes[p] == 1)
      n = elementNormal;
    else if (p < prep.PointNormalFlags.size() && prep.PointNormalFlags[p])
      n = &prep.PointNormals[p * 3];
    if (!n) return false;
    for (int c = 0; c < 3; ++c) out[k][c] = n[c];
  }
  return true;
}

// Sets a vertex normal turned to the side of the face normal.
void SetTurnedNormal(VertexArrays& out, const double* n, const double face[3]) {
  const double dot = n[0] * face[0] + n[1] * face[1] + n[2] * face[2];
  if (dot <= 0.0)
    out.Normal(-n[0], -n[1], -n[2]);
  else
    out.Normal(n[0], n[1], n[2]);
}

struct BandVertex {
  double P[3];  // data space
  double T;
};

// Keeps the part of `in` on the side of boundary `bound` (keepAbove: t >=
// bound, else t <= bound).
void ClipBand(const std::vector<BandVertex>& in, double bound, bool keepAbove, std::vector<BandVertex>& out) {
  out.clear();
  const size_t n = in.size();
  auto inside = [&](double t) { return keepAbove ? t >= bound : t <= bound; };
  for (size_t i = 0; i < n; ++i) {
    const BandVertex& s = in[i];
    const BandVertex& e = in[(i + 1) % n];
    const bool si = inside(s.T), ei = inside(e.T);
    if (si) out.push_back(s);
    if (si == ei) continue;
    const double f = (bound - s.T) / (e.T - s.T);
    if (!std::isfinite(f) || f < -1e-6 || f > 1.000001) continue;
    BandVertex v;
    if (f < 1e-6) {
      v = s;
    } else if (f > 0.999999) {
      v = e;
    } else {
      for (int k = 0; k < 3; ++k) v.P[k] = s.P[k] + f * (e.P[k] - s.P[k]);
      v.T = s.T + f * (e.T - s.T);
    }
    v.T = bound;
    out.push_back(v);
  }
}

struct BandStyle {
  bool Lit = false;
  bool Fixed = false;
  bool Translucent = false;
  double Alpha = 1.0;
  const double* FixedColor = nullptr;
};

void SetLevelColour(VertexArrays& out, const ContourScale& scale, int level, const BandStyle& style) {
  const int n = scale.ColorCount;
  const int c = level < 0 ? 0 : (level >= n ? n - 1 : level);
  double colour[3];
  for (int k = 0; k < 3; ++k) colour[k] = style.Fixed ? style.FixedColor[k] : scale.DetailColor[k][c];
  if (style.Translucent) {
    out.Color(colour[0], colour[1], colour[2], style.Alpha);
  } else if (style.Lit) {
    double s = (level + 0.5) / n;
    if (level < 0) s = 0.0;
    if (level >= n) s = 1.0;
    out.TexCoord(s);
  } else {
    out.Color(colour[0], colour[1], colour[2]);
  }
}

// The polygons a triangle is cut into, kept between triangles.
struct BandScratch {
  std::vector<BandVertex> Tri = std::vector<BandVertex>(3), LowCut, Band;
};

// One triangle cut along the colour levels, as independent triangles.
void BandedTriangle(VertexArrays& out, const FacePrep& prep, const double* pts[3], const double tv[3],
                    const BandStyle& style, BandScratch& scratch) {
  const ContourScale& scale = *prep.Scale;
  const int n = scale.ColorCount;
  int level[3];
  for (int k = 0; k < 3; ++k) level[k] = scale.ValueToColorIndex(tv[k]);
  double mapped[3][3];
  for (int k = 0; k < 3; ++k) prep.Mapping.Map(pts[k], mapped[k]);
  double face[3];
  FaceNormal(mapped[0], mapped[1], mapped[2], face);

  const bool inRange = [&] {
    for (int k = 0; k < 3; ++k)
      if (!(tv[k] >= -DBL_MIN && tv[k] <= 1.0)) return false;
    return true;
  }();
  if (level[0] == level[1] && level[1] == level[2] && (!scale.ScaleOverCutFlg || inRange)) {
    if (style.Lit) out.Normal(face);
    SetLevelColour(out, scale, level[0], style);
    for (int k = 0; k < 3; ++k) out.Vertex(mapped[k]);
    return;
  }
  if (style.Lit) out.Normal(face);
  const int lowest = std::min({level[0], level[1], level[2]});
  const int highest = std::max({level[0], level[1], level[2]});
  std::vector<BandVertex>& tri = scratch.Tri;
  std::vector<BandVertex>& lowCut = scratch.LowCut;
  std::vector<BandVertex>& band = scratch.Band;
  for (int k = 0; k < 3; ++k) {
    for (int c = 0; c < 3; ++c) tri[static_cast<size_t>(k)].P[c] = pts[k][c];
    tri[static_cast<size_t>(k)].T = tv[k];
  }
  for (int i = lowest; i <= highest; ++i) {
    if ((i < 0 || i >= n) && scale.ScaleOverCutFlg) continue;
    const std::vector<BandVertex>* poly = &tri;
    if (i >= 0) {
      ClipBand(*poly, i == 0 ? 0.0 : scale.UpperLevelBoundary(i - 1), true, lowCut);
      poly = &lowCut;
    }
    if (i < n) {
      ClipBand(*poly, i < 0 ? 0.0 : scale.UpperLevelBoundary(i), false, band);
      poly = &band;
    }
    if (poly->size() < 3) continue;
    SetLevelColour(out, scale, i, style);
    double first[3], prev[3], cur[3];
    prep.Mapping.Map((*poly)[0].P, first);
    prep.Mapping.Map((*poly)[1].P, prev);
    for (size_t k = 2; k < poly->size(); ++k) {
      prep.Mapping.Map((*poly)[k].P, cur);
      out.Vertex(first);
      out.Vertex(prev);
      out.Vertex(cur);
      for (int c = 0; c < 3; ++c) prev[c] = cur[c];
    }
  }
}

// Vertices of a face chunk, filled on any thread, and the list made of
// them on the context's thread.
struct FaceListBuilder {
  std::function<VertexArrays(size_t first, size_t end)> Fill;
  std::function<void(const VertexArrays&)> Compile;
};

// Room for the triangles of [first, end) when they are all like the first.
size_t FaceVertexGuess(const FacePrep& prep, size_t first, size_t end) {
  if (first >= end) return 0;
  return (end - first) * (prep.Model->Elements[first].Type == kElementQuad ? 6 : 3);
}

// Flat-lit quadrilaterals as one triangle strip: a quad's two triangles
// share its diagonal and the quads of a grid column share their edges, so
// about 2.5 vertices stand for a quad's 6. Each triangle reaches the
// rasteriser with the vertex order of its independent form (a strip's odd
// triangles run i+1, i, i+2), and its face normal sits on its provoking
// (last) vertex, which is its own: drawn with flat shading, the picture is
// that of the independent triangles. Strips of unconnected quads are joined
// by degenerate triangles.
class QuadStrip {
 public:
  QuadStrip(const FacePrep& prep, VertexArrays& out) : prep_(prep), out_(out) {}

  // Quadrilateral `corners` (boundary 0, 1, 3, 2) split by `tri` (one of
  // the two tables of SplitQuad).
  void Add(const int32_t corners[4], const int tri[6]) {
    // The split along 1-2 is the strip order 0, 1, 2, 3 from an even
    // position; the split along 0-3 is 1, 0, 3, 2 from an odd one.
    const bool alongOneTwo = tri[2] == 2;
    const int32_t x = alongOneTwo ? corners[0] : corners[1];
    const int32_t y = alongOneTwo ? corners[1] : corners[0];
    Start(x, y, alongOneTwo ? 0 : 1);
    for (int t = 0; t < 2; ++t) {
      const int* c = &tri[t * 3];
      double face[3];
      FaceNormal(prep_.P(corners[c[0]]), prep_.P(corners[c[1]]), prep_.P(corners[c[2]]), face);
      out_.Normal(face);
      Put(corners[c[2]]);
    }
  }

 private:
  // Brings the strip to end in x, y with x at a position of parity `parity`.
  void Start(int32_t x, int32_t y, size_t parity) {
    const size_t n = out_.Count();
    if (n >= 2 && last_[0] == x && last_[1] == y && (n - 2) % 2 == parity) return;
    if (n >= 2 && last_[0] == y && last_[1] == x && (n - 2) % 2 != parity) {
      Put(y);  // (y, x, y): nothing drawn; the strip now ends in x, y
      return;
    }
    if (n > 0) Put(last_[1]);
    Put(x);
    if (n > 0) Put(x);
    if ((out_.Count() - 1) % 2 != parity) Put(x);
    Put(y);
  }

  void Put(int32_t point) {
    out_.TexCoord(prep_.ValueAt(0, point));
    out_.Vertex(prep_.P(point));
    last_[0] = last_[1];
    last_[1] = point;
  }

  const FacePrep& prep_;
  VertexArrays& out_;
  int32_t last_[2] = {-1, -1};
};

// Whether the faces of [first, end) go into one strip: flat normals, values
// per point and only quadrilaterals.
bool QuadStripChunk(const FacePrep& prep, size_t first, size_t end) {
  if (prep.Smooth || prep.ElementMode) return false;
  for (size_t e = first; e < end; ++e)
    if (prep.Model->Elements[e].Type != kElementQuad) return false;
  return first < end;
}

VertexArrays FillTexturedFaces(const FacePrep& prep, size_t first, size_t end) {
  if (QuadStripChunk(prep, first, end)) {
    VertexArrays out(GL_TRIANGLE_STRIP, true, 1, 0);
    out.Reserve((end - first) * 3);
    QuadStrip strip(prep, out);
    ForEachFace(prep, first, end,
                [&](size_t, int, const int32_t corners[4], const int* tri, int) { strip.Add(corners, tri); });
    return out;
  }
  VertexArrays out(GL_TRIANGLES, true, 1, 0);
  out.Reserve(FaceVertexGuess(prep, first, end));
  ForEachFace(prep, first, end, [&](size_t e, int count, const int32_t corners[4], const int* tri, int triangles) {
    double normals[4][3];
    const bool smooth = CornerNormals(prep, e, count, corners, normals);
    for (int t = 0; t < triangles; ++t) {
      const int* c = &tri[t * 3];
      double face[3];
      FaceNormal(prep.P(corners[c[0]]), prep.P(corners[c[1]]), prep.P(corners[c[2]]), face);
      if (!smooth) out.Normal(face);
      for (int k = 0; k < 3; ++k) {
        if (smooth) SetTurnedNormal(out, normals[c[k]], face);
        out.TexCoord(prep.ValueAt(e, corners[c[k]]));
        out.Vertex(prep.P(corners[c[k]]));
      }
    }
  });
  return out;
}

// Lists of lit faces drawn with TEXTURE on TARGET, pushed back by the polygon
// offset so that lines on them stay visible.
FaceListBuilder LitTexturedFaceLists(CGeometry_Draw& draw, const FacePrep& prep, int texture, GLenum target,
                                     VertexArrays (*fill)(const FacePrep&, size_t, size_t)) {
  FaceListBuilder b;
  b.Fill = [&prep, fill](size_t first, size_t end) { return fill(prep, first, end); };
  b.Compile = [&draw, &prep, texture, target](const VertexArrays& arrays) {
    // A strip's triangles take the colour lit at their provoking vertex.
    const bool strip = arrays.Mode() == GL_TRIANGLE_STRIP;
    const GLuint list = draw.NewList();
    if (list == 0) return;
    draw.CompileArrayList(
        list, arrays,
        [&] {
          glEnable(GL_POLYGON_OFFSET_FILL);
          glPolygonOffset(1, 1);
          EnableLitTexture(prep.ShadeType, texture, target);
          if (strip) glShadeModel(GL_FLAT);
        },
        [target, strip] {
          if (strip) glShadeModel(GL_SMOOTH);
          DisableLitTexture(target);
          glDisable(GL_POLYGON_OFFSET_FILL);
        });
  };
  return b;
}

FaceListBuilder TexturedFaceLists(CGeometry_Draw& draw, const FacePrep& prep, int texture) {
  return LitTexturedFaceLists(draw, prep, texture, GL_TEXTURE_1D, FillTexturedFaces);
}

// The texture-coordinate record of element e: the texture element of the
// same index when there is one per element, else the element itself. 0
// corners when it doesn't match the element or names a missing coordinate.
int ImageCorners(const ModelData& model, size_t e, int count, int32_t uv[4]) {
  const ElementRecord& element = model.Elements[e];
  const ElementRecord& record =
      model.TextureElements.size() == model.Elements.size() ? model.TextureElements[e] : element;
  if (record.Type != element.Type) return 0;
  const size_t coordinates = model.TextureCoords.size() / 2;
  for (int k = 0; k < count; ++k) {
    uv[k] = record.Node[k];
    if (uv[k] < 0 || static_cast<size_t>(uv[k]) >= coordinates) return 0;
  }
  return count;
}

// One image-textured triangle with its vertex normals turned to the side of
// the face.
void SmoothImageTriangle(VertexArrays& out, const FacePrep& prep, const int32_t corners[3], const double* uv[3],
                         const double* normals[3]) {
  double face[3];
  FaceNormal(prep.P(corners[0]), prep.P(corners[1]), prep.P(corners[2]), face);
  for (int k = 0; k < 3; ++k) {
    SetTurnedNormal(out, normals[k], face);
    out.TexCoord(uv[k][0], uv[k][1]);
    out.Vertex(prep.P(corners[k]));
  }
}

// The same with the face normal for all three vertices.
void FlatImageTriangle(VertexArrays& out, const FacePrep& prep, const int32_t corners[3], const double* uv[3]) {
  double face[3];
  FaceNormal(prep.P(corners[0]), prep.P(corners[1]), prep.P(corners[2]), face);
  out.Normal(face);
  for (int k = 0; k < 3; ++k) {
    out.TexCoord(uv[k][0], uv[k][1]);
    out.Vertex(prep.P(corners[k]));
  }
}

// The faces of [first, end) lit and textured with the mesh's own picture.
VertexArrays FillImageFaces(const FacePrep& prep, size_t first, size_t end) {
  const ModelData& model = *prep.Model;
  VertexArrays out(GL_TRIANGLES, true, 2, 0);
  out.Reserve(FaceVertexGuess(prep, first, end));
  ForEachFace(prep, first, end, [&](size_t e, int count, const int32_t corners[4], const int* tri, int triangles) {
    int32_t uv[4];
    if (ImageCorners(model, e, count, uv) == 0) return;
    double normals[4][3];
    const bool smooth = CornerNormals(prep, e, count, corners, normals);
    for (int t = 0; t < triangles; ++t) {
      const int* c = &tri[t * 3];
      const int32_t points[3] = {corners[c[0]], corners[c[1]], corners[c[2]]};
      const double* coordinates[3];
      const double* vertexNormals[3];
      for (int k = 0; k < 3; ++k) {
        coordinates[k] = &model.TextureCoords[static_cast<size_t>(uv[c[k]]) * 2];
        vertexNormals[k] = normals[c[k]];
      }
      if (smooth)
        SmoothImageTriangle(out, prep, points, coordinates, vertexNormals);
      else
        FlatImageTriangle(out, prep, points, coordinates);
    }
  });
  return out;
}

FaceListBuilder ImageFaceLists(CGeometry_Draw& draw, const FacePrep& prep, int texture) {
  return LitTexturedFaceLists(draw, prep, texture, GL_TEXTURE_2D, FillImageFaces);
}

// The mesh's picture as a 2-D texture owned by the drawing, at its own size
// or else as a power-of-two square; -1 when the mesh has no texture
// coordinates or picture, or the picture can't be uploaded.
int MeshImageTexture(CGeometry_Draw& draw, const ModelData& model) {
  const ImagePixelBuffer& image = model.TextureImage;
  if (model.TextureCoords.size() < 2 || image.Width <= 0 || image.Height <= 0) return -1;
  uint32_t texture = 0;
  if (!CreateImageTexture(image, texture, false) && !CreateImageTexture(image, texture, true)) return -1;
  if (texture > static_cast<uint32_t>(INT32_MAX)) {
    const GLuint name = texture;
    glDeleteTextures(1, &name);
    return -1;
  }
  draw.Textures.push_back(static_cast<int32_t>(texture));
  return static_cast<int32_t>(texture);
}

// Faces in a fixed colour, or cut into contour colour bands; translucent
// ones in a sub-list.
struct ColorFaceStyle {
  bool Translucent = false;
  bool Lit = false;
  bool FixedMode = false;
  BandStyle Band;
};

ColorFaceStyle ColorFaces(const FacePrep& prep, int faceType, const double color[3], int texture) {
  ColorFaceStyle style;
  style.Translucent = prep.Translucent;
  style.Lit = !style.Translucent && prep.ShadeType != 0 && texture != -1;
  style.FixedMode = faceType == 1 && !prep.AnyLog;
  style.Band.Lit = style.Lit;
  style.Band.Fixed = faceType == 1;
  style.Band.Translucent = style.Translucent;
  style.Band.Alpha = prep.Alpha;
  style.Band.FixedColor = color;
  return style;
}

VertexArrays FillColorFaces(const FacePrep& prep, const ColorFaceStyle& style, size_t first, size_t end) {
  const bool fixedMode = style.FixedMode;
  const bool lit = style.Lit;
  // Fixed colour: the colour (or texture coordinate) is set once in the
  // list's state; bands carry theirs per vertex.
  VertexArrays out(GL_TRIANGLES, lit, !fixedMode && lit ? 1 : 0,
                   fixedMode || lit ? 0 : (style.Translucent ? 4 : 3));
  out.Reserve(FaceVertexGuess(prep, first, end));
  const ModelData& model = *prep.Model;
  BandScratch scratch;
  ForEachFace(prep, first, end, [&](size_t e, int, const int32_t corners[4], const int* tri, int triangles) {
    for (int t = 0; t < triangles; ++t) {
      const int* c = &tri[t * 3];
      if (fixedMode) {
        if (lit) {
          double face[3];
          FaceNormal(prep.P(corners[c[0]]), prep.P(corners[c[1]]), prep.P(corners[c[2]]), face);
          out.Normal(face);
        }
        for (int k = 0; k < 3; ++k) out.Vertex(prep.P(corners[c[k]]));
        continue;
      }
      if (!prep.Scale) continue;
      const double* pts[3];
      double tv[3];
      for (int k = 0; k < 3; ++k) {
        pts[k] = model.Points.Point(corners[c[k]]);
        tv[k] = prep.ValueAt(e, corners[c[k]]);
      }
      BandedTriangle(out, prep, pts, tv, style.Band, scratch);
    }
  });
  return out;
}

FaceListBuilder ColorFaceLists(CGeometry_Draw& draw, const FacePrep& prep, int faceType, const double color[3],
                               int texture) {
  const ColorFaceStyle style = ColorFaces(prep, faceType, color, texture);
  FaceListBuilder b;
  b.Fill = [&prep, style](size_t first, size_t end) { return FillColorFaces(prep, style, first, end); };
  b.Compile = [&draw, &prep, style, color, texture](const VertexArrays& arrays) {
    const GLuint list = style.Translucent ? draw.NewSubList() : draw.NewList();
    if (list == 0) return;
    draw.CompileArrayList(
        list, arrays,
        [&] {
          if (style.Translucent) {
            glDepthMask(GL_FALSE);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
          }
          glEnable(GL_POLYGON_OFFSET_FILL);
          glPolygonOffset(1, 1);
          if (style.Lit) EnableLitTexture(prep.ShadeType, texture);
          if (style.FixedMode) {
            if (style.Translucent)
              glColor4d(color[0], color[1], color[2], prep.Alpha);
            else if (style.Lit)
              glTexCoord1d(0.0);
            else
              glColor3d(color[0], color[1], color[2]);
          }
        },
        [&] {
          if (style.Translucent) {
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
          }
          if (style.Lit) DisableLitTexture();
          glDisable(GL_POLYGON_OFFSET_FILL);
        });
  };
  return b;
}

// Makes the face lists of every chunk in chunk order: before(i) and
// after(i) around the list of chunk i.
void BuildFaceChunks(const std::vector<std::pair<size_t, size_t>>& chunks, const FaceListBuilder& builder,
                     const std::function<void(size_t)>& before, const std::function<void(size_t)>& after) {
  FillAndCompileInOrder(
      chunks.size(), [&](size_t i) { return builder.Fill(chunks[i].first, chunks[i].second); },
      [&](size_t i, const VertexArrays& arrays) {
        if (before) before(i);
        builder.Compile(arrays);
        if (after) after(i);
      });
}

// The texture faces of a face type are lit through: a new one-colour
// texture owned by the drawing (fixed colour), the contour colour texture
// (contour colour), or none.
int FaceTexture(CGeometry_Draw& draw, int faceType, const double color[3]) {
  if (faceType == 1) {
    const int texture = CreateSingleColorTexture(color);
    if (texture != -1) draw.Textures.push_back(texture);
    return texture;
  }
  return faceType == 2 ? draw.TextureArray[0] : -1;
}

// Whether contour colours may come from the colour texture rather than
// from cut level bands.
bool TexturedPathAllowed(const CGeometry_Draw& draw, const FacePrep& prep, const ContourScale* scale) {
  return draw.TextureArray[0] != -1 && scale && !draw.SurfaceTranslucentFlg && !prep.AnyLog &&
         !scale->ScaleOverCutFlg && scale->ContourType != 1 && scale->ContourType != 3 && scale->ContourType != 4;
}

}  // namespace

void CGeometry_Draw::BuildMeshLists(const CGeometry& mesh, const RenderContext& context, const GraphDrawState& state,
                                    const ContourScale* scale, int faceType, const double faceColor[3], int wireType,
                                    const double wireColor[3], double wireWidth) {
  const ModelData& model = mesh.Model;
  if (model.Elements.empty()) return;
  const LineCacheScope lines(*this);
  if (faceType == 0) {
    BuildMeshLineLists(mesh, context, state, scale, faceType, faceColor, wireType, wireColor, wireWidth);
    return;
  }

  // A mesh with its own picture shows only its image-textured faces.
  const int image = MeshImageTexture(*this, model);
  if (image != -1) {
    const FacePrep prep = PrepareFaces(model, state, scale, *this);
    BuildFaceChunks(SplitIntoChunks(model.Elements.size(), kFaceChunkLimit), ImageFaceLists(*this, prep, image), {},
                    {});
    return;
  }
  const int texture = FaceTexture(*this, faceType, faceColor);
  const FacePrep prep = PrepareFaces(model, state, scale, *this);
  const bool texturedPath = !prep.ElementMode && TexturedPathAllowed(*this, prep, scale);
  const bool perElement = prep.ElementMode;
  const auto chunks = SplitIntoChunks(model.Elements.size(), kFaceChunkLimit);
  BuildFaceChunks(
      chunks,
      texturedPath && texture != -1 ? TexturedFaceLists(*this, prep, texture)
                                    : ColorFaceLists(*this, prep, faceType, faceColor, texture),
      [&](size_t i) {
        const auto [first, end] = chunks[i];
        if (wireType != 0)
          BuildWireFrameList(first, end, mesh, context, state, scale, wireType, wireColor, perElement, wireWidth);
        if (!perElement && ContourLineType != 0) BuildContourLineList(first, end, mesh, context, state, scale);
      },
      [&](size_t i) {
        BuildLineElementList(chunks[i].first, chunks[i].second, mesh, context, state, scale, faceType, faceColor,
                             perElement, wireWidth);
      });
}

void CGeometry_Draw::BuildMeshLineLists(const CGeometry& mesh, const RenderContext& context,
                                        const GraphDrawState& state, const ContourScale* scale, int faceType,
                                        const double faceColor[3], int wireType, const double wireColor[3],
                                        double wireWidth) {
  (void)faceType;
  (void)faceColor;
  const ModelData& model = mesh.Model;
  const DataArray* current = model.GetCurrentDataArray();
  const bool perElement = scale && current && current->Kind == kArrayElementValue && scale->ScaleDataType > 2;
  for (const auto& [first, end] : SplitIntoChunks(model.Elements.size(), kFaceChunkLimit)) {
    if (wireType != 0)
      BuildWireFrameList(first, end, mesh, context, state, scale, wireType, wireColor, perElement, wireWidth);
    if (!perElement && ContourLineType != 0) BuildContourLineList(first, end, mesh, context, state, scale);
    if (wireType != 0)
      BuildLineElementList(first, end, mesh, context, state, scale, wireType, wireColor, perElement, wireWidth);
  }
}

void CGeometry_Draw::BuildCadEntityLists(const CGeometry& entity, const RenderContext& context,
                                         const GraphDrawState& state, const ContourScale* scale, int faceType,
                                         const double faceColor[3], int lineType, const double lineColor[3],
                                         double lineWidth) {
  const ModelData& model = entity.Model;
  if (model.Elements.empty()) {
    // A loop without a polyline of its own shows its model-space curves.
    if (const auto* loop = dynamic_cast<const CGeometry_BrepLoop*>(&entity))
      for (const CGeometry* curve : loop->ModelCurves)
        if (curve)
          BuildCadEntityLists(*curve, context, state, scale, 0, faceColor, lineType, lineColor, lineWidth);
    return;
  }
  const LineCacheScope lines(*this);
  const int texture = FaceTexture(*this, faceType, faceColor);
  const FacePrep prep = faceType != 0 ? PrepareFaces(model, state, scale, *this) : FacePrep(state);
  const bool texturedPath = faceType != 0 && texture != -1 && TexturedPathAllowed(*this, prep, scale);
  const auto chunks = SplitIntoChunks(model.Elements.size(), kFaceChunkLimit);
  auto lineLists = [&](size_t i) {
    const auto [first, end] = chunks[i];
    if (lineType != 0)
      BuildWireFrameList(first, end, entity, context, state, scale, lineType, lineColor, false, lineWidth);
    if (ContourLineType != 0) BuildContourLineList(first, end, entity, context, state, scale);
  };
  if (faceType == 0) {
    for (size_t i = 0; i < chunks.size(); ++i) lineLists(i);
    return;
  }
  BuildFaceChunks(chunks,
                  texturedPath ? TexturedFaceLists(*this, prep, texture)
                               : ColorFaceLists(*this, prep, faceType, faceColor, texture),
                  lineLists, {});
}
