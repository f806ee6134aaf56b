#include "DataArray.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "LargeVector.h"

namespace {

// Rows are read into a fixed block of at most this many components; the
// components an array does not have read as 0.
constexpr int kMaxRowComponents = 9;

}  // namespace

bool DataArray::Allocate(int rows, int components, DataArrayKind kind) {
  ValueCount = 0;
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
  if (start + static_cast<size_t>(Components) > Values.size()) return;
  std::copy(values, values + Components, Values.begin() + static_cast<std::ptrdiff_t>(start));
}

namespace {

// Copies the row's components (at most kMaxRowComponents) into c; false when
// the row does not exist.
bool ReadRow(const DataArray& a, int row, double c[kMaxRowComponents]) {
  std::fill(c, c + kMaxRowComponents, 0.0);
  if (a.ValueCount <= 0 || row < 0 || row >= a.ValueCount || a.Components <= 0) return false;
  const size_t start = static_cast<size_t>(row) * static_cast<size_t>(a.Components);
  if (start + static_cast<size_t>(a.Components) > a.Values.size()) return false;
  const int n = std::min(a.Components, kMaxRowComponents);
  std::copy(a.Values.begin() + static_cast<std::ptrdiff_t>(start),
            a.Values.begin() + static_cast<std::ptrdiff_t>(start) + n, c);
  return true;
}

}  // namespace

double DataArray::GetValue(int row) const {
  double c[kMaxRowComponents];
  if (!ReadRow(*this, row, c)) return 0.0;
  if (Components == 1) return c[0];
  switch (Kind) {
    case kArrayVector: return std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    case kArrayVectorValue: return c[3];
    case kArrayTwoValues: return c[1];
    case kArraySixValues: return c[5];
    default: return 0.0;
  }
}

double DataArray::GetMagnitude(int row) const {
  double c[kMaxRowComponents];
  if (!ReadRow(*this, row, c)) return 0.0;
  switch (Kind) {
    case kArrayVector:
    case kArrayVectorValue: return std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    case kArrayTwoValues: return c[0];
    default: return 0.0;
  }
}

void DataArray::UpdateRange() {
  ValueMin = ValueMax = MagnitudeMin = MagnitudeMax = 0.0;
  for (int row = 0; row < ValueCount; ++row) {
    const double v = GetValue(row);
    if (row == 0) {
      ValueMin = ValueMax = v;
    } else {
      ValueMin = std::min(ValueMin, v);
      ValueMax = std::max(ValueMax, v);
    }
    if (Components != 1) {
      const double m = Kind == kArrayVector ? v : GetMagnitude(row);
      if (row == 0) {
        MagnitudeMin = MagnitudeMax = m;
      } else {
        MagnitudeMin = std::min(MagnitudeMin, m);
        MagnitudeMax = std::max(MagnitudeMax, m);
      }
    }
  }
}
