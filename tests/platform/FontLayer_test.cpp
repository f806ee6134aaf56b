#include "platform/FontLayer.h"

#include <GL/gl.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/TextEncoding.h"
#include "platform/offscreen/OffscreenGlContext.h"
#include "PilGlyphs.h"
#include "TestSupport.h"

namespace {

using mirvex::GlyphImage;
using mirvex::test::Ink;
using mirvex::test::InkDifference;
using mirvex::test::ParseInk;

const char* const kGothic = "ＭＳ Ｐゴシック";

int LitCoverage(const GlyphImage& g) {
  return static_cast<int>(std::count_if(g.Coverage.begin(), g.Coverage.end(), [](uint8_t v) { return v > 0; }));
}

TEST(FontLayer, JapaneseGothicDefaultsResolveToTheInstalledCjkGothic) {
  const mirvex::ResolvedFontFace proportional = mirvex::ResolveFontFace(kGothic);
  EXPECT_EQ(proportional.Family, "Noto Sans CJK JP");
  EXPECT_NE(proportional.File.find("NotoSansCJK"), std::string::npos) << proportional.File;
  EXPECT_EQ(mirvex::ResolveFontFace("ＭＳ ゴシック").Family, "Noto Sans Mono CJK JP");
  // Names are looked up by family and by full name.
  EXPECT_EQ(mirvex::ResolveFontFace("noto sans cjk jp").Family, "Noto Sans CJK JP");
  EXPECT_NE(mirvex::ResolveFontFace("Noto Sans CJK JP Bold").File.find("Bold"), std::string::npos);
}

// In one bit, the half-width characters of the two Gothic names come from
// faces whose hints serve one-bit output; what those lack (half-width kana)
// and the full-width characters (CP932's double-byte ones, also Greek and
// signs such as the multiplication sign) from the CJK face, as in every
// other named face.
TEST(FontLayer, OneBitHalfWidthGlyphsOfTheGothicNamesComeFromDejaVu) {
  const struct {
    const char* Face;
    char32_t CodePoint;
    const char* Family;
  } cases[] = {
      {"ＭＳ ゴシック", U'm', "DejaVu Sans Mono"},  {"ＭＳ ゴシック", U'2', "DejaVu Sans Mono"},
      {"ms gothic", U'#', "DejaVu Sans Mono"},       {"ＭＳ ゴシック", U'\u00E9', "DejaVu Sans Mono"},
      {"ＭＳ ゴシック", U'あ', "Noto Sans Mono CJK JP"}, {"ＭＳ ゴシック", U'\uFF71', "Noto Sans Mono CJK JP"},
      {"ＭＳ ゴシック", U'\u00D7', "Noto Sans Mono CJK JP"}, {"ＭＳ ゴシック", U'\u03A9', "Noto Sans Mono CJK JP"},
      {kGothic, U'M', "DejaVu Sans"},                {"MS PGothic", U'w', "DejaVu Sans"},
      {kGothic, U'漢', "Noto Sans CJK JP"},
      {"Noto Sans Mono CJK JP", U'm', "Noto Sans Mono CJK JP"}, {"Nimbus Sans", U'm', "Nimbus Sans"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(mirvex::ResolveOneBitGlyphFace(c.Face, c.CodePoint).Family, c.Family)
        << c.Face << " U+" << std::hex << static_cast<unsigned>(c.CodePoint);
}

TEST(FontLayer, UnknownAndEmptyFaceNamesFallBackToASansFace) {
  for (const char* name : {"No Such Face 4711", "", "@ＭＳ 明朝", "\xff\xfe"}) {
    const mirvex::ResolvedFontFace face = mirvex::ResolveFontFace(name);
    EXPECT_FALSE(face.File.empty()) << name;
    // Even a face without Japanese glyphs draws Japanese text through the
    // Gothic face.
    const GlyphImage* kanji = mirvex::GetGlyphImage(name, 24.0, U'漢');
    ASSERT_NE(kanji, nullptr) << name;
    EXPECT_GT(LitCoverage(*kanji), 20) << name;
  }
}

TEST(FontLayer, ListsScalableFacesSortedAndOnce) {
  const std::vector<std::string> names = mirvex::ListFontFaceNames();
  ASSERT_FALSE(names.empty());
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
  for (const std::string& n : names) EXPECT_NE(n[0], '@') << n;
  EXPECT_NE(std::find(names.begin(), names.end(), "Noto Sans CJK JP"), names.end());
}

TEST(FontLayer, GlyphsScaleWithTheSizeAndRefuseBadSizes) {
  const GlyphImage* small = mirvex::GetGlyphImage(kGothic, 16.0, U'H');
  const GlyphImage* large = mirvex::GetGlyphImage(kGothic, 32.0, U'H');
  ASSERT_NE(small, nullptr);
  ASSERT_NE(large, nullptr);
  EXPECT_GT(small->Rows, 8);
  EXPECT_NEAR(large->Rows, 2.0 * small->Rows, 2.0);
  EXPECT_NEAR(large->Advance, 2.0 * small->Advance, 1.5);
  // Cached: the same record comes back.
  EXPECT_EQ(mirvex::GetGlyphImage(kGothic, 16.0, U'H'), small);

  for (double bad : {0.0, -12.0, 1e9, std::nan("")}) EXPECT_EQ(mirvex::GetGlyphImage(kGothic, bad, U'H'), nullptr);
  const GlyphImage* control = mirvex::GetGlyphImage(kGothic, 16.0, U'\n');
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->Rows, 0);
  EXPECT_EQ(control->Advance, 0.0);

  mirvex::FontLineMetrics m;
  ASSERT_TRUE(mirvex::GetLineMetrics("Noto Sans CJK JP", 20.0, m));
  EXPECT_GT(m.Ascent, 10.0);
  EXPECT_GT(m.Descent, 1.0);
  EXPECT_DOUBLE_EQ(m.LineHeight, m.Ascent + m.Descent);
  // A cell of the line height is about the em size of the metrics above;
  // the Gothic default names keep the em of the faces they name, their cell.
  EXPECT_NEAR(mirvex::CellHeightToEmPixels("Noto Sans CJK JP", m.LineHeight), 20.0, 1.0);
  EXPECT_EQ(mirvex::CellHeightToEmPixels(kGothic, m.LineHeight), m.LineHeight);
}

// The 8-connected groups of set pixels of a one-bit glyph.
int Components(const GlyphImage& g) {
  std::vector<int> seen(g.Coverage.size(), 0);
  int groups = 0;
  for (size_t start = 0; start < g.Coverage.size(); ++start) {
    if (g.Coverage[start] == 0 || seen[start]) continue;
    ++groups;
    std::vector<size_t> todo{start};
    seen[start] = 1;
    while (!todo.empty()) {
      const int x = static_cast<int>(todo.back() % static_cast<size_t>(g.Width));
      const int y = static_cast<int>(todo.back() / static_cast<size_t>(g.Width));
      todo.pop_back();
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= g.Width || ny >= g.Rows) continue;
          const size_t at = static_cast<size_t>(ny) * static_cast<size_t>(g.Width) + static_cast<size_t>(nx);
          if (g.Coverage[at] != 0 && !seen[at]) {
            seen[at] = 1;
            todo.push_back(at);
          }
        }
    }
  }
  return groups;
}

