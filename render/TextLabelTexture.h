#pragma once
// One short text (a number or a word) rasterised into an 8-bit image,
// uploaded as an RGBA texture and drawn as a textured quad in the scene: the
// value labels and titles of legends and axes, section and point labels.
// TextLabelArray is a template label with labels that take its style.
#include <cstdint>
#include <string>
#include <vector>

#include "CTextureLabelDraw.h"

class TextLabelTexture {
 public:
  TextLabelTexture() { Reset(); }

  // Every field to its default; GL objects are not deleted.
  void Reset();
  // Frees the face, the text and the pixel image; text sizes become 0.
  void Release();
  // Deletes the list and the texture (-1, 0). Needs the context current.
  void DeleteGlObjects();
  void SetFontSize(int size) { FontSize = size <= 0 ? 12 : size; }
  void SetFontName(const std::string& name) { FontFace = name; }
  void SetPrintValueFigure(int figures) { Figures = figures < 0 ? 0 : figures; }
  void SetText(const char* text) { Text = text ? text : ""; }
  void AssignText(const std::string& text) { Text = text; }
  std::string FormatValue(double value) const;
  void SetNumberText(double value) { Text = FormatValue(value); }
  void CopyStyle(const TextLabelTexture& other);
  // Rasterises the text (its first 256 bytes, cut at a whole character) at
  // (int)(scale x font size) pixels; sets sizes, corners and centring.
  void RenderText(double scale, const TextRasterContext& context);
  // Text size, texture size (powers of two from 8; a solid label with free
  // texture sizes keeps its size plus 2 x scale), offsets, centring matrix
  // and corners from the pixel image.
  void LayoutTexture(double scale, bool freeTextureSize);
  bool UploadTexture();
  // The texture and the quad list; must not be called while another list is
  // being compiled. No list when the text has no image or the upload fails.
  void BuildList();
  void SetDirection(double x, double y);
  void Draw(double s) const;
  void DrawBeside(double s, double margin);
  // DrawBeside's placement without the drawing.
  void PlaceBesideAnchor(double s, double margin);
  // The lit pixels' box after the placement: left, bottom, right, top.
  void PlacedInkBox(double s, double box[4]) const;
  void DrawBesideFramed(double s, double margin);

  int32_t List = -1;
  uint32_t Texture = 0;
  int32_t FontSize = 12;
  std::string FontFace;  // empty: none
  std::string Text;      // empty: none
  int32_t HorizontalAlignment = 1;  // 0 left (starts at the anchor), 1 centred, 2 right
  int32_t VerticalAlignment = 1;    // 0 top (hangs below the anchor), 1 centred, 2 bottom
  int32_t PrintType = 0;
  int32_t Figures = 3;
  double Color[3] = {0.0, 0.0, 0.0};
  double BackColor[3] = {1.0, 1.0, 1.0};
  bool SolidFlg = false;
  int32_t TextureWidth = 0;
  int32_t TextureHeight = 0;
  int32_t OffsetX = 0;
  int32_t OffsetY = 0;
  int32_t TextWidth = 0;
  int32_t TextHeight = 0;
  double HalfWidth = 0.0;
  double HalfHeight = 0.0;
  double InkBox[4] = {0.0, 0.0, 0.0, 0.0};  // lit pixels about the centre: left, bottom, right, top
  double Corners[4][3] = {};
  double FrameCorners[4][3] = {};
  double DrawPosition[3] = {0.0, 0.0, 0.0};
  double Direction[3] = {0.0, 0.0, 0.0};
  double Angle = 0.0;
  double Anchor[3] = {0.0, 0.0, 0.0};
  double PlacementMatrix[16] = {};
  TextPixelImage PixelImage;
  double CenteringMatrix[16] = {};

 private:
  // Anchor plus s x the interpolated offset for the label's angle.
  void PlaceBeside(double s, const double x[8], const double y[8]);
};

class TextLabelArray {
 public:
  // Deletes every label's list and texture and releases it; no labels remain.
  void DeleteAll();
  // n labels, each reset and given the template's style; false for n <= 0
  // or when memory fails (no labels then).
  bool Resize(int n);

  TextLabelTexture Template;
  std::vector<TextLabelTexture> Labels;
  int32_t Count = 0;
};
