#pragma once
// The title of a graph window ([TitleDraw]): a texture text label placed
// relative to the top edge of the window, in front of the graph.
#include <string>

#include "CTextureLabelDraw.h"
#include "RenderContext.h"
#include "ViewTransform.h"

class CTitleDraw {
 public:
  // Longest title text rendered, in characters.
  static constexpr size_t kMaxTitleCharacters = 127;

  // A y above 0 becomes 0.
  void SetDrawPosition(double x, double y) {
    DrawPosition[0] = x;
    DrawPosition[1] = y > 0.0 ? 0.0 : y;
  }
  void SetTitle(const std::string& title) { Title = title; }
  // Renders the label from Title (cut at a whole character); an empty title
  // or a failed rendering leaves the label hidden. Needs the context.
  void Build(const RenderContext& render, const TextRasterContext& text);
  void Draw(const RenderContext& render, const ViewTransform& camera) const;
  // The label's lists and texture; with release also its image, font name
  // and lines.
  void DeleteLists(bool release);

  bool DrawFlg = true;
  // x: half pixels right of the window's centre line; y: half pixels below
  // the top edge, never above 0.
  double DrawPosition[2] = {0.0, -100.0};
  std::string Title;
  CTextureLabelDraw Label;  // face, size and colour of the title text
};