// One-bit glyphs are hinted for one-bit output: at every small size each
// letter keeps at least half the ink of its grey image (no stroke thresholded
// away), and the letters of several strokes keep each one apart.
TEST(FontLayer, MonoGlyphsKeepEveryStrokeAtSmallSizes) {
  const struct {
    char32_t Letter;
    int Parts;
  } parts[] = {{U'i', 2}, {U'j', 2}, {U':', 2}, {U';', 2}, {U'!', 2}, {U'=', 2}};
  for (const char* face : {kGothic, "ＭＳ ゴシック"})
    for (double em = 8.0; em <= 24.0; em += 1.0) {
      SCOPED_TRACE(std::string(face) + " " + std::to_string(em));
      for (char32_t c = U'!'; c <= U'~'; ++c) {
        const GlyphImage* mono = mirvex::GetMonoGlyphImage(face, em, c);
        // The grey glyph of the face the one-bit one is drawn from.
        const GlyphImage* grey = mirvex::GetGlyphImage(mirvex::ResolveOneBitGlyphFace(face, c).Family, em, c);
        ASSERT_NE(mono, nullptr);
        ASSERT_NE(grey, nullptr);
        EXPECT_TRUE(std::all_of(mono->Coverage.begin(), mono->Coverage.end(), [](uint8_t v) { return v == 0 || v == 255; }));
        double ink = 0.0;
        for (uint8_t v : grey->Coverage) ink += v / 255.0;
        EXPECT_GE(LitCoverage(*mono), 0.5 * ink - 1.0) << static_cast<char>(c);
        EXPECT_NEAR(mono->Advance, grey->Advance, 2.0) << static_cast<char>(c);  // stems snapped to whole pixels
      }
      for (const auto& p : parts) EXPECT_EQ(Components(*mirvex::GetMonoGlyphImage(face, em, p.Letter)), p.Parts) << static_cast<char>(p.Letter);
    }
  EXPECT_EQ(mirvex::GetMonoGlyphImage(kGothic, 0.0, U'H'), nullptr);
}

