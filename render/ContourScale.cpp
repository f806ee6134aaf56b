/*
 * Turns the data ranges of models into a colour scale and sorts values into its levels.
 * SetDataRange or ExtendDataRange gathers the ranges; UpdateScale then settles the limits of the
 * current data kind, computes level boundaries and labels, and builds the level colours. The
 * lookups, frequency counts and colour texture read those results, so UpdateScale has to run
 * first. Changes of colours, level count or type raise ChangedFlg and reach the level colours only
 * at the next UpdateScale, which clears it. The texture functions also need a current OpenGL
 * context.
 */
#include "ContourScale.h"

#include <GL/gl.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "cad/CGeometry.h"
#include "cad/GeometryModel.h"
#include "util/LargeVector.h"
#include "util/WorkerThreads.h"

namespace {

// Runs from blue for low values through cyan, green and yellow to red for high ones;
// BuildColorTable interpolates between neighbours when the level count is not 20.
const double kDefaultBase[20][3] = {
    {0, 0, 0.82},     {0, 0.143, 1},  {0, 0.286, 1},    {0, 0.429, 1}, {0, 0.572, 1},
    {0, 0.715, 1},    {0, 0.858, 1},  {0, 0.98, 0.98},  {0, 0.98, 0.65}, {0, 1, 0},
    {0.5, 1, 0},      {0.75, 1, 0},   {0.98, 0.98, 0},  {1, 0.858, 0}, {1, 0.715, 0},
    {1, 0.572, 0},    {1, 0.429, 0},  {1, 0.286, 0},    {1, 0.143, 0}, {0.92, 0, 0}};
// Entries 0, 7, 9, 12 and 19 of the table above: two colours below the tolerance band, one for the
// band, two above it.
const double kDefaultTolerance[5][3] = {{0, 0, 0.82}, {0, 0.98, 0.98}, {0, 1, 0}, {0.98, 0.98, 0}, {0.92, 0, 0}};

// Writes colour `c` at `index` of a three-component colour array; true when
// any component moved by more than 0.001.
template <size_t N>
bool AssignColor(double (&target)[3][N], int index, const double c[3]) {
  // The colour is stored even when the difference is too small to be reported as a change.
  bool changed = false;
  for (int k = 0; k < 3; ++k) {
    if (std::fabs(target[k][index] - c[k]) > 0.001) changed = true;
    target[k][index] = c[k];
  }
  return changed;
}

// Vector data counts as present when the per-point flags exist; a null array has none.
bool HasVectorBlock(const DataArray* a) { return a && !a->PointVectorFlags.empty(); }

// Maps 0 .. 1 to 0 .. 255 by truncation, so 0.5 gives 127. The negated test also sends NaN to 0,
// which keeps it away from the integer cast.
uint8_t ColorByte(double c) {
  const double v = c * 255.0;
  if (!(v > 0.0)) return 0;
  if (v >= 255.0) return 255;
  return static_cast<uint8_t>(static_cast<int>(v));
}

// Returns the texture name, or -1 on failure. The caller owns the texture and has to delete it.
// The 1D texture binding is 0 afterwards, whatever was bound before.
int MakeTexture1D(const uint8_t* texels, int width) {
  GLuint name = 0;
  glGenTextures(1, &name);
  if (name == 0) return -1;
  glBindTexture(GL_TEXTURE_1D, name);
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  // Nearest filtering keeps the bands sharp; linear filtering would blend the colours of
  // neighbouring levels.
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // Texels are 3 bytes, so a row of 5 takes 15 bytes. With OpenGL's default alignment of 4 the row
  // would be taken as 16 bytes long.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage1D(GL_TEXTURE_1D, 0, GL_RGB, width, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
  GLint readBack = 0;
  // A size OpenGL refuses leaves level 0 without that width, so reading the width back detects the
  // failure without using the error state.
  glGetTexLevelParameteriv(GL_TEXTURE_1D, 0, GL_TEXTURE_WIDTH, &readBack);
  glBindTexture(GL_TEXTURE_1D, 0);
  if (readBack != width) {
    glDeleteTextures(1, &name);
    return -1;
  }
  return static_cast<int>(name);
}

}  // namespace

// Slot of a data kind in the range arrays: 0 to 2 are coordinates, 3 the selected data item, 4 the
// vector scalar, 5 to 7 the vector components, 8 the second scalar. Unknown kinds share slot 0,
// which keeps the index within the arrays.
int ScaleDataTypeIndex(int type) { return type >= 1 && type <= 8 ? type : 0; }

// Both texels hold the same colour, so the result does not depend on the texture coordinate.
int CreateSingleColorTexture(const double color[3]) {
  const uint8_t texels[6] = {ColorByte(color[0]), ColorByte(color[1]), ColorByte(color[2]),
                             ColorByte(color[0]), ColorByte(color[1]), ColorByte(color[2])};
  return MakeTexture1D(texels, 2);
}

