#pragma once
// The graph's single interactive cut: on flag, kept side, display flags, one
// position range per section type, the clip plane that carries the cut and
// the matrix of a custom or turning cut plane. Section types: 0 X, 1 Y, 2 Z,
// 3 data, 4 custom plane through three points, 5 to 7 cylinders about X, Y, Z.
#include <GL/gl.h>

#include "SectionCutRecord.h"

// Position and range of the cut of one section type.
struct SectionRange {
  double Position = 0.0;  // coordinate (types 0-2), distance (4), degrees (5-7)
  double Minimum = 0.0;
  double Maximum = 0.0;
  double LogMinimum = 0.0;
  double LogMaximum = 0.0;
  double Step = 0.0;  // in log10 units when LogFlg is set
  bool LogFlg = false;
};

class ViewSectionSetting {
 public:
  static constexpr int kRangeCount = 8;

  ViewSectionSetting();

  // The range of types 1 to 7; type 0 and any other value give type 0's.
  SectionRange& GetSectionRange(int type);
  const SectionRange& GetSectionRange(int type) const;
  // The clip-plane id and the axis-plane flag from the type and the side.
  void SelectClipPlane();
  // StepCount, or 1 when it cannot divide a range.
  double UsableStepCount() const { return StepCount > 0.0 && StepCount <= 1e300 ? StepCount : 1.0; }
  // The scroll step (0 .. MaxStepIndex) of the current type's position.
  int GetStepIndex() const;
  // The custom type's range from the distances of the corners of the X, Y, Z
  // box to the custom plane, position in its middle; all zero when the three
  // points span no plane.
  void UpdateThreePointRange();

  bool OnFlg = false;
  int Side = 0;  // 0 keeps the side below the position, 1 the side above it
  bool LineDisplayFlg = true;
  bool DataDisplayFlg = false;
  SectionRange Ranges[kRangeCount];
  int SectionType = 0;
  // The cut's colour mode, custom plane (type 4) and turning-axis point
  // (types 5 to 7); its section type is SectionType's when lines are built.
  SectionCutRecord Record;
  // The clip matrix holds a valid custom or turning plane.
  bool CustomPlaneFlg = false;
  // Data coordinates into the frame of the cut plane; row 2 is the signed
  // distance from it. Column-major.
  double ClipMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  double StepCount = 1000.0;
  int MaxStepIndex = 1000;
  int ClipPlaneId = GL_CLIP_PLANE0;
  // The cut is one of the six axis-normal box planes (types 0 to 2).
  bool AxisPlaneFlg = false;
};