// A glyph of the reference (PIL's ImageFont over the same font file): its
// one-bit pixels, and the boxes of its grey image's pixels of any and of
// half coverage or more.
struct ReferenceGlyph {
  int Em = 0;
  char32_t CodePoint = 0;
  Ink Mono;
  bool HasGrey = false, HasHalf = false;
  int Grey[4] = {}, Half[4] = {};  // x0, y0, x1, y1 inclusive
};

bool ParseBox(std::istringstream& in, int (&box)[4]) {
  std::string v[4];
  for (std::string& s : v) in >> s;
  if (v[0] == "-") return false;
  for (int i = 0; i < 4; ++i) box[i] = std::stoi(v[i]);
  return true;
}

std::vector<ReferenceGlyph> ParseReference(const std::string& text) {
  std::vector<ReferenceGlyph> glyphs;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    ReferenceGlyph g;
    unsigned long cp = 0;
    in >> g.Em >> cp;
    g.CodePoint = static_cast<char32_t>(cp);
    g.Mono = ParseInk(in);
    g.HasGrey = ParseBox(in, g.Grey);
    g.HasHalf = ParseBox(in, g.Half);
    glyphs.push_back(std::move(g));
  }
  return glyphs;
}

Ink InkOf(const GlyphImage& g) {
  Ink ink;
  ink.X0 = g.Left;
  ink.Y0 = -g.Top;
  ink.W = g.Width;
  ink.H = g.Rows;
  for (uint8_t v : g.Coverage) ink.Set.push_back(v != 0);
  return ink;
}

