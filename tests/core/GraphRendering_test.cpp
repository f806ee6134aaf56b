// Frames and rebuilds of the graph core in an offscreen context.
#include <GL/gl.h>

#include <array>
#include <fstream>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include "OffscreenCore.h"
#include "BlackBand.h"
#include "TestSupport.h"
#include "core/AnimationController.h"
#include "core/CGraphDrawCore.h"
#include "platform/ImageCodec.h"
#include "platform/offscreen/OffscreenGlContext.h"
#include "render/ListMemory.h"

namespace {

class GraphRendering : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mirvex::test::StartOffscreenCore(context, core, 160, 120));
  }
  void TearDown() override { core.ReleaseAll(); }
  // An empty graph on a blue background, drawn at the context's size.
  void BlueBackground() {
    core.BackColor[0] = 0.0;
    core.BackColor[1] = 0.0;
    core.BackColor[2] = 1.0;
    core.InitLighting();
    core.SetViewport(160, 120);
  }

  mirvex::OffscreenGlContext context;
  CGraphDrawCore core;
  mirvex::test::TempDir dir;
  std::vector<std::string> messages;
};

TEST_F(GraphRendering, EmptyGraphDrawsTheBackgroundWithoutError) {
  BlueBackground();
  core.RenderScene();
  EXPECT_EQ(context.PixelAt(80, 60) >> 8, 0x0000ffu);
  EXPECT_FALSE(core.TakeDisplayError());
  // Data without any group draws the background too.
  ASSERT_TRUE(core.AddData());
  core.RenderScene();
  EXPECT_EQ(context.PixelAt(80, 60) >> 8, 0x0000ffu);
  EXPECT_FALSE(core.TakeDisplayError());
}

// Under a cap of the address space that leaves the driver less than a
// frame's reserve the frame is not tried (the driver does not survive an
// allocation that fails): it is refused for want of memory, and the next
// one, with room again, draws.
TEST_F(GraphRendering, AFrameTheDriverHasNoRoomForIsRefusedForMemory) {
  BlueBackground();
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_AS, &old), 0);
  unsigned long long pages = 0;
  ASSERT_TRUE(std::ifstream("/proc/self/statm") >> pages);
  const rlimit capped{static_cast<rlim_t>(pages * static_cast<unsigned long long>(::sysconf(_SC_PAGESIZE)) +
                                          (4u << 20)),
                      old.rlim_max};
  ASSERT_EQ(::setrlimit(RLIMIT_AS, &capped), 0);
  core.RenderScene();
  ASSERT_EQ(::setrlimit(RLIMIT_AS, &old), 0);
  EXPECT_TRUE(core.TakeOutOfMemory());
  EXPECT_TRUE(core.TakeDisplayError());
  core.RenderScene();
  EXPECT_FALSE(core.TakeOutOfMemory());
  EXPECT_FALSE(core.TakeDisplayError());
  EXPECT_EQ(context.PixelAt(80, 60) >> 8, 0x0000ffu);
}

TEST_F(GraphRendering, ViewportIsFourHundredDevicePixelsPerUnit) {
  core.SetViewport(800, 400);
  GLdouble m[16];
  glGetDoublev(GL_PROJECTION_MATRIX, m);
  EXPECT_NEAR(m[0], 2.0 / 4.0, 1e-7);  // -2 .. 2
  EXPECT_NEAR(m[5], 2.0 / 2.0, 1e-7);  // -1 .. 1
  const double depth = 100.0 / 100 * 3 + 100.0 / 100 * 5 + 1;
  EXPECT_NEAR(m[10], -2.0 / (2 * depth), 1e-7);
  EXPECT_EQ(core.WindowWidth, 800);
  EXPECT_EQ(core.WindowHeight, 400);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 800);
  // A window of 0 x 0 keeps working.
  core.SetViewport(0, 0);
  core.RenderScene();
  EXPECT_FALSE(core.TakeDisplayError());
}

