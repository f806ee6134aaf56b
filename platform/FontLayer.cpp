/*
 * Turns a face name and a code point into pixels or polygons: fontconfig finds the font file,
 * FreeType loads it and renders the glyph or gives its outline, and the result goes into a
 * coverage image or to OpenGL. The free functions at the end share one FontState, which caches the
 * steps from name to file to face to glyph. It takes no lock, so calls must not overlap. A loaded
 * face has one current size, which SetSize must set before a scaled load. Glyph image pointers are
 * good only until the next request, outline pointers as long as the FontState.
 */
#include "FontLayer.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>

#include "AsciiText.h"
#include "TextEncoding.h"

namespace mirvex {
namespace {

// Faces that stand for the Japanese Gothic defaults, in order of preference.
const char* const kProportionalGothic[] = {"Noto Sans CJK JP", "Noto Sans JP", "Noto Sans CJK SC"};
const char* const kFixedGothic[] = {"Noto Sans Mono CJK JP", "Noto Sans CJK JP", "Noto Sans JP"};

// The default name must match exactly, the Latin spelling in any case.
bool IsProportionalGothic(const std::string& name) {
  return name == kProportionalGothicName || AsciiLower(name) == "ms pgothic";
}
bool IsFixedGothic(const std::string& name) { return name == kFixedGothicName || AsciiLower(name) == "ms gothic"; }

// The faces the Gothic names stand for carry hand-made bitmaps for small
// sizes; the CJK stand-in's hints are not made for one bit (its "M" reads
// "H" at 10 and 12 pixels, "mm" runs together at 8). Their half-width
// characters are drawn in one bit from faces whose hints are.
const char kFixedOneBitLatin[] = "DejaVu Sans Mono";
const char kProportionalOneBitLatin[] = "DejaVu Sans";

// A character the Gothic faces draw in a half-width cell (one byte of CP932,
// or narrow outside it).
bool IsHalfWidth(char32_t cp) {
  // ASCII is answered at once, without building UTF-8 text for the converter.
  if (cp < 0x80) return true;
  std::string utf8;
  AppendUtf8(utf8, static_cast<unsigned>(cp));
  return Cp932DisplayWidth(utf8, 2) == 1;
}

// Contours are already flattened to line segments. The triples have the layout that GLU and
// glVertex3dv read, so their addresses can be passed on directly.
struct Outline {
  std::vector<std::vector<double>> Contours;  // x, y, z triples in em units
  double Advance = 0.0;
};

struct GlyphKey {
  FT_Face Face;
  FT_Face Latin;  // the face of the one-bit half-width glyphs, or none
  int64_t Size;   // em size in 1/64 pixel
  char32_t CodePoint;
  bool operator==(const GlyphKey& o) const {
    return Face == o.Face && Latin == o.Latin && Size == o.Size && CodePoint == o.CodePoint;
  }
};
struct GlyphKeyHash {
  size_t operator()(const GlyphKey& k) const {
    // Each step multiplies before it mixes in the next field, so the same pointer in Face and
    // Latin doesn't cancel out.
    size_t h = std::hash<const void*>()(k.Face);
    h = h * 1000003u ^ std::hash<const void*>()(k.Latin);
    h = h * 1000003u ^ std::hash<int64_t>()(k.Size);
    return h * 1000003u ^ std::hash<uint32_t>()(static_cast<uint32_t>(k.CodePoint));
  }
};

// Owns the FreeType library, the faces and the caches. Lookups that fail are cached as well, as a
// null face or an empty file name, so a missing font is searched for once and one installed later
// isn't seen by this object.
class FontState {
 public:
  FontState() {
    // Without the library Load gives no face, and the glyph and metrics calls then report failure.
    if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
  }
  ~FontState() {
    // faces_ has one entry per loaded face, while byName_ and oneBitLatin_ may hold the same
    // pointer several times; freeing from here releases each face once. The faces go before the
    // library, which would otherwise free them first.
    for (auto& entry : faces_)
      if (entry.second) FT_Done_Face(entry.second);
    if (library_) FT_Done_FreeType(library_);
  }
  FontState(const FontState&) = delete;
  FontState& operator=(const FontState&) = delete;

