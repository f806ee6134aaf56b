/*
 * Turns text into textured quads for the OpenGL scene. Strings are drawn through the platform font
 * layer into a coverage bitmap, cropped to a bottom-up image, centred in a power-of-two texture
 * and compiled into display lists. A label depends on a fixed order: RenderTextImage sets the
 * image, sizes and centring matrix, BuildLists uploads them through the virtual UploadTexture and
 * compiles the lists, and Draw replays the quad list. The rasterisers make no OpenGL call
 * themselves, while uploading, building, deleting and drawing need the context current. Failure is
 * reported as false or 0, and a label whose quad list is -1 is not drawn.
 */
#include "CTextureLabelDraw.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

#include "platform/FontLayer.h"
#include "platform/TextEncoding.h"
#include "util/ImagePixelBuffer.h"
#include "util/MatrixRoutines.h"
#include "RectangleOutline.h"

namespace {

// Largest rasterising bitmap, in pixels.
constexpr int64_t kMaxRasterPixels = int64_t(1) << 26;
// Largest label texture, in texels.
constexpr int64_t kMaxTextureTexels = int64_t(1) << 26;
// Bounds the bitmap width, because the longest line sets the number of cell columns: at a cell of
// 24 pixels, 512 characters make 12288 columns.
constexpr size_t kMaxLineCharacters = 512;

// Keeps the em size and line metrics next to the bitmap they were computed for, so measuring,
// drawing and line spacing all work from the same font size.
struct Raster {
  mirvex::CoverageImage Image;
  double Em = 0.0;
  mirvex::FontLineMetrics Metrics;
};

// The bitmap and font of a rasterising call; false when the sizes are unusable.
bool PrepareRaster(const TextRasterContext& context, int pixelSize, int64_t columnsOfCells, int64_t lines,
                   const std::string& face, Raster& raster, int64_t& cell) {
  // An empty text arrives as zero columns and is refused here, so the callers need no test of
  // their own.
  if (pixelSize <= 0 || columnsOfCells <= 0 || lines <= 0) return false;
  const double dpi = context.Dpi > 0.0 && std::isfinite(context.Dpi) ? context.Dpi : 96.0;
  // Each character gets a square cell of twice the pixel size. A size of 12 at 96 dpi gives h =
  // 24, and the em below becomes 12 * 0.8 * 96 / 72 = 12.8 pixels.
  const double h = 2.0 * pixelSize * dpi / 96.0;
  if (!(h >= 1.0) || h > 65536.0) return false;
  cell = static_cast<int64_t>(h);
  const int64_t width = columnsOfCells * cell, height = lines * cell;
  // Both sides are checked against the int range first, so their 64-bit product cannot overflow.
  // The pixel limit equals a bitmap of 8192 x 8192.
  if (width > INT_MAX || height > INT_MAX || width * height > kMaxRasterPixels) return false;
  raster.Em = pixelSize * 0.8 * dpi / 72.0;
  if (!mirvex::GetLineMetrics(face, raster.Em, raster.Metrics)) return false;
  raster.Image.Width = static_cast<int>(width);
  raster.Image.Rows = static_cast<int>(height);
  raster.Image.Pixels.assign(static_cast<size_t>(width * height), 0);
  return true;
}

// Lets a crop reach past the bitmap: the one-pixel border of a glyph that touches column 0 asks
// for x = -1 and gets background.
uint8_t PixelOrZero(const mirvex::CoverageImage& image, int x, int y) {
  if (x < 0 || y < 0 || x >= image.Width || y >= image.Rows) return 0;
  return image.Pixels[static_cast<size_t>(y) * static_cast<size_t>(image.Width) + static_cast<size_t>(x)];
}

// Lit pixels inside [x0, x1) x [y0, y1); false when there are none.
bool LitBounds(const mirvex::CoverageImage& image, int x0, int y0, int x1, int y1, int& minX, int& maxX, int& minY,
               int& maxY) {
  // Clipping allows a text box larger than the bitmap. A box wholly outside it leaves the loops
  // without a pass.
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, image.Width);
  y1 = std::min(y1, image.Rows);
  minX = minY = INT_MAX;
  maxX = maxY = INT_MIN;
  for (int y = y0; y < y1; ++y) {
    const uint8_t* row = image.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(image.Width);
    for (int x = x0; x < x1; ++x) {
      if (row[x] == 0) continue;
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
      minY = std::min(minY, y);
      maxY = std::max(maxY, y);
    }
  }
  // With no lit pixel minX is still INT_MAX and maxX INT_MIN, so this one comparison detects the
  // blank case.
  return minX <= maxX;
}

