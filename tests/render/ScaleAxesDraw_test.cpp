// Scale axes: which axes are built for a view, the marks and end frames,
// the mark length under zoom, flat axes, steps that do not advance, and the
// value labels turned beside downward marks, and the lines of every edge
// rule compared with stored ones.
#include "render/ScaleAxesDraw.h"

#include <GL/gl.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/offscreen/OffscreenGlContext.h"

namespace {

class ScaleAxesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(context.Create(200, 200));
    ASSERT_TRUE(context.MakeCurrent());
    render.Context = &context;
    for (int i = 0; i < 3; ++i) {
      planes[i].Plane = i;
      SetAxis(i, 0.0, 10.0, 2.0);
    }
  }
  void TearDown() override {
    axesDraw.DeleteLists(true);
    for (CScalePlaneDraw& p : planes) p.DeleteLists();
  }
  // A linear axis min .. max mapped onto -0.5 .. 0.5.
  void SetAxis(int i, double min, double max, double step) {
    ScaleSetting& s = axes[i];
    s.FlatAxisFlg = false;
    s.LogScaleFlg = false;
    s.ScaleMin = min;
    s.ScaleMax = max;
    s.ScaleStep = step;
    s.ScaleSubStep = step / 2;
    s.MapScale = 1.0 / (max - min);
    s.MapOffset = -(min + max) / 2 * s.MapScale;
    s.DrawValueFlg = false;
  }
  void Build(bool withLabels = false) {
    axesDraw.BuildScalePlanes(axes, planes);
    axesDraw.BuildLists(render, text, camera, axes, planes, withLabels);
  }
  // What `list` draws under an identity model view, as feedback values of
  // `type` (GL_2D, GL_3D); `n` gets their number.
  std::vector<GLfloat> Feedback(int32_t list, GLenum type, GLint& n) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    std::vector<GLfloat> buffer(1 << 16);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), type, buffer.data());
    glRenderMode(GL_FEEDBACK);
    glCallList(static_cast<GLuint>(list));
    n = glRenderMode(GL_RENDER);
    return buffer;
  }
  // Line segments the list of axis `a` draws, in its own coordinates.
  std::vector<std::vector<float>> Lines(int a) {
    GLint n = 0;
    const std::vector<GLfloat> buffer = Feedback(axesDraw.AxisLists[a], GL_3D, n);
    std::vector<std::vector<float>> lines;
    for (GLint i = 0; i < n;) {
      const GLenum token = static_cast<GLenum>(buffer[static_cast<size_t>(i++)]);
      EXPECT_TRUE(token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) << token;
      // Window x, y, z of both ends, back in list coordinates (-1 .. 1 -> 0 .. 200).
      std::vector<float> l;
      for (int k = 0; k < 6; ++k) l.push_back(buffer[static_cast<size_t>(i + k)]);
      i += 6;
      lines.push_back(l);
    }
    return lines;
  }

  // Polygons (one a label) that the label list of axis `a` draws.
  int LabelPolygons(int a) {
    GLint n = 0;
    const std::vector<GLfloat> buffer = Feedback(axesDraw.LabelLists[a], GL_2D, n);
    int polygons = 0;
    for (GLint i = 0; i < n;) {
      const GLenum token = static_cast<GLenum>(buffer[static_cast<size_t>(i++)]);
      if (token == GL_POLYGON_TOKEN) {
        i += 1 + 2 * static_cast<int>(buffer[static_cast<size_t>(i)]);
        ++polygons;
      } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
        i += 4;
      } else if (token == GL_PASS_THROUGH_TOKEN) {
        i += 1;
      } else {
        i += 2;  // points, bitmaps and pixel rectangles: one vertex
      }
    }
    return polygons;
  }

  mirvex::OffscreenGlContext context;
  RenderContext render;
  TextRasterContext text;
  ViewTransform camera;
  ScaleSetting axes[3];
  CScalePlaneDraw planes[3];
  ScaleAxesDraw axesDraw;
};

