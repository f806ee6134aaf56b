/*
 * Sets up one GL scene per test and offers two ways to examine what it draws. SetUp makes the
 * context current and fills the axes, state and scale that later calls share. A test then adds
 * entities and data arrays, and either calls Frame and reads pixels through At, or calls Build and
 * then Capture to get the primitives. Capture replays the lists without building them, so Build or
 * Frame has to come first.
 */
#pragma once
// A 200 x 200 offscreen picture showing graph space -0.5 .. 0.5 in x and y,
// axes that map data values to themselves, a drawing object of one data set,
// and GL feedback capture of what a list draws.
#include <GL/gl.h>

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "cad/CGeometry.h"
#include "platform/offscreen/OffscreenGlContext.h"
#include "render/CGeometry_Draw.h"
#include "render/ContourScale.h"

namespace picture {

constexpr int kSize = 200;

// Red sits in the top byte, then green, then blue: 0xff8000ff gives 255, 128 and 0. IsWhite shifts
// the lowest byte out, so that byte has no effect.
inline uint8_t Red(uint32_t p) { return static_cast<uint8_t>(p >> 24); }
inline uint8_t Green(uint32_t p) { return static_cast<uint8_t>(p >> 16); }
inline uint8_t Blue(uint32_t p) { return static_cast<uint8_t>(p >> 8); }
inline bool IsWhite(uint32_t p) { return (p >> 8) == 0xffffffu; }

// One primitive caught in feedback mode: window coordinates and colours of
// its vertices (1 for a point, 2 for a line segment, n for a polygon).
struct Primitive {
  GLenum Kind = 0;  // GL_POINT_TOKEN, GL_LINE_TOKEN (resets included), GL_POLYGON_TOKEN
  std::vector<std::vector<float>> Vertices;  // x, y, z, r, g, b, a
};

class GraphPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(context.Create(kSize, kSize));
    ASSERT_TRUE(context.MakeCurrent());
    glViewport(0, 0, kSize, kSize);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-0.5, 0.5, -0.5, 0.5, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    for (ScaleSetting& axis : axes) {
      axis.FlatAxisFlg = false;
      axis.ScaleMin = -10.0;
      axis.ScaleMax = 10.0;
      axis.MapScale = 1.0;
      axis.MapOffset = 0.0;
    }
    state.Axes = axes;
    state.Section = &section;
    state.View = &view;
    draw.SurfaceType = 0;
    // Four levels over z 0 .. 4, one colour each.
    scale.SetColorCount(4);
    scale.ContourType = 0;
    scale.ScaleDataType = 2;
    scale.CurrentMin = 0.0;
    scale.CurrentMax = 4.0;
    scale.CurrentWidth = 4.0;
    for (int i = 0; i < 2; ++i) {
      scale.ScaleMin[i] = 0.0;
      scale.ScaleMax[i] = 4.0;
    }
    scale.ScaleMin[2] = 0.0;
    scale.ScaleMax[2] = 4.0;
    // DetailColor takes the colour component first and kLevel the level first, so the copy swaps
    // the indices: {1, 1, 0} of level 2 goes to [0][2], [1][2] and [2][2].
    for (int k = 0; k < 3; ++k)
      for (int i = 0; i < 4; ++i) scale.DetailColor[k][i] = kLevel[i][k];
  }
  // Runs before the members are destroyed, so the context still exists while the GL lists and
  // textures are deleted.
  void TearDown() override { DeleteAll(); }
  void DeleteAll() {
    draw.DeleteLists();
    draw.DeleteSubLists();
    draw.DeleteTextureArray();
    draw.DeleteTextures();
  }

  CGeometry& AddEntity(GeometryType type, const std::vector<double>& points,
                       const std::vector<ElementRecord>& elements = {}) {
    CGeometry* e = entities.AddNew(type);
    EXPECT_NE(e, nullptr);
    // Points come as a flat x, y, z list; the integer division drops an incomplete last triple, so
    // 7 values give 2 points.
    e->Model.Points.Allocate(static_cast<int32_t>(points.size() / 3));
    for (size_t i = 0; i < points.size() / 3; ++i)
      e->Model.SetPoint(static_cast<int32_t>(i), points[i * 3], points[i * 3 + 1], points[i * 3 + 2]);
    e->Model.Elements = elements;
    return *e;
  }
  // A data array of rows x components as the current one of the entity.
  static DataArray& AddArray(CGeometry& e, int kind, int components, const std::vector<double>& values) {
    DataArray a;
    const int rows = static_cast<int>(values.size()) / components;
    a.Allocate(rows, components, static_cast<DataArrayKind>(kind));
    for (int r = 0; r < rows; ++r) a.SetRow(r, &values[static_cast<size_t>(r * components)]);
    a.UpdateRange();
    e.Model.DataArrays.Items.push_back(std::move(a));
    e.Model.CurrentDataArrayIndex = e.Model.DataArrays.Count() - 1;
    return e.Model.DataArrays.Items.back();
  }

  void Build(bool withScale = true) { draw.BuildLists(entities, render, state, withScale ? &scale : nullptr); }
  void Frame(bool withScale = true) {
    glClearColor(1, 1, 1, 1);
    // With the depth test on, depths left by an earlier frame would hide new fragments, so both
    // buffers are cleared.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Build(withScale);
    draw.DrawGraph(render, state);
    draw.DrawTranslucent(render, state);
    glFinish();
  }

 public:
  uint32_t At(double x, double y) const {
    // Graph 0 falls on pixel 100 and 0.25 on pixel 150. A coordinate of 0.5 gives 200, one past
    // the last pixel, so callers stay below it.
    return context.PixelAt(static_cast<int>((x + 0.5) * kSize), static_cast<int>((y + 0.5) * kSize));
  }

 protected:
  // Window position of graph x or y.
  static double Window(double g) { return (g + 0.5) * kSize; }

  // What the lists draw, caught in feedback mode.
  std::vector<Primitive> Capture() {
    std::vector<GLfloat> buffer(1 << 22);
    // GL needs the buffer before feedback mode is entered. Leaving the mode returns the number of
    // floats written, or a negative number on overflow; the loop then does not run and the result
    // is empty.
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw.DrawGraph(render, state);
    draw.DrawTranslucent(render, state);
    const GLint n = glRenderMode(GL_RENDER);
    std::vector<Primitive> out;
    EXPECT_GE(n, 0) << "feedback buffer overflow";
    auto vertex = [&](GLint& i) {
      // GL_3D_COLOR writes seven floats per vertex in RGBA mode; i is a reference, so each call
      // moves on to the next vertex.
      std::vector<float> v(buffer.begin() + i, buffer.begin() + i + 7);
      i += 7;
      return v;
    };
    for (GLint i = 0; i < n;) {
      const GLenum token = static_cast<GLenum>(buffer[static_cast<size_t>(i++)]);
      Primitive p;
      // GL uses the reset token for a segment that restarts the stipple pattern. Folding it in
      // lets CountKind find all segments under GL_LINE_TOKEN.
      p.Kind = token == GL_LINE_RESET_TOKEN ? GL_LINE_TOKEN : token;
      if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
          token == GL_COPY_PIXEL_TOKEN) {
        p.Vertices.push_back(vertex(i));
      } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
        p.Vertices.push_back(vertex(i));
        p.Vertices.push_back(vertex(i));
      } else if (token == GL_POLYGON_TOKEN) {
        // The vertex count follows the token, so a triangle takes 2 + 3 * 7 = 23 floats.
        const int count = static_cast<int>(buffer[static_cast<size_t>(i++)]);
        for (int k = 0; k < count; ++k) p.Vertices.push_back(vertex(i));
      } else if (token == GL_PASS_THROUGH_TOKEN) {
        ++i;
        continue;
      } else {
        // The length of an unknown record cannot be told, so parsing stops and the primitives read
        // so far are returned.
        ADD_FAILURE() << "unknown feedback token " << token;
        break;
      }
      out.push_back(std::move(p));
    }
    return out;
  }
  static size_t CountKind(const std::vector<Primitive>& prims, GLenum kind) {
    size_t n = 0;
    for (const Primitive& p : prims) n += p.Kind == kind;
    return n;
  }

  static constexpr double kLevel[4][3] = {{0, 0, 1}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};

  mirvex::OffscreenGlContext context;
  ScaleSetting axes[3];
  ViewSectionSetting section;
  ViewTransform view;
  GraphDrawState state;
  RenderContext render;
  GeometryList entities;
  ContourScale scale;
  CGeometry_Draw draw;
};

}  // namespace picture