// Every printable ASCII glyph at every em size from 6 to 72 pixels, in the
// faces the Gothic default names stand for (whose em is the font height:
// memo size 12 draws at 12 pixels) and in installed faces of both outline
// kinds: the one-bit glyph is the font's own one-bit rendering as PIL draws
// it from the file it is drawn from, within two pixels, and lies on the grey
// glyph's place, covering its strokes (a half-width "m" is no filled block).
TEST(FontLayer, OneBitGlyphsMatchPilsRenderingOfTheSameFontFile) {
  std::string ascii;
  for (char c = '!'; c <= '~'; ++c) ascii += c;
  const struct {
    const char* Face;
    std::string Text;
  } faces[] = {{"ＭＳ ゴシック", ascii + "あア漢"},
               {kGothic, ascii + "あ漢"},
               {"DejaVu Sans", ascii},
               {"Nimbus Sans", ascii}};
  for (const char* gothic : {faces[0].Face, faces[1].Face})
    for (double size : {6.0, 12.0, 72.0}) EXPECT_EQ(mirvex::CellHeightToEmPixels(gothic, size), size) << gothic;
  // One reference run per face and file its one-bit glyphs come from, all
  // at once.
  struct Run {
    const char* Face;
    mirvex::ResolvedFontFace File;
    std::string Text;
    FILE* Pipe = nullptr;
  };
  std::vector<Run> runs;
  for (const auto& f : faces) {
    const size_t first = runs.size();
    for (char32_t c : mirvex::Utf8ToCodePoints(f.Text)) {
      const mirvex::ResolvedFontFace file = mirvex::ResolveOneBitGlyphFace(f.Face, c);
      ASSERT_FALSE(file.File.empty()) << f.Face;
      auto run = std::find_if(runs.begin() + static_cast<std::ptrdiff_t>(first), runs.end(), [&](const Run& r) {
        return r.File.File == file.File && r.File.Index == file.Index;
      });
      if (run == runs.end()) run = runs.insert(runs.end(), Run{f.Face, file, ""});
      mirvex::AppendUtf8(run->Text, static_cast<unsigned>(c));
    }
  }
  for (Run& r : runs) {
    r.Pipe = mirvex::test::StartPil("glyphs " + mirvex::test::ShellQuoted(r.File.File) + " " +
                                    std::to_string(r.File.Index) + " 6 72 " + mirvex::test::ShellQuoted(r.Text));
    ASSERT_NE(r.Pipe, nullptr);
  }
  for (size_t i = 0; i < runs.size(); ++i) {
    const char* face = runs[i].Face;
    std::string out;
    ASSERT_TRUE(mirvex::test::FinishPil(runs[i].Pipe, out)) << face << " reference failed";
    const std::vector<ReferenceGlyph> reference = ParseReference(out);
    ASSERT_EQ(reference.size(), 67 * mirvex::Utf8ToCodePoints(runs[i].Text).size()) << face;
    std::vector<std::string> faults;
    for (const ReferenceGlyph& ref : reference) {
      const GlyphImage* ours = mirvex::GetMonoGlyphImage(face, ref.Em, ref.CodePoint);
      ASSERT_NE(ours, nullptr);
      const Ink ink = InkOf(*ours);
      std::string why;
      // A mark thinner than a pixel vanishes from PIL's one bit; ours keeps it.
      if (ref.Mono.Count() > 0) {
        const int difference = InkDifference(ink, ref.Mono);
        if (difference > 2) why += " differs from PIL's by " + std::to_string(difference) + " px;";
      }
      if (ref.HasGrey) {
        int box[4] = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
        for (int y = 0; y < ink.H; ++y)
          for (int x = 0; x < ink.W; ++x)
            if (ink.At(ink.X0 + x, ink.Y0 + y)) {
              box[0] = std::min(box[0], ink.X0 + x), box[1] = std::min(box[1], ink.Y0 + y);
              box[2] = std::max(box[2], ink.X0 + x), box[3] = std::max(box[3], ink.Y0 + y);
            }
        // The glyph's place: its grey pixels, and where the face's one-bit
        // hints put PIL's one-bit pixels (TrueType hints of one bit may move
        // a stem by more than the grey rendering shows).
        int place[4] = {ref.Grey[0], ref.Grey[1], ref.Grey[2], ref.Grey[3]};
        if (ref.Mono.Count() > 0) {
          place[0] = std::min(place[0], ref.Mono.X0), place[1] = std::min(place[1], ref.Mono.Y0);
          place[2] = std::max(place[2], ref.Mono.X0 + ref.Mono.W - 1);
          place[3] = std::max(place[3], ref.Mono.Y0 + ref.Mono.H - 1);
        }
        if (ink.Count() == 0) why += " no ink;";
        else if (box[0] < place[0] - 1 || box[1] < place[1] - 1 || box[2] > place[2] + 1 || box[3] > place[3] + 1)
          why += " ink outside the glyph;";
        else if (ref.HasHalf && (box[0] > ref.Half[0] + 2 || box[1] > ref.Half[1] + 2 || box[2] < ref.Half[2] - 2 ||
                                 box[3] < ref.Half[3] - 2))
          why += " strokes lost;";
      }
      if (!why.empty()) faults.push_back("em " + std::to_string(ref.Em) + " U+" + std::to_string(ref.CodePoint) + why);
    }
    EXPECT_TRUE(faults.empty()) << face << " from " << runs[i].File.Family << ": " << faults.size()
                                << " glyphs, first: " << faults.front();
  }
}

