#pragma once
// One memo record: a text block in a framed box at a fixed place of the
// window. Graph name labels are memos attached to data sets ([GraphMemo]).
// The memos of a graph form a MemoList with their overlay cache.
#include <cstddef>
#include <string>
#include <vector>

#include "OverlayListCache.h"
#include "ViewTransform.h"
#include "platform/FontLayer.h"

class MemoData {
 public:
  // Fixed field limits, in characters.
  static constexpr size_t kMaxLineCharacters = 1023;
  static constexpr size_t kMaxFontNameCharacters = 127;
  // The display width stops counting once it passes this many cells.
  static constexpr int kMaxDisplayWidth = 2048;
  // Lines drawn at most; the box of a longer memo holds these.
  static constexpr size_t kMaxDrawnLines = 256;

  // Frees the text lines and the stored sub text lines.
  void ClearLines() {
    std::vector<std::string>().swap(TextLines);
    std::vector<std::string>().swap(SubTextLines);
  }

  void SetFrameEdgeWidth(double w) { FrameEdgeWidth = w < 0.001 ? 0.001 : w; }
  // Cut at kMaxFontNameCharacters whole characters.
  void SetTextFontName(const std::string& name);
  // Negative sizes become 1.
  void SetTextFontSize(int size) { TextFontSize = size < 0 ? 1 : size; }
  // Text that is not UTF-8 is decoded as CP932; lines are cut at
  // kMaxLineCharacters whole characters.
  void AddTextLine(const std::string& line);
  void AddSubTextLine(const std::string& line);
  // Sets line i of the text lines the same way; an index outside does nothing.
  void SetTextLine(size_t i, const std::string& line);
  // Copies everything but DrawFlg, Offset and the box size.
  void Assign(const MemoData& other);

  // Width of a line in half-width cells: 1 a character, 2 an East-Asian
  // wide or full-width one (as its byte count in CP932), at most a little
  // past kMaxDisplayWidth.
  static int DisplayWidth(const std::string& line);

  int MemoType = 0;  // 0 fixed text, 1 shown data names, 2 active group name, 3 animation value
  bool DrawFlg = true;
  std::vector<std::string> TextLines;
  std::vector<std::string> SubTextLines;
  std::string TextFontName = mirvex::kFixedGothicName;
  int TextFontSize = 12;
  double TextColor[3] = {0.0, 0.0, 0.0};
  double FrameEdgeColor[3] = {0.0, 0.0, 0.0};
  double FrameEdgeWidth = 1.0;
  double BackColor[3] = {1.0, 1.0, 1.0};
  double MemoPosition[2] = {0.0, 0.0};  // half pixels from the window centre
  double Offset[2] = {0.0, 0.0};        // half pixels, added to the position
  int MemoPositionType = 0;
  // Box size in view units, from the last overlay build.
  double BoxWidth = 0.0;
  double BoxHeight = 0.0;
  double AnimationZeroValue = 0.0;
  double AnimationStepValue = 1.0;
};

// The most memos a graph holds: no memo is added past it, and a file that
// holds more is refused.
constexpr size_t kMaxFileMemos = 1024;

// The memos of a graph, in drawing and hit-test order.
class MemoList {
 public:
  // True when no memo may be added (kMaxFileMemos).
  bool IsFull() const { return Memos.size() >= kMaxFileMemos; }
  // Frees every memo (the cache's lists stay; see OverlayListCache).
  void Clear() { std::vector<MemoData>().swap(Memos); }
  int GetCount() const { return static_cast<int>(Memos.size()); }
  // Removes memo n; nothing for an index outside the list.
  void RemoveAt(int n);
  // The memo under window pixel (x, y) of the camera's window: sets HitFlg
  // and PickedIndex (-1 none). A memo whose box was never built is not hit.
  bool HitTest(int x, int y, const ViewTransform& camera);
  // The cache's highlight frame of the picked memo, or none.
  void BuildPickedFrame();
  // Deletes the overlay and glyph lists, then builds one overlay per memo
  // keyed by its index. Needs the context.
  void RebuildOverlays(const RenderContext& render);

  std::vector<MemoData> Memos;
  OverlayListCache Cache;
  int PageMode = 0;  // 1 the memo page edits the picked memo, 0 it adds one
  bool HitFlg = false;
  int PickedIndex = -1;
};
