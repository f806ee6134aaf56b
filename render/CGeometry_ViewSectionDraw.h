#pragma once
// The view section's cut lines of one data set: the one cut of the graph's
// view section, made with a temporary section-cut object through every mesh
// and CAD face of the data set's entity list.
#include "CBaseMultiDraw.h"
#include "RenderContext.h"

class ContourScale;
class GeometryList;
class ViewSectionSetting;
struct GraphDrawState;

class CGeometry_ViewSectionDraw : public CBaseMultiDraw {
 public:
  // Nothing unless the view section and its line display are on. Otherwise
  // the clip matrix is brought up to date (UpdateViewSectionClipMatrix) and
  // the cut lines of `entities` are appended as lists; the caller has
  // deleted the old ones.
  void BuildSectionLists(const GeometryList& entities, const RenderContext& context, const GraphDrawState& state,
                         const ContourScale* scale, ViewSectionSetting& section);

  double LineWidth = 1.0;
  double LineColor[3] = {0.0, 0.0, 0.0};
};

// The view section's clip matrix and custom-plane flag: a custom or turning
// cut sets the matrix of its plane when the three axes share one scale that
// encloses their data and the cut is usable (no logarithmic axis, a custom
// plane that spans one); otherwise the flag is cleared and only the cut
// lines show. Needed whenever the view section is on, also with its lines
// off.
void UpdateViewSectionClipMatrix(ViewSectionSetting& section, const GraphDrawState& state);