TEST_F(GraphRendering, LoadedSurfaceIsDrawnInTheMiddleOfTheWindow) {
  const std::string path = dir.File("s.csv");
  mirvex::test::WriteBytes(path, "0,0,0\n1,0,0\n0,1,0\n1,1,0\n");
  ASSERT_TRUE(core.LoadDataFile(path, &messages, false));
  core.GetDataAt(0)->Data.Draw.SurfaceType = 1;  // fixed colour (palette red)
  core.View.SetWindowSize(160, 120, false);
  core.RebuildDisplayLists();
  EXPECT_FALSE(core.TakeCreationError());
  core.SetViewport(160, 120);
  core.RenderScene();
  EXPECT_FALSE(core.TakeDisplayError());
  const uint32_t centre = context.PixelAt(80, 60);
  EXPECT_GT(centre >> 24, 0x80u);                // red
  EXPECT_LT((centre >> 8) & 0xff, 0x40u);        // not blue
  EXPECT_EQ(context.PixelAt(2, 2) >> 8, 0xffffffu);  // white corner
  EXPECT_FALSE(core.GetDataAt(0)->Data.Draw.Lists.empty());
  core.ReleaseAll();
  EXPECT_EQ(core.GetDataCount(), 0);
  EXPECT_EQ(core.Groups.GetCount(), 0);
  EXPECT_EQ(core.Legends.GetCount(), 0);
}

// A reload whose data lie beyond the axes: with ReadAfterScaleResetFlg (the
// default) the axes and the legend take the data's ranges and the data are
// drawn at once in their colours; without it the axes stay, the box's clip
// planes cut the data away, and the fit takes the axes out to the data.
TEST_F(GraphRendering, ReloadedDataBeyondTheAxesAreShown) {
  const std::string path = dir.File("s.csv");
  for (bool reset : {true, false}) {
    SCOPED_TRACE(reset);
    core.DeleteAllData();
    core.ReadAfterScaleResetFlg = reset;
    mirvex::test::WriteBytes(path, "0,0,0\n1,0,0\n0,1,0\n1,1,0\n");
    ASSERT_TRUE(core.LoadDataFile(path, &messages, false));
    core.GetDataAt(0)->Data.Draw.SurfaceType = 1;  // fixed colour (palette red)
    core.View.SetWindowSize(160, 120, false);
    auto centreIsRed = [&] {
      core.RebuildDisplayLists();
      core.SetViewport(160, 120);
      core.RenderScene();
      EXPECT_FALSE(core.TakeDisplayError());
      const uint32_t centre = context.PixelAt(80, 60);
      return (centre >> 24) > 0x80u && ((centre >> 8) & 0xff) < 0x40u;
    };
    ASSERT_TRUE(centreIsRed());
    EXPECT_FALSE(core.FitAxesToReloadedData());  // nothing was reloaded

    mirvex::test::WriteBytes(path, "10,10,5\n20,10,6\n10,20,7\n20,20,8\n");
    ASSERT_TRUE(core.ReloadDataFiles(&messages));
    EXPECT_DOUBLE_EQ(core.AxisScales[0].DataMax, 20.0);
    const ContourScale& legend = core.Legends.Legends[0].Scale;
    const int slot = ScaleDataTypeIndex(legend.ScaleDataType);
    if (reset) {
      EXPECT_DOUBLE_EQ(core.AxisScales[0].ScaleMin, 10.0);
      EXPECT_DOUBLE_EQ(core.AxisScales[0].ScaleMax, 20.0);
      EXPECT_FALSE(core.DataOutsideAxes());
      EXPECT_FALSE(core.FitAxesToReloadedData());
      EXPECT_DOUBLE_EQ(legend.ScaleMin[slot], legend.DataMin[slot]);
      EXPECT_DOUBLE_EQ(legend.ScaleMax[slot], legend.DataMax[slot]);
      EXPECT_GE(legend.ScaleMax[slot], 8.0);
      EXPECT_TRUE(centreIsRed());
    } else {
      EXPECT_DOUBLE_EQ(core.AxisScales[0].ScaleMax, 1.0);  // the axes stay
      EXPECT_TRUE(core.DataOutsideAxes());
      EXPECT_FALSE(centreIsRed());  // cut away at the axes shown
      ASSERT_TRUE(core.FitAxesToReloadedData());
      EXPECT_DOUBLE_EQ(core.AxisScales[0].ScaleMin, 10.0);
      EXPECT_DOUBLE_EQ(core.AxisScales[0].ScaleMax, 20.0);
      EXPECT_FALSE(core.DataOutsideAxes());
      core.View.FitToWindow(core.Render.DpiFactor, core.AxisScales);
      EXPECT_TRUE(centreIsRed());
      EXPECT_FALSE(core.FitAxesToReloadedData());  // once
    }

    // Data that stay inside the axes change neither them nor the fit.
    mirvex::test::WriteBytes(path, "11,11,6\n19,11,6\n11,19,7\n19,19,7\n");
    ASSERT_TRUE(core.ReloadDataFiles(&messages));
    EXPECT_FALSE(core.FitAxesToReloadedData());
    EXPECT_DOUBLE_EQ(core.AxisScales[0].ScaleMin, 10.0);
    EXPECT_DOUBLE_EQ(core.AxisScales[0].ScaleMax, 20.0);
  }
}

