// The frame around the data as the graph core builds and draws it: name
// labels, automatic memos, image reloads and their messages, release, and
// pictures of the whole frame compared with stored ones.
#include <GL/gl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OffscreenCore.h"
#include "TestSupport.h"
#include "core/CGraphDrawCore.h"
#include "platform/ImageCodec.h"
#include "platform/offscreen/OffscreenGlContext.h"

namespace {

using mirvex::test::WriteBytes;

constexpr int kWidth = 320;
constexpr int kHeight = 240;

void WritePicture(const std::string& path, int w, int h) {
  // Four coloured quarters.
  std::vector<uint8_t> rgba;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool right = x >= w / 2, top = y < h / 2;
      rgba.push_back(right ? 230 : 30);
      rgba.push_back(top ? 200 : 60);
      rgba.push_back(right != top ? 220 : 40);
      rgba.push_back(255);
    }
  std::vector<uint8_t> png;
  ASSERT_TRUE(mirvex::EncodePng(rgba.data(), w, h, 4, png));
  WriteBytes(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
}

class FrameDecorations : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mirvex::test::StartOffscreenCore(context, core, kWidth, kHeight));
    core.SetLanguage(mirvex::Language::English);
  }
  void TearDown() override { core.ReleaseAll(); }

  // A data set of the points, drawn as a fixed-colour surface.
  void Load(const std::string& name, const std::string& rows) {
    const std::string path = dir.File(name);
    WriteBytes(path, rows);
    ASSERT_TRUE(core.LoadDataFile(path, &messages, false)) << (messages.empty() ? "" : messages[0]);
  }
  void LoadSurface() { Load("s.csv", "0,0,0\n10,0,2\n0,10,4\n10,10,6\n"); }
  void Frame() {
    core.View.SetWindowSize(kWidth, kHeight, false);
    core.RebuildDisplayLists();
    ASSERT_FALSE(core.TakeCreationError());
    core.SetViewport(kWidth, kHeight);
    core.RenderScene();
    ASSERT_FALSE(core.TakeDisplayError());
  }
  // Compares the frame with tests/data/frame/<name>.png: at most 0.25 % of the
  // pixels may differ by more than 40 in a channel (glyph edges and hinting
  // move between font builds). MIRVEX_WRITE_GOLDEN=1 writes the picture.
  void ExpectPicture(const std::string& name) {
    std::vector<uint8_t> pixels = context.ReadPixels();
    std::vector<uint8_t> topDown(pixels.size());
    const size_t row = static_cast<size_t>(kWidth) * 4;
    for (int y = 0; y < kHeight; ++y)
      std::copy_n(&pixels[static_cast<size_t>(kHeight - 1 - y) * row], row, &topDown[static_cast<size_t>(y) * row]);
    for (size_t i = 3; i < topDown.size(); i += 4) topDown[i] = 255;
    const std::string path = std::string(MIRVEX_TEST_DATA_DIR) + "/frame/" + name + ".png";
    if (const char* write = std::getenv("MIRVEX_WRITE_GOLDEN"); write && *write == '1') {
      std::vector<uint8_t> png;
      ASSERT_TRUE(mirvex::EncodePng(topDown.data(), kWidth, kHeight, 4, png));
      WriteBytes(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
      return;
    }
    std::vector<uint8_t> golden;
    int32_t w = 0, h = 0;
    ASSERT_TRUE(mirvex::DecodeImageFile(path, golden, w, h)) << path;
    ASSERT_EQ(w, kWidth);
    ASSERT_EQ(h, kHeight);
    size_t differing = 0;
    for (size_t i = 0; i < topDown.size(); i += 4) {
      int d = 0;
      for (int k = 0; k < 3; ++k) d = std::max(d, std::abs(int(topDown[i + k]) - int(golden[i + k])));
      differing += d > 40;
    }
    EXPECT_LE(differing, static_cast<size_t>(kWidth * kHeight / 400)) << name << ": " << differing << " pixels differ";
  }
  // Pixels of a colour within 40 per channel.
  size_t CountNear(int r, int g, int b) const {
    const std::vector<uint8_t> p = context.ReadPixels();
    size_t n = 0;
    for (size_t i = 0; i < p.size(); i += 4)
      n += std::abs(p[i] - r) < 40 && std::abs(p[i + 1] - g) < 40 && std::abs(p[i + 2] - b) < 40;
    return n;
  }

  mirvex::OffscreenGlContext context;
  CGraphDrawCore core;
  mirvex::test::TempDir dir;
  std::vector<std::string> messages;
};