void ContourScale::SetDefaults() {
  SetDefaultColors();
  for (int i = 0; i < 5; ++i) AssignColor(ToleranceColor, i, kDefaultTolerance[i]);
  for (int k = 0; k < 3; ++k) std::fill(std::begin(DetailColor[k]), std::end(DetailColor[k]), 0.0);
  NoValueColor[0] = NoValueColor[1] = NoValueColor[2] = 0.85;
  ColorCount = 20;
  HasVectorRangesFlg = false;
  HasExtraRangeFlg = false;
  HasDataItemsFlg = true;
  ContourType = 0;
  ReverseFlg = false;
  ScaleDataType = 3;
  std::fill(std::begin(DataMin), std::end(DataMin), 0.0);
  std::fill(std::begin(DataMax), std::end(DataMax), 0.0);
  // Equal limits count as an empty scale, so the next UpdateScale replaces them with the data
  // range.
  std::fill(std::begin(ScaleMin), std::end(ScaleMin), 0.0);
  std::fill(std::begin(ScaleMax), std::end(ScaleMax), 0.0);
  DataItems.clear();
  SelectValueIndex = 0;
  CurrentMin = -1.0;
  CurrentMax = 1.0;
  CurrentWidth = 1.0;
  ContourToleranceMin = 0.0;
  ContourToleranceMax = 0.0;
  std::fill(std::begin(LabelValues), std::end(LabelValues), 0.0);
  std::fill(std::begin(LabelPositions), std::end(LabelPositions), 0.0);
  LabelCount = 0;
  ContourBarValueMax = 20;
  FreeTextureSizeFlg = false;
  AutoScaleFlg = false;
  ScaleOverCutFlg = false;
  // The level colours were just zeroed; this flag makes the next UpdateScale fill them.
  ChangedFlg = true;
  UpdatePendingFlg = false;
  std::fill(std::begin(detailValues_), std::end(detailValues_), 0.0);
  std::fill(std::begin(FrequencyCounts), std::end(FrequencyCounts), 0);
  NoteDetailOrder();
}

void ContourScale::SetDefaultColors() {
  for (int i = 0; i < 20; ++i)
    if (AssignColor(BaseColor, i, kDefaultBase[i])) ChangedFlg = true;
}

void ContourScale::SetBaseColor(int index, const double color[3]) {
  if (index < 0 || index >= 20 || !color) return;
  if (AssignColor(BaseColor, index, color)) ChangedFlg = true;
}

void ContourScale::SetToleranceColor(int index, const double color[3]) {
  if (index < 0 || index >= 5 || !color) return;
  if (AssignColor(ToleranceColor, index, color)) ChangedFlg = true;
}

// At least 2 levels are kept because the colour ramp divides by count - 1. UpdateScale may still
// change the count: tolerance scales need an odd one, and automatic log scales work out their own.
void ContourScale::SetColorCount(int count) {
  const int clamped = std::clamp(count, 2, MaxColorCount);
  if (clamped != ColorCount) ChangedFlg = true;
  ColorCount = clamped;
}

// Types: 0 linear, 1 logarithmic, 2 symmetric about zero, 3 tolerance band, 4 boundaries set by
// hand. The value is not checked; an unknown type gets linear levels and the plain colour ramp.
void ContourScale::SetContourType(int type) {
  if (type != ContourType) ChangedFlg = true;
  ContourType = type;
}

// Upper limit for the number of label intervals, so there can be one more label than this. The
// minimum of 1 matters because label positions are divided by it.
void ContourScale::SetContourBarValueMax(int count) { ContourBarValueMax = std::clamp(count, 1, 50); }

// N levels need N + 1 boundaries, so 20 levels take 21 values. They must be finite and strictly
// rising; equal neighbours are refused.
bool ContourScale::CheckDetailValues(const std::vector<double>& values) const {
  const size_t n = static_cast<size_t>(ColorCount) + 1;
  if (ColorCount < 1 || ColorCount > MaxColorCount || values.size() != n) return false;
  for (size_t k = 0; k < n; ++k) {
    if (!std::isfinite(values[k])) return false;
    if (k > 0 && (values[k] < values[k - 1] || std::fabs(values[k] - values[k - 1]) < DBL_MIN)) return false;
  }
  return true;
}

// All or nothing: a refused list leaves the old boundaries in place. The values last through
// UpdateScale only for type 4 and while ChangedFlg is clear; otherwise ComputeLevelValues
// overwrites them.
bool ContourScale::SetDetailValues(const std::vector<double>& values) {
  if (!CheckDetailValues(values)) return false;
  std::copy(values.begin(), values.end(), detailValues_);
  NoteDetailOrder();
  return true;
}

// Index MaxColorCount is allowed, as it is the top boundary of a full scale. The value is not
// compared with its neighbours, so the order has to be noted again for SearchDetail.
void ContourScale::SetDetailValue(int index, double value) {
  if (index < 0 || index > MaxColorCount) return;
  detailValues_[index] = value;
  NoteDetailOrder();
}

