// The point-wise and line drawings of a data set through OSMesa: list build
// time and steady frame time of 1,000,000 pixel points, 100,000 bubbles,
// 1,000,000 vectors with heads, 100,000 ellipsoids, and the wire frame and 20
// iso-lines of a 1,000,000-triangle mesh; beside each (but the iso-lines) the
// frame time of the same primitives drawn as one plain vertex array in the
// same context, and the peak memory of each case. MIRVEX_BENCH_DRAW_SCALE
// (default 1) scales every count; the case names on the command line pick
// cases (pixels bubbles vectors ellipsoids wireframe isolines).
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "BenchUtil.h"
#include "cad/CGeometry.h"
#include "platform/offscreen/OffscreenGlContext.h"
#include "render/CGeometry_Draw.h"
#include "render/ContourScale.h"
#include "render/MeshPrimitives.h"
#include "util/MatrixRoutines.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// Median of `runs` frames, each finished.
double MedianMs(const std::function<void()>& frame, int runs) {
  return bench::MedianMs(
      [&] {
        // The glFinish belongs to the timed part: without it a frame could be counted before its
        // drawing is done.
        frame();
        glFinish();
      },
      runs);
}

void Clear() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }

// One data set's drawing object over axes that map -1 .. 1 onto themselves.
struct Scene {
  // The state keeps pointers to axes, section and view of this same object, so a Scene must stay
  // where it was constructed; a copy would still point into the original.
  ScaleSetting axes[3];
  ViewSectionSetting section;
  ViewTransform view;
  GraphDrawState state;
  RenderContext render;
  GeometryList entities;
  ContourScale scale;
  CGeometry_Draw draw;

  Scene() {
    for (ScaleSetting& a : axes) {
      a.FlatAxisFlg = false;
      a.ScaleMin = -1.0;
      a.ScaleMax = 1.0;
      // The plain references multiply coordinates by 0.9 by hand to match this factor, so change
      // both together.
      a.MapScale = 0.9;
      a.MapOffset = 0.0;
    }
    state.Axes = axes;
    state.Section = &section;
    state.View = &view;
    // Surface, vector and ellipse drawing start switched to type 0; each case then sets the one
    // type it measures before the lists are built.
    draw.SurfaceType = 0;
    draw.VectorDraw.VectorType = 0;
    draw.EllipseDraw.EllipseType = 0;
    scale.SetColorCount(20);
    scale.ScaleDataType = 2;
    scale.HasDataItemsFlg = false;
    // Index 2 goes with ScaleDataType = 2 above; the range matches the -1 .. 1 of the points'
    // coordinates. UpdateScale comes last, after all the settings.
    scale.DataMin[2] = scale.ScaleMin[2] = -1.0;
    scale.DataMax[2] = scale.ScaleMax[2] = 1.0;
    scale.UpdateScale();
  }
  // Frees GL objects, so the context must still be current when a Scene ends; main creates it
  // before running the cases.
  ~Scene() {
    draw.DeleteLists();
    draw.DeleteSubLists();
    draw.DeleteTextureArray();
    draw.DeleteTextures();
  }
  // Adds a new geometry on every call, so a setup calls it once and keeps the reference if it
  // needs the mesh again.
  CGeometry& Mesh() { return *entities.AddNew(GeometryMesh); }
  void Frame() {
    Clear();
    draw.DrawGraph(render, state);
    draw.DrawTranslucent(render, state);
  }
};

// Points spread over the box, pseudo-random but the same on every run.
void SpreadPoints(ModelData& model, int n) {
  model.Points.Allocate(n);
  uint32_t x = 1;
  auto next = [&x] {
    // A linear congruential step that wraps modulo 2^32. Dropping the low 8 bits leaves 0 .. 2^24
    // - 1, which the division and subtraction map to -1 up to just below 1. The first step gives
    // 1015568748, shifted 3967065, hence about -0.527.
    x = x * 1664525u + 1013904223u;
    return (x >> 8) / 8388608.0 - 1.0;
  };
  for (int i = 0; i < n; ++i) {
    // Separate declarations fix the order x, y, z; as arguments of one call the three draws could
    // be evaluated in another order and change the data between compilers.
    const double a = next(), b = next(), c = next();
    model.SetPoint(i, a, b, c);
  }
}

