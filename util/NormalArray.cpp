/*
 * Manages the storage of the normals, sizing both arrays together so that the length of Flags
 * bounds every access to Vectors.
 */
#include "NormalArray.h"

#include <exception>

#include "LargeVector.h"

bool NormalArray::Allocate(int32_t n) {
  Clear();
  if (n <= 0) return true;
  try {
    mirvex::AssignLarge(Vectors, static_cast<size_t>(n) * 3, 0.0);
    mirvex::AssignLarge(Flags, static_cast<size_t>(n), uint8_t{0});
  } catch (const std::exception&) {
    // Either array may have failed, so both are dropped to keep their lengths matched.
    Clear();
    return false;
  }
  return true;
}

bool NormalArray::Resize(int32_t n) {
  if (n <= 0) {
    Clear();
    return true;
  }
  try {
    mirvex::SizeLarge(Vectors, static_cast<size_t>(n) * 3);
    // Cleared flags hide unset or stale vectors from Get.
    mirvex::AssignLarge(Flags, static_cast<size_t>(n), uint8_t{0});
  } catch (const std::exception&) {
    Clear();
    return false;
  }
  return true;
}

void NormalArray::Clear() {
  // Swapping with an empty temporary releases the memory, which clear() would keep.
  decltype(Vectors)().swap(Vectors);
  std::vector<uint8_t>().swap(Flags);
}

void NormalArray::Set(int32_t index, const double vector[3]) {
  if (index < 0 || index >= Count()) return;
  double* v = &Vectors[static_cast<size_t>(index) * 3];
  v[0] = vector[0];
  v[1] = vector[1];
  v[2] = vector[2];
  Flags[static_cast<size_t>(index)] = 1;
}
