/*
 * Computes where each section line cuts the data and keeps the index from groups to lines.
 * ComputeLinePositions hands every line of type 0 to 7 to the axis or the generic routine and
 * shares one budget of positions among them. Both routines reset the computed fields through
 * StartPositions, then fill Positions and set PositionsValidFlg if the range is usable. GroupLines
 * stores indices into Lines, so SetAt and AddLineToGroup end with RebuildGroupIndex.
 */
#include "SectionLineList.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <set>

#include "ScaleSetting.h"
#include "SectionCutRecord.h"

namespace {

// PositionMin, PositionMin + step, ... below `end`; each position is computed
// from its count so rounding does not build up, and generation stops after
// `most` or when a position no longer advances.
void LinearPositions(SectionLineData& line, double end, size_t most) {
  double previous = -HUGE_VAL;
  for (size_t i = 0; i < most; ++i) {
    const double p = line.PositionMin + static_cast<double>(i) * line.PositionStep;
    // Negated so that NaN ends the loop too. At 1e17 with step 1 the second value rounds back to
    // the first, which leaves one position instead of `most` equal ones.
    if (!(p < end) || !(p > previous)) break;
    line.Positions.push_back(p);
    previous = p;
  }
}

// Clears the old positions before anything can be refused, so a hidden or unusable line ends with
// an empty list. False for a line that is not drawn or is thinner than 0.001 after magnification;
// a NaN width fails as well.
bool StartPositions(SectionLineData& line, double magnification, bool logAxis) {
  line.DrawLineWidth = static_cast<float>(line.LineWidth * magnification);
  line.LogAxis = logAxis;
  line.PositionsValidFlg = false;
  line.Positions.clear();
  return line.DrawFlg && line.DrawLineWidth >= 0.001f;
}

// NaN slips through the two comparisons and is caught by the isfinite tests. Equal ends such as 2
// and 2 pass, because subtracting DBL_MIN from 2 changes nothing; they give a single cut.
bool LinearRangeUsable(const SectionLineData& line) {
  return !(line.PositionMin > line.PositionMax - DBL_MIN) && !(line.PositionStep < DBL_MIN) &&
         std::isfinite(line.PositionMin) && std::isfinite(line.PositionMax) && std::isfinite(line.PositionStep);
}

}  // namespace

void SectionLineData::ComputeGenericPositions(double magnification, size_t most) {
  if (!StartPositions(*this, magnification, false) || !LinearRangeUsable(*this)) return;
  // The half step keeps the last cut despite rounding: 0 to 1 by 0.25 runs below 1.125 and so
  // includes 1.
  LinearPositions(*this, PositionMax + PositionStep / 2.0, most);
  PositionsValidFlg = true;
}

void SectionLineData::ComputeAxisPositions(double magnification, const ScaleSetting& scale, size_t most) {
  if (!StartPositions(*this, magnification, scale.LogScaleFlg)) return;
  if (!LogAxis) {
    if (!LinearRangeUsable(*this)) return;
    LinearPositions(*this, PositionMax + PositionStep / 2.0, most);
    PositionsValidFlg = true;
    return;
  }
  if (PositionMin < DBL_MIN) return;
  const double lmin = std::log10(PositionMin), lmax = std::log10(PositionMax), lstep = std::log10(PositionStep);
  // A zero or negative PositionMax or PositionStep has no finite logarithm and is refused here, as
  // is a NaN PositionMin, which passed the comparison above.
  if (!std::isfinite(lmin) || !std::isfinite(lmax) || !std::isfinite(lstep)) return;
  // PositionStep is a factor here, so it must exceed 1 for its logarithm to be positive.
  if (lmin > lmax - DBL_MIN || lstep < DBL_MIN) return;
  double p = PositionMin;
  // Each position is the one before times the factor: 1 to 1000 with factor 10 gives 1, 10 and
  // 100. No half step is added to the end.
  while (p < PositionMax && Positions.size() < most) {
    Positions.push_back(p);
    const double next = std::pow(10.0, lstep + std::log10(p));
    if (!(next > p)) break;
    p = next;
  }
  PositionsValidFlg = true;
}

bool SectionLineList::SetAt(int index, const SectionLineData& line) {
  if (index < 0 || index >= GetCount()) return false;
  Lines[static_cast<size_t>(index)] = line;
  RebuildGroupIndex();
  return true;
}

void SectionLineList::RebuildGroupIndex() {
  GroupLines.clear();
  for (size_t i = 0; i < Lines.size(); ++i) {
    Lines[i].Index = static_cast<int32_t>(i);
    for (int32_t g : Lines[i].GroupIndex) {
      std::vector<int32_t>& list = GroupLines[g];
      if (list.empty() || list.back() != static_cast<int32_t>(i)) list.push_back(static_cast<int32_t>(i));
    }
  }
}

bool SectionLineList::GetGroupLines(int group, std::vector<SectionLineData>& out) const {
  out.clear();
  auto it = GroupLines.find(group);
  if (it == GroupLines.end()) return false;
  for (int32_t i : it->second)
    if (i >= 0 && i < GetCount()) out.push_back(Lines[static_cast<size_t>(i)]);
  return true;
}

bool SectionLineList::AddLineToGroup(int lineIndex, int group) {
  if (lineIndex < 0 || lineIndex >= GetCount()) return false;
  std::vector<int32_t>& groups = Lines[static_cast<size_t>(lineIndex)].GroupIndex;
  // The set sorts and drops repeats, also those already present: {5, 2, 5} plus 3 becomes {2, 3,
  // 5}.
  std::set<int32_t> sorted(groups.begin(), groups.end());
  sorted.insert(group);
  groups.assign(sorted.begin(), sorted.end());
  RebuildGroupIndex();
  return true;
}

void SectionLineList::ComputeLinePositions(double magnification, const ScaleSetting axes[3]) {
  // Each position is a cut of every data set the line applies to: the lines
  // share one budget, in list order.
  size_t left = kMaxAllPositions;
  for (SectionLineData& line : Lines) {
    const size_t most = std::min(left, kMaxPositions);
    if (line.SectionType >= 0 && line.SectionType <= 2)
      line.ComputeAxisPositions(magnification, axes[line.SectionType], most);
    else if (line.SectionType >= 3 && line.SectionType <= 7)
      line.ComputeGenericPositions(magnification, most);
    // If the first line takes 60000 positions, the next may take 40000. Once nothing is left,
    // later lines get an empty list though their flag may still be set. A line of another type
    // keeps its old positions, which count too; the min keeps the unsigned `left` from wrapping.
    left -= std::min(left, line.Positions.size());
  }
}

bool IsValidThreePointPlane(const double p0[3], const double p1[3], const double p2[3]) {
  SectionPlane plane;
  plane.SetPoints(p0, p1, p2);
  return plane.UpdateFromPoints();
}
