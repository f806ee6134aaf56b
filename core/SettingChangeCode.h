#pragma once
// What the settings pages, the data tree and the memo commands changed since
// the last rebuild; CGraphDrawCore::ApplyChangedSettings rebuilds by these.
// Most equal the PropertyPageKind of the page that changed.
enum SettingChangeCode : int {
  kChangeScales = 20,
  kChangePlanes = 22,
  kChangeXYPlaneImage = 23,  // + plane: the XY, XZ and YZ planes' pictures
  kChangeXZPlaneImage = 24,
  kChangeYZPlaneImage = 25,
  kChangeLegend = 30,
  kChangeAxis = 40,
  kChangeTitle = 50,
  kChangeMemo = 55,
  kChangeBackground = 60,
  kChangeDataLabel = 73,
  kChangeSelectMarker = 75,  // + selection tool: the tool's marker and label style
  kChangeGroup = 100,
  kChangeData = 1000,
};