// The saved picture is the view's frame, at the camera window's size.
TEST_F(GraphRendering, SavedImageIsTheFrameAtTheWindowSize) {
  const std::string path = dir.File("s.csv");
  mirvex::test::WriteBytes(path, "0,0,0\n1,0,0\n0,1,0\n1,1,0\n");
  ASSERT_TRUE(core.LoadDataFile(path, &messages, false));
  core.GetDataAt(0)->Data.Draw.SurfaceType = 1;  // fixed colour (palette red)
  EXPECT_FALSE(core.SaveImageFile(dir.File("none.png")));  // no window size yet
  core.View.SetWindowSize(160, 120, false);
  core.RebuildDisplayLists();
  core.SetViewport(160, 120);
  const std::string png = dir.File("shot.PNG");
  ASSERT_TRUE(core.SaveImageFile(png));
  std::vector<uint8_t> rgba;
  int32_t w = 0, h = 0;
  ASSERT_TRUE(mirvex::DecodeImageFile(png, rgba, w, h));
  ASSERT_EQ(w, 160);
  ASSERT_EQ(h, 120);
  const uint8_t* centre = &rgba[(60 * 160 + 80) * 4];
  EXPECT_GT(centre[0], 0x80);
  EXPECT_LT(centre[2], 0x40);
  EXPECT_EQ(rgba[0], 0xff);  // white corner
  EXPECT_FALSE(core.SaveImageFile(dir.File("no/such/folder/x.png")));
}