// Kind 3 takes its range from the selected item, since slot 3 of DataMin and DataMax is only
// zeroed when the items are read.
void ContourScale::DataRangeOfCurrentKind(double& dmin, double& dmax) const {
  if (ScaleDataType == 3) {
    const ContourDataItem item = GetSelectedDataItem();
    dmin = item.Minimum;
    dmax = item.Maximum;
    return;
  }
  const int s = ScaleDataTypeIndex(ScaleDataType);
  dmin = DataMin[s];
  dmax = DataMax[s];
}

// log10 gives minus infinity for 0 and NaN for negative numbers, so the finite tests admit only
// positive limits. An empty range is refused too.
bool ContourScale::CanUseLogScale() const {
  double dmin = 0.0, dmax = 0.0;
  DataRangeOfCurrentKind(dmin, dmax);
  return std::fabs(dmax - dmin) >= DBL_MIN && std::isfinite(std::log10(dmin)) && std::isfinite(std::log10(dmax));
}

// The first item with the name wins; an unknown name selects item 0.
void ContourScale::SelectDataItem(const std::string& name) {
  SelectValueIndex = 0;
  for (size_t i = 0; i < DataItems.size(); ++i) {
    if (DataItems[i].Name == name) {
      SelectValueIndex = static_cast<int32_t>(i);
      return;
    }
  }
}

// A selection outside the list, as with an empty one, gives a placeholder with the empty range 0
// .. 0.
ContourDataItem ContourScale::GetSelectedDataItem() const {
  if (SelectValueIndex < 0 || static_cast<size_t>(SelectValueIndex) >= DataItems.size())
    return ContourDataItem{"Data", 0.0, 0.0};
  return DataItems[static_cast<size_t>(SelectValueIndex)];
}

bool ContourScale::HasDataItem(const std::string& name) const {
  for (const ContourDataItem& item : DataItems)
    if (item.Name == name) return true;
  return false;
}

std::string ContourScale::GetScaleDataLabel() const {
  switch (ScaleDataType) {
    case 0: return "X";
    case 1: return "Y";
    case 2: return "Z";
    case 3: return GetSelectedDataItem().Name;
    default: return std::string();
  }
}

// Falls back to the linear type when the data range has no usable logarithm, so it must run after
// the ranges are known and before log10 is taken of them.
void ContourScale::ApplyLogCheck() {
  if (ContourType == 1 && !CanUseLogScale()) {
    ContourType = 0;
    ChangedFlg = true;
  }
}

// Replaces the ranges by those of one model. Where the model has no data items the old list stays
// but HasDataItemsFlg is false, and UpdateScale then moves kind 3 to kind 2.
void ContourScale::SetDataRange(const GeometryModel& model) {
  HasVectorRangesFlg = HasExtraRangeFlg = HasDataItemsFlg = false;
  const double* box = model.Meshes.BoundingBox;
  for (int a = 0; a < 3; ++a) {
    // The box holds minimum and maximum in turn for each axis: x at 0 and 1, y at 2 and 3, z at 4
    // and 5.
    DataMin[a] = box[2 * a];
    DataMax[a] = box[2 * a + 1];
  }
  if (!model.Meshes.DataRanges.empty()) {
    DataItems.clear();
    DataMin[3] = DataMax[3] = 0.0;
    for (const auto& range : model.Meshes.DataRanges)
      DataItems.push_back(ContourDataItem{range.first, range.second.ValueMin, range.second.ValueMax});
    HasDataItemsFlg = true;
  }
  if (model.VectorRanges.Present) {
    for (int c = 0; c < 3; ++c) {
      DataMin[5 + c] = model.VectorRanges.Min[c];
      DataMax[5 + c] = model.VectorRanges.Max[c];
    }
    // The fourth vector range belongs to the scalar and goes to slot 4, ahead of the components in
    // slots 5 to 7.
    DataMin[4] = model.VectorRanges.Min[3];
    DataMax[4] = model.VectorRanges.Max[3];
    HasVectorRangesFlg = true;
  }
  if (model.ExtraRange.Present) {
    DataMin[8] = model.ExtraRange.Min;
    DataMax[8] = model.ExtraRange.Max;
    HasExtraRangeFlg = true;
  }
  ApplyLogCheck();
  ResetToleranceRange();
}

