#pragma once
// Checks that every triangle of a mesh faces away from a point inside it
// (counter-clockwise seen from outside).
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

inline void ExpectOutward(const std::vector<double>& v, const std::vector<int32_t>& t, const double inside[3],
                          const char* what) {
  for (size_t i = 0; i + 2 < t.size(); i += 3) {
    const double* a = &v[static_cast<size_t>(t[i]) * 3];
    const double* b = &v[static_cast<size_t>(t[i + 1]) * 3];
    const double* c = &v[static_cast<size_t>(t[i + 2]) * 3];
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    double out = 0.0;
    for (int k = 0; k < 3; ++k) out += n[k] * ((a[k] + b[k] + c[k]) / 3.0 - inside[k]);
    EXPECT_GT(out, 0.0) << what << " triangle " << i / 3;
  }
}
