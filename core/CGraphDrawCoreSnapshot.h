#pragma once
// Inside the core: the state a failed load puts back.
#include <vector>

#include "CGraphDrawCore.h"
#include "render/ContourScale.h"

// What a rollback restores: the axis state, the camera, the groups and the
// legends' scales.
struct CGraphDrawCore::AxisSnapshot {
  ScaleSetting Axes[3];
  ViewTransform View;
  ViewSectionSetting Section;
  bool SameDataScaleFlg = false;
  int FlatAxisCount = 0;
  double GraphTransform[16] = {};
  GroupList Groups;
  std::vector<ContourScale> Scales;
};
