// Memo records, the overlay cache (box sizes, placement, hit tests, glyph
// failures) and the fixed-field limits of memo texts.
#include "render/OverlayListCache.h"

#include <GL/gl.h>

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "platform/offscreen/OffscreenGlContext.h"
#include "render/MemoData.h"

namespace {

class OverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(context.Create(200, 200));
    ASSERT_TRUE(context.MakeCurrent());
    render.Context = &context;
    camera.SetWindowSize(200, 200, true);
  }
  void TearDown() override {
    memos.Cache.DeleteGlyphLists();
    memos.Cache.DeleteOverlayLists();
  }
  MemoData& AddMemo(std::initializer_list<const char*> lines, int fontSize = 12, const char* face = nullptr) {
    memos.Memos.emplace_back();
    MemoData& m = memos.Memos.back();
    for (const char* line : lines) m.AddTextLine(line);
    m.SetTextFontSize(fontSize);
    if (face) m.SetTextFontName(face);
    return m;
  }

  mirvex::OffscreenGlContext context;
  RenderContext render;
  ViewTransform camera;
  MemoList memos;
};

// Half a font size per half-width cell and margins of 0.04 (8 pixels) on
// each side, as long as the glyphs fit the cells; a line whose glyphs are
// wider widens the box to hold it at any print scale. In the default face
// the Latin letters are DejaVu Sans Mono's, 1233/2048 em wide unhinted
// (PIL's advance at 2048 pixels; 7 and 14 pixels hinted at 12 and 24): ten
// of them take 73 and 145 whole pixels, more than the cells' 60 and 120.
TEST_F(OverlayTest, BoxSizesFollowFontSizeAndWideCharacters) {
  const char* cells = "Noto Sans Mono CJK JP";  // glyphs of half an em, at a smaller em than the font size
  struct Case {
    std::initializer_list<const char*> lines;
    int size;
    double width, height;
    const char* face = nullptr;
  };
  const Case cases[] = {
      {{"abcdefghij", "0123456789"}, 12, 0.38, 0.20, cells},
      {{"abcdefghij", "0123456789"}, 24, 0.68, 0.38, cells},
      {{"abcdefghij", "0123456789"}, 12, 0.08 + 73 * 0.005, 0.20},
      {{"abcdefghij", "0123456789"}, 24, 0.08 + 145 * 0.005, 0.38},
      // Five full-width characters measure like ten half-width ones.
      {{"あいうえお", "abc"}, 12, 0.38, 0.20},
      {{"ＡＢＣＤＥ"}, 24, 0.68, 0.20},
      // Size 0: the default font height, and a box of 0.08 x 0.02.
      {{"abcdefghij"}, 0, 0.08, 0.02},
  };
  for (const Case& c : cases) {
    MemoData& m = AddMemo(c.lines, c.size, c.face);
    const int key = memos.GetCount() - 1;
    memos.Cache.BuildMemoOverlay(render, m, key);
    EXPECT_NEAR(m.BoxWidth, c.width, 1e-12) << *c.lines.begin() << " at " << c.size;
    EXPECT_NEAR(m.BoxHeight, c.height, 1e-12) << *c.lines.begin() << " at " << c.size;
    ASSERT_EQ(memos.Cache.Overlays.count(key), 1u);
    EXPECT_NEAR(memos.Cache.Overlays[key].Place.HalfWidth, c.width / 2, 1e-12);
  }
}

TEST_F(OverlayTest, DisplayWidthCountsCp932Cells) {
  struct Case {
    const char* text;
    int cells;
  } const cases[] = {
      {"", 0},          {"abc", 3},        {"あいう", 6}, {"ｱｲｳ", 3},  // half-width katakana: one byte each
      {"Ωя", 4},        {"한글", 4},       // Hangul: not in CP932, but wide
      {"é", 1},         {"a\tb", 3},
  };
  for (const Case& c : cases) EXPECT_EQ(MemoData::DisplayWidth(c.text), c.cells) << c.text;
  // Counting stops once the total passes the limit.
  EXPECT_LE(MemoData::DisplayWidth(std::string(5000, 'x')), MemoData::kMaxDisplayWidth + 2);
}

TEST_F(OverlayTest, FixedFieldsAreCutAtWholeCharacters) {
  MemoData m;
  std::string longLine;
  for (int i = 0; i < 1500; ++i) longLine += "あ";
  m.AddTextLine(longLine);
  EXPECT_EQ(m.TextLines[0].size(), 1023u * 3);
  m.AddSubTextLine(std::string(2000, 'x'));
  EXPECT_EQ(m.SubTextLines[0].size(), 1023u);
  std::string face;
  for (int i = 0; i < 200; ++i) face += "ゴ";
  m.SetTextFontName(face);
  EXPECT_EQ(m.TextFontName.size(), 127u * 3);
  // Bytes that are not UTF-8 are read as CP932 (0x82 0xA0 is "あ").
  m.AddTextLine(std::string("\x82\xa0", 2));
  EXPECT_EQ(m.TextLines[1], "あ");
  m.SetTextLine(5, "nothing");
  EXPECT_EQ(m.TextLines.size(), 2u);
}