TEST(FontLayer, DrawTextRunStaysInsideTheImage) {
  mirvex::CoverageImage image;
  image.Width = 40;
  image.Rows = 20;
  image.Pixels.assign(800, 0);
  mirvex::DrawTextRun(image, kGothic, 30.0, U"WWWW漢字", -25.0, 25.0);  // partly outside on every side
  EXPECT_GT(std::count_if(image.Pixels.begin(), image.Pixels.end(), [](uint8_t v) { return v > 0; }), 0);
  EXPECT_EQ(image.Pixels.size(), 800u);
  mirvex::CoverageImage empty;
  mirvex::DrawTextRun(empty, kGothic, 30.0, U"W", 0.0, 10.0);
  EXPECT_TRUE(empty.Pixels.empty());
}

class FontLayerGl : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(context_.Create(128, 128));
    glViewport(0, 0, 128, 128);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 128, 0, 128, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3d(0, 0, 0);
  }
  bool Dark(int x, int y) const { return (context_.PixelAt(x, y) >> 24) < 128; }
  int DarkIn(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += Dark(x, y);
    return n;
  }
  mirvex::OffscreenGlContext context_;
};

TEST_F(FontLayerGl, BitmapGlyphsDrawAtTheRasterPositionAndAdvance) {
  const GlyphImage* h = mirvex::GetGlyphImage(kGothic, 40.0, U'H');
  ASSERT_NE(h, nullptr);
  glRasterPos2d(10, 20);
  ASSERT_TRUE(mirvex::EmitGlyphBitmap(kGothic, 40.0, U'H'));
  ASSERT_TRUE(mirvex::EmitGlyphBitmap(kGothic, 40.0, U'H'));
  context_.SwapBuffers();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  // Both glyphs stand on the baseline, the second one advance further on.
  EXPECT_GT(DarkIn(10, 20, 10 + static_cast<int>(h->Advance), 20 + h->Top), 50);
  EXPECT_GT(DarkIn(10 + static_cast<int>(h->Advance), 20, 10 + static_cast<int>(2 * h->Advance), 20 + h->Top), 50);
  EXPECT_EQ(DarkIn(0, 0, 128, 18), 0);  // nothing below the baseline
}

TEST_F(FontLayerGl, OutlineGlyphsFillTheirShapeAndKeepHoles) {
  glScaled(100, 100, 1);
  glTranslated(0.1, 0.1, 0);
  ASSERT_TRUE(mirvex::EmitGlyphOutline(kGothic, U'O'));
  GLdouble m[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, m);
  context_.SwapBuffers();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  // The glyph advanced the transform by its width (em units).
  EXPECT_GT(m[12], 100 * 0.1 + 30);
  EXPECT_LT(m[12], 100 * 0.1 + 100);
  // The ring is filled, the middle of the O stays empty.
  const int ring = DarkIn(0, 0, 128, 128);
  EXPECT_GT(ring, 300);
  int minX = 128, maxX = 0, minY = 128, maxY = 0;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x)
      if (Dark(x, y)) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
  EXPECT_FALSE(Dark((minX + maxX) / 2, (minY + maxY) / 2));
  EXPECT_TRUE(mirvex::EmitGlyphOutline(kGothic, U' '));  // no contours, only the advance
}

}  // namespace