// Fills one row per existing point, so the points must be set first.
void AddVectorArray(ModelData& model, DataArrayKind kind) {
  const int n = model.PointCount();
  DataArray a;
  const bool six = kind == kArraySixValues;
  const int comps = six ? 6 : 3;
  a.Allocate(n, comps, kind);
  for (int i = 0; i < n; ++i) {
    const double* p = model.Points.Point(i);
    // The three-component case is a swirl (-y, x, 0.3) around the z axis. Its constant third
    // component keeps the length at 0.3 or more, so Vectors never normalizes a zero vector.
    const double v[6] = {six ? 0.01 : -p[1], six ? 0.005 : p[0], six ? p[0] : 0.3,
                         p[1], 1.0, p[2]};
    a.SetRow(i, v);
  }
  a.UpdateRange();
  model.DataArrays.Items.push_back(std::move(a));
  // Index 0 is the array just added only because the model had none before.
  model.CurrentDataArrayIndex = 0;
}

// The plain reference: arrays drawn in one call, with or without normals.
double PlainMs(GLenum mode, const std::vector<float>& vertices, const std::vector<float>& normals, bool lit,
               int runs) {
  // Vertices and normals are flat x, y, z triples read from client memory on each frame, so both
  // vectors must stay alive and unchanged during the runs. Empty normals leave the normal array
  // off.
  return MedianMs(
      [&] {
        Clear();
        glColor3d(1, 0, 0);
        if (lit) {
          glEnable(GL_LIGHTING);
          glEnable(GL_LIGHT0);
          glEnable(GL_NORMALIZE);
        }
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, vertices.data());
        if (!normals.empty()) {
          glEnableClientState(GL_NORMAL_ARRAY);
          glNormalPointer(GL_FLOAT, 0, normals.data());
        }
        glDrawArrays(mode, 0, static_cast<GLsizei>(vertices.size() / 3));
        // Puts back the client arrays and lighting switches, so that the next measurement in the
        // same context starts without them.
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisable(GL_NORMALIZE);
        glDisable(GL_LIGHT0);
        glDisable(GL_LIGHTING);
      },
      runs);
}

void Push(std::vector<float>& v, double x, double y, double z) {
  v.push_back(static_cast<float>(x));
  v.push_back(static_cast<float>(y));
  v.push_back(static_cast<float>(z));
}

void Report(const std::string& name, double buildMs, double frameMs, double plainMs) {
  bench::Report((name + "_build").c_str(), buildMs, "ms");
  bench::Report((name + "_frame").c_str(), frameMs, "ms");
  // A plain time of 0 means that the case has no reference, as for the iso-lines; this also keeps
  // the ratio from dividing by zero.
  if (plainMs > 0) {
    bench::Report((name + "_plain_array_frame_reference").c_str(), plainMs, "ms");
    bench::Report((name + "_frame_ratio").c_str(), frameMs / plainMs, "x");
  }
  // Read after the reference has been drawn, so the peak includes the reference's vertex arrays as
  // well as the lists.
  bench::Report((name + "_peak_memory").c_str(), bench::PeakMemoryMiB(), "MiB");
}

template <class Setup>
double Build(Scene& s, Setup setup) {
  // The setup runs before the timer starts: filling the model isn't counted, only building the
  // lists and finishing the GL work.
  setup(s);
  bench::Timer t;
  s.draw.BuildLists(s.entities, s.render, s.state, &s.scale);
  glFinish();
  return t.Seconds() * 1000.0;
}