// Copies [left, right) x [top, bottom) into the column-major, bottom-up
// image; pixels outside the bitmap read as background.
void CopyCrop(const mirvex::CoverageImage& source, int left, int top, int right, int bottom, TextPixelImage& image) {
  image.Rows = bottom - top;
  image.Columns = right - left;
  image.Pixels.assign(static_cast<size_t>(image.Rows) * static_cast<size_t>(image.Columns), 0);
  // Turns the top-down rows over while copying: in a crop of 10 rows the top row (r = 0) lands at
  // index 9 of its column. TextPixelImage::At and the texture upload both count rows from the
  // bottom.
  for (int c = 0; c < image.Columns; ++c)
    for (int r = 0; r < image.Rows; ++r)
      image.Pixels[static_cast<size_t>(c) * static_cast<size_t>(image.Rows) + static_cast<size_t>(image.Rows - 1 - r)] =
          PixelOrZero(source, left + c, top + r);
}

}  // namespace

// Doubles from 8 until n fits: 100 gives 128, 128 stays 128, and zero or negative n gives 8. The
// limit of 1 << 30 keeps the doubling from overflowing int.
int TextureSide(int n) {
  int side = 8;
  while (side < n && side < (1 << 30)) side *= 2;
  return side;
}

// The offsets are cut to whole texels, but the matrix takes the real text centre. A width of 101
// in 128 texels gives offset 13 and centering[12] = -(50.5 + 13) = -63.5. Elements 12 and 13 are
// the x and y translation of a column-major OpenGL matrix.
void CenterTextInTexture(int textWidth, int textHeight, int textureWidth, int textureHeight, int32_t& offsetX,
                         int32_t& offsetY, double centering[16]) {
  offsetX = static_cast<int32_t>((textureWidth - textWidth) * 0.5 + 0.001);
  offsetY = static_cast<int32_t>((textureHeight - textHeight) * 0.5 + 0.001);
  Matrix4SetIdentity(centering);
  centering[12] = -(textWidth * 0.5 + offsetX);
  centering[13] = -(textHeight * 0.5 + offsetY);
}

// The image is released before anything can fail, so a false return leaves it empty. The text is
// drawn with its measured box in the middle of the bitmap, and the lit pixels are then searched
// inside that box alone.
bool RasterizeTextGdiplus(const TextRasterContext& context, const std::string& text, int pixelSize,
                          bool useMeasuredLineBox, TextPixelImage& image, const std::string& face) {
  image.Release();
  const std::u32string chars = mirvex::Utf8ToCodePoints(text);
  Raster raster;
  int64_t cell = 0;
  if (!PrepareRaster(context, pixelSize, static_cast<int64_t>(chars.size()), 1, face, raster, cell)) return false;
  const mirvex::CoverageImage& bitmap = raster.Image;
  const double boxWidth = mirvex::MeasureAdvance(face, raster.Em, chars);
  const double boxHeight = raster.Metrics.LineHeight;
  const double boxLeft = (bitmap.Width - boxWidth) * 0.5;
  const double boxTop = (bitmap.Rows - boxHeight) * 0.5;
  mirvex::DrawTextRun(raster.Image, face, raster.Em, chars, boxLeft, boxTop + raster.Metrics.Ascent);

  int minX, maxX, minY, maxY;
  if (!LitBounds(bitmap, static_cast<int>(std::floor(boxLeft)), static_cast<int>(std::floor(boxTop)),
                 static_cast<int>(std::ceil(boxLeft + boxWidth)), static_cast<int>(std::ceil(boxTop + boxHeight)),
                 minX, maxX, minY, maxY))
    return false;
  // right and bottom are exclusive, so + 2 leaves one background pixel after the last lit one,
  // matching the - 1 on the other side.
  const int left = minX - 1, right = maxX + 2;
  int top = minY - 1, bottom = maxY + 2;
  // The measured box gives texts of one font and size the same image height whatever their glyphs,
  // whereas a crop to lit rows would make "a" lower than "g". The columns are still cropped to the
  // lit ones.
  if (useMeasuredLineBox) {
    top = static_cast<int>(boxTop);
    bottom = static_cast<int>(boxTop + boxHeight);
    if (bottom <= top) return false;
  }
  CopyCrop(bitmap, left, top, right, bottom, image);
  return true;
}

