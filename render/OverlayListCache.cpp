#include "OverlayListCache.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "MemoData.h"
#include "platform/FontLayer.h"
#include "platform/TextEncoding.h"

namespace {

constexpr double kPixel = 0.005;
// Characters of a face name a font is created with.
constexpr size_t kMaxFaceCharacters = 31;
// Cell height used for a font size of 0 (the system's default height).
constexpr int kDefaultCellHeight = 12;

void DeleteRange(int32_t first, int32_t count) {
  if (first > 0 && count > 0) glDeleteLists(static_cast<GLuint>(first), count);
}

// The box's corners counter-clockwise from the lower left at depth z: a
// closed line strip for the outline, one quad for the fill.
void Box(GLenum mode, double hw, double hh, double z) {
  glBegin(mode);
  glVertex3d(-hw, -hh, z);
  glVertex3d(hw, -hh, z);
  glVertex3d(hw, hh, z);
  glVertex3d(-hw, hh, z);
  if (mode == GL_LINE_STRIP) glVertex3d(-hw, -hh, z);
  glEnd();
}

double OverlayDepth(const ViewTransform& camera) { return camera.Scale / 100.0 * 2.0 + 0.25; }

void CallPlaced(const OverlayListCache::Placement& place, int32_t list, const ViewTransform& camera, double scale) {
  double cx, cy;
  place.Centre(cx, cy);
  glPushMatrix();
  // The graph's depth grows with the factor as its width does: the overlay's
  // depth with it, so that it stays in front.
  glScaled(scale, scale, scale);
  glTranslated(cx, cy, OverlayDepth(camera));
  glCallList(static_cast<GLuint>(list));
  glPopMatrix();
}

}  // namespace

void OverlayListCache::Placement::Centre(double& cx, double& cy) const {
  cx = (Position[0] + Offset[0]) * 0.5 * kPixel;
  cy = (Position[1] + Offset[1]) * 0.5 * kPixel;
  switch (AnchorType) {
    case 1: cx -= HalfWidth; cy -= HalfHeight; break;
    case 2: cx += HalfWidth; cy -= HalfHeight; break;
    case 3: cx -= HalfWidth; cy += HalfHeight; break;
    case 4: cx += HalfWidth; cy += HalfHeight; break;
    default: break;
  }
}

bool OverlayListCache::Placement::Contains(double mx, double my) const {
  double cx, cy;
  Centre(cx, cy);
  return cx - HalfWidth < mx && mx < cx + HalfWidth && cy - HalfHeight < my && my < cy + HalfHeight;
}

OverlayListCache::Placement OverlayListCache::PlacementOf(const MemoData& memo, double halfWidth, double halfHeight) {
  Placement p;
  p.AnchorType = memo.MemoPositionType;
  p.Position[0] = memo.MemoPosition[0];
  p.Position[1] = memo.MemoPosition[1];
  p.Offset[0] = memo.Offset[0];
  p.Offset[1] = memo.Offset[1];
  p.HalfWidth = halfWidth;
  p.HalfHeight = halfHeight;
  return p;
}

void OverlayListCache::MouseToView(int x, int y, const ViewTransform& camera, double& mx, double& my) {
  mx = (x - camera.WindowWidth * 0.5) * kPixel;
  my = (y - camera.WindowHeight * 0.5) * -kPixel;
}

void OverlayListCache::DeleteGlyphLists() {
  for (const auto& [key, glyphs] : GlyphLists) DeleteRange(glyphs.First, glyphs.Count);
  GlyphLists.clear();
}

void OverlayListCache::DeleteOverlayLists() {
  for (const auto& [key, overlay] : Overlays) DeleteRange(overlay.List, 1);
  Overlays.clear();
  DeleteHighlightFrame();
}

void OverlayListCache::DeleteKey(int key) {
  if (auto g = GlyphLists.find(key); g != GlyphLists.end()) {
    DeleteRange(g->second.First, g->second.Count);
    GlyphLists.erase(g);
  }
  if (auto o = Overlays.find(key); o != Overlays.end()) {
    DeleteRange(o->second.List, 1);
    Overlays.erase(o);
  }
}

