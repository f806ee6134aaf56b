#pragma once
// Text that must look like screen text, rasterised into an 8-bit coverage
// image and drawn as an alpha-blended textured quad: the one-line and
// multi-line rasterisers, the screen-label base CTextureBaseDraw (frame,
// background, highlight, quad) with its multi-line form CTextureLabelDraw
// (the title, labels of selected points), the list of installed faces and
// the upload of RGBA images as 2-D textures.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/FontLayer.h"

class ImagePixelBuffer;

// What the rasterisers read of the graph: the free-texture-size flag (set
// once the OpenGL context is known to take textures of any size) and the
// screen resolution.
struct TextRasterContext {
  bool FreeTextureSizeFlg = false;
  double Dpi = 96.0;
};

// An intensity image: one byte a pixel (0 background .. 255 glyph), stored
// column by column, each column from the bottom row to the top row.
struct TextPixelImage {
  std::vector<uint8_t> Pixels;
  int32_t Rows = 0;
  int32_t Columns = 0;

  bool Empty() const { return Pixels.empty() || Rows <= 0 || Columns <= 0; }
  // Byte of column c, row r counted from the bottom.
  uint8_t At(int c, int r) const { return Pixels[static_cast<size_t>(c) * static_cast<size_t>(Rows) + static_cast<size_t>(r)]; }
  void Release() {
    std::vector<uint8_t>().swap(Pixels);
    Rows = Columns = 0;
  }
};

// One line of UTF-8 text centred in a box of 2 x pixel size (x dpi/96) per
// character, cropped to its lit columns and either to its measured line box
// or to its lit rows. False (image emptied) when nothing is lit, the size is
// not positive or the picture would be too large.
bool RasterizeTextGdiplus(const TextRasterContext& context, const std::string& text, int pixelSize,
                          bool useMeasuredLineBox, TextPixelImage& image, const std::string& face);
// Several lines, left and top aligned, each below the line box of the one
// before, cropped to the lit pixels with a one-pixel border. Lines are cut
// to 512 characters. False when there are no lines or nothing is lit.
bool RasterizeTextLinesGdiplus(const TextRasterContext& context, const std::vector<std::string>& lines,
                               int pixelSize, TextPixelImage& image, const std::string& face);

// Full names of the installed TrueType and OpenType faces, sorted, each once.
void EnumerateFontNames(std::vector<std::string>& names);

// An RGBA image as a 2-D texture; with powerOfTwo the image is scaled into a
// square of the power of two (8 .. 512) that holds its larger side. False
// when the image is empty or the texture cannot be made.
bool CreateImageTexture(const ImagePixelBuffer& image, uint32_t& texture, bool powerOfTwo);

// Smallest power of two >= n, from 8.
int TextureSide(int n);

// Offsets of a text image centred in its texture and the matrix that moves
// the text's centre to the origin.
void CenterTextInTexture(int textWidth, int textHeight, int textureWidth, int textureHeight, int32_t& offsetX,
                         int32_t& offsetY, double centering[16]);

// A texture of width x height texels holding the image at the offset: the
// image's intensity a gives (a x colour, alpha a), the rest is transparent
// black; solid: glyph pixels (a > 10) opaque in a x colour, all others the
// opaque background. Nearest filtering, clamped. 0 when the image is empty
// or the texture cannot be made.
uint32_t UploadLabelTexture(const TextPixelImage& image, int width, int height, int offsetX, int offsetY,
                            const double color[3], bool solid, const double background[3]);
// One textured triangle strip over (0, 0) .. (width, height) at z 0.
void EmitTextureQuad(int width, int height);
// The quad in white, alpha-blended with the texture, polygon offset (1, 1).
void EmitBlendedTextureQuad(uint32_t texture, int width, int height);

class CTextureBaseDraw {
 public:
  CTextureBaseDraw() { CTextureBaseDraw::Reset(); }
  virtual ~CTextureBaseDraw() = default;
  CTextureBaseDraw(const CTextureBaseDraw&) = default;
  CTextureBaseDraw& operator=(const CTextureBaseDraw&) = default;

  virtual void Reset();
  virtual void Release() {}
  virtual bool UploadTexture() = 0;
  // Deletes the three lists and the texture. Needs the context current.
  void DeleteLists();
  // Texture, frame and background, highlight and quad lists. Must not be
  // called while another list is being compiled.
  void BuildLists();
  void Draw(double s) const;

  int32_t QuadList = -1;
  int32_t FrameList = -1;
  int32_t HighlightList = -1;
  uint32_t Texture = 0;
  int32_t Margin = 5;
  bool VisibleFlg = true;
  bool FrameFlg = true;
  int32_t TextureWidth = 0;
  int32_t TextureHeight = 0;
  int32_t OffsetX = 0;
  int32_t OffsetY = 0;
  int32_t TextWidth = 0;
  int32_t TextHeight = 0;
  double HalfWidth = 0.0;
  double HalfHeight = 0.0;
  double FrameColor[3] = {0.0, 0.0, 0.0};
  float FrameLineWidth = 1.0f;
  double BackColor[3] = {1.0, 1.0, 1.0};
  double CenteringMatrix[16] = {};
  double Position[3] = {0.0, 0.0, 0.0};
  double PlacementMatrix[16] = {};
  double Offset[3] = {0.0, 0.0, 0.0};
};

class CTextureLabelDraw : public CTextureBaseDraw {
 public:
  CTextureLabelDraw() { CTextureLabelDraw::Reset(); }
  CTextureLabelDraw(const CTextureLabelDraw&) = default;
  CTextureLabelDraw& operator=(const CTextureLabelDraw&) = default;

  void Reset() override;
  void Release() override;
  bool UploadTexture() override;
  void ClearTextLines() { TextLines.clear(); }
  void SetFontSize(int size) { FontSize = size <= 0 ? 12 : size; }
  void SetFontName(const std::string& name) { FontName = name; }
  // Rasterises the lines at (int)(font size x scale) pixels and sets the
  // texture size, offsets and centring matrix.
  bool RenderTextImage(double scale, const TextRasterContext& context);

  TextPixelImage PixelImage;
  double TextColor[3] = {0.0, 0.0, 0.0};
  int32_t FontSize = 12;
  std::string FontName = mirvex::kProportionalGothicName;
  std::vector<std::string> TextLines;  // UTF-8
};