// Widens the ranges by another model and leaves the presence flags already set. Items are matched
// by name and new ones go to the end, so SelectValueIndex keeps pointing at the same item.
void ContourScale::ExtendDataRange(const GeometryModel& model) {
  const double* box = model.Meshes.BoundingBox;
  for (int a = 0; a < 3; ++a) {
    DataMin[a] = std::min(DataMin[a], box[2 * a]);
    DataMax[a] = std::max(DataMax[a], box[2 * a + 1]);
  }
  if (!model.Meshes.DataRanges.empty()) {
    DataMin[3] = DataMax[3] = 0.0;
    for (const auto& range : model.Meshes.DataRanges) {
      bool found = false;
      for (ContourDataItem& item : DataItems) {
        if (item.Name != range.first) continue;
        item.Minimum = std::min(item.Minimum, range.second.ValueMin);
        item.Maximum = std::max(item.Maximum, range.second.ValueMax);
        found = true;
        break;
      }
      if (!found) DataItems.push_back(ContourDataItem{range.first, range.second.ValueMin, range.second.ValueMax});
    }
    HasDataItemsFlg = true;
  }
  if (model.VectorRanges.Present) {
    for (int c = 0; c < 3; ++c) {
      DataMin[5 + c] = std::min(DataMin[5 + c], model.VectorRanges.Min[c]);
      DataMax[5 + c] = std::max(DataMax[5 + c], model.VectorRanges.Max[c]);
    }
    DataMin[4] = std::min(DataMin[4], model.VectorRanges.Min[3]);
    DataMax[4] = std::max(DataMax[4], model.VectorRanges.Max[3]);
    HasVectorRangesFlg = true;
  }
  if (model.ExtraRange.Present) {
    DataMin[8] = std::min(DataMin[8], model.ExtraRange.Min);
    DataMax[8] = std::max(DataMax[8], model.ExtraRange.Max);
    HasExtraRangeFlg = true;
  }
  ApplyLogCheck();
  ResetToleranceRange();
}

// Copies the limits only; boundaries and colours stay as they are until UpdateScale, which clears
// UpdatePendingFlg. Slot 3 is then overwritten with the range of the selected item, if there is
// one.
void ContourScale::ResetScaleToDataRange() {
  UpdatePendingFlg = true;
  std::copy(std::begin(DataMin), std::end(DataMin), ScaleMin);
  std::copy(std::begin(DataMax), std::end(DataMax), ScaleMax);
  if (SelectValueIndex >= 0 && static_cast<size_t>(SelectValueIndex) < DataItems.size()) {
    ScaleMin[3] = DataItems[static_cast<size_t>(SelectValueIndex)].Minimum;
    ScaleMax[3] = DataItems[static_cast<size_t>(SelectValueIndex)].Maximum;
  }
}

// Places the band over the middle tenth of the scale: limits 0 and 100 give 45 .. 55.
void ContourScale::ResetToleranceRange() {
  const int s = ScaleDataTypeIndex(ScaleDataType);
  const double w = ScaleMax[s] - ScaleMin[s];
  const double middle = ScaleMin[s] + w * 0.5;
  ContourToleranceMin = middle - 0.05 * w;
  ContourToleranceMax = middle + 0.05 * w;
}

void ContourScale::UpdateScale() {
  UpdatePendingFlg = false;
  // Has to come before the range is read, because it changes which slot and range are used.
  if (!HasDataItemsFlg && ScaleDataType == 3) ScaleDataType = 2;
  double dmin = 0.0, dmax = 0.0;
  DataRangeOfCurrentKind(dmin, dmax);
  ApplyLogCheck();
  const int s = ScaleDataTypeIndex(ScaleDataType);
  // References, so that the corrected limits are written back to the scale settings of this kind.
  double& smin = ScaleMin[s];
  double& smax = ScaleMax[s];
  if (ContourType == 2) {
    // The larger magnitude sets both ends, which keeps zero in the middle: automatic scaling of
    // data from -8 to 5 gives -8 .. 8. Without it the upper limit alone decides, unless it is
    // zero.
    double a = std::fabs(smax);
    if (a < DBL_MIN || AutoScaleFlg) a = std::max(std::fabs(dmin), std::fabs(dmax));
    smin = -a;
    smax = a;
  } else {
    if (ContourType == 1) {
      // A limit without a finite logarithm is replaced by the data limit, which ApplyLogCheck has
      // just found usable.
      if (!std::isfinite(std::log10(smin))) smin = dmin;
      if (!std::isfinite(std::log10(smax))) smax = dmax;
    }
    if (smin > smax || std::fabs(smin - smax) < DBL_MIN || AutoScaleFlg) {
      if (ContourType == 1 && AutoScaleFlg) {
        // Widens to whole decades: data from 3 to 450 gives 1 .. 1000.
        smin = std::pow(10.0, std::floor(std::log10(dmin)));
        smax = std::pow(10.0, std::ceil(std::log10(dmax)));
      } else {
        smin = dmin;
        smax = dmax;
      }
    }
    // A tolerance band that is empty, inverted or outside the limits is centred again; this needs
    // the final limits.
    if (ContourType == 3 &&
        (std::fabs(ContourToleranceMin - ContourToleranceMax) < DBL_MIN || ContourToleranceMin < smin ||
         ContourToleranceMax > smax || ContourToleranceMin > ContourToleranceMax))
      ResetToleranceRange();
  }
  CurrentMin = smin;
  CurrentMax = smax;
  CurrentWidth = smax - smin;
  // Levels come before colours: they may change ColorCount and raise ChangedFlg, and type 4 must
  // see the flag before BuildColorTable clears it.
  ComputeLevels();
  BuildColorTable();
}

