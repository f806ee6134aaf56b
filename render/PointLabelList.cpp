/*
 * Build maps each labelled point to graph space and stores its text as a node with ready-made font
 * lists. Draw then turns the stored anchors by the camera's rotation itself and loads no rotation
 * matrix, so the texts are moved but never turned. Build appends to Nodes, so a rebuild needs
 * DeleteAll first, with the context that made the lists current.
 */
#include "PointLabelList.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "cad/CGeometry.h"

void PointLabelList::Build(const CGeometry& entity, const RenderContext& context, const GraphDrawState& state) {
  const PointTable& table = entity.Model.Points;
  const size_t n = static_cast<size_t>(std::max(table.Count(), 0));
  if (n == 0 || table.Labels.size() != n) return;
  const GraphSpaceMapping mapping = state.Mapping();
  const double f = context.DpiFactor > 0.0 && std::isfinite(context.DpiFactor) ? context.DpiFactor : 1.0;
  for (size_t i = 0; i < n; ++i) {
    double g[3];
    // A point the mapping rejects gets no node, so an index into Nodes is not a point index.
    if (!mapping.Map(table.Point(static_cast<int32_t>(i)), g)) continue;
    const PointLabel& label = table.Labels[i];
    auto node = std::make_unique<Node>();
    for (int k = 0; k < 3; ++k) node->Anchor[k] = node->Text.RasterPosition[k] = g[k];
    node->Text.SetText(label.Text);
    // DPI factor times the size on screen, as the graph is (a print).
    const int size = label.Size > 0 ? std::min(label.Size, kMaxPointLabelSize) : 12;
    // A size of 12 at a DPI factor of 1.5 gives 18 pixels; the lower bound keeps a tiny factor
    // from rounding to 0.
    node->Text.FontHeight = std::max(1, static_cast<int>(std::lround(size * f)));
    for (int k = 0; k < 3; ++k) node->Text.Color[k] = label.Color[k];
    // Kept before its lists are made, so that DeleteAll gives them back
    // when a later label stops the build.
    Nodes.push_back(std::move(node));
    Nodes.back()->Text.CreateFontLists(context.Context);
  }
}

void PointLabelList::DeleteAll() {
  for (std::unique_ptr<Node>& node : Nodes) node->Text.DeleteLists();
  Nodes.clear();
}

void PointLabelList::Draw(const RenderContext& context, const GraphDrawState& state) const {
  if (Nodes.empty() || !state.View) return;
  const ViewTransform& v = *state.View;
  const double* R = v.RotationMatrix;
  auto rotate = [R](const double a[3], double out[3]) {
    for (int r = 0; r < 3; ++r) out[r] = R[r] * a[0] + R[4 + r] * a[1] + R[8 + r] * a[2] + R[12 + r];
  };
  double t[3];
  rotate(v.Translation, t);
  glPushMatrix();
  glMultMatrixd(v.ViewMatrix);
  const double f = context.DpiFactor;
  glScaled(f, f, f);
  glTranslated(t[0], t[1], t[2]);
  // The sideways gap shrinks as the zoom grows: 0.0175 at Scale 100, 0.00875 at 200. A zero scale
  // gives no gap instead of a division by zero.
  const double shift = v.Scale != 0.0 ? 0.0175 / (v.Scale * 0.01) : 0.0;
  for (const std::unique_ptr<Node>& node : Nodes) {
    double p[3];
    rotate(node->Anchor, p);
    p[0] += shift;
    for (int k = 0; k < 3; ++k) node->Text.RasterPosition[k] = p[k];
    node->Text.Draw();
  }
  glPopMatrix();
}