void Pixels(int n) {
  Scene s;
  const double build = Build(s, [n](Scene& sc) {
    SpreadPoints(sc.Mesh().Model, n);
    sc.draw.PointDraw.SetPointType(1);
  });
  const double frame = MedianMs([&] { s.Frame(); }, 7);
  std::vector<float> v, none;
  // Applies the 0.9 axis scale by hand, because the reference bypasses the axes that the scene
  // draws through.
  for (const CGeometry* e : s.entities)
    for (int i = 0; i < e->Model.PointCount(); ++i) {
      const double* p = e->Model.Points.Point(i);
      Push(v, p[0] * 0.9, p[1] * 0.9, p[2] * 0.9);
    }
  glPointSize(3);
  const double plain = PlainMs(GL_POINTS, v, none, false, 7);
  Report("draw_pixels_" + std::to_string(n), build, frame, plain);
}

void Bubbles(int n) {
  Scene s;
  const double build = Build(s, [n](Scene& sc) {
    SpreadPoints(sc.Mesh().Model, n);
    sc.draw.PointDraw.SetPointType(3);
  });
  const double frame = MedianMs([&] { s.Frame(); }, 3);
  // The same quads of 12 x 12 per bubble, radius 0.04 (the bubble size of a
  // constant scale value).
  const int m = s.draw.PointDraw.BubbleSubdivNumber;
  const double r = s.draw.PointDraw.BubbleSizeMax * 0.0002;
  std::vector<float> v, nv;
  const CGeometry& e = *s.entities.First();
  // Each bubble has m * m quads of 4 corners with 3 floats: 1,728 floats at m = 12, or about 690
  // MB for 100,000 bubbles, and the same again for the normals. The cast comes first so that the
  // product is computed in size_t.
  v.reserve(static_cast<size_t>(n) * m * m * 12);
  nv.reserve(v.capacity());
  for (int i = 0; i < e.Model.PointCount(); ++i) {
    const double* p = e.Model.Points.Point(i);
    auto vertex = [&](int a, int b) {
      // t runs from pi/2 to 3 pi/2, so a = 0 is the pole at z = 1 and a = m the one at z = -1,
      // while f goes once around. The unit-sphere position doubles as the normal.
      const double t = a * M_PI / m + M_PI / 2, f = b * 2 * M_PI / m;
      const double x = std::cos(f) * std::cos(t), y = std::sin(f) * std::cos(t), z = std::sin(t);
      Push(v, p[0] * 0.9 + r * x, p[1] * 0.9 + r * y, p[2] * 0.9 + r * z);
      Push(nv, x, y, z);
    };
    for (int a = 0; a < m; ++a)
      for (int b = 0; b < m; ++b) {
        // The corners go around the quad in order, as GL_QUADS needs; in the rows at the poles two
        // of them coincide.
        vertex(a, b);
        vertex(a, b + 1);
        vertex(a + 1, b + 1);
        vertex(a + 1, b);
      }
  }
  const double plain = PlainMs(GL_QUADS, v, nv, true, 3);
  Report("draw_bubbles_" + std::to_string(n), build, frame, plain);
}