  // The first installed candidate wins. A name that isn't installed, and an empty one, end at
  // fontconfig's choice for sans-serif; File stays empty only when that fails too.
  ResolvedFontFace Resolve(const std::string& name) {
    auto found = resolved_.find(name);
    if (found != resolved_.end()) return found->second;
    ResolvedFontFace face;
    if (IsProportionalGothic(name)) {
      for (const char* c : kProportionalGothic)
        if (MatchExact(c, face)) break;
    } else if (IsFixedGothic(name)) {
      for (const char* c : kFixedGothic)
        if (MatchExact(c, face)) break;
    } else if (!name.empty()) {
      MatchExact(name, face);
    }
    if (face.File.empty()) MatchAny("sans-serif", face);
    resolved_.emplace(name, face);
    return face;
  }

  // The loaded face for a name; none when nothing can be loaded.
  FT_Face FaceFor(const std::string& name) {
    auto found = byName_.find(name);
    if (found != byName_.end()) return found->second;
    // Several names can resolve to one file; Load then gives them the same face, and with it the
    // same current size.
    FT_Face face = Load(Resolve(name));
    byName_.emplace(name, face);
    return face;
  }

  // The face of the one-bit half-width glyphs of a Gothic default name; none
  // for other names, or when that face is not installed.
  FT_Face OneBitLatinFace(const std::string& name) {
    const char* latin = IsFixedGothic(name) ? kFixedOneBitLatin
                        : IsProportionalGothic(name) ? kProportionalOneBitLatin
                                                     : nullptr;
    if (!latin) return nullptr;
    // Keyed by the one-bit face's name, so the different spellings of a Gothic name share an
    // entry.
    auto found = oneBitLatin_.find(latin);
    if (found != oneBitLatin_.end()) return found->second;
    ResolvedFontFace r;
    // There is no MatchAny fallback here: another face would lack the hints this one is wanted
    // for, and null sends the caller back to the Gothic face.
    FT_Face face = MatchExact(latin, r) ? Load(r) : nullptr;
    oneBitLatin_.emplace(latin, face);
    return face;
  }

  // The face a glyph is drawn from: in one bit, a half-width character of
  // a Gothic default name from its one-bit face when that holds it; else
  // FaceWithGlyph.
  FT_Face GlyphSource(const std::string& name, char32_t cp, bool mono, FT_UInt& index) {
    // The face's own lookup first: the width asks the CP932 converter.
    if (mono && cp >= 0x20)
      if (FT_Face latin = OneBitLatinFace(name)) {
        const FT_UInt latinIndex = FT_Get_Char_Index(latin, cp);
        // Index 0 is FreeType's missing glyph. A character that this face holds but that fills a
        // full-width cell also stays with the Gothic face, so that it keeps its width.
        if (latinIndex != 0 && IsHalfWidth(cp)) {
          index = latinIndex;
          return latin;
        }
      }
    return FaceWithGlyph(name, cp, index);
  }

  ResolvedFontFace OneBitSource(const std::string& name, char32_t cp) {
    FT_UInt index = 0;
    // Without a face for the name there is nothing to draw from. loadedFrom_ has no entry for a
    // null face, so the answer is then empty.
    FT_Face face = FaceFor(name) ? GlyphSource(name, cp, true, index) : nullptr;
    const auto found = loadedFrom_.find(face);
    return found == loadedFrom_.end() ? ResolvedFontFace() : found->second;
  }

  // The face that holds the code point: the named one, else the Gothic face.
  FT_Face FaceWithGlyph(const std::string& name, char32_t cp, FT_UInt& index) {
    FT_Face face = FaceFor(name);
    index = face ? FT_Get_Char_Index(face, cp) : 0;
    // Control characters aren't searched for in the fallback face, since Glyph draws nothing for
    // them.
    if (index != 0 || cp < 0x20) return face;
    FT_Face gothic = FaceFor(kProportionalGothicName);
    // When the name already stands for the Gothic face, a second lookup would only miss again.
    if (gothic && gothic != face) {
      const FT_UInt other = FT_Get_Char_Index(gothic, cp);
      if (other != 0) {
        index = other;
        return gothic;
      }
    }
    return face;  // the face's missing-glyph box
  }

  // FreeType keeps the size in the face, and currentSize_ mirrors it to spare repeated calls. Any
  // FT_Set_Char_Size elsewhere would make the mirror wrong. At 72 dpi a point is a pixel, so 12
  // pixels are passed as 768.
  bool SetSize(FT_Face face, int64_t size) {
    auto current = currentSize_.find(face);
    if (current != currentSize_.end() && current->second == size) return true;
    if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(size), 72, 72) != 0) return false;
    currentSize_[face] = size;
    return true;
  }

