// A contour-coloured surface of about 1,000,000 triangles drawn through
// OSMesa as a new window would: list build time, first frame and steady
// frame time; beside it, in the same context, the frame time of the same
// triangles (positions and colour coordinates) drawn as one plain vertex
// array with the same texture and state.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "BenchUtil.h"
#include "cad/CGeometry.h"
#include "core/CGraphDrawCore.h"
#include "platform/offscreen/OffscreenGlContext.h"

namespace {

constexpr int kGrid = 708;  // 707 x 707 cells, two triangles each
constexpr int kWidth = 800;
constexpr int kHeight = 600;

// Median of ten frames, each finished.
double MedianFrameMs(const std::function<void()>& frame) {
  return bench::MedianMs(
      [&] {
        frame();
        glFinish();
      },
      10);
}

}  // namespace

int main() {
  mirvex::OffscreenGlContext context;
  if (!context.Create(kWidth, kHeight) || !context.MakeCurrent()) return 1;
  CGraphDrawCore core;
  core.Render.Context = &context;
  core.View.SetPresetView(0);
  core.InitLighting();
  core.CheckGlVersion();

  // The surface as a table import leaves it: one mesh entity of triangles.
  if (!core.AddData()) return 1;
  CShapeData& data = core.GetDataAt(0)->Data;
  CGeometry* mesh = data.Model.Entities.AddNew(GeometryMesh);
  ModelData& model = mesh->Model;
  model.Points.Allocate(kGrid * kGrid);
  for (int j = 0; j < kGrid; ++j)
    for (int i = 0; i < kGrid; ++i) {
      const double x = i / (kGrid - 1.0), y = j / (kGrid - 1.0);
      model.SetPoint(j * kGrid + i, x, y, std::sin(6 * x) * std::cos(5 * y));
    }
  for (int j = 0; j + 1 < kGrid; ++j)
    for (int i = 0; i + 1 < kGrid; ++i) {
      const int a = j * kGrid + i, b = a + 1, c = a + kGrid, d = c + 1;
      model.Elements.push_back({20, {a, b, d, 0}});
      model.Elements.push_back({20, {a, d, c, 0}});
    }
  data.SetDataKind(kKindMesh);
  data.FormatType = 102;
  data.Model.Update(false, &data.Draw.SurfaceNormalShadeType);
  data.Model.CollectDataRanges(data.Model.Meshes.DataRanges);
  std::vector<std::string> messages;
  // Through the load steps that follow a read: axes, group and legend.
  const std::array<double, 6> box = data.GetBoundingBox();
  core.ResetAxisScales(box.data());
  core.SetupAxisRanges();
  core.Legends.CreateContourLegend(1);
  core.RebuildGroupMembers();
  core.UpdateLegendRanges();
  core.RecalculateLegends();
  core.View.SetWindowSize(kWidth, kHeight, false);

  bench::Timer build;
  core.RebuildDisplayLists();
  const double buildMs = build.Seconds() * 1000.0;
  core.SetViewport(kWidth, kHeight);
  bench::Timer first;
  core.RenderScene();
  const double firstMs = first.Seconds() * 1000.0;
  const double frameMs = MedianFrameMs([&] { core.RenderScene(); });

  // The reference: the same mapped triangles and colour coordinates in one
  // vertex array, drawn with the data set's colour texture.
  const size_t triangles = model.Elements.size();
  std::vector<double> mapped(static_cast<size_t>(model.PointCount()) * 3);
  core.MapToGraphSpace(model.Points.Points.data(), mapped.data(), static_cast<size_t>(model.PointCount()));
  std::vector<float> vertices, normals, coords;
  vertices.reserve(triangles * 9);
  normals.reserve(triangles * 9);
  coords.reserve(triangles * 3);
  const double zmin = box[4], zwidth = box[5] - box[4];
  for (const ElementRecord& e : model.Elements) {
    const double* a = &mapped[static_cast<size_t>(e.Node[0]) * 3];
    const double* b = &mapped[static_cast<size_t>(e.Node[1]) * 3];
    const double* c = &mapped[static_cast<size_t>(e.Node[2]) * 3];
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const float n[3] = {static_cast<float>(u[1] * v[2] - u[2] * v[1]), static_cast<float>(u[2] * v[0] - u[0] * v[2]),
                        static_cast<float>(u[0] * v[1] - u[1] * v[0])};
    for (int k = 0; k < 3; ++k) {
      normals.insert(normals.end(), n, n + 3);
      const size_t p = static_cast<size_t>(e.Node[k]);
      for (int c = 0; c < 3; ++c) vertices.push_back(static_cast<float>(mapped[p * 3 + static_cast<size_t>(c)]));
      coords.push_back(static_cast<float>((model.Points.Point(e.Node[k])[2] - zmin) / zwidth));
    }
  }
  const int texture = data.Draw.TextureArray[0];
  const double plainMs = MedianFrameMs([&] {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glPushMatrix();
    double m[16];
    core.View.GetModelViewMatrix(1.0, m);
    glMultMatrixd(m);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1, 1);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_NORMALIZE);
    if (texture != -1) {
      glEnable(GL_TEXTURE_1D);
      glBindTexture(GL_TEXTURE_1D, static_cast<GLuint>(texture));
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, 0, normals.data());
    glVertexPointer(3, GL_FLOAT, 0, vertices.data());
    glTexCoordPointer(1, GL_FLOAT, 0, coords.data());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(triangles * 3));
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_NORMALIZE);
    glDisable(GL_LIGHT0);
    glDisable(GL_LIGHTING);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glPopMatrix();
  });

  if (data.Draw.Lists.empty()) return 1;  // nothing was built
  bench::Report("surface_lists_triangles", static_cast<double>(triangles), "triangles");
  bench::Report("surface_lists_build_1m", buildMs, "ms");
  bench::Report("surface_lists_first_frame_1m", firstMs, "ms");
  bench::Report("surface_lists_frame_1m", frameMs, "ms");
  bench::Report("surface_lists_plain_array_frame_1m_reference", plainMs, "ms");
  bench::Report("surface_lists_frame_ratio", frameMs / plainMs, "x");
  core.ReleaseAll();
  return 0;
}
