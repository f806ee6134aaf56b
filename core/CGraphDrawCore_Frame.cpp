// The frame around the data: background image, title, memos, name labels,
// scale axes and planes, as the graph core builds, draws and releases them.
#include <GL/gl.h>

#include <array>

#include "CGraphDrawCore.h"
#include "render/CTextDraw.h"

// The planes are built first because BuildLists takes them along with the axis scales.
void CGraphDrawCore::RebuildScaleAxes(bool withLabels) {
  ScaleAxes.BuildScalePlanes(AxisScales, ScalePlanes);
  ScaleAxes.BuildLists(Render, TextContext, View, AxisScales, ScalePlanes, withLabels);
}

void CGraphDrawCore::RebuildFrameDecorations() {
  Title.Build(Render, TextContext);
  RebuildMemoOverlays();
  RebuildGraphLabels();
  RebuildScaleAxes(true);
}

// Besides the lists and images, the memos themselves are cleared. Both hit flags go to false and
// both picked indices to -1, so DrawMiddleDecorations draws no highlight frame for something
// already released.
void CGraphDrawCore::ReleaseFrameDecorations() {
  ScaleAxes.DeleteLists(true);
  for (CScalePlaneDraw& plane : ScalePlanes) {
    plane.DeleteLists();
    plane.ReleaseImage();
  }
  Title.DeleteLists(true);
  BackImage.Release();
  Memos.Cache.DeleteGlyphLists();
  Memos.Cache.DeleteOverlayLists();
  Memos.Clear();
  Memos.HitFlg = false;
  Memos.PickedIndex = -1;
  GraphLabels.DeleteGlyphLists();
  GraphLabels.DeleteOverlayLists();
  GraphLabelHitFlg = false;
  PickedGraphLabel = -1;
}

void CGraphDrawCore::DrawBackDecorations() {
  BackImage.Draw(View, Render.DpiFactor);
  // Commands only raise this flag; the memo texts are brought up to date once, at the next draw.
  // The flag drops even when no text changed.
  if (MemoRebuildFlg) {
    if (UpdateAutomaticMemos()) RebuildMemoOverlays();
    MemoRebuildFlg = false;
  }
  Memos.Cache.DrawOverlays(View);
  // Label positions depend on the view, so they are worked out again at each draw, before the
  // overlays are drawn.
  LayoutGraphLabels();
  GraphLabels.DrawOverlays(View);
}

void CGraphDrawCore::DrawMiddleDecorations() {
  ScaleAxes.Draw(Render, View, ScalePlanes);
  if (Memos.HitFlg) Memos.Cache.DrawHighlightFrame(View);
  if (GraphLabelHitFlg) GraphLabels.DrawHighlightFrame(View);
}

// Tries the background and every plane even after a failure, and returns false if one with a file
// name could not be read. An empty name counts as no image, not as an error. `messages` may be
// null; otherwise each failure adds two entries, the error key and the file name.
bool CGraphDrawCore::ReloadImages(std::string path, std::vector<std::string>* messages) {
  bool ok = true;
  // As the key file's background key says it.
  auto loaded = [&](bool read, const std::string& name) {
    if (read || name.empty()) return;
    ok = false;
    if (messages) messages->insert(messages->end(), {"Image Open Error", name});
  };
  loaded(BackImage.LoadImageFile(path), BackImage.FileName);
  for (CScalePlaneDraw& plane : ScalePlanes) loaded(plane.LoadImageFile(path), plane.ImageFileName);
  return ok;
}

// Rewrites the texts of memo types 1 to 3 and returns whether the overlays need a rebuild. Types 1
// and 3 report a change whenever such a memo exists, type 2 only when the active group's name
// differs from its first line. Other types keep their text.
bool CGraphDrawCore::UpdateAutomaticMemos() {
  const std::string groupName = Groups.GetGroupName(Groups.ActiveIndex);
  std::vector<std::string> shown;
  for (const std::unique_ptr<ShapeDataNode>& node : chain_) {
    const CShapeData& d = node->Data;
    // The index check must come first: it keeps a data set with an invalid group from indexing
    // Entries.
    if (Groups.IsValidIndex(d.GroupIndex) && Groups.Entries[static_cast<size_t>(d.GroupIndex)].DrawFlg &&
        d.GetDrawFlg())
      shown.push_back(d.GetName());
  }
  bool changed = false;
  for (MemoData& memo : Memos.Memos) {
    switch (memo.MemoType) {
      case 1:
        memo.TextLines.clear();
        for (const std::string& name : shown) memo.AddTextLine(name);
        changed = true;
        break;
      case 2:
        if (!memo.TextLines.empty() && memo.TextLines[0] == groupName) break;
        memo.TextLines.clear();
        memo.AddTextLine(groupName);
        changed = true;
        break;
      case 3: {
        std::string text = memo.SubTextLines.empty() ? std::string() : memo.SubTextLines[0];
        // With frame 5, step 2 and zero value 10, the number appended to the first sub text line
        // is 5 * 2 + 10 = 20.
        text += FormatAxisNumber(0, AnimationFrame * memo.AnimationStepValue + memo.AnimationZeroValue, 3);
        memo.TextLines.clear();
        memo.AddTextLine(text);
        changed = true;
        break;
      }
      default:
        break;
    }
  }
  return changed;
}