  // The glyph in grey levels, or with `mono` hinted for one-bit output and
  // rendered to one bit (set pixels 255), as bitmap fonts are drawn.
  const GlyphImage* Glyph(const std::string& name, double em, char32_t cp, bool mono = false) {
    // Written as a negated range so that NaN is turned away as well, before it reaches llround.
    if (!(em > 0.0 && em <= MaxEmPixels)) return nullptr;
    FT_Face primary = FaceFor(name);
    if (!primary) return nullptr;
    // Rounded to FreeType's 1/64 pixel: 10.5 becomes 672. Sizes that round alike share one image,
    // and a tiny size still gets 1.
    const int64_t size = std::max<int64_t>(1, std::llround(em * 64.0));
    const GlyphKey key{primary, mono ? OneBitLatinFace(name) : nullptr, size, cp};
    // For names without a one-bit face the grey and the one-bit key are equal, so each kind needs
    // its own cache.
    auto& cache = mono ? monoGlyphs_ : glyphs_;
    auto found = cache.find(key);
    if (found != cache.end()) return &found->second;

    // A glyph that can't be rendered is cached too, as an image without pixels, and isn't tried
    // again.
    GlyphImage image;
    FT_UInt index = 0;
    FT_Face face = GlyphSource(name, cp, mono, index);
    // The face's own hints for one-bit output. (The auto-hinter widened
    // advances and closed the counters of narrow glyphs: a half-width "m"
    // became a filled block.)
    const FT_Int32 load = FT_LOAD_NO_BITMAP | (mono ? FT_LOAD_TARGET_MONO : FT_LOAD_DEFAULT);
    if (cp < 0x20) {
      // Control characters draw nothing and do not advance.
    } else if (SetSize(face, size) && FT_Load_Glyph(face, index, load) == 0 &&
               FT_Render_Glyph(face->glyph, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) == 0) {
      const FT_GlyphSlot slot = face->glyph;
      const FT_Bitmap& bm = slot->bitmap;
      // The advance is the hinted one in 1/64 pixel, so 640 gives 10; the linear advance is
      // unhinted and in 1/65536 pixel.
      image.Advance = slot->advance.x / 64.0;
      image.LinearAdvance = slot->linearHoriAdvance / 65536.0;
      image.Left = slot->bitmap_left;
      image.Top = slot->bitmap_top;
      // The copy below knows only these two layouts; with another one the glyph keeps its advance
      // but no pixels.
      const bool known = bm.pixel_mode == (mono ? FT_PIXEL_MODE_MONO : FT_PIXEL_MODE_GRAY);
      if (known && bm.width > 0 && bm.rows > 0) {
        image.Width = static_cast<int>(bm.width);
        image.Rows = static_cast<int>(bm.rows);
        image.Coverage.resize(static_cast<size_t>(image.Width) * static_cast<size_t>(image.Rows));
        for (int r = 0; r < image.Rows; ++r) {
          // Rows are pitch bytes apart, which can be more than their pixels need, so the source
          // steps by pitch and the packed copy by Width.
          const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
          uint8_t* dst = image.Coverage.data() + static_cast<ptrdiff_t>(r) * image.Width;
          if (!mono) {
            std::copy(src, src + image.Width, dst);
            continue;
          }
          // One bit a pixel, the leftmost in the high bit.
          for (int c = 0; c < image.Width; ++c) dst[c] = (src[c / 8] & (0x80 >> (c % 8))) ? 255 : 0;
        }
      }
      // An empty Coverage counts as "no pixel set" too. A space therefore gets here, and its grey
      // image, empty as well, leaves it unchanged.
      if (mono && std::none_of(image.Coverage.begin(), image.Coverage.end(), [](uint8_t v) { return v != 0; }))
        KeepSmallMark(face, index, image);
    }
    // The images of large sizes fill memory quickly: past the bound the
    // cache starts again (callers use an image before they ask for another).
    size_t& bytes = mono ? monoGlyphBytes_ : glyphBytes_;
    if (bytes + image.Coverage.size() > kGlyphCacheBytes) {
      // Ends the pointers handed out from this cache. Until then they hold, since an unordered_map
      // doesn't move its elements when it grows.
      cache.clear();
      bytes = 0;
    }
    // The size has to be read before the image is moved into the cache.
    bytes += image.Coverage.size();
    return &cache.emplace(key, std::move(image)).first->second;
  }

