#pragma once
// The mouse selection state of a graph. The core holds two graph tools
// (point selection, kind 3) and one global tool (window zoom, kind 1, and
// the rotation-centre pick, kind 2). The core's mouse operations call the
// button and move handlers; the frame renderer rebuilds and draws the
// tool's lists. Positions come in window pixels and are used in view units
// (0.005 a pixel, origin at the window centre, y up).
#include <array>
#include <cstdint>
#include <vector>

#include "PickedShape.h"

class CGraphDrawCore;
class CShapeData;
class ContourScale;
class ViewTransform;

// The best hit of a pick: data set, mesh entity and point (-1 for a hit
// inside an element) with its data coordinates.
struct PickedPoint {
  int32_t Kind = 0;
  int32_t DataIndex = -1;
  int32_t EntityIndex = 0;
  int32_t PointIndex = -1;
  double Coordinates[3] = {0.0, 0.0, 0.0};
};

class CSelectTool {
 public:
  enum ToolKind { kNone = 0, kWindowZoom = 1, kRotationCenter = 2, kPointSelect = 3 };

  CSelectTool() = default;
  CSelectTool(const CSelectTool&) = delete;
  CSelectTool& operator=(const CSelectTool&) = delete;

  // Kinds 1 and 2 end (Reset); kind 3 forgets its corners and marks its
  // lists dirty, its selection stays.
  void Cancel();
  // Kind 0, the corners, the hit flag, the pick scratch, the held point and
  // the context-menu kind emptied.
  void Reset();
  // Sets the kind after a Reset (the mode commands).
  void Start(int kind);
  void OnLButtonDown(int x, int y, bool ctrl, CGraphDrawCore& core);
  // Sets ContextMenuKind: 1 a marker label, 2 a memo under the mouse.
  void OnRButtonDown(int x, int y, CGraphDrawCore& core);
  void OnMouseMove(int x, int y, CGraphDrawCore& core);
  // Hit-tests every drawn data set at the first corner; the hit flag.
  bool PickGraphs(CGraphDrawCore& core);
  bool HitTestGraph(int dataIndex, const CShapeData& data, CGraphDrawCore& core, const ContourScale& scale);
  void FinishWindowZoom(ViewTransform& camera);
  void SetRotationCenter(ViewTransform& camera, const CGraphDrawCore& core);
  void AddPickedPoint(CGraphDrawCore& core);
  // Needs the graph's context current.
  void BuildLists(const CGraphDrawCore& core);
  void BuildRubberBandList(const ViewTransform& camera);
  // The zoom rectangle; the markers of kind 3 are the point list's.
  void Draw() const;
  void DeleteLists();

  int32_t Kind = kNone;
  bool ListsDirtyFlg = false;
  bool OperationDoneFlg = false;
  int32_t ContextMenuKind = 0;  // 0 nothing, 1 a marker label, 2 a memo
  PickedShape Pick;             // projection, hit and scratch of a pick
  double BestDepth = 0.0;
  bool HitFlg = false;
  PickedPoint CurrentHit;
  std::vector<std::array<double, 3>> Corners;
  std::vector<std::array<double, 3>> MovingCorner;
  int32_t RectangleList = -1;
  double RectangleColor[3] = {0.5, 0.5, 1.0};
  // The colour of a picked shape, kept with the tool's INI section.
  double ShapeColor[3] = {0.0, 1.0, 0.5};
  double RectangleWidth = 1.0;

 private:
  // The window pixel in view units; false outside the window.
  static bool ToView(int x, int y, const ViewTransform& camera, std::array<double, 3>& out);
  // Memo, then graph name label under the mouse; true on a hit.
  static bool PickOverlay(int x, int y, CGraphDrawCore& core);
};