// Every picture is the view's size: a camera window size the view did not
// take (a stored size larger than the screen can give) adds no band that
// the view did not draw, in Save Image, the image sequence and the video.
// A picture that can't be saved says why.
TEST_F(GraphRendering, PicturesAreTheViewsSizeAndAFailedSaveSaysWhy) {
  const std::string path = dir.File("s.csv");
  mirvex::test::WriteBytes(path, "0,0,0\n1,0,0\n0,1,0\n1,1,0\n");
  ASSERT_TRUE(core.LoadDataFile(path, &messages, false));
  core.GetDataAt(0)->Data.Draw.SurfaceType = 1;
  core.SetLanguage(mirvex::Language::English);
  core.View.SetWindowSize(160, 120, false);
  core.RebuildDisplayLists();
  core.View.SetWindowSize(400, 300, true);  // stored, never taken by the view
  auto whole = [](const std::string& png, bool surface) {
    std::vector<uint8_t> rgba;
    int32_t w = 0, h = 0;
    if (!mirvex::DecodeImageFile(png, rgba, w, h)) return std::string("unreadable");
    if (w != 160 || h != 120) return std::to_string(w) + " x " + std::to_string(h);
    const std::string band = mirvex::test::BlackBand(rgba, w, h);
    if (!band.empty()) return band;
    const uint8_t* centre = &rgba[(60 * 160 + 80) * 4];
    if (surface && (centre[0] < 0x80 || centre[2] > 0x40)) return std::string("no surface in the middle");
    return std::string("whole");
  };
  ASSERT_TRUE(core.SaveImageFile(dir.File("shot.png"), &messages));
  EXPECT_EQ(whole(dir.File("shot.png"), true), "whole");
  // The image sequence saves through the same picture (its first position
  // may hide the data set); the video takes its size.
  AnimationController animation;
  animation.StartImageSequence(core, dir.Path());
  ASSERT_TRUE(animation.WriteFrameImage(core));
  EXPECT_EQ(whole(dir.File("image00001.png"), false), "whole");
  ASSERT_TRUE(animation.Recorder.Start(dir.File("v.avi"), animation, core)) << animation.Recorder.Error;
  EXPECT_EQ(animation.Recorder.Width, 160);
  EXPECT_EQ(animation.Recorder.Height, 120);
  animation.Play();
  EXPECT_TRUE(animation.Recorder.WriteFrame(animation, core)) << animation.Recorder.Error;
  animation.Recorder.Close();
  EXPECT_TRUE(messages.empty());

  struct Failure {
    std::string file;
    std::string says;
  };
  const Failure failures[] = {{dir.File("shot.xyz"), "\".xyz\" names no picture format"},
                              {dir.File("no/such/folder/x.png"), "Can't save x.png: No such file or directory"},
                              {"", "no file name"}};
  for (const Failure& f : failures) {
    messages.clear();
    EXPECT_FALSE(core.SaveImageFile(f.file, &messages)) << f.file;
    ASSERT_EQ(messages.size(), 1u) << f.file;
    EXPECT_NE(messages[0].find(f.says), std::string::npos) << messages[0];
  }
  EXPECT_FALSE(std::ifstream(dir.File("shot.xyz")).good());
}