  // A mark thinner than a pixel (a point or a hyphen at a small size) sets
  // no pixel in one bit: it takes the strongest pixels of its grey image in
  // the same face (whose size is set).
  static void KeepSmallMark(FT_Face face, FT_UInt index, GlyphImage& image) {
    // The load reuses the face's glyph slot and so overwrites the one-bit bitmap; the caller must
    // have copied what it needs from there. Only the box and the pixels of the image are replaced
    // below, so the hinted one-bit advance stays.
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP) != 0 || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
      return;
    const FT_Bitmap& bm = face->glyph->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || bm.width == 0 || bm.rows == 0) return;
    uint8_t strongest = 0;
    for (unsigned r = 0; r < bm.rows; ++r) {
      const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
      strongest = std::max(strongest, *std::max_element(row, row + bm.width));
    }
    // With a strongest value of 0 the test below would hold for each pixel and give a filled box.
    if (strongest == 0) return;
    image.Width = static_cast<int>(bm.width);
    image.Rows = static_cast<int>(bm.rows);
    image.Left = face->glyph->bitmap_left;
    image.Top = face->glyph->bitmap_top;
    image.Coverage.resize(static_cast<size_t>(image.Width) * static_cast<size_t>(image.Rows));
    for (int r = 0; r < image.Rows; ++r) {
      const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
      // Pixels of at least half the strongest value are set: with 90 as the strongest, 45 becomes
      // 255 and 44 becomes 0. The strongest pixel passes its own test, so the mark can't vanish.
      std::transform(row, row + image.Width, image.Coverage.begin() + static_cast<ptrdiff_t>(r) * image.Width,
                     [strongest](uint8_t v) { return 2 * v >= strongest ? uint8_t{255} : uint8_t{0}; });
    }
  }

  bool Metrics(const std::string& name, double em, FontLineMetrics& m) {
    if (!(em > 0.0 && em <= MaxEmPixels)) return false;
    FT_Face face = FaceFor(name);
    if (!face || !SetSize(face, std::max<int64_t>(1, std::llround(em * 64.0)))) return false;
    m.Ascent = face->size->metrics.ascender / 64.0;
    // FreeType's descender is negative below the baseline, so the sign is turned: -192 gives a
    // descent of 3 pixels.
    m.Descent = -face->size->metrics.descender / 64.0;
    m.LineHeight = m.Ascent + m.Descent;
    return true;
  }

  // Converts a cell height, ascender to descender, into the em size FreeType is asked for. Gives 0
  // when there is no scalable face.
  double CellToEm(const std::string& name, double cell) {
    FT_Face face = FaceFor(name);
    // The Gothic faces these names stand for have a cell as high as their
    // em; the installed stand-in keeps their size (and the memo boxes,
    // measured for it, fit the text).
    if (face && (IsProportionalGothic(name) || IsFixedGothic(name))) return cell;
    if (!face || !FT_IS_SCALABLE(face) || face->units_per_EM == 0) return 0.0;
    const double cellUnits = static_cast<double>(face->ascender) - static_cast<double>(face->descender);
    // A face without a usable cell height would cause a division by zero or a negative size.
    if (cellUnits <= 0.0) return cell;
    // With 1000 units per em, ascender 900 and descender -300, a cell of 24 gives 24 * 1000 / 1200
    // = 20.
    return cell * face->units_per_EM / cellUnits;
  }

  // Null means that the name has no face at all. A glyph that can't be loaded or has no outline
  // gives an empty Outline, which is cached like the others. The key needs no size, since outlines
  // are kept in em units.
  const Outline* GlyphOutline(const std::string& name, char32_t cp) {
    FT_Face primary = FaceFor(name);
    if (!primary) return nullptr;
    const auto key = std::make_pair(primary, cp);
    auto found = outlines_.find(key);
    if (found != outlines_.end()) return found->second.get();
    auto outline = std::make_unique<Outline>();
    FT_UInt index = 0;
    FT_Face face = FaceWithGlyph(name, cp, index);
    // FT_LOAD_NO_SCALE gives coordinates in font units whatever size the face has, so SetSize
    // isn't needed here and currentSize_ stays right.
    if (cp >= 0x20 && face->units_per_EM > 0 &&
        FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) == 0 &&
        face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
      const double unit = 1.0 / face->units_per_EM;
      outline->Advance = face->glyph->advance.x * unit;
      Decompose(face->glyph->outline, unit, *outline);
    }
    return outlines_.emplace(key, std::move(outline)).first->second.get();
  }

  std::vector<std::string> List() {
    // The set sorts the names and drops duplicates, which arise when several files carry the same
    // full name.
    std::set<std::string> names;
    if (!FcInit()) return {};
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcObjectSet* objects = FcObjectSetBuild(FC_FULLNAME, FC_FONTFORMAT, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    if (set) {
      for (int i = 0; i < set->nfont; ++i) {
        FcChar8* format = nullptr;
        FcChar8* full = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FONTFORMAT, 0, &format) != FcResultMatch) continue;
        // The strings belong to the font set, so they are copied before it is destroyed.
        const std::string f(reinterpret_cast<const char*>(format));
        if (f != "TrueType" && f != "CFF") continue;
        if (FcPatternGetString(set->fonts[i], FC_FULLNAME, 0, &full) != FcResultMatch) continue;
        const std::string n(reinterpret_cast<const char*>(full));
        if (!n.empty() && n[0] != '@') names.insert(n);
      }
      FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return {names.begin(), names.end()};
  }

 private:
  // The face of a resolved file, loaded once; none when it can't be.
  FT_Face Load(const ResolvedFontFace& r) {
    if (!library_ || r.File.empty()) return nullptr;
    // A font collection holds several faces in one file, so the path alone doesn't identify a
    // face.
    const auto key = std::make_pair(r.File, r.Index);
    auto loaded = faces_.find(key);
    if (loaded != faces_.end()) return loaded->second;
    FT_Face face = nullptr;
    if (FT_New_Face(library_, r.File.c_str(), r.Index, &face) != 0) face = nullptr;
    // A face without a Unicode map is still kept when it has some other map; with no map at all no
    // character could be looked up.
    if (face && FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 && face->num_charmaps == 0) {
      FT_Done_Face(face);
      face = nullptr;
    }
    // Null is stored as well, so a file that doesn't load isn't opened again. loadedFrom_ takes
    // real faces only.
    faces_.emplace(key, face);
    if (face) loadedFrom_.emplace(face, r);
    return face;
  }

  // Copies the strings, because the callers destroy the pattern or font set that owns them.
  // Without a file name `face` is left untouched; a missing index counts as 0, the first face in
  // the file.
  static bool Take(FcPattern* font, ResolvedFontFace& face) {
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) return false;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    FcChar8* family = nullptr;
    face.File = reinterpret_cast<const char*>(file);
    face.Index = index;
    face.Family = FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch
                      ? reinterpret_cast<const char*>(family)
                      : "";
    return true;
  }

  // A pattern may hold several names for one object, for example one per language, so the values
  // are tried until fontconfig has no more. `wanted` must already be in lower case.
  static bool HasName(FcPattern* font, const char* object, const std::string& wanted) {
    FcChar8* value = nullptr;
    for (int i = 0; FcPatternGetString(font, object, i, &value) == FcResultMatch; ++i)
      if (AsciiLower(reinterpret_cast<const char*>(value)) == wanted) return true;
    return false;
  }

  // An installed scalable face whose family or full name is `name`.
  static bool MatchExact(const std::string& name, ResolvedFontFace& face) {
    if (!FcInit()) return false;
    const std::string wanted = AsciiLower(name);
    bool ok = false;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // FcFontMatch expects a pattern that has been through both substitutions, the configured rules
    // and the defaults.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* font = FcFontMatch(nullptr, pattern, &result)) {
      // FcFontMatch gives the nearest font even when the wanted one isn't installed, so the name
      // is compared before the font is taken.
      if (HasName(font, FC_FAMILY, wanted) || HasName(font, FC_FULLNAME, wanted)) ok = Take(font, face);
      FcPatternDestroy(font);
    }
    FcPatternDestroy(pattern);
    if (ok) return true;

    // A full name such as "Noto Sans CJK JP Bold".
    FcPattern* byFull = FcPatternCreate();
    // FcFontList returns only fonts that really have this full name, so no comparison is needed
    // here, but scalability has to be checked by hand.
    FcPatternAddString(byFull, FC_FULLNAME, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_SCALABLE, nullptr);
    if (FcFontSet* set = FcFontList(nullptr, byFull, objects)) {
      for (int i = 0; i < set->nfont && !ok; ++i) {
        FcBool scalable = FcFalse;
        if (FcPatternGetBool(set->fonts[i], FC_SCALABLE, 0, &scalable) == FcResultMatch && scalable)
          ok = Take(set->fonts[i], face);
      }
      FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(byFull);
    return ok;
  }

  // Whatever fontconfig chooses for a generic family.
  static bool MatchAny(const char* family, ResolvedFontFace& face) {
    if (!FcInit()) return false;
    bool ok = false;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* font = FcFontMatch(nullptr, pattern, &result)) {
      // Here the nearest font is what is wanted, so its name isn't checked.
      ok = Take(font, face);
      FcPatternDestroy(font);
    }
    FcPatternDestroy(pattern);
    return ok;
  }

  // What the FreeType callbacks share through their `user` pointer. LastX and LastY stay in font
  // units, because a curve callback gets only control and end points and must start from the point
  // before. Point appends to the last contour, so move_to has to come first.
  struct Walker {
    Outline* Target;
    double Unit;
    double LastX = 0.0, LastY = 0.0;
    void Point(double x, double y) {
      Target->Contours.back().insert(Target->Contours.back().end(), {x * Unit, y * Unit, 0.0});
      LastX = x;
      LastY = y;
    }
  };
  // Each curve becomes this many segments, whatever size it is later drawn at.
  static constexpr int kCurveSteps = 8;

  static void Decompose(const FT_Outline& outline, double unit, Outline& target) {
    // The zeroed shift and delta make FreeType pass the coordinates on unchanged.
    FT_Outline_Funcs funcs{};
    funcs.move_to = [](const FT_Vector* to, void* user) -> int {
      auto* w = static_cast<Walker*>(user);
      w->Target->Contours.emplace_back();
      w->Point(to->x, to->y);
      return 0;
    };
    funcs.line_to = [](const FT_Vector* to, void* user) -> int {
      static_cast<Walker*>(user)->Point(to->x, to->y);
      return 0;
    };
    funcs.conic_to = [](const FT_Vector* c, const FT_Vector* to, void* user) -> int {
      auto* w = static_cast<Walker*>(user);
      // Copied, since Point overwrites LastX and LastY at each step.
      const double x0 = w->LastX, y0 = w->LastY;
      // Starts at 1 because the start point is already in the contour; at the last step t is 1 and
      // the end point is hit exactly.
      for (int i = 1; i <= kCurveSteps; ++i) {
        const double t = static_cast<double>(i) / kCurveSteps, s = 1.0 - t;
        // From x 0 over control point 100 to 200, step 4 has t = 0.5 and gives 0.25 * 0 + 0.5 *
        // 100 + 0.25 * 200 = 100.
        w->Point(s * s * x0 + 2 * s * t * c->x + t * t * to->x, s * s * y0 + 2 * s * t * c->y + t * t * to->y);
      }
      return 0;
    };
    funcs.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) -> int {
      auto* w = static_cast<Walker*>(user);
      const double x0 = w->LastX, y0 = w->LastY;
      for (int i = 1; i <= kCurveSteps; ++i) {
        const double t = static_cast<double>(i) / kCurveSteps, s = 1.0 - t;
        // The cubic weights add up to 1; at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8.
        w->Point(s * s * s * x0 + 3 * s * s * t * c1->x + 3 * s * t * t * c2->x + t * t * t * to->x,
                 s * s * s * y0 + 3 * s * s * t * c1->y + 3 * s * t * t * c2->y + t * t * t * to->y);
      }
      return 0;
    };
    Walker walker{&target, unit};
    // FT_Outline_Decompose takes a non-const outline. The copy is shallow and shares the point
    // arrays with the glyph slot.
    FT_Outline copy = outline;
    FT_Outline_Decompose(&copy, &funcs, &walker);
    // A contour repeats its first point at the end; GLU wants it once.
    for (std::vector<double>& c : target.Contours)
      if (c.size() >= 6 && c[0] == c[c.size() - 3] && c[1] == c[c.size() - 2]) c.resize(c.size() - 3);
  }

  FT_Library library_ = nullptr;
  std::map<std::string, ResolvedFontFace> resolved_;
  std::map<std::string, FT_Face> byName_;
  // By file and index; the map that owns the faces. The other maps only borrow them.
  std::map<std::pair<std::string, int>, FT_Face> faces_;
  std::map<FT_Face, ResolvedFontFace> loadedFrom_;
  std::map<std::string, FT_Face> oneBitLatin_;
  // The size last set on each face, kept by SetSize alone.
  std::map<FT_Face, int64_t> currentSize_;
  std::unordered_map<GlyphKey, GlyphImage, GlyphKeyHash> glyphs_;
  std::unordered_map<GlyphKey, GlyphImage, GlyphKeyHash> monoGlyphs_;
  // Bound on the pixel bytes of each of the two image caches, not on their sum.
  static constexpr size_t kGlyphCacheBytes = size_t{64} << 20;
  size_t glyphBytes_ = 0;
  size_t monoGlyphBytes_ = 0;
  std::map<std::pair<FT_Face, char32_t>, std::unique_ptr<Outline>> outlines_;
};