TEST_F(OverlayTest, ControlCharactersAndInvalidTextStillBuild) {
  MemoData& m = AddMemo({"tab\there", "\x01\x7f", "\xff\xfe broken"});
  memos.Cache.BuildMemoOverlay(render, m, 0);
  EXPECT_GT(m.BoxWidth, 0.08);
  ASSERT_EQ(memos.Cache.GlyphLists.count(0), 1u);
  EXPECT_GT(memos.Cache.GlyphLists[0].Count, 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A memo keeps one glyph list per line, and a very long memo draws (and
// sizes its box for) the first kMaxDrawnLines lines only.
TEST_F(OverlayTest, LongMemosDrawOneListPerLineUpToTheCap) {
  for (const size_t count : {size_t{3}, size_t{8000}}) {
    SCOPED_TRACE(count);
    memos.Cache.DeleteGlyphLists();
    memos.Cache.DeleteOverlayLists();
    memos.Memos.clear();
    MemoData& m = AddMemo({});
    for (size_t i = 0; i < count; ++i) m.AddTextLine("line " + std::to_string(i));
    memos.Cache.BuildMemoOverlay(render, m, 0);
    const size_t drawn = std::min(count, MemoData::kMaxDrawnLines);
    ASSERT_EQ(memos.Cache.GlyphLists.count(0), 1u);
    EXPECT_EQ(memos.Cache.GlyphLists[0].Count, static_cast<int32_t>(drawn));
    EXPECT_NEAR(m.BoxHeight, 0.09 * static_cast<double>(drawn) + 0.02, 1e-9);
    ASSERT_EQ(memos.Cache.Overlays.count(0), 1u);
    glCallList(static_cast<GLuint>(memos.Cache.Overlays[0].List));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
}

TEST_F(OverlayTest, GlyphFailureLeavesNoListsAndAnUnpickableMemo) {
  // A size whose glyphs the font layer refuses.
  MemoData& m = AddMemo({"abc"}, 100000);
  const GLuint before = glGenLists(1);
  glDeleteLists(before, 1);
  memos.Cache.BuildMemoOverlay(render, m, 0);
  EXPECT_TRUE(memos.Cache.GlyphLists.empty());
  EXPECT_TRUE(memos.Cache.Overlays.empty());
  EXPECT_EQ(m.BoxWidth, 0.0);
  for (GLuint l = before; l < before + 3; ++l) EXPECT_FALSE(glIsList(l)) << l;
  EXPECT_FALSE(memos.HitTest(100, 100, camera));
  // A memo without text has no overlay either; nothing without a context.
  MemoData& empty = AddMemo({});
  memos.Cache.BuildMemoOverlay(render, empty, 1);
  EXPECT_TRUE(memos.Cache.Overlays.empty());
  RenderContext none;
  MemoData& text = AddMemo({"x"});
  memos.Cache.BuildMemoOverlay(none, text, 2);
  EXPECT_TRUE(memos.Cache.Overlays.empty());
}

TEST_F(OverlayTest, AnchorTypesPlaceTheBox) {
  MemoData m;
  m.MemoPosition[0] = 200.0;
  m.MemoPosition[1] = 100.0;
  const double hw = 0.2, hh = 0.1;
  struct Case {
    int type;
    double cx, cy;
  } const cases[] = {
      {0, 0.5, 0.25}, {1, 0.5 - hw, 0.25 - hh}, {2, 0.5 + hw, 0.25 - hh},
      {3, 0.5 - hw, 0.25 + hh}, {4, 0.5 + hw, 0.25 + hh}, {9, 0.5, 0.25},
  };
  for (const Case& c : cases) {
    m.MemoPositionType = c.type;
    double cx, cy;
    OverlayListCache::PlacementOf(m, hw, hh).Centre(cx, cy);
    EXPECT_NEAR(cx, c.cx, 1e-12) << c.type;
    EXPECT_NEAR(cy, c.cy, 1e-12) << c.type;
  }
}

TEST_F(OverlayTest, HitTestPicksTheFirstMemoUnderTheMouse) {
  MemoData& a = AddMemo({"first memo"});
  MemoData& b = AddMemo({"second memo"});
  (void)a;
  b.MemoPosition[0] = 20.0;  // overlaps the first
  memos.RebuildOverlays(render);
  EXPECT_TRUE(memos.HitTest(100, 100, camera));
  EXPECT_EQ(memos.PickedIndex, 0);
  // Right of the first box only the second one lies.
  const double rightEdgePixels = memos.Memos[0].BoxWidth / 2 / 0.005;
  EXPECT_TRUE(memos.HitTest(100 + static_cast<int>(rightEdgePixels) + 3, 100, camera));
  EXPECT_EQ(memos.PickedIndex, 1);
  EXPECT_FALSE(memos.HitTest(0, 0, camera));
  EXPECT_EQ(memos.PickedIndex, -1);
  // The picked frame follows the pick; removing memos keeps the order.
  memos.PickedIndex = 1;
  memos.BuildPickedFrame();
  EXPECT_GT(memos.Cache.HighlightList, 0);
  memos.PickedIndex = 7;
  memos.BuildPickedFrame();
  EXPECT_EQ(memos.Cache.HighlightList, -1);
  memos.RemoveAt(0);
  memos.RemoveAt(5);
  ASSERT_EQ(memos.GetCount(), 1);
  EXPECT_EQ(memos.Memos[0].TextLines[0], "second memo");
}

TEST_F(OverlayTest, OverlaysAreDrawnAtTheirPlaceWhateverTheZoom) {
  glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-0.5, 0.5, -0.5, 0.5, -100, 100);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_DEPTH_TEST);
  MemoData& m = AddMemo({"MMMM"});
  m.MemoPosition[0] = -100.0;  // 50 pixels left of the centre
  memos.RebuildOverlays(render);
  for (double scale : {100.0, 1000.0}) {
    camera.SetScale(scale);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    memos.Cache.DrawOverlays(camera);
    glFinish();
    // White box around x = 50, grey background on the right.
    EXPECT_EQ(context.PixelAt(50, 100 + 8) >> 8, 0xffffffu) << scale;
    EXPECT_EQ(context.PixelAt(150, 100) >> 8, 0x808080u) << scale;
  }
}

}  // namespace