// Lines share one bitmap that is as wide as the longest line's cells and one cell high per line.
// If all lines are empty, longest is 0 and PrepareRaster refuses the call.
bool RasterizeTextLinesGdiplus(const TextRasterContext& context, const std::vector<std::string>& lines,
                               int pixelSize, TextPixelImage& image, const std::string& face) {
  image.Release();
  if (lines.empty()) return false;
  std::vector<std::u32string> texts;
  size_t longest = 0;
  for (const std::string& line : lines) {
    std::u32string chars = mirvex::Utf8ToCodePoints(line);
    if (chars.size() > kMaxLineCharacters) chars.resize(kMaxLineCharacters);
    longest = std::max(longest, chars.size());
    texts.push_back(std::move(chars));
  }
  Raster raster;
  int64_t cell = 0;
  if (!PrepareRaster(context, pixelSize, static_cast<int64_t>(longest), static_cast<int64_t>(texts.size()), face,
                     raster, cell))
    return false;
  double top = 0.0;
  for (const std::u32string& chars : texts) {
    // The run is placed by its baseline, hence the ascent is added to the line's top. An empty
    // line still advances top and so leaves a blank row between its neighbours.
    mirvex::DrawTextRun(raster.Image, face, raster.Em, chars, 0.0, top + raster.Metrics.Ascent);
    top += raster.Metrics.LineHeight;
  }
  int minX, maxX, minY, maxY;
  if (!LitBounds(raster.Image, 0, 0, raster.Image.Width, raster.Image.Rows, minX, maxX, minY, maxY)) return false;
  CopyCrop(raster.Image, minX - 1, minY - 1, maxX + 2, maxY + 2, image);
  return true;
}

void EnumerateFontNames(std::vector<std::string>& names) { names = mirvex::ListFontFaceNames(); }

// texture is 0 until the upload has succeeded, and on success the caller owns the new name. Pixels
// must hold at least width x height x 4 bytes.
bool CreateImageTexture(const ImagePixelBuffer& image, uint32_t& texture, bool powerOfTwo) {
  texture = 0;
  if (image.Width <= 0 || image.Height <= 0 ||
      image.Pixels.size() < static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height) * 4)
    return false;
  std::vector<uint8_t> scaled;
  const uint8_t* pixels = image.Pixels.data();
  int width = image.Width, height = image.Height;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  if (powerOfTwo) {
    // The larger side picks the square, and 512 caps it: 300 x 200 is stretched to 512 x 512, and
    // 1000 x 400 is reduced to the same. The image's proportions are not kept in the texels.
    const int d = std::min(TextureSide(std::max(width, height)), 512);
    try {
      scaled.resize(static_cast<size_t>(d) * static_cast<size_t>(d) * 4);
    } catch (const std::bad_alloc&) {
      return false;
    }
    if (gluScaleImage(GL_RGBA, width, height, GL_UNSIGNED_BYTE, pixels, d, d, GL_UNSIGNED_BYTE, scaled.data()) != 0)
      return false;
    pixels = scaled.data();
    width = height = d;
  }
  GLuint name = 0;
  glGenTextures(1, &name);
  if (name == 0) return false;
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  GLint readBack = 0;
  // A refused glTexImage2D leaves the new texture without a level 0, whose width then reads as 0.
  // This catches sizes the driver does not accept.
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &readBack);
  glBindTexture(GL_TEXTURE_2D, 0);
  if (readBack == 0) {
    glDeleteTextures(1, &name);
    return false;
  }
  texture = name;
  return true;
}

