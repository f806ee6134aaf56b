#include "CTitleDraw.h"

#include <GL/gl.h>

#include "platform/TextEncoding.h"

void CTitleDraw::Build(const RenderContext& render, const TextRasterContext& text) {
  Label.VisibleFlg = false;
  Label.CTextureBaseDraw::DeleteLists();
  if (Title.empty()) return;
  Label.ClearTextLines();
  Label.TextLines.push_back(mirvex::Utf8Truncate(mirvex::DecodeToUtf8(Title), kMaxTitleCharacters));
  if (!Label.RenderTextImage(render.DpiFactor, text)) return;
  Label.BuildLists();
  if (Label.QuadList < 0) return;
  Label.Position[0] = Label.Position[1] = Label.Position[2] = 0.0;
  Label.VisibleFlg = true;
}

void CTitleDraw::Draw(const RenderContext& render, const ViewTransform& camera) const {
  if (!DrawFlg || !Label.VisibleFlg) return;
  const double m = render.DpiFactor;
  glPushMatrix();
  glTranslated(m * DrawPosition[0] * 0.5 * 0.005, m * (camera.WindowHeight + DrawPosition[1]) * 0.5 * 0.005,
               (camera.Scale / 100.0 * 2.0 - 0.02) * m);
  // The text was rasterised at m times its size: one of its pixels is one
  // device pixel, as for the other texts, so it keeps its size against the
  // graph at any factor (a print).
  Label.Draw(0.005);
  glPopMatrix();
}

void CTitleDraw::DeleteLists(bool release) {
  Label.CTextureBaseDraw::DeleteLists();
  Label.VisibleFlg = false;
  if (release) Label.Release();
}
