#include "render/VertexArrayList.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <new>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/offscreen/OffscreenGlContext.h"
#include "render/CBaseMultiDraw.h"
#include "util/WorkerThreads.h"
#include "ScopedWorkerThreads.h"

namespace {

// One vertex as immediate mode sends it.
struct Sent {
  double P[3], N[3], T, C[4];
};

// A fan of thin triangles whose normals, texture coordinates and colours
// change at every vertex, so any attribute out of step shows.
std::vector<Sent> Fan() {
  std::vector<Sent> out;
  for (int i = 0; i < 24; ++i) {
    for (int k = 0; k < 3; ++k) {
      const double a = (i + (k == 2 ? 1.0 : 0.0)) * 0.26, r = k == 0 ? 0.0 : 0.9;
      const double j = i * 3 + k;
      out.push_back({{r * std::cos(a), r * std::sin(a), 0.1 * std::sin(j)},
                     {std::sin(j), std::cos(j), 1.0},
                     std::fmod(j * 0.37, 1.0),
                     {std::fmod(j * 0.11, 1.0), std::fmod(j * 0.23, 1.0), std::fmod(j * 0.31, 1.0), 0.6}});
    }
  }
  return out;
}

// Views of the unit box for pictures with and without left-out
// primitives: straight on, in perspective, in perspective with the eye
// plane through the box, and in a viewport off the origin.
const std::function<void()> kViews[] = {
    [] {},
    [] {
      glFrustum(-0.6, 0.6, -0.6, 0.6, 1.0, 10.0);
      glMatrixMode(GL_MODELVIEW);
      glTranslated(0.0, 0.0, -2.2);
      glRotated(50.0, 1.0, 0.3, 0.0);
    },
    [] {
      glFrustum(-0.1, 0.1, -0.1, 0.1, 0.1, 10.0);
      glMatrixMode(GL_MODELVIEW);
      glTranslated(0.0, 0.0, -0.4);
      glRotated(70.0, 1.0, 0.0, 0.0);
    },
    [] {
      glViewport(7, 11, 70, 60);
      glOrtho(-1.2, 1.2, -1.0, 1.0, -3.0, 3.0);
      glMatrixMode(GL_MODELVIEW);
      glRotated(30.0, 0.0, 0.0, 1.0);
      glRotated(40.0, 1.0, 0.0, 0.0);
    },
};

class VertexArrayListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gl.Create(96, 96));
    ASSERT_TRUE(gl.MakeCurrent());
    unsigned char ramp[16 * 3];
    for (int i = 0; i < 16 * 3; ++i) ramp[i] = static_cast<unsigned char>(i * 5);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_1D, texture);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage1D(GL_TEXTURE_1D, 0, GL_RGB, 16, 0, GL_RGB, GL_UNSIGNED_BYTE, ramp);
    ArrayBufferDraw::SetBuffersAllowed(true);
  }
  void TearDown() override {
    ArrayBufferDraw::SetBuffersAllowed(true);
    ArrayBufferDraw::SetCoverageCullAllowed(true);
    glDeleteTextures(1, &texture);
  }
  // The state around the vertices: lit and textured, or blended colours.
  void Head(bool lit) const {
    if (lit) {
      glEnable(GL_LIGHTING);
      glEnable(GL_LIGHT0);
      glEnable(GL_NORMALIZE);
      glEnable(GL_TEXTURE_1D);
      glBindTexture(GL_TEXTURE_1D, texture);
    } else {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
  }
  static void Tail() {
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_NORMALIZE);
    glDisable(GL_LIGHT0);
    glDisable(GL_LIGHTING);
  }
  std::vector<uint8_t> Picture(const CBaseMultiDraw& draw) {
    // The same current state before every picture, so that only the list
    // changes it.
    glColor4f(0.5f, 0.5f, 0.5f, 0.5f);
    glNormal3f(0, 0, 1);
    glTexCoord1f(0.0f);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw.DrawLists();
    glFinish();
    return gl.ReadPixels();
  }

  // Colour and depth of `draw` in view `set`, drawn whole (cull false) or
  // with what changes no pixel left out.
  std::pair<std::vector<uint8_t>, std::vector<GLuint>> Buffers(const CBaseMultiDraw& draw,
                                                               const std::function<void()>& set, bool cull) {
    ArrayBufferDraw::SetCoverageCullAllowed(cull);
    glViewport(0, 0, 96, 96);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    set();
    std::pair<std::vector<uint8_t>, std::vector<GLuint>> out;
    out.first = Picture(draw);
    out.second.assign(96 * 96, 0);
    glReadPixels(0, 0, 96, 96, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, out.second.data());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glViewport(0, 0, 96, 96);
    return out;
  }

  mirvex::OffscreenGlContext gl;
  GLuint texture = 0;
};

