#pragma once
// What the "#DrawSetting" block reads into and writes from: the parts of a
// graph that make the look of its window. The graph core hands its own
// objects over; every pointer is set.
class AxisTriad;
class CBackImageDraw;
class CTitleDraw;
class ScaleAxesDraw;
class SelectMarkerStyle;
class CScalePlaneDraw;
class MemoList;
class ScaleSetting;
class ViewTransform;

struct DrawSettingTargets {
  ViewTransform* View = nullptr;  // camera and window size
  double* BackColor = nullptr;    // three reals
  MemoList* Memos = nullptr;
  ScaleSetting* Axes = nullptr;   // X, Y, Z
  bool* SameDataScaleFlg = nullptr;
  CBackImageDraw* BackImage = nullptr;
  CScalePlaneDraw* Planes = nullptr;  // XY, XZ, YZ
  AxisTriad* Axis = nullptr;
  CTitleDraw* Title = nullptr;
  ScaleAxesDraw* ScaleAxes = nullptr;
  SelectMarkerStyle* Marker = nullptr;  // of the first selection tool
};