// Chooses boundaries at round steps within each decade. For 1 .. 1000 and 20 colours, D = 3 and m
// = 6, the nearest step count is 10, and each decade gives 9 boundaries (1, 2 .. 9, then 10, 20 ..
// 90 and so on). With the closing 1000 that makes 28 boundaries and 27 levels, so ColorCount
// becomes 27.
void ContourScale::ComputeAutoLogLevels() {
  const int s = ScaleDataTypeIndex(ScaleDataType);
  const int M = ContourBarValueMax;
  const double lo = std::log10(ScaleMin[s]);
  const double span = std::log10(ScaleMax[s]) - lo;
  double D = span;
  // Very wide ranges merge decades: a span of 600 becomes D = 300, and h is then 2 decades per
  // step.
  while (D > 512.0) {
    D = std::floor(D * 0.5);
    if (!std::isfinite(D)) {
      D = 1.0;
      break;
    }
  }
  if (!std::isfinite(D) || D < 0.0) D = 1.0;
  // Colours available per decade. An empty range divides by zero here, and the infinite result
  // selects the single step below.
  const double m = std::floor(ColorCount / D);
  double c;
  if (!std::isfinite(m)) {
    c = 1.0;
  } else if (D < 1.5 && m < 10.0) {
    c = 10.0;
  } else {
    static const double kSteps[] = {1, 10, 20, 40, 50, 100, 200, 300, 400, 500};
    c = kSteps[0];
    for (double step : kSteps)
      if (std::fabs(step - m) < std::fabs(c - m)) c = step;
  }
  while (c * D > 512.0) {
    c = std::floor(c * 0.5);
    if (!std::isfinite(c)) {
      c = 1.0;
      break;
    }
  }
  if (c < 1.0) c = 1.0;
  // The small addition keeps a decade count that rounding left just below a whole number from
  // losing one.
  const int n = static_cast<int>(D + 0.001);
  const double h = D > 0.0 ? span / D : 0.0;
  const int k = static_cast<int>(c + 0.001);
  int count = 0;
  for (int i = 0; i < n && count < MaxColorCount; ++i) {
    const double a = std::pow(10.0, lo + i * h);
    const double b = std::pow(10.0, lo + (i + 1) * h);
    for (int j = 0; j < k && count < MaxColorCount; ++j) {
      const double v = a + j * 10.0 * a / c;
      // The start of the next decade is left to the next pass, so no boundary appears twice.
      if (!(v < b)) break;
      detailValues_[count++] = v;
    }
  }
  // Closes the top level. Both loops stop at MaxColorCount, which leaves room for this last entry.
  detailValues_[count++] = std::pow(10.0, lo + n * h);
  const int levels = std::clamp(count - 1, 2, MaxColorCount);
  // Too few boundaries (an empty range): the rest repeat the last one.
  for (int i = count; i <= levels; ++i) detailValues_[i] = detailValues_[count - 1];
  if (levels != ColorCount) ChangedFlg = true;
  ColorCount = levels;

  if (ColorCount >= M) {
    // One label a decade; more than 50 decades label every ceil(n/50)-th.
    const int stride = std::max(1, (n + 49) / 50);
    // Rounded up so that the top is labelled as well: 101 decades give stride 3 and last = 34, and
    // the final label is held at decade 101 instead of 102.
    const int last = n > 0 ? (n + stride - 1) / stride : 0;
    for (int j = 0; j <= last; ++j) {
      const int decade = std::min(j * stride, n);
      LabelValues[j] = std::pow(10.0, lo + decade * h);
      LabelPositions[j] = n > 0 ? static_cast<double>(decade) / n : 0.0;
    }
    LabelCount = last;
  } else {
    for (int j = 0; j <= ColorCount; ++j) {
      LabelValues[j] = detailValues_[j];
      LabelPositions[j] = static_cast<double>(j) / ColorCount;
    }
    LabelCount = ColorCount;
  }
}

// ComputeLevelValues returns from several places; noting the order here covers them all.
void ContourScale::ComputeLevels() {
  ComputeLevelValues();
  NoteDetailOrder();
}

// Length of the leading run of non-decreasing boundaries: 1, 2, 5, 4 gives 3. A NaN ends the run
// because comparisons with it are false, and a leading NaN gives 0.
void ContourScale::NoteDetailOrder() {
  int n = std::isnan(detailValues_[0]) ? 0 : 1;
  while (n > 0 && n <= MaxColorCount && detailValues_[n] >= detailValues_[n - 1]) ++n;
  orderedCount_ = n;
}

