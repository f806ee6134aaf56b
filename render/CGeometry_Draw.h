#pragma once
// The drawing object of one data set: its surface and line settings
// ([GraphContour]) and the settings of its point, simplified, vector, line and
// ellipse drawings, with their defaults.
#include <string>
#include <utility>
#include <vector>

#include "CGeometry_EllipseDraw.h"
#include "CGeometry_LineDraw.h"
#include "CGeometry_PointDraw.h"
#include "CGeometry_SimpleDraw.h"
#include "CGeometry_VectorDraw.h"

class CGeometry_Draw {
 public:
  // Deletes the display lists of the recorded text list ranges and forgets
  // them. Needs the owning OpenGL context current when any exist.
  void DeleteDisplayLists();
  // Below 0.00001 becomes 0.00001, above 1 becomes 1.
  void SetSurfaceTranslucentAlpha(double a) {
    SurfaceTranslucentAlpha = a < 0.00001 ? 0.00001 : (a > 1.0 ? 1.0 : a);
  }

  int CadFaceType = 1;
  int SurfaceShadeType = 1;  // 0 none, 1 both sides lit, 2 front lit, 3 back lit
  int SurfaceNormalShadeType = 0;  // 0 flat, 1 smooth
  bool SurfaceTranslucentFlg = false;
  double SurfaceTranslucentAlpha = 0.5;
  double SurfaceColor[3] = {0.8, 0.0, 0.0};
  double CadLineColor[3] = {0.0, 0.0, 0.0};
  int CadSurfaceWireType = 0;
  double CadSurfaceWireColor[3] = {0.0, 0.0, 0.0};
  double CadSurfaceWireWidth = 1.0;
  int ContourLineType = 0;
  double ContourLineColor[3] = {0.0, 0.0, 0.0};
  double ContourLineWidth = 1.0;
  int CadLoopLineType = 1;
  double CadLineWidth = 1.0;
  int CadCurveLineType = 1;
  double CadCurveWidth = 1.0;
  int SurfaceType = 1;    // 0 not drawn, 1 fixed colour, 2 contour colour
  int WireFrameType = 0;  // same codes
  double WireFrameWidth = 1.0;
  double WireFrameColor[3] = {0.0, 0.0, 0.0};
  int FeatureLineType = 0;
  double FeatureLineWidth = 1.0;
  double FeatureLineColor[3] = {0.0, 0.0, 0.0};
  int OutSideLineType = 0;
  double OutSideLineWidth = 1.0;
  double OutSideLineColor[3] = {0.0, 0.0, 0.0};

  CGeometry_PointDraw PointDraw;
  CGeometry_SimpleDraw SimpleDraw;
  CGeometry_VectorDraw VectorDraw;
  CGeometry_LineDraw LineDraw;
  CGeometry_EllipseDraw EllipseDraw;
  std::string TextFontName = "ＭＳ ゴシック";  // face of the 3-D text of CAD drawings
  // Display-list ranges (first list, count) of the 3-D text of CAD drawings.
  std::vector<std::pair<int, int>> TextListRanges;
};
