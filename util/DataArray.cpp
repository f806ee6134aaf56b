/*
 * Stores rows of doubles end to end and reduces each row to one value and one magnitude, chosen by
 * the array's kind. GetValue and GetMagnitude read a single row, while UpdateRange applies the
 * same row helpers to all rows in parallel and folds the results into the stored bounds. Rows that
 * the count claims but the storage lacks read as 0. Filling rows does not refresh the bounds, so
 * UpdateRange has to run after the values change.
 */
#include "DataArray.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "LargeVector.h"
#include "ValueRange.h"
#include "WorkerThreads.h"

bool DataArray::Allocate(int rows, int components, DataArrayKind kind) {
  ValueCount = 0;
  // The swap frees the old block before the new one is requested, so the two never take memory
  // together. ValueCount is set again only once the new values exist.
  std::vector<double>().swap(Values);
  if (rows <= 0 || components <= 0) return true;
  try {
    mirvex::AssignLarge(Values, static_cast<size_t>(rows) * static_cast<size_t>(components), 0.0);
  } catch (const std::exception&) {
    Values.clear();
    Values.shrink_to_fit();
    return false;
  }
  ValueCount = rows;
  Components = components;
  Kind = kind;
  return true;
}

void DataArray::SetRow(int row, const double* values) {
  if (row < 0 || row >= ValueCount || Components <= 0 || !values) return;
  const size_t start = static_cast<size_t>(row) * static_cast<size_t>(Components);
  // Values can be shorter than the row count implies: with 3 components and 27 values, row 9 would
  // need elements 27 to 29 and is skipped.
  if (start + static_cast<size_t>(Components) > Values.size()) return;
  std::copy(values, values + Components, Values.begin() + static_cast<std::ptrdiff_t>(start));
}

namespace {

// Component k of a row of n components; 0 for those the row does not have.
inline double Component(const double* row, int n, int k) { return k < n ? row[k] : 0.0; }

inline double Length3(const double* row, int n) {
  const double x = Component(row, n, 0), y = Component(row, n, 1), z = Component(row, n, 2);
  return std::sqrt(x * x + y * y + z * z);
}

// GetValue and GetMagnitude of a row of n > 0 components.
inline double RowValue(const double* row, int n, DataArrayKind kind) {
  if (n == 1) return row[0];
  switch (kind) {
    case kArrayVector: return Length3(row, n);
    case kArrayVectorValue: return Component(row, n, 3);
    case kArrayTwoValues: return Component(row, n, 1);
    case kArraySixValues: return Component(row, n, 5);
    // Kinds without a case of their own, such as a colour with its 4 components, give 0.
    default: return 0.0;
  }
}

inline double RowMagnitude(const double* row, int n, DataArrayKind kind) {
  switch (kind) {
    case kArrayVector:
    case kArrayVectorValue: return Length3(row, n);
    case kArrayTwoValues: return Component(row, n, 0);
    default: return 0.0;
  }
}

// The start of a row that exists, else nullptr.
const double* RowStart(const DataArray& a, int row) {
  if (a.ValueCount <= 0 || row < 0 || row >= a.ValueCount || a.Components <= 0) return nullptr;
  const size_t start = static_cast<size_t>(row) * static_cast<size_t>(a.Components);
  if (start + static_cast<size_t>(a.Components) > a.Values.size()) return nullptr;
  return a.Values.data() + start;
}

}  // namespace

double DataArray::GetValue(int row) const {
  const double* r = RowStart(*this, row);
  return r ? RowValue(r, Components, Kind) : 0.0;
}

double DataArray::GetMagnitude(int row) const {
  const double* r = RowStart(*this, row);
  return r ? RowMagnitude(r, Components, Kind) : 0.0;
}

void DataArray::UpdateRange() {
  ValueMin = ValueMax = MagnitudeMin = MagnitudeMax = 0.0;
  if (ValueCount <= 0) return;
  // Rows past the values read as 0, as GetValue gives them.
  const int64_t rows = ValueCount;
  // Only whole rows count: 10 values of 3 components hold 3 rows, and row 3 reads as 0, just as
  // RowStart refuses it.
  const int64_t held = Components > 0 ? static_cast<int64_t>(Values.size() / static_cast<size_t>(Components)) : 0;
  const bool magnitudes = Components != 1;
  const int n = Components;
  const DataArrayKind kind = Kind;
  const double* values = Values.data();
  constexpr int64_t kGrain = int64_t(1) << 16;
  const int64_t count = mirvex::ChunkCount(rows, kGrain);
  // Each part has two slots, its value range at 2t and its magnitude range at 2t + 1. Part 3
  // writes slots 6 and 7, so no two parts share a slot and no lock is needed.
  std::vector<mirvex::ValueRange> parts(static_cast<size_t>(2 * count));
  mirvex::ParallelParts(rows, count, [&](int64_t part, int64_t lo, int64_t hi) {
    mirvex::ValueRange value, magnitude;
    for (int64_t row = lo; row < hi; ++row) {
      const double* r = row < held ? values + row * n : nullptr;
      const double v = r ? RowValue(r, n, kind) : 0.0;
      value.Add(v);
      // For a vector of several components the value already is the length, so it serves as the
      // magnitude without a second square root.
      if (magnitudes) magnitude.Add(kind == kArrayVector ? v : r ? RowMagnitude(r, n, kind) : 0.0);
    }
    const size_t t = static_cast<size_t>(part);
    parts[2 * t] = value;
    parts[2 * t + 1] = magnitude;
  });
  // As the row loop: the first row's value starts both bounds, and a NaN
  // there stays.
  const auto fold = [&](int which, double first, double& low, double& high) {
    if (first != first) {
      low = high = first;
      return;
    }
    mirvex::ValueRange all;
    for (size_t t = 0; t < parts.size() / 2; ++t) all.Add(parts[2 * t + static_cast<size_t>(which)]);
    low = all.Low;
    high = all.High;
  };
  fold(0, GetValue(0), ValueMin, ValueMax);
  if (magnitudes) fold(1, Kind == kArrayVector ? GetValue(0) : GetMagnitude(0), MagnitudeMin, MagnitudeMax);
}