// A graph saved before any frame holds what that frame derives: its
// settings text and binary document are those of the same graph saved after
// a frame (the legend's type and range from the data, also under a legend
// section that states neither, the arrays legends colour by, axes sharing
// one scale made linear, a logarithmic axis made linear by a data set added
// without rescaling that reaches 0), and the document opens again. A
// settings file applies after the first data file.
TEST_F(GraphRendering, SavesBeforeAnyFrameAreThoseAfterTheFirstFrame) {
  const std::string sameScale = dir.File("same.txt"), logZ = dir.File("log.txt");
  mirvex::test::WriteBytes(sameScale, "[ScaleDraw]\r\nSameDataScaleFlg=1\r\n[ScaleZ]\r\nLogScaleFlg=1\r\n");
  mirvex::test::WriteBytes(logZ, "[ScaleZ]\r\nLogScaleFlg=1\r\n");
  const std::string absolute = dir.File("absolute.txt");
  mirvex::test::WriteBytes(absolute, "[ContourDraw]\r\nContourType=2\r\n");
  const std::string flat = dir.File("flat.csv");
  mirvex::test::WriteBytes(flat, "0,0,0\n1,0,0\n0,1,0\n1,1,0\n");
  const std::string table = mirvex::test::DataPath("csv/ft1_header.csv");
  struct Case {
    std::vector<std::string> files;
    std::string settings;
    bool rescale;
  };
  const Case cases[] = {
      {{table}, "", true},
      {{mirvex::test::DataPath("csv/ft201_numbered.csv"), mirvex::test::DataPath("csv/ft200_arrays.csv")}, "", true},
      {{table}, absolute, true},
      {{table}, sameScale, true},
      {{table, flat}, logZ, false},
  };
  // The two files of a graph, by the saves of the program's commands.
  auto save = [&](CGraphDrawCore& graph, const std::string& name) {
    const std::string settings = dir.File(name + ".txt"), document = dir.File(name + ".mirvex");
    EXPECT_TRUE(graph.SaveSettingFile(-1, settings, &messages));
    EXPECT_TRUE(graph.SaveGraphFile(document, true, &messages));
    return std::vector<std::string>{mirvex::test::ReadBytes(settings), mirvex::test::ReadBytes(document)};
  };
  auto firstDifference = [](const std::string& a, const std::string& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    const size_t line = a.rfind('\n', i == 0 ? 0 : i - 1);
    const size_t start = line == std::string::npos ? 0 : line + 1;
    return a.substr(start, a.find('\n', start) - start) + " | " + b.substr(start, b.find('\n', start) - start);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::filesystem::path(c.files.back()).filename().string() +
                 (c.settings.empty() ? "" : " after " + std::filesystem::path(c.settings).filename().string()));
    auto fill = [&](CGraphDrawCore& graph) {
      graph.View.SetPresetView(0);
      graph.ReadAfterScaleResetFlg = c.rescale;
      for (const std::string& file : c.files) {
        ASSERT_TRUE(graph.LoadDataFile(file, &messages, false));
        if (file == c.files[0] && !c.settings.empty()) {
          ASSERT_TRUE(graph.LoadSettingFile(-1, c.settings, &messages));
        }
      }
      graph.View.SetWindowSize(800, 600, true);
    };
    CGraphDrawCore unseen;
    fill(unseen);
    const std::vector<std::string> before = save(unseen, "before");

    CGraphDrawCore drawn;
    drawn.Render.Context = &context;
    drawn.InitLighting();
    drawn.CheckGlVersion();
    fill(drawn);
    drawn.RebuildDisplayLists();
    drawn.SetViewport(160, 120);
    drawn.RenderScene();
    EXPECT_FALSE(drawn.TakeDisplayError());
    const std::vector<std::string> after = save(drawn, "after");
    drawn.ReleaseAll();
    drawn.Render.Context = nullptr;
    for (size_t i = 0; i < before.size(); ++i)
      EXPECT_TRUE(before[i] == after[i]) << i << ": " << firstDifference(before[i], after[i]);

    CGraphDrawCore reopened;
    EXPECT_TRUE(reopened.LoadDataFile(dir.File("before.mirvex"), &messages, false))
        << (messages.empty() ? "" : messages.back());
    EXPECT_EQ(reopened.GetDataCount(), static_cast<int>(c.files.size()));
  }
}

TEST_F(GraphRendering, ChangedSettingsRebuildOnlyWhatTheyName) {
  const std::string path = dir.File("s.csv");
  mirvex::test::WriteBytes(path, "0,0,0\n1,0,0\n0,1,0\n1,1,0\n");
  ASSERT_TRUE(core.LoadDataFile(path, &messages, false));
  core.GetDataAt(0)->Data.Draw.SurfaceType = 1;
  core.RebuildDisplayLists();
  const std::vector<uint32_t> lists = core.GetDataAt(0)->Data.Draw.Lists;
  core.AddChangedSetting(50);  // the title only
  core.ApplyChangedSettings(&messages);
  EXPECT_EQ(core.GetDataAt(0)->Data.Draw.Lists, lists);
  EXPECT_TRUE(core.ChangedSettings.empty());
  core.AddChangedSetting(1000);
  core.EditedDataIndex = 0;
  core.ApplyChangedSettings(&messages);
  EXPECT_EQ(core.GetDataAt(0)->Data.Draw.Lists.size(), 1u);
  EXPECT_TRUE(messages.empty());
}

