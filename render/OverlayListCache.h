#pragma once
// Display lists of the screen overlays of one graph: memos, or the name
// labels of the data sets. Each overlay is a framed, filled box with lines
// of bitmap glyphs (one list per character), placed in view units (0.005 a
// pixel, origin at the window centre, y up) in front of the graph.
#include <cstdint>
#include <map>

#include "RenderContext.h"
#include "ViewTransform.h"

class MemoData;

class OverlayListCache {
 public:
  struct Placement {
    int AnchorType = 0;  // which point of the box sits on the reference point
    double Position[2] = {0.0, 0.0};  // half pixels
    double Offset[2] = {0.0, 0.0};    // half pixels
    double HalfWidth = 0.0;           // view units
    double HalfHeight = 0.0;
    // Centre of the box in view units.
    void Centre(double& cx, double& cy) const;
    // Strictly inside the box.
    bool Contains(double mx, double my) const;
  };
  struct Overlay {
    bool DrawFlg = true;
    int32_t List = -1;
    Placement Place;
  };
  struct Glyphs {
    int32_t First = -1;
    int32_t Count = 0;
  };

  OverlayListCache() = default;
  OverlayListCache(const OverlayListCache&) = delete;
  OverlayListCache& operator=(const OverlayListCache&) = delete;

  // Placement of a memo record with the given box half sizes.
  static Placement PlacementOf(const MemoData& memo, double halfWidth, double halfHeight);
  // View units of window pixel (x, y) of the camera's window.
  static void MouseToView(int x, int y, const ViewTransform& camera, double& mx, double& my);

  void DeleteGlyphLists();
  // Also deletes the highlight frame.
  void DeleteOverlayLists();
  // The glyph and overlay lists of one key, when there are any.
  void DeleteKey(int key);
  // Builds the overlay of `memo` under `key`: its glyphs, box size (stored in
  // the memo) and list. Nothing without a context, text or characters; a
  // glyph that cannot be built leaves no lists and a 0 x 0 box. An existing
  // entry under the key stays (callers delete first).
  void BuildMemoOverlay(const RenderContext& render, MemoData& memo, int key);
  // Moves the entry under `key` (its reference point and drawn flag).
  void SetOverlayPosition(int key, double x, double y, bool drawFlg);
  void HideOverlay(int key);
  void BuildHighlightFrame(const MemoData& memo);
  void DeleteHighlightFrame();
  void DrawOverlays(const ViewTransform& camera) const;
  void DrawHighlightFrame(const ViewTransform& camera) const;

  std::map<int, Overlay> Overlays;
  std::map<int, Glyphs> GlyphLists;
  int32_t HighlightList = -1;
  Placement HighlightPlace;
  double HighlightColor[3] = {0.1, 1.0, 0.1};
  float HighlightLineWidth = 1.0f;
  // The DPI factor the overlays were last built for: their glyphs are
  // rasterised that much larger, and they are drawn scaled by it about the
  // window centre, so that they keep their size against the graph (a print).
  double BuiltDpiFactor = 1.0;
};