TEST_F(ScaleAxesTest, TopViewBuildsXAndYButNotZ) {
  camera.SetPresetView(2);
  Build();
  EXPECT_GT(axesDraw.AxisLists[0], 0);
  EXPECT_GT(axesDraw.AxisLists[1], 0);
  EXPECT_EQ(axesDraw.AxisLists[2], -1);
  EXPECT_TRUE(axesDraw.Along[2]);
  for (double v : axesDraw.TickOffset[2]) EXPECT_EQ(v, 0.0);
  // Seen from above, X lies along the lower edge (low Y) with marks pointing
  // down, Y along the left edge with marks pointing left.
  EXPECT_NEAR(axesDraw.MarkPoints[0][1], -0.5, 1e-12);
  EXPECT_LT(axesDraw.TickOffset[0][1], 0.0);
  EXPECT_NEAR(axesDraw.MarkPoints[1][0], -0.5, 1e-12);
  EXPECT_LT(axesDraw.TickOffset[1][0], 0.0);

  camera.SetPresetView(0);
  Build();
  for (int a = 0; a < 3; ++a) EXPECT_GT(axesDraw.AxisLists[a], 0) << a;
  // Off: nothing at all.
  axesDraw.DrawFlg = false;
  Build();
  for (int a = 0; a < 3; ++a) EXPECT_EQ(axesDraw.AxisLists[a], -1) << a;
}

TEST_F(ScaleAxesTest, MarksAtTheStepsAndFramesAtBothEnds) {
  camera.SetPresetView(2);
  for (CScalePlaneDraw& p : planes) p.PlaneScaleDrawFlg = false;
  Build();
  const std::vector<double>& marks = axesDraw.MarkPoints[0];
  ASSERT_EQ(marks.size(), 6u * 3);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(marks[static_cast<size_t>(i) * 3], -0.5 + 0.2 * i, 1e-12) << i;
  // Six marks and the two frame lines at each end; no grid lines.
  EXPECT_EQ(Lines(0).size(), 6u + 4u);
  for (CScalePlaneDraw& p : planes) p.PlaneScaleDrawFlg = true;
  Build();
  EXPECT_EQ(Lines(0).size(), 6u + 4u + 4u * 2u);
  axes[0].DrawSubScaleFlg = true;
  Build();
  EXPECT_EQ(Lines(0).size(), 6u + 4u + 4u * 2u + 5u * 2u);
}

TEST_F(ScaleAxesTest, MarkLengthShrinksLessThanTheBoxUnderZoom) {
  camera.SetPresetView(2);
  struct Case {
    double scale, length;
  } const cases[] = {{100.0, 0.035}, {1000.0, 0.035 * 100.0 / 550.0}, {10.0, 0.035 * 100.0 / 55.0}};
  for (const Case& c : cases) {
    camera.SetScale(c.scale);
    Build();
    EXPECT_NEAR(axesDraw.TickLength(camera), c.length, 1e-12) << c.scale;
    EXPECT_NEAR(std::fabs(axesDraw.TickOffset[0][1]), c.length, 1e-12) << c.scale;
  }
}

TEST_F(ScaleAxesTest, FlatAxesAndStepsThatDoNotAdvanceBuildNoMarks) {
  camera.SetPresetView(0);
  for (CScalePlaneDraw& p : planes) p.PlaneType = 1;
  axes[2].FlatAxisFlg = true;
  Build();
  EXPECT_EQ(axesDraw.AxisLists[2], -1);
  EXPECT_GT(planes[CScalePlaneDraw::kXY].PlaneList, 0);
  EXPECT_EQ(planes[CScalePlaneDraw::kXZ].PlaneList, -1);
  EXPECT_EQ(planes[CScalePlaneDraw::kYZ].PlaneList, -1);
  EXPECT_GT(planes[CScalePlaneDraw::kXY].PlacedList, 0);

  // A step too small to move the value, and one giving far too many marks:
  // the loops stop and draw no marks.
  SetAxis(0, 1e17, 1e17 + 1e3, 1.0);
  SetAxis(1, 0.0, 1.0, 1e-9);
  axes[1].DrawSubScaleFlg = true;
  Build();
  EXPECT_TRUE(axesDraw.MarkPoints[0].empty());
  EXPECT_TRUE(axesDraw.MarkPoints[1].empty());
  EXPECT_TRUE(Lines(0).empty());
}

