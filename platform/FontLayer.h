#pragma once
// Text through FreeType and fontconfig: face lookup by stored face name,
// glyph bitmaps and outlines cached per face, pixel size and code point,
// glyph display lists (glBitmap bitmaps, GLU-tessellated outlines), 8-bit
// coverage rasterisation and the list of installed scalable faces.
//
// Face names are kept by their owners as written; a name resolves to the
// installed face of that family or full name, the two Japanese Gothic
// default names to an installed CJK Gothic face, and any other name to a
// sans face. A character the face lacks is taken from the CJK Gothic face.
// One-bit glyphs of the half-width characters of the two Gothic names come
// from DejaVu Sans Mono (the fixed one) and DejaVu Sans (the proportional
// one), whose hints serve one-bit output, where those hold them.
//
// GUI thread only. The GL functions need a current OpenGL context; the
// caller may be compiling a display list.
#include <cstdint>
#include <string>
#include <vector>

namespace mirvex {

// The two Japanese Gothic default face names, as settings files hold them:
// labels, titles and legends default to the proportional one, memos and
// the 3-D text of CAD drawings to the fixed one.
inline constexpr char kProportionalGothicName[] = "ＭＳ Ｐゴシック";
inline constexpr char kFixedGothicName[] = "ＭＳ ゴシック";

struct ResolvedFontFace {
  std::string File;  // empty: no font is installed at all
  int Index = 0;     // face index inside a collection file
  std::string Family;
};

// The installed face a face name stands for (cached per name).
ResolvedFontFace ResolveFontFace(const std::string& faceName);
// The installed face the one-bit glyph of a code point is drawn from in the
// named face; an empty File when the name's face cannot be loaded.
ResolvedFontFace ResolveOneBitGlyphFace(const std::string& faceName, char32_t codePoint);

// Full names of the installed scalable TrueType and OpenType faces, sorted,
// each once, none starting with '@'.
std::vector<std::string> ListFontFaceNames();

// One rendered glyph: 8-bit coverage, rows from the top, Width bytes a row.
struct GlyphImage {
  int Width = 0;
  int Rows = 0;
  int Left = 0;  // pen position to the image's left edge
  int Top = 0;   // baseline to the image's top row (up is positive)
  double Advance = 0.0;        // hinted, whole pixels where the hints round it
  double LinearAdvance = 0.0;  // of the unhinted outline, as larger sizes scale it
  std::vector<uint8_t> Coverage;
};

// The glyph of a code point at an em size in pixels (cached, valid until the
// next call for a glyph: the cache is bounded); none when the
// face cannot be loaded or the size is outside 0 < em <= MaxEmPixels.
const GlyphImage* GetGlyphImage(const std::string& faceName, double emPixels, char32_t codePoint);
constexpr double MaxEmPixels = 2048.0;
// The same glyph hinted for one-bit output by the face's own hints and
// rendered to one bit, as a bitmap font draws it: Coverage holds 0 or 255.
const GlyphImage* GetMonoGlyphImage(const std::string& faceName, double emPixels, char32_t codePoint);

struct FontLineMetrics {
  double Ascent = 0.0;   // baseline to the top of the line box
  double Descent = 0.0;  // baseline to the bottom, positive
  double LineHeight = 0.0;
};
// False when the face cannot be loaded or the size is out of range.
bool GetLineMetrics(const std::string& faceName, double emPixels, FontLineMetrics& metrics);

// The em size whose cell (ascender + descender) is `cellHeight` pixels, as a
// font height in logical units asks (for the two Gothic default names the
// cell itself, as in the faces they name); 0 when the face cannot be loaded.
double CellHeightToEmPixels(const std::string& faceName, double cellHeight);

// Sum of the advances of the code points.
double MeasureAdvance(const std::string& faceName, double emPixels, const std::u32string& text);

// An 8-bit coverage image, rows from the top, Width bytes a row.
struct CoverageImage {
  int Width = 0;
  int Rows = 0;
  std::vector<uint8_t> Pixels;
};
// Draws the code points with the pen starting at (penX, baselineY) (y down),
// keeping the larger coverage where glyphs overlap; parts outside the image
// are cut off.
void DrawTextRun(CoverageImage& image, const std::string& faceName, double emPixels, const std::u32string& text,
                 double penX, double baselineY);

// glBitmap of one glyph (its one-bit image, GetMonoGlyphImage) with
// the raster position advanced by the glyph's advance; a glyph without
// pixels only advances. False when there is no glyph.
bool EmitGlyphBitmap(const std::string& faceName, double emPixels, char32_t codePoint);

// The filled outline of one glyph at z 0 in em units (the em is 1.0),
// tessellated with GLU, then a translation by the glyph's advance. False
// when there is no glyph or the tessellation fails.
bool EmitGlyphOutline(const std::string& faceName, char32_t codePoint);

}  // namespace mirvex