void ContourScale::ComputeLevelValues() {
  int N = ColorCount;
  const int M = ContourBarValueMax;
  const int s = ScaleDataTypeIndex(ScaleDataType);
  const double mn = CurrentMin, width = CurrentWidth;
  switch (ContourType) {
    case 1: {
      if (AutoScaleFlg) {
        ComputeAutoLogLevels();
        return;
      }
      const double lo = std::log10(ScaleMin[s]);
      const double span = std::log10(ScaleMax[s]) - lo;
      // Equal steps of the logarithm: 1 .. 10000 with 4 levels gives 1, 10, 100, 1000, 10000.
      for (int k = 0; k <= N; ++k) detailValues_[k] = std::pow(10.0, lo + k * span / N);
      // Labels are spaced on their own; with more levels than labels they need not fall on level
      // boundaries.
      const int L = std::min(N, M);
      for (int j = 0; j <= L; ++j) {
        LabelValues[j] = std::pow(10.0, lo + j * span / L);
        LabelPositions[j] = static_cast<double>(j) / L;
      }
      LabelCount = L;
      return;
    }
    case 3: {
      // An odd count of at least 3 leaves one middle level for the tolerance band, with equally
      // many levels on either side.
      if (N % 2 == 0) N -= 1;
      if (N < 3) N = 3;
      if (N != ColorCount) ChangedFlg = true;
      ColorCount = N;
      const double smin = ScaleMin[s], smax = ScaleMax[s];
      const int h = (N - 1) / 2;
      // Fills from both ends towards the band. Limits 0 .. 100, band 45 .. 55 and 5 levels give 0,
      // 22.5, 45, 55, 77.5, 100.
      for (int i = 0; i <= h; ++i) {
        const double f = static_cast<double>(i) / h;
        detailValues_[i] = smin + f * (ContourToleranceMin - smin);
        detailValues_[N - i] = smax - f * (smax - ContourToleranceMax);
      }
      // The label interval count must be odd too, so that both tolerance limits get a label; a
      // maximum of 20 is lowered to 19.
      int L;
      if (N < M)
        L = N;
      else
        L = M < 3 ? 3 : (M % 2 == 1 ? M : M - 1);
      const int g = (L - 1) / 2;
      for (int j = 0; j <= g; ++j) {
        const double f = static_cast<double>(j) / g;
        LabelValues[j] = smin + f * (ContourToleranceMin - smin);
        // The tolerance limits are labelled at 0.475 and 0.525 of the bar whatever their values,
        // so a narrow band keeps room for both labels.
        LabelPositions[j] = 0.475 * f;
        LabelValues[L - j] = smax - f * (smax - ContourToleranceMax);
        LabelPositions[L - j] = 1.0 - 0.475 * f;
      }
      LabelCount = L;
      return;
    }
    case 4: {
      // Boundaries set by hand are kept until a change of settings raises ChangedFlg; then they
      // are spread evenly again.
      if (ChangedFlg)
        for (int k = 0; k <= N; ++k) detailValues_[k] = mn + k * width / N;
      if (N < M) {
        for (int j = 0; j <= N; ++j) {
          LabelValues[j] = detailValues_[j];
          LabelPositions[j] = static_cast<double>(j) / N;
        }
        LabelCount = N;
      } else {
        for (int j = 0; j <= M; ++j) {
          // Labels show existing boundaries. With 30 levels and 20 label intervals, label 1 takes
          // boundary 1 (1.5 cut down) and label 2 boundary 3. The 0.0001 makes up for products
          // just below a whole number.
          const int index = std::clamp(static_cast<int>(static_cast<double>(N) * j / M + 0.0001), 0, N);
          LabelValues[j] = detailValues_[index];
          LabelPositions[j] = static_cast<double>(j) / M;
        }
        LabelCount = M;
      }
      return;
    }
    default: {
      for (int k = 0; k <= N; ++k) detailValues_[k] = mn + k * width / N;
      const int L = std::min(N, M);
      for (int j = 0; j <= L; ++j) {
        LabelValues[j] = mn + (static_cast<double>(j) / L) * width;
        LabelPositions[j] = static_cast<double>(j) / L;
      }
      LabelCount = L;
      return;
    }
  }
}

// Colours depend on type, count, direction and the base or tolerance colours, not on the limits,
// so a mere change of limits skips the work.
void ContourScale::BuildColorTable() {
  if (!ChangedFlg) return;
  ChangedFlg = false;
  const auto put = [this](int entry, const double c[3]) {
    for (int k = 0; k < 3; ++k) DetailColor[k][entry] = c[k];
  };
  if (ContourType == 3) {
    double T[5][3];
    for (int i = 0; i < 5; ++i)
      for (int k = 0; k < 3; ++k) T[ReverseFlg ? 4 - i : i][k] = ToleranceColor[k][i];
    const int N = ColorCount;
    const int h = (N - 1) / 2;
    for (int i = 0; i < h; ++i) {
      // With 3 levels each side has a single one, and h - 1 would be a zero divisor.
      const double f = h > 1 ? static_cast<double>(i) / (h - 1) : 0.0;
      double low[3], high[3];
      for (int k = 0; k < 3; ++k) {
        low[k] = T[0][k] + (T[1][k] - T[0][k]) * f;
        high[k] = T[4][k] + (T[3][k] - T[4][k]) * f;
      }
      put(i, low);
      put(N - 1 - i, high);
    }
    put(h, T[2]);
    return;
  }
  double B[20][3];
  for (int i = 0; i < 20; ++i)
    for (int k = 0; k < 3; ++k) B[ReverseFlg ? 19 - i : i][k] = BaseColor[k][i];
  // x is a position among the 20 base colours: 9.5 mixes entries 9 and 10 equally. From 19 on the
  // last colour is used directly, as there is no entry 20 to mix with.
  const auto ramp = [&B](double x, double out[3]) {
    const int k = static_cast<int>(x + 0.0001);
    for (int c = 0; c < 3; ++c) out[c] = k >= 19 ? B[19][c] : B[k][c] + (B[k + 1][c] - B[k][c]) * (x - k);
  };
  if (ContourType == 2) {
    // An even count gives both signs equally many colours.
    if (ColorCount % 2 == 1) ColorCount += 1;
    const int N = ColorCount;
    const int h = N / 2;
    // Colours mirror about the middle: with 4 levels the first base colour goes to entries 1 and
    // 2, the last to entries 0 and 3.
    for (int i = 0; i < h; ++i) {
      double c[3];
      ramp(h > 1 ? i * (19.0 / (h - 1)) : 0.0, c);
      put(h - 1 - i, c);
      put(std::min(h + i, N - 1), c);
    }
    return;
  }
  const int N = ColorCount;
  for (int i = 0; i < N; ++i) {
    double c[3];
    ramp(i * (19.0 / (N - 1)), c);
    put(i, c);
  }
}