// Builds the texels row by row from the bottom, the order in which glTexImage2D expects them, so
// the image's bottom-up rows need no turning. The caller owns the returned name.
uint32_t UploadLabelTexture(const TextPixelImage& image, int width, int height, int offsetX, int offsetY,
                            const double color[3], bool solid, const double background[3]) {
  if (image.Empty() || width <= 0 || height <= 0 || int64_t(width) * height > kMaxTextureTexels) return 0;
  std::vector<uint8_t> texels;
  try {
    texels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  // Colour components are expected in 0 .. 1: intensity 200 with component 0.5 gives 100. Larger
  // or negative products are clamped, not wrapped.
  const auto channel = [](double v) { return static_cast<uint8_t>(std::clamp(static_cast<int>(v), 0, 255)); };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* t = texels.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
      const int dx = x - offsetX, dy = y - offsetY;
      const bool inside = dx >= 0 && dx < image.Columns && dy >= 0 && dy < image.Rows;
      const int a = inside ? image.At(dx, dy) : 0;
      if (solid) {
        // In solid mode faint edge pixels count as background: intensity 10 takes the background
        // colour, 11 the scaled text colour.
        const bool glyph = inside && a > 10;
        for (int k = 0; k < 3; ++k) t[k] = glyph ? channel(a * color[k]) : channel(255.0 * background[k]);
        t[3] = 255;
      } else if (inside) {
        for (int k = 0; k < 3; ++k) t[k] = channel(a * color[k]);
        t[3] = static_cast<uint8_t>(a);
      }
    }
  }
  GLuint name = 0;
  glGenTextures(1, &name);
  if (name == 0) return 0;
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  GLint readBack = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &readBack);
  glBindTexture(GL_TEXTURE_2D, 0);
  if (readBack == 0) {
    glDeleteTextures(1, &name);
    return 0;
  }
  return name;
}

// Texture coordinate t = 0 lies on the lower edge, where the first uploaded row belongs. One texel
// covers one unit, so the caller's matrix decides the size.
void EmitTextureQuad(int width, int height) {
  glBegin(GL_TRIANGLE_STRIP);
  glTexCoord2d(0.0, 0.0);
  glVertex3d(0.0, 0.0, 0.0);
  glTexCoord2d(0.0, 1.0);
  glVertex3d(0.0, height, 0.0);
  glTexCoord2d(1.0, 0.0);
  glVertex3d(width, 0.0, 0.0);
  glTexCoord2d(1.0, 1.0);
  glVertex3d(width, height, 0.0);
  glEnd();
}

// White keeps the texel colours unchanged under OpenGL's default modulate environment. The polygon
// offset moves the quad slightly back in depth. Afterwards the three capabilities are off whatever
// they were before, and the white colour, blend function and texture binding remain set.
void EmitBlendedTextureQuad(uint32_t texture, int width, int height) {
  glColor3d(1.0, 1.0, 1.0);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_BLEND);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.0f, 1.0f);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture);
  EmitTextureQuad(width, height);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_BLEND);
}

// Drops the list and texture names without deleting them, so DeleteLists has to run first on a
// label that has been built. The constructor calls it by qualified name.
void CTextureBaseDraw::Reset() {
  QuadList = FrameList = HighlightList = -1;
  Texture = 0;
  Margin = 5;
  VisibleFlg = true;
  FrameFlg = true;
  TextureWidth = TextureHeight = OffsetX = OffsetY = TextWidth = TextHeight = 0;
  HalfWidth = HalfHeight = 0.0;
  std::fill(FrameColor, FrameColor + 3, 0.0);
  FrameLineWidth = 1.0f;
  std::fill(BackColor, BackColor + 3, 1.0);
  Matrix4SetIdentity(CenteringMatrix);
  std::fill(Position, Position + 3, 0.0);
  Matrix4SetIdentity(PlacementMatrix);
  std::fill(Offset, Offset + 3, 0.0);
}

// The names are cleared after deletion, so a second call finds nothing to delete. Copying a label
// copies the names too: once one object has deleted them, those held by the other are stale.
void CTextureBaseDraw::DeleteLists() {
  for (int32_t* list : {&QuadList, &FrameList, &HighlightList}) {
    if (*list > 0) glDeleteLists(static_cast<GLuint>(*list), 1);
    *list = -1;
  }
  if (Texture != 0) {
    const GLuint name = Texture;
    glDeleteTextures(1, &name);
  }
  Texture = 0;
}