// Built on first use and destroyed at program exit, which ends the image and outline pointers
// still held.
FontState& State() {
  static FontState state;
  return state;
}

// GLU tessellation straight into the current list or immediate mode.
struct TessContext {
  // Vertices that GLU asks for where contours cross. A deque keeps its elements in place when it
  // grows at the end, so the pointers GLU holds stay valid until the polygon ends.
  std::deque<std::array<double, 3>> Extra;
  bool Failed = false;
};
void APIENTRY TessBegin(GLenum type) { glBegin(type); }
void APIENTRY TessVertex(void* data) { glVertex3dv(static_cast<const GLdouble*>(data)); }
void APIENTRY TessEnd() { glEnd(); }
void APIENTRY TessCombine(GLdouble coords[3], void* /*data*/[4], GLfloat /*weights*/[4], void** out, void* user) {
  auto* ctx = static_cast<TessContext*>(user);
  ctx->Extra.push_back({coords[0], coords[1], coords[2]});
  *out = ctx->Extra.back().data();
}
// A callback can't return a failure, so it is noted here and read once the polygon is done.
void APIENTRY TessError(GLenum /*error*/, void* user) { static_cast<TessContext*>(user)->Failed = true; }

}  // namespace

ResolvedFontFace ResolveFontFace(const std::string& faceName) { return State().Resolve(faceName); }