// The same vertices, sent one by one into a list, drawn from a buffer
// object after the list, and compiled into the list as arrays, give the
// same pixels and leave the same current colour, normal and texture
// coordinate; deleting the list deletes its buffer.
TEST_F(VertexArrayListTest, ArraysDrawAsTheVerticesSentOneByOne) {
  const std::vector<Sent> fan = Fan();
  for (const bool lit : {true, false}) {
    SCOPED_TRACE(lit ? "lit and textured" : "blended colours");
    CBaseMultiDraw immediate;
    const GLuint list = immediate.NewList();
    glNewList(list, GL_COMPILE);
    Head(lit);
    glBegin(GL_TRIANGLES);
    for (const Sent& v : fan) {
      if (lit) {
        glNormal3dv(v.N);
        glTexCoord1d(v.T);
      } else {
        glColor4dv(v.C);
      }
      glVertex3dv(v.P);
    }
    glEnd();
    Tail();
    glEndList();
    const std::vector<uint8_t> expected = Picture(immediate);
    float current[3][4];
    glGetFloatv(GL_CURRENT_COLOR, current[0]);
    glGetFloatv(GL_CURRENT_NORMAL, current[1]);
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, current[2]);
    immediate.DeleteLists();

    VertexArrays arrays(GL_TRIANGLES, lit, lit ? 1 : 0, lit ? 0 : 4);
    for (const Sent& v : fan) {
      if (lit) {
        arrays.Normal(v.N);
        arrays.TexCoord(v.T);
      } else {
        arrays.Color(v.C[0], v.C[1], v.C[2], v.C[3]);
      }
      arrays.Vertex(v.P);
    }
    for (const bool buffers : {true, false}) {
      SCOPED_TRACE(buffers ? "buffer object" : "compiled into the list");
      ArrayBufferDraw::SetBuffersAllowed(buffers);
      CBaseMultiDraw draw;
      draw.CompileArrayList(draw.NewList(), arrays, [&] { Head(lit); }, &Tail);
      ASSERT_EQ(draw.Lists.size(), 1u);
      EXPECT_TRUE(Picture(draw) == expected);
      float after[3][4];
      glGetFloatv(GL_CURRENT_COLOR, after[0]);
      glGetFloatv(GL_CURRENT_NORMAL, after[1]);
      glGetFloatv(GL_CURRENT_TEXTURE_COORDS, after[2]);
      for (int a = 0; a < 3; ++a)
        for (int k = 0; k < (a == 1 ? 3 : 4); ++k) EXPECT_EQ(after[a][k], current[a][k]) << a << " " << k;
      GLint bound = 0;
      glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
      EXPECT_EQ(bound, 0);
      EXPECT_EQ(glIsEnabled(GL_VERTEX_ARRAY), GL_FALSE);
      draw.DeleteLists();
      EXPECT_TRUE(draw.Lists.empty());
      // Nothing is left to draw: the picture is the background only.
      const std::vector<uint8_t> empty = Picture(draw);
      EXPECT_TRUE(std::all_of(empty.begin(), empty.end(), [](uint8_t b) { return b == 255; }));
    }
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Dense meshes of sub-pixel triangles, a strip with degenerate joins and
// separate triangles, lit on both sides, flat-shaded with colours at every
// vertex: drawn with the triangles that reach no pixel centre left out, the
// colour and depth buffers are those of the whole arrays, straight on, in
// perspective with the eye plane through the mesh, and in a viewport off
// the origin.
TEST_F(VertexArrayListTest, TrianglesThatReachNoPixelAreLeftOutUnseen) {
  const int cells = 170;
  VertexArrays strip(GL_TRIANGLE_STRIP, true, 0, 3);
  auto put = [&](int i, int j) {
    const double x = -1.0 + 2.0 * i / cells, y = -1.0 + 2.0 * j / cells;
    const double p[3] = {x, y, 0.3 * std::sin(5 * x) * std::cos(4 * y)};
    strip.Normal(std::sin(7 * x), std::cos(9 * y), 1.0);
    strip.Color(0.5 + 0.5 * std::sin(31 * x), 0.5 + 0.5 * std::cos(23 * y), 0.5);
    strip.Vertex(p);
  };
  for (int j = 0; j < cells; ++j) {
    if (j > 0) put(cells, j);  // joins the rows with triangles of no area
    for (int i = 0; i <= cells; ++i) {
      if (j > 0 && i == 0) put(i, j);
      put(i, j);
      put(i, j + 1);
    }
  }
  VertexArrays soup(GL_TRIANGLES, true, 0, 4);
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (int t = 0; t < 60000; ++t) {
    const double centre[3] = {unit(random), unit(random), 0.5 * unit(random)};
    const double size = 0.012 + 0.01 * unit(random);
    soup.Color(0.5 + 0.5 * unit(random), 0.5 + 0.5 * unit(random), 0.5 + 0.5 * unit(random), 1.0);
    soup.Normal(unit(random), unit(random), 1.0);
    for (int k = 0; k < 3; ++k) {
      const double p[3] = {centre[0] + size * unit(random), centre[1] + size * unit(random),
                           centre[2] + size * unit(random)};
      soup.Vertex(p);
    }
  }
  ASSERT_GE(strip.Count(), 3u * 16384u);
  auto head = [] {
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glShadeModel(GL_FLAT);
  };
  auto tail = [] {
    glShadeModel(GL_SMOOTH);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_LIGHT0);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
  };
  CBaseMultiDraw draw;
  draw.CompileArrayList(draw.NewList(), strip, head, tail);
  draw.CompileArrayList(draw.NewList(), soup, head, tail);
  int view = 0;
  for (const auto& set : kViews) {
    SCOPED_TRACE(view++);
    const auto whole = Buffers(draw, set, false);
    const auto culled = Buffers(draw, set, true);
    EXPECT_TRUE(whole.first == culled.first);
    EXPECT_TRUE(whole.second == culled.second);
    // The view shows the mesh.
    EXPECT_LT(std::count(whole.second.begin(), whole.second.end(), 0xffffffffu), 96 * 96);
  }
  // With the first vertex provoking, a strip's triangles take their colour
  // from another vertex than separate triangles would.
  glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
  const auto whole = Buffers(draw, kViews[1], false);
  const auto culled = Buffers(draw, kViews[1], true);
  glProvokingVertex(GL_LAST_VERTEX_CONVENTION);
  EXPECT_TRUE(whole.first == culled.first);
  EXPECT_TRUE(whole.second == culled.second);
  draw.DeleteLists();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Lists of many points, drawn as one set, left out where a nearer point
// surely covers every pixel they would: the same colour and depth buffers
// and the same state after them, for points one, two and three pixels
// wide, in every view, with either depth test that keeps the nearer point.
TEST_F(VertexArrayListTest, PointsHiddenBehindNearerPointsAreLeftOutUnseen) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::vector<VertexArrays> lists;
  for (int l = 0; l < 3; ++l) {
    lists.emplace_back(GL_POINTS, false, 0, 3);
    for (int i = 0; i < 30000; ++i) {
      lists.back().Color(0.5 + 0.5 * unit(random), 0.5 + 0.5 * unit(random), 0.5 + 0.5 * unit(random));
      const double p[3] = {unit(random), unit(random), 0.6 * unit(random)};
      lists.back().Vertex(p);
    }
  }
  for (const int size : {1, 2, 3}) {
    for (const GLenum test : {GL_LESS, GL_LEQUAL}) {
      SCOPED_TRACE(size);
      SCOPED_TRACE(test == GL_LESS ? "less" : "less or equal");
      CBaseMultiDraw draw;
      for (const VertexArrays& points : lists)
        draw.CompileArrayList(
            draw.NewList(), points,
            [&] {
              glEnable(GL_DEPTH_TEST);
              glDepthFunc(test);
              glPointSize(static_cast<GLfloat>(size));
            },
            [] {
              glPointSize(1.0f);
              glDepthFunc(GL_LESS);
              glDisable(GL_DEPTH_TEST);
            });
      int view = 0;
      for (const auto& set : kViews) {
        SCOPED_TRACE(view++);
        const auto whole = Buffers(draw, set, false);
        float colour[2][4];
        glGetFloatv(GL_CURRENT_COLOR, colour[0]);
        const auto culled = Buffers(draw, set, true);
        glGetFloatv(GL_CURRENT_COLOR, colour[1]);
        EXPECT_TRUE(whole.first == culled.first);
        EXPECT_TRUE(whole.second == culled.second);
        EXPECT_TRUE(std::equal(colour[0], colour[0] + 4, colour[1]));
        EXPECT_LT(std::count(whole.second.begin(), whole.second.end(), 0xffffffffu), 96 * 96);
      }
      draw.DeleteLists();
    }
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Fills run on the worker threads, the next batch while this thread
// compiles; the items still reach compile in order, and a fill that throws
// stops the run after the items before it, whatever the batch size.
TEST(FillAndCompileInOrder, ItemsArriveInOrderAndAFailureStopsThere) {
  mirvex::test::ScopedWorkerThreads workers;
  for (const int threads : {1, 3, 0}) {
    SCOPED_TRACE(threads);
    workers.Set(threads);
    std::vector<size_t> order;
    FillAndCompileInOrder(
        37,
        [](size_t i) {
          VertexArrays v(GL_POINTS, false, 0, 0);
          const double p[3] = {static_cast<double>(i), 0, 0};
          for (size_t k = 0; k <= i; ++k) v.Vertex(p);
          return v;
        },
        [&](size_t i, const VertexArrays& v) {
          EXPECT_EQ(v.Count(), i + 1);
          order.push_back(i);
        });
    ASSERT_EQ(order.size(), 37u);
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], i);

    order.clear();
    EXPECT_THROW(FillAndCompileInOrder(
                     20,
                     [](size_t i) {
                       if (i == 5) throw std::bad_alloc();
                       return VertexArrays(GL_POINTS, false, 0, 0);
                     },
                     [&](size_t i, const VertexArrays&) { order.push_back(i); }),
                 std::bad_alloc);
    EXPECT_EQ(order, (std::vector<size_t>{0, 1, 2, 3, 4}));
  }
}

}  // namespace