void Vectors(int n) {
  Scene s;
  const double build = Build(s, [n](Scene& sc) {
    CGeometry& mesh = sc.Mesh();
    SpreadPoints(mesh.Model, n);
    AddVectorArray(mesh.Model, kArrayVector);
    sc.draw.VectorDraw.VectorType = 1;
  });
  const double frame = MedianMs([&] { s.Frame(); }, 3);
  // Lines and heads of the same arrows (lengths are those of the size rule;
  // the reference needs the same amount of work, not the same lengths).
  MeshVertices cone, cn;
  MeshTriangles ct, cni;
  BuildConeMesh(cone, ct, cn, cni, 0.0108, 0.0375);
  std::vector<float> lines, heads, none;
  const CGeometry& e = *s.entities.First();
  const DataArray& a = e.Model.DataArrays.Items[0];
  // Room for 58 triangles per arrow at 9 floats each, about 2.1 GB for a million arrows. It is
  // only a reservation; the vector still grows if the cone has more.
  heads.reserve(static_cast<size_t>(n) * 58 * 9);
  for (int i = 0; i < e.Model.PointCount(); ++i) {
    const double* p = e.Model.Points.Point(i);
    double u[3] = {a.Values[static_cast<size_t>(i) * 3], a.Values[static_cast<size_t>(i) * 3 + 1], a.Values[static_cast<size_t>(i) * 3 + 2]};
    NormalizeVector(u);
    const double P[3] = {p[0] * 0.9, p[1] * 0.9, p[2] * 0.9};
    // Every reference shaft is 0.1 long whatever the vector's size, and the head is placed at its
    // far end B.
    const double B[3] = {P[0] + u[0] * 0.1, P[1] + u[1] * 0.1, P[2] + u[2] * 0.1};
    Push(lines, P[0], P[1], P[2]);
    Push(lines, B[0], B[1], B[2]);
    double R[16];
    const double zAxis[3] = {0, 0, 1};
    RotationBetweenVectors(R, zAxis, u);
    for (int32_t k : ct) {
      const double* c = &cone[static_cast<size_t>(k) * 3];
      // R is used column by column: elements 0, 4 and 8 form the x row. The cone's vertex is
      // rotated first and then moved to B.
      Push(heads, B[0] + R[0] * c[0] + R[4] * c[1] + R[8] * c[2], B[1] + R[1] * c[0] + R[5] * c[1] + R[9] * c[2],
           B[2] + R[2] * c[0] + R[6] * c[1] + R[10] * c[2]);
    }
  }
  // Lines and heads are timed as two frames and their medians added, so the reference includes two
  // clears and two glFinish calls.
  const double plain = PlainMs(GL_LINES, lines, none, false, 3) + PlainMs(GL_TRIANGLES, heads, none, false, 3);
  Report("draw_vectors_" + std::to_string(n), build, frame, plain);
}

void Ellipsoids(int n) {
  Scene s;
  const double build = Build(s, [n](Scene& sc) {
    CGeometry& mesh = sc.Mesh();
    SpreadPoints(mesh.Model, n);
    AddVectorArray(mesh.Model, kArraySixValues);
    sc.draw.EllipseDraw.EllipseType = 1;
  });
  const double frame = MedianMs([&] { s.Frame(); }, 3);
  std::vector<double> gv, gn;
  std::vector<int32_t> gt;
  const double origin[3] = {0, 0, 0};
  // One mesh is built around the origin and then only shifted to each point, so the reference
  // ellipsoids all share one size and orientation, unlike a drawing that follows the six values.
  CGeometry_EllipseDraw::BuildGlyphMesh(origin, 10, 20, gv, gn, gt, 0.009, 0.0045, 0.0045);
  std::vector<float> v, nv;
  const CGeometry& e = *s.entities.First();
  v.reserve(static_cast<size_t>(n) * gt.size() * 3);
  nv.reserve(v.capacity());
  for (int i = 0; i < e.Model.PointCount(); ++i) {
    const double* p = e.Model.Points.Point(i);
    for (int32_t k : gt) {
      const double* c = &gv[static_cast<size_t>(k) * 3];
      const double* d = &gn[static_cast<size_t>(k) * 3];
      Push(v, p[0] * 0.9 + c[0], p[1] * 0.9 + c[1], p[2] * 0.9 + c[2]);
      Push(nv, d[0], d[1], d[2]);
    }
  }
  const double plain = PlainMs(GL_TRIANGLES, v, nv, true, 3);
  Report("draw_ellipsoids_" + std::to_string(n), build, frame, plain);
}

// A grid of about `triangles` triangles with z = sin x cos y.
void GridMesh(ModelData& model, int triangles) {
  // Two triangles per cell give g - 1 cells a side. For 1,000,000 the root is 707.1, so g = 708
  // and the mesh has 2 * 707 * 707 = 999,698 triangles; the reports therefore use the real element
  // count in their names.
  const int g = static_cast<int>(std::sqrt(triangles / 2.0)) + 1;
  model.Points.Allocate(g * g);
  for (int j = 0; j < g; ++j)
    for (int i = 0; i < g; ++i) {
      const double x = 2.0 * i / (g - 1) - 1, y = 2.0 * j / (g - 1) - 1;
      model.SetPoint(j * g + i, x, y, std::sin(3 * x) * std::cos(3 * y));
    }
  for (int j = 0; j + 1 < g; ++j)
    for (int i = 0; i + 1 < g; ++i) {
      // a and b lie on one row, c and d above them on the next; both triangles share the diagonal
      // a-d and have the same winding.
      const int a = j * g + i, b = a + 1, c = a + g, d = c + 1;
      model.Elements.push_back({20, {a, b, d, 0}});
      model.Elements.push_back({20, {a, d, c, 0}});
    }
}