// Old objects go first, so a failed upload leaves the label with no lists and Draw skips it. The
// lists can fail singly, and each one that does stays at -1.
void CTextureBaseDraw::BuildLists() {
  DeleteLists();
  if (!UploadTexture()) return;
  const double m = Margin;
  // The rectangle is the text's place in the texture grown by the margin. Offset 14, text width
  // 100 and margin 5 give x from 9 to 119.
  const double x0 = OffsetX - m, y0 = OffsetY - m;
  const double x1 = OffsetX + TextWidth + m, y1 = OffsetY + TextHeight + m;
  const auto outline = [&](double z) { DrawRectangleOutline(x0, y0, x1, y1, z); };
  const auto fill = [&](double z) {
    glBegin(GL_TRIANGLE_STRIP);
    glVertex3d(x0, y0, z);
    glVertex3d(x1, y0, z);
    glVertex3d(x0, y1, z);
    glVertex3d(x1, y1, z);
    glEnd();
  };
  if (FrameFlg) {
    const GLuint list = glGenLists(1);
    if (list != 0) {
      FrameList = static_cast<int32_t>(list);
      glNewList(list, GL_COMPILE);
      glLineWidth(FrameLineWidth);
      glColor3dv(FrameColor);
      // The quad lies at z 0, so the outline stands in front of the text and the background fill
      // behind it.
      outline(0.0045);
      glColor3dv(BackColor);
      fill(-0.0045);
      glEndList();
    }
  }
  if (const GLuint list = glGenLists(1)) {
    HighlightList = static_cast<int32_t>(list);
    glNewList(list, GL_COMPILE);
    glLineWidth(2.0f);
    glColor3d(0.0, 1.0, 0.0);
    outline(0.0065);
    fill(0.0065);
    glEndList();
  }
  // The texture name is compiled into the list, so a new texture needs a new quad list.
  if (const GLuint list = glGenLists(1)) {
    QuadList = static_cast<int32_t>(list);
    glNewList(list, GL_COMPILE);
    EmitBlendedTextureQuad(Texture, TextureWidth, TextureHeight);
    glEndList();
  }
}

void CTextureBaseDraw::Draw(double s) const {
  if (!VisibleFlg || QuadList < 0) return;
  glPushMatrix();
  glTranslated(Position[0], Position[1], Position[2]);
  glScaled(s, s, s);
  glTranslated(Offset[0], Offset[1], Offset[2]);
  glMultMatrixd(PlacementMatrix);
  glMultMatrixd(CenteringMatrix);
  glCallList(static_cast<GLuint>(QuadList));
  glPopMatrix();
}

// TextColor and PixelImage keep their values; the base part follows the same rule about built
// lists.
void CTextureLabelDraw::Reset() {
  CTextureBaseDraw::Reset();
  FontSize = 12;
  FontName = mirvex::kProportionalGothicName;
  TextLines.clear();
}

// Swapping with empty objects returns the memory, which clear() need not do. OpenGL objects are
// untouched, and the lines and font name must be set again before another rendering.
void CTextureLabelDraw::Release() {
  PixelImage.Release();
  std::string().swap(FontName);
  std::vector<std::string>().swap(TextLines);
}

bool CTextureLabelDraw::RenderTextImage(double scale, const TextRasterContext& context) {
  const double size = FontSize * scale;
  // The negated test also refuses NaN, and the upper bound keeps the cast to int in range. The
  // size is truncated: 12 x 1.2 = 14.4 becomes 14.
  if (!(size >= 1.0 && size <= INT_MAX)) return false;
  if (!RasterizeTextLinesGdiplus(context, TextLines, static_cast<int>(size), PixelImage, FontName)) return false;
  TextWidth = PixelImage.Columns;
  TextHeight = PixelImage.Rows;
  TextureWidth = TextureSide(TextWidth);
  TextureHeight = TextureSide(TextHeight);
  CenterTextInTexture(TextWidth, TextHeight, TextureWidth, TextureHeight, OffsetX, OffsetY, CenteringMatrix);
  HalfWidth = TextWidth * 0.5;
  HalfHeight = TextHeight * 0.5;
  return true;
}

// Called from BuildLists and relies on the sizes and offsets of the last RenderTextImage. An empty
// image gives 0 and so false. The background is not read when solid is false.
bool CTextureLabelDraw::UploadTexture() {
  static const double kNoBackground[3] = {0.0, 0.0, 0.0};
  Texture = UploadLabelTexture(PixelImage, TextureWidth, TextureHeight, OffsetX, OffsetY, TextColor, false,
                               kNoBackground);
  return Texture != 0;
}