TEST_F(ScaleAxesTest, LogarithmicAxisMarksEveryDecade) {
  camera.SetPresetView(2);
  ScaleSetting& s = axes[0];
  s.LogScaleFlg = true;
  s.ScaleMin = 1.0;
  s.ScaleMax = 1000.0;
  s.ScaleStep = 10.0;
  s.ScaleSubStep = 1.0;
  s.MapScale = 1.0 / 3.0;
  s.MapOffset = -0.5;
  Build();
  ASSERT_EQ(axesDraw.MarkPoints[0].size(), 4u * 3);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(axesDraw.MarkPoints[0][static_cast<size_t>(i) * 3], -0.5 + i / 3.0, 1e-9);
}

TEST_F(ScaleAxesTest, LongValueLabelsTurnBesideDownwardMarks) {
  camera.SetPresetView(2);
  axes[0].DrawValueFlg = true;
  axes[0].ValueLabel.PrintType = 2;
  axes[0].ValueLabel.Figures = 8;  // "0.00000000" and wider
  Build(true);
  ASSERT_EQ(axesDraw.ValueLabels[0].Count, 6);
  EXPECT_GT(axesDraw.LabelLists[0], 0);
  const TextLabelTexture& label = axesDraw.ValueLabels[0].Labels[0];
  EXPECT_NEAR(label.Angle, 270.0, 1e-9);
  EXPECT_NEAR(label.PlacementMatrix[1], 1.0, 1e-12);  // a quarter turn
  // Short texts stay level.
  axes[0].ValueLabel.PrintType = 1;
  Build(true);
  EXPECT_NEAR(axesDraw.ValueLabels[0].Labels[0].PlacementMatrix[0], 1.0, 1e-12);
  // A rebuild for a new view keeps the rendered labels and moves them.
  const int32_t list = axesDraw.ValueLabels[0].Labels[0].List;
  camera.SetScale(300.0);
  Build(false);
  EXPECT_EQ(axesDraw.ValueLabels[0].Labels[0].List, list);
}

// On an axis far shorter than its labels (the z axis of a thin plate drawn
// to true scale), a label that would overlap the one before it is left out;
// the marks stay.
TEST_F(ScaleAxesTest, OverlappingValueLabelsAreLeftOut) {
  camera.SetPresetView(2);
  Build(true);
  const int named = LabelPolygons(0);  // the name and unit labels alone
  axes[0].DrawValueFlg = true;
  Build(true);
  ASSERT_EQ(axesDraw.ValueLabels[0].Count, 6);
  const int marks = static_cast<int>(Lines(0).size());
  const int perLabel = (LabelPolygons(0) - named) / 6;
  ASSERT_GT(perLabel, 0);
  EXPECT_EQ(LabelPolygons(0) - named, 6 * perLabel);

  axes[0].MapScale *= 0.01;
  axes[0].MapOffset *= 0.01;
  Build(true);
  ASSERT_EQ(axesDraw.ValueLabels[0].Count, 6);
  const int values = (LabelPolygons(0) - named) / perLabel;
  EXPECT_GE(values, 1);
  EXPECT_LT(values, 3);
  EXPECT_EQ(static_cast<int>(Lines(0).size()), marks);
}