ResolvedFontFace ResolveOneBitGlyphFace(const std::string& faceName, char32_t codePoint) {
  return State().OneBitSource(faceName, codePoint);
}

std::vector<std::string> ListFontFaceNames() { return State().List(); }

// Null when the size is out of range or no face can be loaded.
const GlyphImage* GetGlyphImage(const std::string& faceName, double emPixels, char32_t codePoint) {
  return State().Glyph(faceName, emPixels, codePoint);
}

const GlyphImage* GetMonoGlyphImage(const std::string& faceName, double emPixels, char32_t codePoint) {
  return State().Glyph(faceName, emPixels, codePoint, true);
}

bool GetLineMetrics(const std::string& faceName, double emPixels, FontLineMetrics& metrics) {
  return State().Metrics(faceName, emPixels, metrics);
}

double CellHeightToEmPixels(const std::string& faceName, double cellHeight) {
  return State().CellToEm(faceName, cellHeight);
}

// Adds up the same hinted advances by which DrawTextRun moves its pen, without kerning, so the
// measured and the drawn width agree.
double MeasureAdvance(const std::string& faceName, double emPixels, const std::u32string& text) {
  double width = 0.0;
  for (char32_t cp : text)
    if (const GlyphImage* g = GetGlyphImage(faceName, emPixels, cp)) width += g->Advance;
  return width;
}

