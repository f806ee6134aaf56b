#include "ViewSectionSetting.h"

ViewSectionSetting::ViewSectionSetting() {
  for (int type = 5; type <= 7; ++type) {
    SectionRange& r = Ranges[type];
    r.Minimum = -90.0;
    r.Maximum = 90.0;
    r.Step = 180.0 / StepCount;
    r.Position = r.Step * StepCount * 0.5 + r.Minimum;
  }
  SelectClipPlane();
}

SectionRange& ViewSectionSetting::GetSectionRange(int type) {
  return Ranges[type >= 1 && type < kRangeCount ? type : 0];
}

const SectionRange& ViewSectionSetting::GetSectionRange(int type) const {
  return Ranges[type >= 1 && type < kRangeCount ? type : 0];
}

void ViewSectionSetting::SelectClipPlane() {
  if (SectionType >= 0 && SectionType <= 2) {
    // Planes 1, 3 and 5 keep the values up to the position, 0, 2 and 4 those from it on.
    if (Side == 0) ClipPlaneId = GL_CLIP_PLANE1 + 2 * SectionType;
    if (Side == 1) ClipPlaneId = GL_CLIP_PLANE0 + 2 * SectionType;
    AxisPlaneFlg = true;
  } else if (SectionType >= 4 && SectionType <= 7) {
    if (Side == 0 || Side == 1) ClipPlaneId = GL_CLIP_PLANE0;
    AxisPlaneFlg = false;
  }
}