TEST_F(FrameDecorations, AxisBoxInTheDefaultView) {
  LoadSurface();
  core.GetDataAt(0)->Data.Draw.SurfaceType = 1;
  for (ScaleSetting& s : core.AxisScales) s.DrawSubScaleFlg = true;
  core.AxisScales[0].Label = "X axis";
  core.AxisScales[2].Unit = "mm";
  core.View.SetScale(60.0);
  Frame();
  ExpectPicture("axes_default");
}

TEST_F(FrameDecorations, AxisBoxInARotatedView) {
  LoadSurface();
  core.GetDataAt(0)->Data.Draw.SurfaceType = 1;
  core.View.SetScale(60.0);
  core.View.SetRotation(300.0, 30.0);
  Frame();
  ExpectPicture("axes_rotated");
  // A new view rebuilds the axes on the next frame only.
  const int32_t before = core.ScaleAxes.AxisLists[0];
  core.View.SetPresetView(2);
  EXPECT_EQ(core.ScaleAxes.AxisLists[0], before);
  core.RenderScene();
  EXPECT_EQ(core.ScaleAxes.AxisLists[2], -1);  // seen end-on from above
}

// A camera changed by a setting's setter, a command or a drag draws its
// next frame as a full rebuild of the same camera does: the axes and their
// numbers follow the new view.
TEST_F(FrameDecorations, TheFrameAfterACameraChangeIsThatOfARebuild) {
  LoadSurface();
  core.GetDataAt(0)->Data.Draw.SurfaceType = 1;
  const struct {
    const char* name;
    void (*change)(ViewTransform&);
  } changes[] = {
      {"scale", [](ViewTransform& v) { v.SetScale(90.0); }},
      {"rotation", [](ViewTransform& v) { v.SetRotation(20.0, 50.0); }},
      {"draw scale", [](ViewTransform& v) { v.SetDrawScale(45.0); }},
      {"draw rotate", [](ViewTransform& v) { v.SetDrawRotate(0.2, -0.5, 0.8, 25.0); }},
      {"draw axis rotate", [](ViewTransform& v) { v.SetDrawAxisRotate(1.0, 60.0, 120.0); }},
      {"preset view", [](ViewTransform& v) { v.SetPresetView(4); }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.name);
    core.View.SetScale(60.0);
    core.View.SetRotation(300.0, 30.0);
    Frame();
    c.change(core.View);
    core.RenderScene();
    const std::vector<uint8_t> next = context.ReadPixels();
    Frame();
    const std::vector<uint8_t> rebuilt = context.ReadPixels();
    ASSERT_EQ(next.size(), rebuilt.size());
    size_t different = 0;
    for (size_t i = 0; i < next.size(); i += 4)
      different += next[i] != rebuilt[i] || next[i + 1] != rebuilt[i + 1] || next[i + 2] != rebuilt[i + 2];
    EXPECT_EQ(different, 0u);
  }
}

TEST_F(FrameDecorations, ViewChangeRebuildsOnlyTheAxisLists) {
  LoadSurface();
  core.Title.SetTitle("kept");
  core.Memos.Memos.emplace_back();
  core.Memos.Memos.back().AddTextLine("kept too");
  Frame();
  const uint32_t title = core.Title.Label.Texture;
  const int32_t memo = core.Memos.Cache.Overlays.at(0).List;
  const int32_t value = core.ScaleAxes.ValueLabels[0].Labels.at(0).List;
  const uint32_t valueTexture = core.ScaleAxes.ValueLabels[0].Labels.at(0).Texture;
  core.View.SetRotation(20.0, 40.0);
  core.RenderScene();
  EXPECT_EQ(core.Title.Label.Texture, title);
  EXPECT_EQ(core.Memos.Cache.Overlays.at(0).List, memo);
  EXPECT_EQ(core.ScaleAxes.ValueLabels[0].Labels.at(0).List, value);
  EXPECT_EQ(core.ScaleAxes.ValueLabels[0].Labels.at(0).Texture, valueTexture);
}

TEST_F(FrameDecorations, PicturePlaneTitleAndMemo) {
  LoadSurface();
  core.GetDataAt(0)->Data.Draw.SurfaceType = 0;
  const std::string picture = dir.File("plane.png");
  WritePicture(picture, 64, 48);
  CScalePlaneDraw& xy = core.ScalePlanes[CScalePlaneDraw::kXY];
  xy.PlaneType = 2;
  xy.ImageFileName = picture;
  core.ScalePlanes[CScalePlaneDraw::kXZ].PlaneType = 1;
  core.Title.SetTitle("Frame title");
  core.Title.Label.SetFontSize(16);
  core.Memos.Memos.emplace_back();
  MemoData& memo = core.Memos.Memos.back();
  memo.AddTextLine("memo line");
  memo.AddTextLine("二行目");
  memo.MemoPositionType = 4;  // left lower corner on the point
  memo.MemoPosition[0] = -300.0;
  memo.MemoPosition[1] = -220.0;
  memo.BackColor[0] = 1.0;
  memo.BackColor[1] = 1.0;
  memo.BackColor[2] = 0.6;
  core.View.SetScale(60.0);
  core.View.SetPresetView(2);
  core.View.SetScale(60.0);
  Frame();
  EXPECT_GT(xy.TextureId, 0u);
  EXPECT_GT(CountNear(230, 60, 220), 200u);  // a quarter of the picture
  EXPECT_GT(CountNear(255, 255, 153), 200u);  // the memo box
  ExpectPicture("plane_title_memo");
}

