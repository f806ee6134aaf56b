#pragma once
// One named array of per-point (or per-element) values of a model, and the
// table of such arrays that a model holds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct DataArray {
  int32_t ValueCount = 0;  // rows; 0 = empty
  // 0 one value, 1 vector (3), 2 vector and value (4), 3 two values, 4 six
  // values, 5 one value per element, 6 colour (4 components in 0..1)
  int32_t Kind = 0;
  int32_t Components = 0;      // values per row
  std::vector<double> Values;  // ValueCount x Components, row after row
  double ValueMin = 0.0;
  double ValueMax = 0.0;
  double MagnitudeMin = 0.0;
  double MagnitudeMax = 0.0;
  std::string Name;  // empty: unnamed ("Data" stands in where a name is needed)

  // Per-point vector block read by the contour scale (scale data types 4 to 7).
  std::vector<double> PointVectors;      // 3 per point
  std::vector<uint8_t> PointVectorFlags;  // 1 where the point has a vector
  std::vector<double> PointScalars;      // 1 per point
  // Second per-point scalar (scale data type 8).
  std::vector<double> SecondScalars;

  // Zeroed rows x components values. rows <= 0 or components <= 0 leave the
  // array empty and succeed; false (value count 0) when memory can't be had.
  bool Allocate(int rows, int components, int kind);
  // Copies Components doubles into the row; a row outside the array is ignored.
  void SetRow(int row, const double* values);
  // The value the contour scale colours: the single value, or by kind the
  // vector length (1), the fourth (2), second (3) or sixth (4) component.
  double GetValue(int row) const;
  // Vector length for kinds 1 and 2, the first value for kind 3, else 0.
  double GetMagnitude(int row) const;
  // Recomputes the value range and, for several components, the magnitude range.
  void UpdateRange();
};

// A model's data arrays.
struct DataArrayTable {
  std::vector<DataArray> Items;

  int32_t Count() const { return static_cast<int32_t>(Items.size()); }
  // The array at an index, or none outside [0, count).
  DataArray* GetAt(int index) { return index >= 0 && index < Count() ? &Items[static_cast<size_t>(index)] : nullptr; }
  const DataArray* GetAt(int index) const {
    return index >= 0 && index < Count() ? &Items[static_cast<size_t>(index)] : nullptr;
  }
};
