#pragma once
// The colour scale of one contour legend: turns a point's coordinate or data
// value into a colour level and colour. It keeps per kind of scale data the
// data range of the bound data sets and the scale range in use, derives the
// level boundaries, the colour table and the value labels of the legend bar
// for five contour types (standard, logarithm, absolute value, tolerance,
// numerical input) and counts points per level for the frequency graph.
#include <cstdint>
#include <string>
#include <vector>

class CGeometry_Mesh;
class GeometryModel;
class ModelData;
struct DataArray;

// One named data quantity of the bound data sets.
struct ContourDataItem {
  std::string Name;
  double Minimum = 0.0;
  double Maximum = 0.0;
};

// Range slot of a scale data type: 1 .. 8 to themselves, others to 0.
int ScaleDataTypeIndex(int type);

// A new two-texel 1-D texture of one colour; -1 when it cannot be made.
int CreateSingleColorTexture(const double color[3]);

class ContourScale {
 public:
  static constexpr int MaxColorCount = 512;
  static constexpr int MaxLabels = 51;
  static constexpr int RangeSlots = 9;

  ContourScale() { SetDefaults(); }

  void SetDefaults();
  void SetDefaultColors();
  void SetBaseColor(int index, const double color[3]);
  void SetToleranceColor(int index, const double color[3]);
  void SetColorCount(int count);
  void SetContourType(int type);
  void SetContourBarValueMax(int count);
  // True for ColorCount + 1 finite values, each above the one before by at
  // least the smallest normal double.
  bool CheckDetailValues(const std::vector<double>& values) const;
  // Takes values that pass CheckDetailValues; false, nothing changed,
  // otherwise.
  bool SetDetailValues(const std::vector<double>& values);
  // One boundary as stored from a settings file; an index outside 0 .. 512
  // is ignored.
  void SetDetailValue(int index, double value);
  const double* GetDetailValues() const { return detailValues_; }

  bool CanUseLogScale() const;
  void SelectDataItem(const std::string& name);
  ContourDataItem GetSelectedDataItem() const;
  bool HasDataItem(const std::string& name) const;
  std::string GetScaleDataLabel() const;

  // Take (Set) or widen (Extend) the data ranges from one data set's model.
  void SetDataRange(const GeometryModel& model);
  void ExtendDataRange(const GeometryModel& model);
  // Scale ranges := the data ranges; the next UpdateScale is pending.
  void ResetScaleToDataRange();
  void ResetToleranceRange();
  // Scale range, levels, labels and colour table after a change.
  void UpdateScale();

  // The scale value of one point; false when it has none.
  bool GetPointScaleValue(int point, const ModelData& model, const DataArray* current, double& value) const;
  // Normalised values (value - current minimum) / current width of every
  // point, or with `perElement` of every element (its value by element
  // index); 0 where there is no value.
  void NormalisedValues(const ModelData& model, const DataArray* current, bool perElement,
                        std::vector<double>& out) const;
  // Colour level of a normalised value: -1 below the range (and for a value
  // that is not a number or a scale without a finite, non-zero width),
  // ColorCount above it.
  int ValueToColorIndex(double t) const;
  // Upper boundary of level i as a normalised value within 0 .. 1 (1 for the
  // top level; a boundary below DBL_MIN is 0).
  double UpperLevelBoundary(int i) const;
  // The colour of one point of a mesh entity; the no-value colour and false
  // when it has no value or the scale has no usable width.
  bool LookupPointColor(int point, const CGeometry_Mesh& mesh, double color[3]) const;
  bool IsPointCut(int point, const CGeometry_Mesh& mesh) const;
  // Adds the points of every mesh entity of the model to the counts.
  void CountFrequencies(const GeometryModel& model);
  void ClearFrequencies();

  // A new 1-D texture of the colour table; -1 when not possible. The caller
  // owns the name. Needs the OpenGL context current.
  int CreateColorTexture() const;
  void BuildColorTable();
  void ComputeLevels();

  // Zero here; the constructor gives every field its default (SetDefaults).
  double BaseColor[3][20] = {};  // [component][index]
  double ToleranceColor[3][5] = {};
  double DetailColor[3][MaxColorCount] = {};  // the colour table
  double NoValueColor[3] = {};
  int32_t ColorCount = 0;
  bool HasVectorRangesFlg = false;
  bool HasExtraRangeFlg = false;
  bool HasDataItemsFlg = false;
  int32_t ContourType = 0;  // 0 standard, 1 logarithm, 2 absolute, 3 tolerance, 4 numerical input
  bool ReverseFlg = false;
  int32_t ScaleDataType = 0;
  double DataMin[RangeSlots] = {};
  double DataMax[RangeSlots] = {};
  double ScaleMin[RangeSlots] = {};
  double ScaleMax[RangeSlots] = {};
  std::vector<ContourDataItem> DataItems;
  int32_t SelectValueIndex = 0;
  double CurrentMin = 0;
  double CurrentMax = 0;
  double CurrentWidth = 0;
  double ContourToleranceMin = 0;
  double ContourToleranceMax = 0;
  double LabelValues[MaxLabels] = {};
  double LabelPositions[MaxLabels] = {};
  int32_t LabelCount = 0;
  int32_t ContourBarValueMax = 0;
  bool FreeTextureSizeFlg = false;
  bool AutoScaleFlg = false;
  bool ScaleOverCutFlg = false;
  bool ChangedFlg = false;
  // The ranges were reset from the data and neither UpdateScale nor a
  // document or settings file stating the type or range came since: that
  // update may still change what a file would store.
  bool UpdatePendingFlg = false;
  int32_t FrequencyCounts[MaxColorCount] = {};

 private:
  void DataRangeOfCurrentKind(double& dmin, double& dmax) const;
  void ApplyLogCheck();
  void ComputeAutoLogLevels();
  // ComputeLevels without NoteDetailOrder.
  void ComputeLevelValues();
  bool HasUsableWidth() const;
  int SearchDetail(double v) const;
  // Sets orderedCount_ from the detail values: called by every change of them.
  void NoteDetailOrder();

  double detailValues_[MaxColorCount + 1] = {};
  // The longest run of detail values from the first that is non-decreasing
  // and free of NaN: a search of the first n values may be binary when n is
  // at most this. Read only, so the parallel fills may share the scale.
  int orderedCount_ = MaxColorCount + 1;
};
