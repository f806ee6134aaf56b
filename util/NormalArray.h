#pragma once
// Unit normals of the points or elements of a mesh: one vector and one
// has-value flag per item. A vector whose flag is 0 carries no meaning.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "LargeVector.h"

struct NormalArray {
  std::vector<double, mirvex::NoFillAllocator<double>> Vectors;  // Count() x 3
  std::vector<uint8_t> Flags;  // 1 where the vector is present

  int32_t Count() const { return static_cast<int32_t>(Flags.size()); }
  // Frees the old arrays; n <= 0 leaves the array empty and succeeds; else n
  // zero vectors with cleared flags. False (array empty) when memory fails.
  bool Allocate(int32_t n);
  // As Allocate, but the vectors are left unset: for a pass that writes
  // every vector. Blocks big enough are kept: a pass over the same items
  // again takes no new page faults.
  bool Resize(int32_t n);
  void Clear();
  // Stores the vector and sets its flag; an index outside [0, count) is ignored.
  void Set(int32_t index, const double vector[3]);
  // False outside [0, count) or when the flag is 0; else the stored vector.
  bool Get(int32_t index, double vector[3]) const {
    if (index < 0 || index >= Count() || Flags[static_cast<size_t>(index)] == 0) return false;
    const double* v = &Vectors[static_cast<size_t>(index) * 3];
    vector[0] = v[0];
    vector[1] = v[1];
    vector[2] = v[2];
    return true;
  }
  // Clears the flag of one item (outside the range: nothing).
  void Withdraw(int32_t index) {
    if (index >= 0 && index < Count()) Flags[static_cast<size_t>(index)] = 0;
  }
};