// An opened table leaves its normals and feature edges waiting: a picture
// that does not read them keeps them waiting, one that does (smooth
// shading, outline) builds them first and matches the picture of normals
// built right after the load; a binary document stores them.
TEST_F(GraphRendering, TableNormalsWaitForTheFirstPictureThatReadsThem) {
  const std::string path = dir.File("wave.csv");
  std::string rows = "FormatType,4\nwave\n\n0,1\n0,1\n";
  for (int j = 0; j < 12; ++j) {
    for (int i = 0; i < 12; ++i)
      rows += (i ? "," : "") + std::to_string(0.6 * std::sin(i * 0.7) * std::cos(j * 0.5));
    rows += "\n";
  }
  mirvex::test::WriteBytes(path, rows);
  auto picture = [&](bool buildFirst) {
    core.DeleteAllData();
    EXPECT_TRUE(core.LoadDataFile(path, &messages, true));
    CShapeData& data = core.GetDataAt(0)->Data;
    EXPECT_TRUE(data.Model.Meshes.DataDeferred());
    if (buildFirst) {
      EXPECT_TRUE(data.Model.Meshes.BuildDeferredData());
    }
    core.View.SetWindowSize(160, 120, false);
    core.SetViewport(160, 120);
    core.RebuildDisplayLists();
    core.RenderScene();
    EXPECT_EQ(data.Model.Meshes.DataDeferred(), !buildFirst);  // the default picture reads none
    const std::vector<uint8_t> flat = context.ReadPixels();
    data.Draw.SurfaceShadeType = 1;
    data.Draw.SurfaceNormalShadeType = 1;
    data.Draw.OutSideLineType = 1;
    core.RebuildDisplayLists();
    core.RenderScene();
    EXPECT_FALSE(core.TakeDisplayError());
    EXPECT_FALSE(data.Model.Meshes.DataDeferred());
    const ModelData& m = data.Model.Meshes.Entities[0]->Model;
    EXPECT_EQ(m.PointNormals.Count(), m.PointCount());
    EXPECT_EQ(m.FeatureEdges.BoundaryEdgeCount(), 4 * 11);
    const std::vector<uint8_t> smooth = context.ReadPixels();
    EXPECT_NE(smooth, flat);
    return smooth;
  };
  const std::vector<uint8_t> waited = picture(false);
  EXPECT_EQ(waited, picture(true));

  // Saved before any picture read them, the document holds the normals.
  core.DeleteAllData();
  ASSERT_TRUE(core.LoadDataFile(path, &messages, true));
  const std::string document = dir.File("wave.mirvex");
  ASSERT_TRUE(core.SaveGraphFile(document, true, &messages));
  CGraphDrawCore reopened;
  ASSERT_TRUE(reopened.LoadDocumentFile(document, &messages, true));
  const ModelData& m = reopened.GetDataAt(0)->Data.Model.Meshes.Entities[0]->Model;
  EXPECT_EQ(m.PointNormals.Count(), 144);
  EXPECT_EQ(m.ElementNormals.Count(), 121);
  reopened.ReleaseAll();
}

TEST_F(GraphRendering, UsesContourColoursByDataKind) {
  ASSERT_TRUE(core.AddData());
  CShapeData& d = core.GetDataAt(0)->Data;
  d.Draw.SurfaceType = 2;
  d.SetDataKind(5);
  EXPECT_TRUE(core.UsesContourColours());
  d.FormatType = 32;
  EXPECT_FALSE(core.UsesContourColours());
  d.Draw.WireFrameType = 2;
  EXPECT_TRUE(core.UsesContourColours());
  d.Draw.WireFrameType = 0;
  d.SetDataKind(4);
  d.Draw.PointDraw.ColorMode = 2;
  EXPECT_FALSE(core.UsesContourColours());  // coloured points keep their colours
  d.SetDataKind(2);
  EXPECT_TRUE(core.UsesContourColours());
}