void WireFrame(int triangles) {
  Scene s;
  const double build = Build(s, [triangles](Scene& sc) {
    GridMesh(sc.Mesh().Model, triangles);
    sc.draw.WireFrameType = 1;
  });
  const double frame = MedianMs([&] { s.Frame(); }, 5);
  std::vector<float> v, none;
  const ModelData& model = s.entities.First()->Model;
  // Three edges of two ends with 3 floats each make 18 per triangle. An edge shared by two
  // triangles is stored, and drawn, twice.
  v.reserve(model.Elements.size() * 18);
  for (const ElementRecord& e : model.Elements)
    for (int k = 0; k < 3; ++k) {
      const double* p = model.Points.Point(e.Node[k]);
      const double* q = model.Points.Point(e.Node[(k + 1) % 3]);
      Push(v, p[0] * 0.9, p[1] * 0.9, p[2] * 0.9);
      Push(v, q[0] * 0.9, q[1] * 0.9, q[2] * 0.9);
    }
  const double plain = PlainMs(GL_LINES, v, none, false, 5);
  Report("draw_wireframe_" + std::to_string(model.Elements.size()), build, frame, plain);
}

void IsoLines(int triangles) {
  Scene s;
  const double build = Build(s, [triangles](Scene& sc) {
    GridMesh(sc.Mesh().Model, triangles);
    sc.draw.ContourLineType = 2;
  });
  const double frame = MedianMs([&] { s.Frame(); }, 5);
  // Passes 0 as the plain time, so only build, frame and memory are reported.
  Report("draw_isolines20_" + std::to_string(s.entities.First()->Model.Elements.size()), build, frame, 0);
}

}  // namespace

int main(int argc, char** argv) {
  mirvex::OffscreenGlContext context;
  if (!context.Create(kWidth, kHeight) || !context.MakeCurrent()) return 1;
  glViewport(0, 0, kWidth, kHeight);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // 2.8 by 2.1 has the same 4:3 ratio as 800 x 600, so shapes aren't stretched; a new window size
  // needs new limits here.
  glOrtho(-1.4, 1.4, -1.05, 1.05, -10, 10);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_DEPTH_TEST);
  // The fourth component 0 makes this a directional light shining along the z axis. It is set
  // under the identity modelview matrix, which would otherwise transform it.
  const GLfloat light[4] = {0.0f, 0.0f, 10.0f, 0.0f};
  glLightfv(GL_LIGHT0, GL_POSITION, light);
  glClearColor(1, 1, 1, 1);
  const char* env = std::getenv("MIRVEX_BENCH_DRAW_SCALE");
  // An unset or empty variable means 1. Text that isn't a number gives 0, which count below raises
  // to one item per case; 0.01 gives 10,000 pixels.
  const double f = env && *env ? std::atof(env) : 1.0;
  auto count = [f](int n) { return std::max(1, static_cast<int>(n * f)); };
  auto wanted = [&](const char* name) {
    // Without arguments every case runs; a name that matches none of the cases is ignored.
    if (argc < 2) return true;
    for (int i = 1; i < argc; ++i)
      if (std::string(argv[i]) == name) return true;
    return false;
  };
  struct Case {
    const char* name;
    void (*run)(int);
    int n;
  };
  const Case cases[] = {{"pixels", Pixels, 1000000},   {"bubbles", Bubbles, 100000},
                        {"vectors", Vectors, 1000000}, {"ellipsoids", Ellipsoids, 100000},
                        {"wireframe", WireFrame, 1000000}, {"isolines", IsoLines, 1000000}};
  for (const Case& c : cases) {
    if (!wanted(c.name)) continue;
    // Reset before each case, so that a large earlier case doesn't show up in the peak of a later
    // one.
    bench::ResetPeakMemory();
    c.run(count(c.n));
  }
  return 0;
}