void CGraphDrawCore::RebuildMemoOverlays() { Memos.RebuildOverlays(Render); }

// The overlay's key is the data set's position in the chain, so a position without a data set does
// nothing. The label's lines are replaced by the data set's current name.
void CGraphDrawCore::RebuildGraphLabel(int index) {
  ShapeDataNode* node = GetDataAt(index);
  if (!node) return;
  MemoData& label = node->Data.Memo;
  label.ClearLines();
  label.AddTextLine(node->Data.GetName());
  GraphLabels.DeleteKey(index);
  GraphLabels.BuildMemoOverlay(Render, label, index);
}

void CGraphDrawCore::RebuildGraphLabels() {
  GraphLabels.DeleteGlyphLists();
  GraphLabels.DeleteOverlayLists();
  for (int i = 0; i < GetDataCount(); ++i) RebuildGraphLabel(i);
}

void CGraphDrawCore::LayoutGraphLabels() {
  double m[16];
  View.GetModelViewMatrix(1.0, m);
  for (int j = 0; j < GetDataCount(); ++j) {
    CShapeData& d = chain_[static_cast<size_t>(j)]->Data;
    // HitTestGraphLabel skips labels by the same condition, so a hidden label cannot be picked.
    if (!d.IsDrawFlg() || !d.Memo.DrawFlg) {
      GraphLabels.HideOverlay(j);
      continue;
    }
    const std::array<double, 6> box = d.GetBoundingBox();
    // The box holds a low and high pair per axis; a pair of 2 and 6 gives the centre 2 + 4 * 0.5 =
    // 4.
    const double c[3] = {box[0] + (box[1] - box[0]) * 0.5, box[2] + (box[3] - box[2]) * 0.5,
                         box[4] + (box[5] - box[4]) * 0.5};
    double g[3];
    MapToGraphSpace(c, g);
    // The matrix is stored by columns, so these are its first two rows with m[12] and m[13] as the
    // shift. Depth is not computed.
    const double x = 400.0 * (m[0] * g[0] + m[4] * g[1] + m[8] * g[2] + m[12]);
    const double y = 400.0 * (m[1] * g[0] + m[5] * g[1] + m[9] * g[2] + m[13]);
    // The position is kept in the memo too, since HitTestGraphLabel hands that memo to PlacementOf
    // and does no layout itself.
    d.Memo.MemoPosition[0] = x;
    d.Memo.MemoPosition[1] = y;
    GraphLabels.SetOverlayPosition(j, x, y, true);
  }
}

bool CGraphDrawCore::HitTestMemo(int x, int y) {
  const bool hit = Memos.HitTest(x, y, View);
  Memos.BuildPickedFrame();
  return hit;
}

// The old pick is cleared first, so a miss leaves no label picked. Where labels overlap, the one
// earliest in the chain wins.
bool CGraphDrawCore::HitTestGraphLabel(int x, int y) {
  GraphLabelHitFlg = false;
  PickedGraphLabel = -1;
  double mx, my;
  OverlayListCache::MouseToView(x, y, View, mx, my);
  for (int j = 0; j < GetDataCount(); ++j) {
    const CShapeData& d = chain_[static_cast<size_t>(j)]->Data;
    if (!d.IsDrawFlg() || !d.Memo.DrawFlg) continue;
    const OverlayListCache::Placement place =
        OverlayListCache::PlacementOf(d.Memo, d.Memo.BoxWidth / 2, d.Memo.BoxHeight / 2);
    if (place.Contains(mx, my)) {
      GraphLabelHitFlg = true;
      PickedGraphLabel = j;
      GraphLabels.BuildHighlightFrame(d.Memo);
      return true;
    }
  }
  GraphLabels.DeleteHighlightFrame();
  return false;
}