void OverlayListCache::BuildMemoOverlay(const RenderContext& render, MemoData& memo, int key) {
  if (!render.Context) return;
  memo.BoxWidth = memo.BoxHeight = 0.0;
  if (memo.TextLines.empty()) return;
  std::vector<std::u32string> lines;
  size_t n = 0;
  int widest = 0;
  // Lines past the cap would lie far outside any window.
  const size_t drawn = std::min(memo.TextLines.size(), MemoData::kMaxDrawnLines);
  for (size_t i = 0; i < drawn; ++i) {
    const std::string& line = memo.TextLines[i];
    std::u32string chars = mirvex::Utf8ToCodePoints(line);
    // Control characters have no glyphs; they take a space.
    for (char32_t& c : chars)
      if (c < 0x20 || c == 0x7F) c = U' ';
    n += chars.size();
    widest = std::max(widest, MemoData::DisplayWidth(line));
    lines.push_back(std::move(chars));
  }
  if (n == 0) return;
  // One list per line holds its glyphs (a list per character made a long
  // memo cost seconds).
  const GLuint first = glGenLists(static_cast<GLsizei>(lines.size()));
  if (first == 0) return;
  // The font: the face name as a font takes it and the size as a cell height.
  const std::string face = mirvex::Utf8Truncate(memo.TextFontName, kMaxFaceCharacters);
  const int cell = memo.TextFontSize > 0 ? memo.TextFontSize : kDefaultCellHeight;
  const double m = render.DpiFactor > 0.0 && std::isfinite(render.DpiFactor) ? render.DpiFactor : 1.0;
  BuiltDpiFactor = m;
  const double em = mirvex::CellHeightToEmPixels(face, cell) * m;
  bool failed = false;
  for (size_t i = 0; i < lines.size() && !failed; ++i) {
    glNewList(first + static_cast<GLuint>(i), GL_COMPILE);
    for (char32_t c : lines[i])
      if (!mirvex::EmitGlyphBitmap(face, em, c)) {
        failed = true;
        break;
      }
    glEndList();
  }
  if (failed) {
    glDeleteLists(first, static_cast<GLsizei>(lines.size()));
    return;
  }
  GlyphLists.emplace(key, Glyphs{static_cast<int32_t>(first), static_cast<int32_t>(lines.size())});

  const double s = memo.TextFontSize / 12.0;
  const double lineHeight = 0.09 * s;
  // Half a font size per half-width cell, as the Gothic faces measure; a
  // line whose glyphs are wider (Latin drawn from a face of its own) widens
  // the box so that it still holds the text, at the window's size and at a
  // print's (whose hints round the advances less). Size 0 (the default
  // height) keeps a box of the margins alone.
  double textWidth = 0.0;
  if (memo.TextFontSize > 0)
    for (const std::u32string& line : lines) {
      double hinted = 0.0, linear = 0.0;
      for (char32_t c : line)
        if (const mirvex::GlyphImage* g = mirvex::GetMonoGlyphImage(face, em / m, c))
          hinted += g->Advance, linear += g->LinearAdvance;
      // Whole pixels; the scaling of unhinted advances errs by less than a 64th.
      textWidth = std::max({textWidth, hinted, std::ceil(linear - 1.0 / 64)});
    }
  const double w = std::max(0.03 * s * widest, textWidth * kPixel) + 0.08;
  const double h = lineHeight * static_cast<double>(lines.size()) + 0.02;
  memo.BoxWidth = w;
  memo.BoxHeight = h;
  const GLuint list = glGenLists(1);
  if (list == 0) return;
  Overlay overlay;
  overlay.DrawFlg = memo.DrawFlg;
  overlay.List = static_cast<int32_t>(list);
  overlay.Place = PlacementOf(memo, w / 2, h / 2);
  if (!Overlays.emplace(key, overlay).second) {
    glDeleteLists(list, 1);
    return;
  }
  glNewList(list, GL_COMPILE);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glColor3dv(memo.FrameEdgeColor);
  glLineWidth(static_cast<GLfloat>(memo.FrameEdgeWidth * m));
  Box(GL_LINE_STRIP, w / 2, h / 2, 0.0);
  glColor3dv(memo.BackColor);
  Box(GL_QUADS, w / 2, h / 2, 0.0);
  for (size_t i = 0; i < lines.size(); ++i) {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glColor3dv(memo.TextColor);
    glRasterPos3d(-w / 2 + 0.04, h / 2 - (0.5 * lineHeight + 0.03) - static_cast<double>(i) * lineHeight, 0.1);
    glCallList(first + static_cast<GLuint>(i));
    glPopAttrib();
  }
  glEndList();
}

void OverlayListCache::SetOverlayPosition(int key, double x, double y, bool drawFlg) {
  auto o = Overlays.find(key);
  if (o == Overlays.end()) return;
  o->second.Place.Position[0] = x;
  o->second.Place.Position[1] = y;
  o->second.DrawFlg = drawFlg;
}

void OverlayListCache::HideOverlay(int key) {
  if (auto o = Overlays.find(key); o != Overlays.end()) o->second.DrawFlg = false;
}

void OverlayListCache::DeleteHighlightFrame() {
  DeleteRange(HighlightList, 1);
  HighlightList = -1;
}

void OverlayListCache::BuildHighlightFrame(const MemoData& memo) {
  DeleteHighlightFrame();
  const double w = memo.BoxWidth, h = memo.BoxHeight;
  HighlightPlace = PlacementOf(memo, w / 2, h / 2);
  HighlightLineWidth = static_cast<float>(memo.FrameEdgeWidth);
  const GLuint list = glGenLists(1);
  if (list == 0) return;
  HighlightList = static_cast<int32_t>(list);
  glNewList(list, GL_COMPILE);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4d(HighlightColor[0], HighlightColor[1], HighlightColor[2], 0.6);
  glLineWidth(HighlightLineWidth);
  Box(GL_LINE_STRIP, w / 2, h / 2, 0.05);
  Box(GL_QUADS, w / 2, h / 2, 0.05);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glEndList();
}

void OverlayListCache::DrawOverlays(const ViewTransform& camera) const {
  for (const auto& [key, overlay] : Overlays)
    if (overlay.DrawFlg && overlay.List > 0) CallPlaced(overlay.Place, overlay.List, camera, BuiltDpiFactor);
}

void OverlayListCache::DrawHighlightFrame(const ViewTransform& camera) const {
  if (HighlightList > 0) CallPlaced(HighlightPlace, HighlightList, camera, BuiltDpiFactor);
}
