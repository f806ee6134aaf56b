#pragma once
// The three axis scales of a graph from the data sets' bounding boxes, and
// their set-up into steps, axis widths, mappings and the data-to-graph matrix.
// A box is six doubles: x min, x max, y min, y max, z min, z max.
#include "ScaleSetting.h"
#include "ViewSectionSetting.h"

// Data range of one axis := [a, b]; axis range, texts, steps and counts
// reset from it.
void ResetAxisRange(ScaleSetting& axis, double a, double b);
// Data range widened to include [a, b]; then as ResetAxisRange.
void ExtendAxisRange(ScaleSetting& axis, double a, double b);
// Data range := [a, b]; only LogAllowedFlg and DegenerateRangeFlg follow.
void SetAxisDataRange(ScaleSetting& axis, double a, double b);
// Data range widened to include [a, b]; only the two flags follow.
void ExtendAxisDataRange(ScaleSetting& axis, double a, double b);

// Whether SetupAxisRanges makes the axes linear: they share one scale and
// some, not all, of them are logarithmic.
bool SharedScaleDropsLogAxes(const ScaleSetting axes[3], bool sameDataScale);

// Steps, widths, centres and mapping of each axis, the view section's ranges
// and the data-to-graph matrix (column-major). Returns the number of flat axes.
int SetupAxisRanges(ScaleSetting axes[3], bool sameDataScale, ViewSectionSetting& section, double matrix[16]);