// Guards the divisions by CurrentWidth; NormalisedValues does not check it, so its callers have
// to.
bool ContourScale::HasUsableWidth() const {
  return std::isfinite(CurrentMin) && std::isfinite(CurrentMax) && std::isfinite(CurrentWidth) &&
         CurrentWidth != 0.0;
}

// Finds the level whose lower boundary is the last one not above v, or -1 below the first. With
// boundaries 0, 10, 20, 30 the value 10 gives level 1 and 25 gives level 2. Binary search needs
// ordered boundaries; otherwise a scan finds the first greater one.
int ContourScale::SearchDetail(double v) const {
  const int N = ColorCount;
  int first = N;  // first k in 0 .. N-1 with detail k > v
  if (N <= orderedCount_) {
    first = static_cast<int>(std::upper_bound(detailValues_, detailValues_ + N, v) - detailValues_);
  } else {
    for (int k = 0; k < N; ++k) {
      if (detailValues_[k] > v) {
        first = k;
        break;
      }
    }
  }
  return first == N ? N - 1 : first - 1;
}

void ContourScale::NormalisedValues(const ModelData& model, const DataArray* current, bool perElement,
                                    std::vector<double>& out) const {
  const size_t count = perElement ? model.Elements.size() : static_cast<size_t>(std::max(model.PointCount(), 0));
  mirvex::ResizeLarge(out, count);
  // Each index writes only its own element, so the chunks do not depend on each other. Entries
  // without a value become 0, which ValueToColorIndex reports as below the range.
  mirvex::ParallelChunks(static_cast<int64_t>(count), 1 << 16, [&](int64_t first, int64_t last) {
    for (int64_t i = first; i < last; ++i) {
      double v = 0.0;
      out[static_cast<size_t>(i)] =
          GetPointScaleValue(static_cast<int>(i), model, current, v) ? (v - CurrentMin) / CurrentWidth : 0.0;
    }
  });
}

// Takes a fraction of the scale width and returns -1 below the range, N above it, else the level.
// The minimum itself gives -1 and the maximum N, so callers that want a colour must clamp.
int ContourScale::ValueToColorIndex(double t) const {
  if (std::isnan(t) || !HasUsableWidth()) return -1;
  if (t < DBL_MIN) return -1;
  const int N = ColorCount;
  if (t > 1.0) return N;
  if (ContourType == 1 || ContourType == 3 || ContourType == 4) {
    // The scale maximum itself counts as above, as in the standard type.
    if (t == 1.0) return N;
    // These types have uneven levels, so the fraction is turned back into a value and searched. On
    // a log scale 1 .. 10000 with 4 levels, 500 is only about 0.05 of the width but lies in level
    // 2.
    const int s = ScaleDataTypeIndex(ScaleDataType);
    const double v = ScaleMin[s] + (ScaleMax[s] - ScaleMin[s]) * t;
    if (std::isnan(v)) return -1;
    // Above the top boundary is above the range; the top level holds
    // everything from its lower boundary up to the top one.
    if (v > detailValues_[N]) return N;
    return SearchDetail(v);
  }
  const int k = static_cast<int>(N * t + 1e-100);
  return std::clamp(k, -1, N);
}

// Upper edge of level i as a fraction of the scale width, held within 0 .. 1. The top level ends
// at exactly 1, free of rounding.
double ContourScale::UpperLevelBoundary(int i) const {
  double b;
  if (i + 1 >= ColorCount)
    b = 1.0;
  else if (ContourType == 0)
    b = static_cast<double>(i + 1) / ColorCount;
  else
    b = (detailValues_[i + 1] - CurrentMin) / CurrentWidth;
  // The negated comparison also turns NaN, as from 0 / 0, into 0.
  if (!(b >= DBL_MIN)) b = 0.0;
  if (b > 1.0) b = 1.0;
  return b;
}

