#pragma once
// Text in the OpenGL scene without textures: CTextDraw draws a short text at
// a 3-D raster position with bitmap glyph lists (one list per byte value;
// the bytes of ASCII characters have glyphs, other characters are drawn one
// by one from the glyph cache), CMultiByteTextDraw builds one list per
// character of its text, as bitmap or filled outline glyphs. FormatAxisNumber
// is the number formatter of every numeric label of the graph.
#include <string>
#include <vector>

#include "GlyphListCache.h"
#include "platform/FontLayer.h"

namespace mirvex {
class GlContext;
}

// Number text by print type (0 automatic, 1 integer, 2 real, 3 exponent;
// any other: empty) and figures (clamped to 0 .. 100).
std::string FormatAxisNumber(int printType, double value, int figures);
// The exponent after the last 'e' printed as a signed integer without
// leading zeros ("1.235e+03" -> "1.235e+3"); text without 'e' unchanged.
std::string TidyExponent(const char* text);

struct GlyphListSet;

class CTextDraw {
 public:
  CTextDraw() = default;
  virtual ~CTextDraw() = default;
  // A copy takes the text and settings, not the lists (it builds its own).
  CTextDraw(const CTextDraw& other);
  CTextDraw& operator=(const CTextDraw& other);

  // Rebuilds the lists for the current font. Needs the graph's OpenGL
  // context current; without a device context (null) only the old lists go.
  // Objects of the same context, face and height share one set of glyph
  // lists, deleted when the last of them deletes its lists.
  virtual void CreateFontLists(const mirvex::GlContext* deviceContext);
  virtual bool HasFontLists() const { return ListBase != -1; }
  virtual void SetText(const std::string& text);
  virtual void SetText(const char* text);
  virtual void SetNumberText(double value);
  virtual void SetIntegerText(int value);
  // Draws the text at the raster position; texts over 256 bytes are not drawn.
  virtual void Draw();
  // Deletes the lists (base -1, count 0).
  virtual void DeleteLists();

  int ListBase = -1;
  int ListCount = 0;
  int TextLength = 0;
  int FontHeight = 12;  // > 0 cell height, < 0 em height, in pixels
  std::string FontFace = mirvex::kProportionalGothicName;
  std::string Text;
  int PrintType = 0;
  int Figures = 3;
  double Color[3] = {0.0, 0.0, 0.0};
  double RasterPosition[3] = {0.0, 0.0, 0.0};
  int GlyphMode = 1;  // CMultiByteTextDraw: 1 bitmap glyphs, else filled outlines

 protected:
  // The font height as an em size in pixels.
  double EmPixels() const;

 private:
  GlyphListSet* listSet_ = nullptr;
};

class CMultiByteTextDraw : public CTextDraw {
 public:
  // A glyph list per character of the text (at most 511 bytes of it, cut at
  // a whole character), taken from the glyph lists shared by every text of
  // the same context, face, size and glyph mode; ListBase is the first
  // character's list and ListCount the number of characters. Needs to run
  // again after the text changes. Throws ListMemoryError when a new bitmap
  // glyph would not fit in the memory left.
  void CreateFontLists(const mirvex::GlContext* deviceContext) override;
  // Gives the text's share of the glyph lists back.
  void DeleteLists() override;
  // True also for an empty text, which needs no lists.
  bool HasFontLists() const override { return ListBase != -1 || Text.empty(); }
  // Bitmap glyphs at the raster position; outline glyphs in the caller's
  // transform and colour, each advancing by itself.
  void Draw() override;

 private:
  GlyphListShare glyphs_;
  std::vector<GLuint> glyphLists_;  // the text's characters
};