// Pixels of the last frame for which `keep` holds (r, g, b 0..255).
template <class Keep>
int CountPixels(const mirvex::OffscreenGlContext& context, Keep keep) {
  const std::vector<uint8_t> rgba = context.ReadPixels();
  int n = 0;
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) n += keep(rgba[i], rgba[i + 1], rgba[i + 2]) ? 1 : 0;
  return n;
}

// The ezdxf drawing's red TEXT "AB" lies above every line of the drawing:
// the data set's box holds it (ezdxf's insertion point and height), so the
// box's clip planes leave it drawn.
TEST_F(GraphRendering, CadTextCountsInTheDataSetsBox) {
  ASSERT_TRUE(core.LoadDataFile(mirvex::test::DataPath("dxf/text_dimension.dxf"), &messages, false));
  const std::array<double, 6> box = core.GetDataAt(0)->Data.GetBoundingBox();
  EXPECT_LE(box[0], -0.35);
  EXPECT_GE(box[3], 0.3);
  core.View.SetWindowSize(160, 120, false);
  core.RebuildDisplayLists();
  core.SetViewport(160, 120);
  core.RenderScene();
  // Cut by the clip planes, the text left no red pixel.
  EXPECT_GT(CountPixels(context, [](int r, int g, int b) { return r > 150 && g < 100 && b < 100; }), 5);
}

// An ezdxf drawing in colour 7 (a line, an arc, a circle, a polyline and an
// MTEXT) shows black on the white background and white on a black one; the
// entities keep colour 7's white.
TEST_F(GraphRendering, DxfColourSevenContrastsWithTheBackground) {
  ASSERT_TRUE(core.LoadDataFile(mirvex::test::DataPath("dxf/colour7.dxf"), &messages, false));
  const GeometryModel& model = core.GetDataAt(0)->Data.Model;
  ASSERT_EQ(model.Entities.Count(), 5);
  for (const CGeometry* e : model.Meshes.Entities) EXPECT_EQ(e->Color[0] + e->Color[1] + e->Color[2], 3.0);
  core.View.SetWindowSize(160, 120, false);
  core.SetViewport(160, 120);
  auto dark = [](int r, int g, int b) { return r < 80 && g < 80 && b < 80; };
  auto light = [](int r, int g, int b) { return r > 175 && g > 175 && b > 175; };
  core.RebuildDisplayLists();
  core.RenderScene();
  EXPECT_GT(CountPixels(context, dark), 150);
  for (double& c : core.BackColor) c = 0.0;
  core.InitLighting();
  core.RebuildDisplayLists();
  core.RenderScene();
  EXPECT_GT(CountPixels(context, light), 150);
  EXPECT_GT(CountPixels(context, dark), 160 * 120 / 2);  // the background
}

TEST(FailureLatch, ReportsOncePerRunOfFailures) {
  FailureLatch latch;
  EXPECT_FALSE(latch.Take());
  latch.Fail();
  latch.Fail();  // the warning box's own repaint fails again
  EXPECT_TRUE(latch.Take());
  latch.Fail();
  EXPECT_FALSE(latch.Take());
  latch.Succeed();
  latch.Fail();
  EXPECT_TRUE(latch.IsPending());
  EXPECT_TRUE(latch.Take());
}

TEST(GlCapabilities, FreeTextureSizeByVersion) {
  static int asked = 0;
  auto size4096 = +[] { return ++asked, 4096; };
  auto size8192 = +[] { return ++asked, 8192; };
  auto size8191 = +[] { return ++asked, 8191; };
  EXPECT_FALSE(CGraphDrawCore::AllowsFreeTextureSize("1.1.0", size4096));
  EXPECT_TRUE(CGraphDrawCore::AllowsFreeTextureSize("1.5", size8192));
  EXPECT_FALSE(CGraphDrawCore::AllowsFreeTextureSize("1.5", size8191));
  asked = 0;
  EXPECT_TRUE(CGraphDrawCore::AllowsFreeTextureSize("4.6.0", size4096));
  EXPECT_EQ(asked, 0);
  EXPECT_FALSE(CGraphDrawCore::AllowsFreeTextureSize("", size8192));
}

