#pragma once
// One named array of per-point (or per-element) values of a model, and the
// table of such arrays that a model holds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What a row of a data array holds. Stored documents hold these numbers, so
// the values never change.
enum DataArrayKind : int32_t {
  kArrayValue = 0,         // one value
  kArrayVector = 1,        // a vector (3 components)
  kArrayVectorValue = 2,   // a vector and a value (4)
  kArrayTwoValues = 3,     // two values
  kArraySixValues = 4,     // six values
  kArrayElementValue = 5,  // one value per element
  kArrayColour = 6,        // a colour (4 components in 0..1)
};

struct DataArray {
  int32_t ValueCount = 0;  // rows; 0 = empty
  DataArrayKind Kind = kArrayValue;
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
  bool Allocate(int rows, int components, DataArrayKind kind);
  // Copies Components doubles into the row; a row outside the array is ignored.
  void SetRow(int row, const double* values);
  // The value the contour scale colours: the single value, or by kind the
  // vector's length, the value after the vector, the second or the sixth
  // value.
  double GetValue(int row) const;
  // The vector's length for the vector kinds, the first of two values, else 0.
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