void DrawTextRun(CoverageImage& image, const std::string& faceName, double emPixels, const std::u32string& text,
                 double penX, double baselineY) {
  if (image.Width <= 0 || image.Rows <= 0) return;
  double pen = penX;
  const int baseline = static_cast<int>(std::lround(baselineY));
  for (char32_t cp : text) {
    const GlyphImage* g = GetGlyphImage(faceName, emPixels, cp);
    // Null depends on the name and size, not on the character, so the rest of the text would fail
    // too.
    if (!g) return;
    // The pen keeps its fraction and only the drawing position is rounded, so rounding errors
    // don't add up along the text.
    const long x0 = std::lround(pen) + g->Left;
    // Top counts the rows from the baseline up: with the baseline at 20 and Top 9 the first row is
    // 11.
    const long y0 = static_cast<long>(baseline) - g->Top;
    for (int r = 0; r < g->Rows; ++r) {
      const long y = y0 + r;
      if (y < 0 || y >= image.Rows) continue;
      uint8_t* row = image.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(image.Width);
      const uint8_t* src = g->Coverage.data() + static_cast<size_t>(r) * static_cast<size_t>(g->Width);
      for (int c = 0; c < g->Width; ++c) {
        const long x = x0 + c;
        if (x < 0 || x >= image.Width) continue;
        // The stronger value stays, so overlapping glyphs and what the image already held aren't
        // erased.
        row[x] = std::max(row[x], src[c]);
      }
    }
    pen += g->Advance;
  }
}

