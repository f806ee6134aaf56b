/*
 * Turns a short string into a textured quad and places it next to an anchor point. The text is
 * first rasterised and measured, which fixes the texture size, the quad corners and the lit-pixel
 * box; the image then goes into a texture and a display list. Placement reads the corners, the
 * placement matrix, the anchor and the angle set from a direction, and writes the draw position
 * that drawing and the ink box read afterwards. So the order is text and style, rasterise, build
 * the list, set direction and anchor, place, draw. The array class makes many labels from one
 * template and owns the deletion of their GL objects.
 */
#include "TextLabelTexture.h"

#include <GL/gl.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

#include "CTextDraw.h"
#include "PictureTexture.h"
#include "platform/FontLayer.h"
#include "platform/TextEncoding.h"
#include "util/MatrixRoutines.h"

namespace {

constexpr size_t kMaxTextBytes = 256;
constexpr size_t kMaxTextCharacters = 512;
constexpr int kMaxLabels = 1 << 20;

// The matrix is column-major as in OpenGL, with the translation in elements 12 to 14. There is no
// division by w, so it suits affine matrices only.
void Transform(const double m[16], const double p[3], double out[3]) {
  for (int r = 0; r < 3; ++r) out[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
}

// Largest x and y distance between consecutive corners of a closed quad.
void LargestSteps(const double corners[4][3], double& dx, double& dy) {
  dx = dy = 0.0;
  // The modulo closes the quad. An upright 40 x 10 quad gives dx 40 and dy 10; turned by 90
  // degrees it gives 10 and 40. At slanted angles this is the extent of the longest single edge,
  // not of the bounding box.
  for (int i = 0; i < 4; ++i) {
    const double* a = corners[i];
    const double* b = corners[(i + 1) % 4];
    dx = std::max(dx, std::fabs(b[0] - a[0]));
    dy = std::max(dy, std::fabs(b[1] - a[1]));
  }
}

}  // namespace

void TextLabelTexture::Reset() {
  List = -1;
  Texture = 0;
  FontSize = 12;
  FontFace = mirvex::kProportionalGothicName;
  Text.clear();
  HorizontalAlignment = VerticalAlignment = 1;
  PrintType = 0;
  Figures = 3;
  std::fill(Color, Color + 3, 0.0);
  std::fill(BackColor, BackColor + 3, 1.0);
  SolidFlg = false;
  TextureWidth = TextureHeight = OffsetX = OffsetY = TextWidth = TextHeight = 0;
  HalfWidth = HalfHeight = 0.0;
  std::fill(&Corners[0][0], &Corners[0][0] + 12, 0.0);
  std::fill(&FrameCorners[0][0], &FrameCorners[0][0] + 12, 0.0);
  std::fill(DrawPosition, DrawPosition + 3, 0.0);
  std::fill(Direction, Direction + 3, 0.0);
  Angle = 0.0;
  std::fill(Anchor, Anchor + 3, 0.0);
  Matrix4SetIdentity(PlacementMatrix);
  PixelImage.Release();
  Matrix4SetIdentity(CenteringMatrix);
}

void TextLabelTexture::Release() {
  // Swapping with a temporary gives the memory back, where clear() could keep the capacity.
  std::string().swap(FontFace);
  std::string().swap(Text);
  PixelImage.Release();
  TextWidth = TextHeight = 0;
}

void TextLabelTexture::DeleteGlObjects() {
  // glGenLists uses 0 for failure and -1 here means none, so only positive names are deleted.
  if (List > 0) glDeleteLists(static_cast<GLuint>(List), 1);
  List = -1;
  if (Texture != 0) {
    const GLuint name = Texture;
    glDeleteTextures(1, &name);
  }
  Texture = 0;
}

std::string TextLabelTexture::FormatValue(double value) const { return FormatAxisNumber(PrintType, value, Figures); }

// The size and figure count pass through their setters, so their limits hold again here (size 0
// becomes 12). The text is copied too, but no image, sizes, placement or GL names: the copy needs
// its own RenderText and BuildList.
void TextLabelTexture::CopyStyle(const TextLabelTexture& other) {
  SetFontSize(other.FontSize);
  FontFace = other.FontFace;
  Text = other.Text;
  HorizontalAlignment = other.HorizontalAlignment;
  VerticalAlignment = other.VerticalAlignment;
  PrintType = other.PrintType;
  SetPrintValueFigure(other.Figures);
  std::copy(other.Color, other.Color + 3, Color);
  std::copy(other.BackColor, other.BackColor + 3, BackColor);
  SolidFlg = other.SolidFlg;
}

void TextLabelTexture::RenderText(double scale, const TextRasterContext& context) {
  // Old results are cleared before any early return, so a failed or empty text leaves no image, a
  // zero text size and a zero ink box.
  PixelImage.Release();
  TextWidth = TextHeight = 0;
  std::fill(InkBox, InkBox + 4, 0.0);
  if (Text.empty()) return;
  std::string text = Text.substr(0, mirvex::Utf8PrefixLength(Text, kMaxTextBytes));
  text = mirvex::Utf8Truncate(text, kMaxTextCharacters);
  const double size = scale * FontSize;
  // Written as a negation so that NaN is refused too. Scale 1.5 with font size 12 gives 18 pixels;
  // scale 0.05 gives 0.6, which would truncate to 0. The upper bound keeps the cast to int
  // defined.
  if (!(size >= 1.0 && size <= INT_MAX)) return;
  if (!RasterizeTextGdiplus(context, text, static_cast<int>(size), !SolidFlg, PixelImage, FontFace)) return;
  LayoutTexture(scale, context.FreeTextureSizeFlg);
}

void TextLabelTexture::LayoutTexture(double scale, bool freeTextureSize) {
  TextWidth = PixelImage.Columns;
  TextHeight = PixelImage.Rows;
  const double m = 2.0 * scale;
  if (SolidFlg && freeTextureSize) {
    // The 0.001 stops a product just under a whole number from losing a pixel. At scale 1.5 a text
    // 50 pixels wide gets a 53 pixel texture.
    TextureWidth = TextWidth + static_cast<int>(m + 0.001);
    TextureHeight = TextHeight + static_cast<int>(m + 0.001);
  } else {
    TextureWidth = TextureSide(TextWidth);
    TextureHeight = TextureSide(TextHeight);
  }
  CenterTextInTexture(TextWidth, TextHeight, TextureWidth, TextureHeight, OffsetX, OffsetY, CenteringMatrix);
  HalfWidth = TextWidth * 0.5;
  HalfHeight = TextHeight * 0.5;
  // The lit pixels' box about the text's centre (y up).
  int inkLeft = TextWidth, inkRight = -1, inkBottom = TextHeight, inkTop = -1;
  const bool havePixels = !PixelImage.Empty() && PixelImage.Pixels.size() >= static_cast<size_t>(TextWidth) *
                                                                                 static_cast<size_t>(TextHeight);
  // The limits start past the opposite ends, so the first lit pixel sets all four, and inkRight
  // still at -1 means none was lit. Row 0 counts as the bottom row.
  for (int c = 0; havePixels && c < PixelImage.Columns; ++c) {
    for (int r = 0; r < PixelImage.Rows; ++r) {
      if (PixelImage.At(c, r) == 0) continue;
      inkLeft = std::min(inkLeft, c);
      inkRight = std::max(inkRight, c);
      inkBottom = std::min(inkBottom, r);
      inkTop = std::max(inkTop, r);
    }
  }
  if (inkRight < 0) {
    std::fill(InkBox, InkBox + 4, 0.0);
  } else {
    // Pixel c spans c to c + 1, hence the + 1 on the right and top. With a width of 10 and lit
    // columns 2 to 7, the box runs from -3 to 3.
    InkBox[0] = inkLeft - HalfWidth;
    InkBox[1] = inkBottom - HalfHeight;
    InkBox[2] = inkRight + 1 - HalfWidth;
    InkBox[3] = inkTop + 1 - HalfHeight;
  }
  // These corners serve placement and follow the text size, not the padded texture: width 50 at
  // scale 1.5 gives 28 to each side.
  const double w = m + HalfWidth, h = m + HalfHeight;
  const double corners[4][3] = {{-w, -h, 0.0}, {w, -h, 0.0}, {w, h, 0.0}, {-w, h, 0.0}};
  std::copy(&corners[0][0], &corners[0][0] + 12, &Corners[0][0]);
}

bool TextLabelTexture::UploadTexture() {
  // This overwrites the texture name without deleting an earlier one; BuildList deletes it first.
  Texture = UploadLabelTexture(PixelImage, TextureWidth, TextureHeight, OffsetX, OffsetY, Color, SolidFlg,
                               BackColor);
  return Texture != 0;
}

void TextLabelTexture::BuildList() {
  DeleteGlObjects();
  if (!UploadTexture()) return;
  const GLuint list = glGenLists(1);
  if (list == 0) {
    // Without a list the texture just uploaded has no use, so it is freed and the label is left
    // with neither.
    DeleteGlObjects();
    return;
  }
  List = static_cast<int32_t>(list);
  glNewList(list, GL_COMPILE);
  if (SolidFlg) {
    BeginLitTexture(Texture, true);
    glColor3d(1.0, 1.0, 1.0);
    glNormal3d(0.0, 0.0, -1.0);
    EmitTextureQuad(TextureWidth, TextureHeight);
    EndLitTexture(true);
  } else {
    EmitBlendedTextureQuad(Texture, TextureWidth, TextureHeight);
  }
  glEndList();
}

void TextLabelTexture::SetDirection(double x, double y) {
  if (std::fabs(x) > 1e-8 || std::fabs(y) > 1e-8) {
    const double length = std::hypot(x, y);
    Direction[0] = x / length;
    Direction[1] = y / length;
  } else {
    // A direction too short to normalise counts as straight down, which gives an angle of 270.
    Direction[0] = 0.0;
    Direction[1] = -1.0;
  }
  Direction[2] = 0.0;
  double a = std::atan2(Direction[1], Direction[0]) * 180.0 / M_PI;
  if (a < 0.0) a += 360.0;
  // A tiny negative angle plus 360 rounds to exactly 360; it is folded to 0 to keep the range
  // below 360.
  if (!(a < 360.0)) a = 0.0;
  Angle = a;
}

void TextLabelTexture::Draw(double s) const {
  if (List < 0) return;
  glPushMatrix();
  // The quad is centred first, then placed, scaled and moved. The translation stands outside the
  // scaling, so DrawPosition must already contain s, as PlaceBeside leaves it.
  glTranslated(DrawPosition[0], DrawPosition[1], DrawPosition[2]);
  glScaled(s, s, s);
  glMultMatrixd(PlacementMatrix);
  glMultMatrixd(CenteringMatrix);
  glCallList(static_cast<GLuint>(List));
  glPopMatrix();
}

void TextLabelTexture::PlaceBeside(double s, const double x[8], const double y[8]) {
  // The tables hold label centre offsets every 45 degrees, counterclockwise from +x. Angle 60
  // gives k = 1 and f = 1/3, a third of the way from entry 1 to entry 2. The 0.01 lets an angle
  // just under a step use that step, with a slightly negative f; near 360 it would give 8, which
  // the clamp returns to 7.
  int k = static_cast<int>(Angle / 45.0 + 0.01);
  k = std::clamp(k, 0, 7);
  const int next = (k + 1) % 8;
  const double f = (Angle - 45.0 * k) / 45.0;
  const double ox = x[k] + (x[next] - x[k]) * f;
  const double oy = y[k] + (y[next] - y[k]) * f;
  DrawPosition[0] = Anchor[0] + s * ox;
  DrawPosition[1] = Anchor[1] + s * oy;
  DrawPosition[2] = Anchor[2];
}

void TextLabelTexture::PlaceBesideAnchor(double s, double margin) {
  double placed[4][3];
  // Measuring after the placement matrix makes turned text use its turned size; a translation in
  // the matrix cancels out in the differences.
  for (int i = 0; i < 4; ++i) Transform(PlacementMatrix, Corners[i], placed[i]);
  double dx, dy;
  LargestSteps(placed, dx, dy);
  // For a 40 x 10 quad and margin 1, e is 20, o is 5 and d is 2: the centre lies at (22, 0) for
  // angle 0, (22, 4.5) for 45 and (0, 7) for 90, before scaling by s.
  const double e = dx * 0.5, o = dy * 0.5, d = 2.0 * margin;
  const double x[8] = {d + e, d + e, 0.0, -d - e, -d - e, -d - e, 0.0, d + e};
  const double y[8] = {0.0, o / 2 + d, o + d, o / 2 + d, 0.0, -o / 2 - d, -o - d, -o / 2 - d};
  PlaceBeside(s, x, y);
}

void TextLabelTexture::DrawBeside(double s, double margin) {
  PlaceBesideAnchor(s, margin);
  Draw(s);
}

// Needs DrawPosition, so place the label first with the same s. All four corners are transformed
// because a rotation can make any of them the extreme one. A label without lit pixels gives a box
// of zero size, not an inverted one.
void TextLabelTexture::PlacedInkBox(double s, double box[4]) const {
  const double ink[4][3] = {{InkBox[0], InkBox[1], 0.0},
                            {InkBox[2], InkBox[1], 0.0},
                            {InkBox[2], InkBox[3], 0.0},
                            {InkBox[0], InkBox[3], 0.0}};
  box[0] = box[1] = HUGE_VAL;
  box[2] = box[3] = -HUGE_VAL;
  for (const auto& corner : ink) {
    double placed[3];
    Transform(PlacementMatrix, corner, placed);
    box[0] = std::min(box[0], DrawPosition[0] + s * placed[0]);
    box[1] = std::min(box[1], DrawPosition[1] + s * placed[1]);
    box[2] = std::max(box[2], DrawPosition[0] + s * placed[0]);
    box[3] = std::max(box[3], DrawPosition[1] + s * placed[1]);
  }
}

void TextLabelTexture::DrawBesideFramed(double s, double margin) {
  double placed[4][3];
  for (int i = 0; i < 4; ++i) Transform(PlacementMatrix, Corners[i], placed[i]);
  double dx, dy, q, r;
  LargestSteps(placed, dx, dy);
  LargestSteps(FrameCorners, q, r);
  // The gap is 2 x G, half the margin, where PlaceBesideAnchor leaves twice the margin.
  // FrameCorners is zero after Reset, so the frame adds nothing until it is set.
  const double F = dx * 0.5, N = dy * 0.5, G = margin / 4.0;
  const double ex = F + q + 2 * G, ey = N + r;
  const double x[8] = {ex, ex, 0.0, -ex, -ex, -ex, 0.0, ex};
  const double y[8] = {0.0, ey / 2 + 2 * G, ey + 2 * G, ey / 2 + 2 * G, 0.0, -(ey / 2 + 2 * G), -(ey + 2 * G),
                       -(ey / 2 + 2 * G)};
  PlaceBeside(s, x, y);
  Draw(s);
}

void TextLabelArray::DeleteAll() {
  for (TextLabelTexture& label : Labels) {
    // The label has no destructor that frees GL names, so they must be deleted before the vector
    // is dropped, with the context current.
    label.DeleteGlObjects();
    label.Release();
  }
  std::vector<TextLabelTexture>().swap(Labels);
  Count = 0;
}

bool TextLabelArray::Resize(int n) {
  // The old labels go even when n is then refused, so a false return always leaves the array empty
  // with Count 0. More than 1048576 labels are refused as well.
  DeleteAll();
  if (n <= 0 || n > kMaxLabels) return false;
  try {
    Labels.resize(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    std::vector<TextLabelTexture>().swap(Labels);
    return false;
  }
  for (TextLabelTexture& label : Labels) {
    label.Reset();
    label.CopyStyle(Template);
  }
  Count = n;
  return true;
}