TEST_F(FrameDecorations, NameLabelsFollowTheirDataSets) {
  Load("a.csv", "0,0,0\n10,0,0\n0,10,0\n10,10,0\n");
  Load("b.csv", "0,0,0\n10,0,0\n0,10,0\n10,10,0\n");
  core.View.SetPresetView(2);
  Frame();
  CShapeData& a = core.GetDataAt(0)->Data;
  CShapeData& b = core.GetDataAt(1)->Data;
  // New data sets show no labels.
  EXPECT_FALSE(a.Memo.DrawFlg);
  a.Memo.DrawFlg = b.Memo.DrawFlg = true;
  core.RenderScene();
  ASSERT_EQ(core.GraphLabels.Overlays.size(), 2u);
  EXPECT_TRUE(core.GraphLabels.Overlays[0].DrawFlg);
  // Both lie on the centre of the box (the window centre): the first wins.
  EXPECT_NEAR(a.Memo.MemoPosition[0], 0.0, 1e-9);
  EXPECT_TRUE(core.HitTestGraphLabel(kWidth / 2, kHeight / 2));
  EXPECT_EQ(core.PickedGraphLabel, 0);
  EXPECT_GT(core.GraphLabels.HighlightList, 0);
  // Dragged 30 pixels to the right: the offset keeps the distance when the
  // camera turns; the second label is hit there.
  b.Memo.Offset[0] = 60.0;
  core.GraphLabels.Overlays[1].Place.Offset[0] = 60.0;
  core.View.SetRotation(0.0, 90.0);
  core.RenderScene();
  EXPECT_TRUE(core.HitTestGraphLabel(kWidth / 2 + 30 + static_cast<int>(b.Memo.BoxWidth / 2 / 0.005) - 2, kHeight / 2));
  EXPECT_EQ(core.PickedGraphLabel, 1);
  // Hiding a data set hides its label at the next frame.
  a.SetDrawFlg(false);
  core.RenderScene();
  EXPECT_FALSE(core.GraphLabels.Overlays[0].DrawFlg);
  EXPECT_FALSE(core.HitTestGraphLabel(kWidth / 2, kHeight / 2));
  // A new name shows after the label is rebuilt.
  b.SetName("renamed");
  EXPECT_NE(b.Memo.TextLines[0], "renamed");
  core.EditedDataIndex = 1;
  core.AddChangedSetting(73);
  core.ApplyChangedSettings(&messages);
  EXPECT_EQ(b.Memo.TextLines[0], "renamed");
}

TEST_F(FrameDecorations, AutomaticMemosRewriteTheirTexts) {
  LoadSurface();
  core.Memos.Memos.resize(3);
  core.Memos.Memos[0].MemoType = 2;
  core.Memos.Memos[0].AddTextLine(core.Groups.GetGroupName(core.Groups.ActiveIndex));
  EXPECT_FALSE(core.UpdateAutomaticMemos());  // the group name is already there
  core.Memos.Memos[1].MemoType = 3;
  core.Memos.Memos[1].AddSubTextLine("t = ");
  core.Memos.Memos[1].AnimationZeroValue = 10.0;
  core.Memos.Memos[1].AnimationStepValue = 0.5;
  core.AnimationFrame = 4;
  core.Memos.Memos[2].MemoType = 1;
  core.GetDataAt(0)->Data.SetDrawFlg(false);
  EXPECT_TRUE(core.UpdateAutomaticMemos());
  EXPECT_EQ(core.Memos.Memos[1].TextLines, std::vector<std::string>{"t = 12.00"});
  EXPECT_TRUE(core.Memos.Memos[2].TextLines.empty());
  core.GetDataAt(0)->Data.SetDrawFlg(true);
  core.UpdateAutomaticMemos();
  EXPECT_EQ(core.Memos.Memos[2].TextLines, std::vector<std::string>{core.GetDataAt(0)->Data.GetName()});
  // The frame renders the rewritten texts when the flag asks for it.
  core.Memos.Memos[0].TextLines.clear();
  Frame();
  core.MemoRebuildFlg = true;
  core.RenderScene();
  EXPECT_FALSE(core.MemoRebuildFlg);
  EXPECT_EQ(core.Memos.Cache.Overlays.size(), 3u);
}

