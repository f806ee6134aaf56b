/*
 * Formats axis numbers and draws text through OpenGL display lists. CTextDraw objects with the
 * same context, face and height share one block of 256 lists, counted by users, and draw
 * characters beyond ASCII one at a time. CMultiByteTextDraw instead keeps one list name per
 * character of its text, so there CreateFontLists has to run after each change of the text. In
 * both classes Draw does nothing until CreateFontLists has succeeded.
 */
#include "CTextDraw.h"

#include <GL/gl.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/FontLayer.h"
#include "platform/NumberText.h"
#include "platform/TextEncoding.h"

namespace {

constexpr int kByteLists = 256;
// A longer text is not shortened by CTextDraw::Draw but left out completely.
constexpr size_t kMaxDrawnBytes = 256;
constexpr size_t kMultiByteBuffer = 512;  // bytes of text, terminator included

// The integer of the integer print type: v truncated, saturated at the
// 64-bit range (a conversion outside it would be undefined).
long long SaturatedInteger(double v) {
  // NaN fails both range tests below and would otherwise reach the cast.
  if (std::isnan(v)) return 0;
  if (v >= 9223372036854775807.0) return LLONG_MAX;  // 2^63, the first double past the range
  if (v <= -9223372036854775808.0) return LLONG_MIN;
  return static_cast<long long>(v);
}

}  // namespace

// The 256 glyph lists of one context, face and height, with their users.
struct GlyphListSet {
  const mirvex::GlContext* Context;
  std::string Face;
  // FontHeight as it was set, sign included: 12 and -12 are different sets, and so are 0 and 12.
  int Height;
  GLuint Base;
  int Users;
};

namespace {

// Objects keep plain pointers to their set. Holding each set by unique_ptr keeps its address fixed
// while the vector grows or shrinks.
std::vector<std::unique_ptr<GlyphListSet>>& GlyphListSets() {
  static std::vector<std::unique_ptr<GlyphListSet>> sets;
  return sets;
}

}  // namespace

// Rewrites the exponent without leading zeros: "1.234e+05" becomes "1.234e+5". Text without an 'e'
// comes back unchanged, and null gives an empty string.
std::string TidyExponent(const char* text) {
  if (!text) return std::string();
  const char* e = std::strrchr(text, 'e');
  if (!e) return text;
  long long exponent = mirvex::ParseIntC(std::string_view(e + 1));
  if (exponent > INT_MAX) exponent = INT_MAX;
  if (exponent < INT_MIN) exponent = INT_MIN;
  return std::string(text, static_cast<size_t>(e - text) + 1) + mirvex::FormatC("%+d", static_cast<int>(exponent));
}

std::string FormatAxisNumber(int printType, double value, int figures) {
  // A negative precision would make printf fall back to six digits.
  if (figures < 0) figures = 0;
  if (figures > 100) figures = 100;
  switch (printType) {
    case 0: {
      const double a = std::fabs(value);
      // Picks the notation by size: 0.005 gives "5.000e-3", 0.5 "0.500", 25 "25.00", 150 "150.0"
      // and 1234 "1.234e+3". Zero and values up to 1e-100 skip the exponent form and print as
      // "0.000".
      if (a > 1e-100 && (a < 0.01 || a > 999)) return TidyExponent(mirvex::FormatC("%.3e", value).c_str());
      if (a > 99.9) return mirvex::FormatC("%.1lf", value);
      if (a > 9.99) return mirvex::FormatC("%.2lf", value);
      return mirvex::FormatC("%.3lf", value);
    }
    case 1:
      // The nudge away from zero makes up for rounding errors before the cut: 2.9995 prints as 3,
      // while 2.5 still prints as 2.
      return mirvex::FormatC("%lld", SaturatedInteger(value > 0 ? value + 0.001 : value - 0.001));
    case 2:
      return mirvex::FormatC("%.*f", figures, value);
    case 3:
      return TidyExponent(mirvex::FormatC("%.*e", figures, value).c_str());
    default:
      return std::string();
  }
}

double CTextDraw::EmPixels() const {
  // A negative height is the em size itself, so -16 means 16 pixels. A positive one is a cell
  // height to be converted, and 0 stands for a cell height of 12.
  if (FontHeight < 0) return -static_cast<double>(FontHeight);
  return mirvex::CellHeightToEmPixels(FontFace, FontHeight == 0 ? 12.0 : static_cast<double>(FontHeight));
}

// A copy takes text and font but no lists, so it needs its own CreateFontLists. A set pointer
// copied without raising Users could be freed while still in use.
CTextDraw::CTextDraw(const CTextDraw& other) { *this = other; }

CTextDraw& CTextDraw::operator=(const CTextDraw& other) {
  if (this == &other) return *this;
  TextLength = other.TextLength;
  FontHeight = other.FontHeight;
  FontFace = other.FontFace;
  Text = other.Text;
  PrintType = other.PrintType;
  Figures = other.Figures;
  std::copy(other.Color, other.Color + 3, Color);
  std::copy(other.RasterPosition, other.RasterPosition + 3, RasterPosition);
  GlyphMode = other.GlyphMode;
  // The lists stay with their owner.
  ListBase = -1;
  ListCount = 0;
  listSet_ = nullptr;
  return *this;
}

void CTextDraw::DeleteLists() {
  if (listSet_) {
    if (--listSet_->Users == 0) {
      glDeleteLists(listSet_->Base, kByteLists);
      auto& sets = GlyphListSets();
      // The search compares with listSet_, so the pointer is cleared only after the erase.
      sets.erase(std::find_if(sets.begin(), sets.end(), [this](const auto& s) { return s.get() == listSet_; }));
    }
    listSet_ = nullptr;
  } else if (ListBase > 0 && ListCount > 0) {
    glDeleteLists(static_cast<GLuint>(ListBase), ListCount);
  }
  ListBase = -1;
  ListCount = 0;
}