bool EmitGlyphBitmap(const std::string& faceName, double emPixels, char32_t codePoint) {
  const GlyphImage* g = GetMonoGlyphImage(faceName, emPixels, codePoint);
  if (!g) return false;
  // Rounded up to whole bytes: 10 pixels take 2.
  const int bytesPerRow = (g->Width + 7) / 8;
  std::vector<GLubyte> bits(static_cast<size_t>(bytesPerRow) * static_cast<size_t>(g->Rows), 0);
  for (int r = 0; r < g->Rows; ++r) {
    // glBitmap rows run from the bottom up.
    GLubyte* dst = bits.data() + static_cast<size_t>(g->Rows - 1 - r) * static_cast<size_t>(bytesPerRow);
    const uint8_t* src = g->Coverage.data() + static_cast<size_t>(r) * static_cast<size_t>(g->Width);
    for (int c = 0; c < g->Width; ++c)
      if (src[c] != 0) dst[c / 8] = static_cast<GLubyte>(dst[c / 8] | (0x80 >> (c % 8)));
  }
  // glBitmap reads its data by the caller's unpack settings, so these are saved, set to match
  // `bits` and restored. They are client state and take effect at once, even while a display list
  // is being compiled.
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
  if (bits.empty()) {
    // A glyph without pixels (a space): one clear bit, since some
    // implementations cannot compile an empty bitmap into a list.
    const GLubyte clear = 0;
    glBitmap(1, 1, 0.0f, 0.0f, static_cast<GLfloat>(g->Advance), 0.0f, &clear);
  } else {
    // The origin is measured from the lower left corner: with 12 rows and Top 9, 3 rows lie below
    // the baseline. The call then moves the raster position by the advance, ready for the next
    // glyph.
    glBitmap(g->Width, g->Rows, static_cast<GLfloat>(-g->Left), static_cast<GLfloat>(g->Rows - g->Top),
             static_cast<GLfloat>(g->Advance), 0.0f, bits.data());
  }
  glPopClientAttrib();
  return true;
}

// Draws the glyph in em units and moves the current matrix by its advance, so successive calls set
// a line of text. When it returns false the matrix hasn't moved.
bool EmitGlyphOutline(const std::string& faceName, char32_t codePoint) {
  const Outline* outline = State().GlyphOutline(faceName, codePoint);
  if (!outline) return false;
  // A space has no contours and only moves the matrix.
  if (!outline->Contours.empty()) {
    GLUtesselator* tess = gluNewTess();
    if (!tess) return false;
    TessContext ctx;
    using Callback = void(APIENTRY*)();
    gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<Callback>(&TessBegin));
    gluTessCallback(tess, GLU_TESS_VERTEX, reinterpret_cast<Callback>(&TessVertex));
    gluTessCallback(tess, GLU_TESS_END, reinterpret_cast<Callback>(&TessEnd));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(&TessCombine));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<Callback>(&TessError));
    // FreeType outlines run in opposite directions for shapes and their holes, so the nonzero rule
    // leaves the holes open and still fills where strokes overlap.
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    // The contours lie flat at z 0; with the normal given, GLU needn't work it out from the
    // points.
    gluTessNormal(tess, 0.0, 0.0, 1.0);
    glNormal3d(0.0, 0.0, 1.0);
    gluTessBeginPolygon(tess, &ctx);
    for (const std::vector<double>& contour : outline->Contours) {
      gluTessBeginContour(tess);
      // GLU keeps the pointers until the polygon ends; the outline is cached.
      for (size_t i = 0; i + 2 < contour.size(); i += 3)
        gluTessVertex(tess, const_cast<GLdouble*>(&contour[i]), const_cast<GLdouble*>(&contour[i]));
      gluTessEndContour(tess);
    }
    // GLU may call back up to this point, so ctx and the contour arrays must live until here.
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
    if (ctx.Failed) return false;
  }
  glTranslated(outline->Advance, 0.0, 0.0);
  return true;
}

}  // namespace mirvex