// The axis lines of many views (the presets and a grid of turns, exact side
// views among them), with sub steps and grids, then with face-on planes that
// ask for their grid in front and one plane without grid lines: per view the
// line count, mark offset and a digest of the lines of each axis, compared
// with tests/data/render/scale_axes_views.txt (written by an earlier build;
// MIRVEX_WRITE_GOLDEN=1 writes it again).
TEST_F(ScaleAxesTest, AxisLinesOfEveryEdgeRuleAsStored) {
  // A preset (>= 0); -1 and an index into the grid of turns; -2 and a view
  // where the Y axis's two candidate edges lie level (0) or 0.005 apart (1).
  std::vector<std::pair<int, int>> turns;
  for (int p = 0; p < 7; ++p) turns.emplace_back(p, 0);
  const double angles[] = {0, 20, 45, 90, 135, 160, 200, 225, 270, 290, 315, 340};
  for (int i = 0; i < 144; ++i) turns.emplace_back(-1, i);
  turns.emplace_back(-2, 0);
  turns.emplace_back(-2, 1);
  // +X and +Z rise equally on the screen, both towards the viewer; turned
  // within the screen by e, the edges differ by 2 sin(e) / sqrt(2).
  auto level = [this](int apart) {
    const double h = std::sqrt(0.5), e = apart ? std::asin(0.005 / (2 * h)) : 0.0;
    const double dirs[3][3] = {{h, 0.5, 0.5}, {0.0, h, -h}, {-h, 0.5, 0.5}};
    for (int k = 0; k < 3; ++k) {
      double* column = &camera.RotationMatrix[4 * k];
      column[0] = dirs[k][0] * std::cos(e) - dirs[k][1] * std::sin(e);
      column[1] = dirs[k][0] * std::sin(e) + dirs[k][1] * std::cos(e);
      column[2] = dirs[k][2];
    }
  };
  std::string digest;
  for (int variant = 0; variant < 2; ++variant) {
    for (int a = 0; a < 3; ++a) axes[a].DrawSubScaleFlg = true;
    for (CScalePlaneDraw& p : planes) {
      p.Plane2DScaleType = variant;
      p.PlaneScaleDrawFlg = !(variant == 1 && p.Plane == CScalePlaneDraw::kXY);
    }
    for (const auto& [preset, i] : turns) {
      if (preset >= 0)
        camera.SetPresetView(preset);
      else if (preset == -1)
        camera.SetRotation(angles[i / 12], angles[i % 12]);
      else
        level(i);
      Build();
      char head[64];
      std::snprintf(head, sizeof head, "%d %d %d", variant, preset, preset >= 0 ? 0 : i);
      digest += head;
      for (int a = 0; a < 3; ++a) {
        std::vector<std::vector<float>> lines;
        if (axesDraw.AxisLists[a] > 0) lines = Lines(a);
        uint64_t hash = 1469598103934665603ull;  // FNV-1a of the ends to a thousandth of a pixel
        for (const std::vector<float>& l : lines)
          for (float v : l) {
            const long long q = std::llround(static_cast<double>(v) * 1000.0);
            for (int b = 0; b < 8; ++b) {
              hash ^= static_cast<uint64_t>(q >> (8 * b)) & 0xff;
              hash *= 1099511628211ull;
            }
          }
        char part[160];
        std::snprintf(part, sizeof part, " | %zu %.6f %.6f %.6f %016" PRIx64, lines.size(),
                      axesDraw.TickOffset[a][0] + 0.0, axesDraw.TickOffset[a][1] + 0.0,
                      axesDraw.TickOffset[a][2] + 0.0, hash);
        digest += part;
      }
      digest += "\n";
    }
  }
  const std::string path = std::string(MIRVEX_TEST_DATA_DIR) + "/render/scale_axes_views.txt";
  if (const char* write = std::getenv("MIRVEX_WRITE_GOLDEN"); write && *write == '1') {
    mirvex::test::WriteBytes(path, digest);
    return;
  }
  const std::string stored = mirvex::test::ReadBytes(path);
  ASSERT_FALSE(stored.empty()) << path;
  // Line by line, so that a failure names the view.
  size_t at = 0, storedAt = 0;
  while (at < digest.size() || storedAt < stored.size()) {
    const size_t end = digest.find('\n', at), storedEnd = stored.find('\n', storedAt);
    ASSERT_EQ(digest.substr(at, end - at), stored.substr(storedAt, storedEnd - storedAt));
    if (end == std::string::npos || storedEnd == std::string::npos) break;
    at = end + 1;
    storedAt = storedEnd + 1;
  }
}

}  // namespace