// Pictures a settings file names that can't be read (a FIFO no one writes,
// a missing file) say so as the key file's background key does, each with
// its name; a picture that reads says nothing.
TEST_F(FrameDecorations, PicturesOfASettingsFileThatCantBeReadSayWhy) {
  LoadSurface();
  Frame();
  const std::string fifo = dir.File("pipe.png");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string good = dir.File("good.png");
  WritePicture(good, 16, 16);
  const std::string settings = dir.File("pictures.txt");
  WriteBytes(settings, "[BackImageDraw]\nDrawFlg=1\nFileName=" + fifo + "\n[ScalePlaneDrawXY]\nImageFileName=" +
                           dir.File("missing.png") + "\n[ScalePlaneDrawXZ]\nImageFileName=" + good + "\n");
  ASSERT_TRUE(core.LoadSettingFile(-1, settings, &messages));
  messages.clear();
  EXPECT_FALSE(core.ReloadImages(settings, &messages));
  EXPECT_EQ(messages, (std::vector<std::string>{"Image Open Error", fifo, "Image Open Error", dir.File("missing.png")}));
  EXPECT_NE(core.ScalePlanes[1].TextureId, 0u);
}

TEST_F(FrameDecorations, ChangeCodesReloadPicturesAndReportFailuresOnce) {
  LoadSurface();
  Frame();
  core.BackImage.FileName = dir.File("missing.png");
  core.ScalePlanes[0].ImageFileName = dir.File("missing.png");
  core.ScalePlanes[0].PlaneType = 2;
  for (int code : {60, 23}) core.AddChangedSetting(code);
  core.ApplyChangedSettings(&messages);
  EXPECT_EQ(messages, (std::vector<std::string>{"Image File Error", "Image File Error"}));
  // The planes and axes are rebuilt all the same.
  EXPECT_GT(core.ScaleAxes.AxisLists[0], 0);
  messages.clear();
  core.RenderScene();
  EXPECT_FALSE(core.TakeDisplayError());
  EXPECT_TRUE(messages.empty());

  // A picture found beside a settings file in another folder.
  mirvex::test::TempDir other;
  const std::string picture = other.File("back.png");
  WritePicture(picture, 80, 60);
  core.BackImage.FileName = "C:\\old\\back.png";
  core.ReloadImages(other.File("settings.MirvexSetting"));
  core.GetDataAt(0)->Data.Draw.SurfaceType = 0;
  core.AddChangedSetting(1000);
  core.ApplyChangedSettings(&messages);
  EXPECT_EQ(core.BackImage.FileName, picture);
  EXPECT_GT(core.BackImage.DisplayList, 0);
  core.RenderScene();
  EXPECT_GT(CountNear(230, 200, 40), 1000u);  // the picture's upper right quarter, 40 x 30 pixels

  // Only the title is rebuilt for code 50.
  core.Title.SetTitle("Now");
  const int32_t axis = core.ScaleAxes.AxisLists[0];
  core.AddChangedSetting(50);
  core.ApplyChangedSettings(&messages);
  EXPECT_TRUE(core.Title.Label.VisibleFlg);
  EXPECT_EQ(core.ScaleAxes.AxisLists[0], axis);
  // A title longer than its field is cut at a whole character.
  std::string longTitle;
  for (int i = 0; i < 300; ++i) longTitle += "題";
  core.Title.SetTitle(longTitle);
  core.AddChangedSetting(50);
  core.ApplyChangedSettings(&messages);
  EXPECT_EQ(core.Title.Label.TextLines[0].size(), CTitleDraw::kMaxTitleCharacters * 3);
}

TEST_F(FrameDecorations, ReleaseAllEmptiesTheFrame) {
  LoadSurface();
  core.Memos.Memos.emplace_back();
  core.Memos.Memos.back().AddTextLine("x");
  core.Title.SetTitle("t");
  Frame();
  ASSERT_EQ(core.Memos.Cache.Overlays.size(), 1u);
  core.ReleaseAll();
  EXPECT_EQ(core.Memos.GetCount(), 0);
  EXPECT_TRUE(core.Memos.Cache.Overlays.empty());
  EXPECT_TRUE(core.GraphLabels.Overlays.empty());
  for (int32_t list : core.ScaleAxes.AxisLists) EXPECT_EQ(list, -1);
  EXPECT_FALSE(core.Title.Label.VisibleFlg);
  EXPECT_TRUE(core.BackImage.FileName.empty());
}

}  // namespace