TEST_F(GraphRendering, VersionTextAndFontSizes) {
  EXPECT_FALSE(core.GlVersion.empty());
  EXPECT_EQ(core.GlVersion.find(' '), std::string::npos);
  EXPECT_TRUE(core.FreeTextureSizeFlg);  // Mesa takes any size
  core.InitFontNames();
  const std::vector<int> sizes = {5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 32, 36, 40, 44, 48};
  EXPECT_EQ(core.FontSizes, sizes);
}

// A graph of four points for the point-wise drawings and the axis triad.
class GraphDrawTypes : public GraphRendering {
 protected:
  void SetUp() override {
    GraphRendering::SetUp();
    const std::string path = dir.File("s.csv");
    mirvex::test::WriteBytes(path, "0,0,0\n1,0,0\n0,1,0\n1,1,4\n");
    ASSERT_TRUE(core.LoadDataFile(path, &messages, false));
    core.View.SetWindowSize(160, 120, false);
  }
  CShapeData& Data() { return core.GetDataAt(0)->Data; }
  void Frame() {
    core.RebuildDisplayLists();
    core.SetViewport(160, 120);
    core.RenderScene();
  }
};

TEST_F(GraphDrawTypes, LoadSetsTheBarSizeFromTheAxisRanges) {
  const CGeometry_LineDraw& lines = Data().Draw.LineDraw;
  for (int k = 0; k < 3; ++k)
    EXPECT_DOUBLE_EQ(lines.BarSize[k], (core.AxisScales[k].ScaleMax - core.AxisScales[k].ScaleMin) / 20) << k;
}

TEST_F(GraphDrawTypes, ListTooBigForMemoryIsARebuildErrorAndKeepsTheGraph) {
  CGeometry_PointDraw& points = Data().Draw.PointDraw;
  points.SetPointType(3);
  points.SetBubbleSubdivNumber(1 << 30);  // drawn with the cap, which still has to fit
  SetListMemoryLimit(1 << 20);
  Frame();
  EXPECT_TRUE(core.TakeCreationError());
  EXPECT_FALSE(core.TakeDisplayError());
  EXPECT_TRUE(Data().Draw.Lists.empty());
  EXPECT_TRUE(points.Lists.empty());
  // The same from a settings change: the rebuild of the changed settings
  // says so at once.
  core.EditedDataIndex = 0;
  core.AddChangedSetting(1000);
  core.ApplyChangedSettings(&messages);
  SetListMemoryLimit(0);
  EXPECT_TRUE(core.TakeCreationError());
  EXPECT_FALSE(core.TakeCreationError());
  // The graph goes on: with a sound setting the bubbles come back.
  points.SetBubbleSubdivNumber(12);
  Frame();
  EXPECT_FALSE(core.TakeCreationError());
  EXPECT_FALSE(core.TakeDisplayError());
  EXPECT_FALSE(points.Lists.empty());
}

TEST_F(GraphDrawTypes, TriadIsDrawnWithTheFrameAndReleased) {
  Data().Draw.SurfaceType = 0;
  Data().Draw.PointDraw.SetPointType(0);
  auto coloured = [&] {
    Frame();
    int n = 0;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 160; ++x) n += (context.PixelAt(x, y) >> 8) != 0xffffffu;
    return n;
  };
  core.Axis.DrawFlg = false;
  const int without = coloured();
  core.Axis.DrawFlg = true;
  EXPECT_GT(coloured(), without + 30);
  ASSERT_NE(core.Axis.List, -1);
  core.ReleaseAll();
  EXPECT_EQ(core.Axis.List, -1);
}

}  // namespace