void CTextDraw::CreateFontLists(const mirvex::GlContext* deviceContext) {
  // Gives up the old set even if the font is unchanged; a sole user thereby frees the block and
  // builds it again.
  DeleteLists();
  if (!deviceContext) return;
  auto& sets = GlyphListSets();
  for (const auto& set : sets) {
    if (set->Context == deviceContext && set->Height == FontHeight && set->Face == FontFace) {
      ++set->Users;
      listSet_ = set.get();
      ListBase = static_cast<int>(set->Base);
      ListCount = kByteLists;
      return;
    }
  }
  const GLuint base = glGenLists(kByteLists);
  if (base == 0) return;
  const double em = EmPixels();
  bool ok = true;
  for (int c = 0; c < kByteLists; ++c) {
    glNewList(base + static_cast<GLuint>(c), GL_COMPILE);
    // Bytes from 0x80 are parts of multibyte characters, drawn one by one.
    if (ok && c < 0x80) ok = mirvex::EmitGlyphBitmap(FontFace, em, static_cast<char32_t>(c));
    glEndList();
  }
  if (!ok) {
    glDeleteLists(base, kByteLists);
    return;
  }
  sets.push_back(std::make_unique<GlyphListSet>(GlyphListSet{deviceContext, FontFace, FontHeight, base, 1}));
  listSet_ = sets.back().get();
  ListBase = static_cast<int>(base);
  ListCount = kByteLists;
}

void CTextDraw::SetText(const std::string& text) {
  Text = text;
  TextLength = static_cast<int>(std::min<size_t>(Text.size(), INT_MAX));
}

void CTextDraw::SetText(const char* text) { SetText(std::string(text ? text : "")); }

void CTextDraw::SetNumberText(double value) { SetText(FormatAxisNumber(PrintType, value, Figures)); }

void CTextDraw::SetIntegerText(int value) { SetText(mirvex::FormatC("%d", value).c_str()); }

void CTextDraw::Draw() {
  if (ListBase < 0) return;
  if (Text.size() > kMaxDrawnBytes) return;
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glColor3d(Color[0], Color[1], Color[2]);
  // The raster position takes over the colour current at this moment, so glColor3d has to come
  // first.
  glRasterPos3d(RasterPosition[0], RasterPosition[1], RasterPosition[2]);
  glListBase(static_cast<GLuint>(ListBase));
  const double em = EmPixels();
  size_t i = 0;
  while (i < Text.size()) {
    size_t run = i;
    while (run < Text.size() && static_cast<unsigned char>(Text[run]) < 0x80) ++run;
    // A run of ASCII goes out in one call, then one multibyte character is decoded. "5 µm" is
    // drawn as "5 ", "µ" and "m".
    if (run > i) glCallLists(static_cast<GLsizei>(run - i), GL_UNSIGNED_BYTE, Text.data() + i);
    i = run;
    if (i < Text.size()) {
      char32_t cp = 0;
      i += mirvex::DecodeUtf8At(Text, i, cp);
      mirvex::EmitGlyphBitmap(FontFace, em, cp);
    }
  }
  glPopAttrib();
}

void CMultiByteTextDraw::CreateFontLists(const mirvex::GlContext* deviceContext) {
  DeleteLists();
  if (Text.empty() || !deviceContext) return;
  // Uses at most 511 bytes, the buffer less its terminator. Text stays whole, while TextLength
  // takes the shortened count.
  const std::string text = Text.substr(0, mirvex::Utf8PrefixLength(Text, kMultiByteBuffer - 1));
  const std::u32string chars = mirvex::Utf8ToCodePoints(text);
  TextLength = static_cast<int>(text.size());
  if (chars.empty()) return;
  glyphs_.Acquire(deviceContext, FontFace, GlyphMode == 1 ? EmPixels() : 0.0, GlyphMode != 1);
  glyphLists_.reserve(chars.size());
  for (const char32_t c : chars) {
    const GLuint list = GlyphList(*glyphs_.Get(), c);
    // One missing glyph gives up the whole text, so it is never drawn with gaps.
    if (list == 0) {
      DeleteLists();
      TextLength = 0;
      return;
    }
    glyphLists_.push_back(list);
  }
  // Only marks that lists exist. The names need not be consecutive, so Draw passes the array with
  // a list base of 0.
  ListBase = static_cast<int>(glyphLists_.front());
  ListCount = static_cast<int>(glyphLists_.size());
}

void CMultiByteTextDraw::DeleteLists() {
  // The lists belong to glyphs_, hence no glDeleteLists here; the stored names must not be used
  // afterwards.
  glyphs_.Release();
  glyphLists_.clear();
  ListBase = -1;
  ListCount = 0;
}

void CMultiByteTextDraw::Draw() {
  if (ListBase < 0 || glyphLists_.empty()) return;
  const GLsizei count = static_cast<GLsizei>(glyphLists_.size());
  // Has to be the mode the glyphs were acquired with in CreateFontLists. Only mode 1 uses Color
  // and RasterPosition; otherwise the caller sets colour and place.
  if (GlyphMode == 1) {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glColor3d(Color[0], Color[1], Color[2]);
    glRasterPos3d(RasterPosition[0], RasterPosition[1], RasterPosition[2]);
    glListBase(0);
    glCallLists(count, GL_UNSIGNED_INT, glyphLists_.data());
    glPopAttrib();
  } else {
    glPushAttrib(GL_LIST_BIT);
    glListBase(0);
    glCallLists(count, GL_UNSIGNED_INT, glyphLists_.data());
    glPopAttrib();
  }
}