// Returns false and leaves value untouched when the point has no value of the current kind. Each
// array is checked for its own length, so one may be shorter than the point list.
bool ContourScale::GetPointScaleValue(int point, const ModelData& model, const DataArray* current,
                                      double& value) const {
  if (point < 0) return false;
  const size_t i = static_cast<size_t>(point);
  switch (ScaleDataType) {
    case 0:
    case 1:
    case 2:
      if (point >= model.PointCount()) return false;
      value = model.Points.Point(point)[ScaleDataType];
      return true;
    case 3:
      if (!current || point >= current->ValueCount) return false;
      value = current->GetValue(point);
      return true;
    case 4:
      if (!HasVectorBlock(current) || i >= current->PointVectorFlags.size() || !current->PointVectorFlags[i] ||
          i >= current->PointScalars.size())
        return false;
      value = current->PointScalars[i];
      return true;
    case 5:
    case 6:
    case 7:
      if (!HasVectorBlock(current) || i >= current->PointVectors.size() / 3 ||
          i >= current->PointVectorFlags.size() || !current->PointVectorFlags[i])
        return false;
      value = current->PointVectors[i * 3 + static_cast<size_t>(ScaleDataType - 5)];
      return true;
    case 8:
      if (!current || i >= current->SecondScalars.size()) return false;
      value = current->SecondScalars[i];
      return true;
    default:
      return false;
  }
}

bool ContourScale::LookupPointColor(int point, const CGeometry_Mesh& mesh, double color[3]) const {
  double v = 0.0;
  if (!GetPointScaleValue(point, mesh.Model, mesh.Model.GetCurrentDataArray(), v) || !std::isfinite(v) ||
      !HasUsableWidth()) {
    std::copy(NoValueColor, NoValueColor + 3, color);
    return false;
  }
  // Values outside the limits take the colour of the nearest end level; this also covers the
  // minimum and maximum, which come back as -1 and N.
  const int index = std::clamp(ValueToColorIndex((v - CurrentMin) / CurrentWidth), 0, ColorCount - 1);
  for (int k = 0; k < 3; ++k) color[k] = DetailColor[k][index];
  return true;
}

bool ContourScale::IsPointCut(int point, const CGeometry_Mesh& mesh) const {
  if (!ScaleOverCutFlg) return false;
  double v = 0.0;
  // With cutting on, a point without a value is cut as well.
  if (!GetPointScaleValue(point, mesh.Model, mesh.Model.GetCurrentDataArray(), v)) return true;
  const double t = (v - CurrentMin) / CurrentWidth;
  return t < -DBL_MIN || t > 1.0;
}

void ContourScale::ClearFrequencies() { std::fill(std::begin(FrequencyCounts), std::end(FrequencyCounts), 0); }

// Adds to the existing counts, so several models can be summed; call ClearFrequencies first for a
// fresh count.
void ContourScale::CountFrequencies(const GeometryModel& model) {
  if (!HasUsableWidth()) return;
  const int N = ColorCount;
  for (const CGeometry* entity : model.Meshes.Entities) {
    if (!entity || entity->Type != GeometryMesh) continue;
    const ModelData& data = entity->Model;
    const DataArray* current = data.GetCurrentDataArray();
    if (ScaleDataType == 3 && (!current || current->ValueCount == 0)) continue;
    if (ScaleDataType >= 4 && ScaleDataType <= 7 && !HasVectorBlock(current)) continue;
    if (ScaleDataType == 8 && (!current || current->SecondScalars.empty())) continue;
    const int n = data.PointCount();
    for (int i = 0; i < n; ++i) {
      double v = 0.0;
      if (!GetPointScaleValue(i, data, current, v)) continue;
      // Written as a negated range test so that NaN is skipped too.
      if (!(v >= CurrentMin - DBL_MIN && v <= CurrentMax + DBL_MIN)) continue;
      int k = ValueToColorIndex((v - CurrentMin) / CurrentWidth);
      // Values at the limits come back as -1 or N and are counted in the end levels, unless
      // ScaleOverCutFlg is set.
      if (k < 0 || k >= N) {
        if (ScaleOverCutFlg) continue;
        k = k < 0 ? 0 : N - 1;
      }
      ++FrequencyCounts[k];
    }
  }
}

// One texel per level. Gives -1 when free texture sizes are off, since the level count need not be
// a power of two. The table is stored by component and is interleaved to RGB here.
int ContourScale::CreateColorTexture() const {
  if (!FreeTextureSizeFlg || ColorCount > 8192 || ColorCount < 1) return -1;
  uint8_t texels[MaxColorCount * 3];
  for (int k = 0; k < ColorCount; ++k)
    for (int c = 0; c < 3; ++c) texels[k * 3 + c] = ColorByte(DetailColor[c][k]);
  return MakeTexture1D(texels, ColorCount);
}
