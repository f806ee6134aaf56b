#pragma once
// The texts a data set carries per point, drawn as bitmap-font texts beside
// their points and always facing the viewer.
#include <cstddef>
#include <memory>
#include <vector>

#include "CTextDraw.h"
#include "GraphDrawState.h"
#include "RenderContext.h"

class CGeometry;

// The largest label size drawn, in pixels of the text's cell height: half a
// screen's height; a label of a larger size is drawn at this one.
constexpr int kMaxPointLabelSize = 512;

class PointLabelList {
 public:
  struct Node {
    CMultiByteTextDraw Text;
    double Anchor[3] = {0.0, 0.0, 0.0};  // graph space
  };

  // One label per labelled point in the axis box; nothing unless the entity
  // has exactly one label per point. Needs the context current. Throws
  // ListMemoryError when the labels' glyphs would not fit their budget.
  void Build(const CGeometry& entity, const RenderContext& context, const GraphDrawState& state);
  // Deletes every label's glyph lists and the labels.
  void DeleteAll();
  // The labels at their rotated anchors, a little to the right of each
  // point, in the camera's view matrix and DPI scale.
  void Draw(const RenderContext& context, const GraphDrawState& state) const;
  size_t Count() const { return Nodes.size(); }

  std::vector<std::unique_ptr<Node>> Nodes;
};
