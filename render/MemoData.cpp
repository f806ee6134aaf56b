/*
 * Bounds and copies memo text fields, and picks, removes and rebuilds memos as an indexed list. A
 * memo's position in the list serves as PickedIndex and as the key of its cached overlay, so both
 * go stale when the order changes. RebuildOverlays measures the boxes that HitTest and
 * BuildPickedFrame rely on, so it has to run before them.
 */
#include "MemoData.h"

#include "platform/TextEncoding.h"

namespace {

std::string FieldText(const std::string& text, size_t maxCharacters) {
  return mirvex::Utf8Truncate(mirvex::DecodeToUtf8(text), maxCharacters);
}

}  // namespace

void MemoData::SetTextFontName(const std::string& name) { TextFontName = FieldText(name, kMaxFontNameCharacters); }

void MemoData::AddTextLine(const std::string& line) { TextLines.push_back(FieldText(line, kMaxLineCharacters)); }

void MemoData::AddSubTextLine(const std::string& line) { SubTextLines.push_back(FieldText(line, kMaxLineCharacters)); }

void MemoData::SetTextLine(size_t i, const std::string& line) {
  if (i < TextLines.size()) TextLines[i] = FieldText(line, kMaxLineCharacters);
}

// The box size stays that of this memo's last overlay build, so copied text is hit-tested against
// the old box until the next build.
void MemoData::Assign(const MemoData& other) {
  if (this == &other) return;
  MemoType = other.MemoType;
  TextLines = other.TextLines;
  SubTextLines = other.SubTextLines;
  TextFontName = other.TextFontName;
  TextFontSize = other.TextFontSize;
  for (int k = 0; k < 3; ++k) {
    TextColor[k] = other.TextColor[k];
    FrameEdgeColor[k] = other.FrameEdgeColor[k];
    BackColor[k] = other.BackColor[k];
  }
  FrameEdgeWidth = other.FrameEdgeWidth;
  MemoPosition[0] = other.MemoPosition[0];
  MemoPosition[1] = other.MemoPosition[1];
  MemoPositionType = other.MemoPositionType;
  AnimationZeroValue = other.AnimationZeroValue;
  AnimationStepValue = other.AnimationStepValue;
}

int MemoData::DisplayWidth(const std::string& line) { return mirvex::Cp932DisplayWidth(line, kMaxDisplayWidth); }

void MemoList::RemoveAt(int n) {
  if (n < 0 || n >= GetCount()) return;
  Memos.erase(Memos.begin() + n);
}

// The first memo containing the point wins where boxes overlap. An unbuilt box has half sizes of
// 0, and Contains compares strictly, so it never matches.
bool MemoList::HitTest(int x, int y, const ViewTransform& camera) {
  HitFlg = false;
  PickedIndex = -1;
  double mx, my;
  OverlayListCache::MouseToView(x, y, camera, mx, my);
  for (int i = 0; i < GetCount(); ++i) {
    const MemoData& memo = Memos[static_cast<size_t>(i)];
    OverlayListCache::Placement place = OverlayListCache::PlacementOf(memo, memo.BoxWidth / 2, memo.BoxHeight / 2);
    place.Offset[0] = place.Offset[1] = 0.0;
    if (place.Contains(mx, my)) {
      PickedIndex = i;
      HitFlg = true;
      break;
    }
  }
  return HitFlg;
}

void MemoList::BuildPickedFrame() {
  if (PickedIndex >= 0 && PickedIndex < GetCount())
    Cache.BuildHighlightFrame(Memos[static_cast<size_t>(PickedIndex)]);
  else
    Cache.DeleteHighlightFrame();
}

// Old lists go first because the cache does not replace an entry under a key it already holds. The
// highlight frame goes with them, so BuildPickedFrame must follow if it is still wanted.
void MemoList::RebuildOverlays(const RenderContext& render) {
  Cache.DeleteGlyphLists();
  Cache.DeleteOverlayLists();
  for (int i = 0; i < GetCount(); ++i) Cache.BuildMemoOverlay(render, Memos[static_cast<size_t>(i)], i);
}
