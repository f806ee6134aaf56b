#include "ExactPredicates.h"

#include <cstddef>

namespace exact_predicates {
namespace {

// An expansion is a sum of doubles, ordered by increasing magnitude, no two
// of which overlap; its sign is that of its last (largest) component. Zero
// components are dropped, so an exact value of one double stays one long.
// Every product and sum below is exact under round-to-nearest.

inline void TwoSum(double a, double b, double& x, double& y) {
  x = a + b;
  const double bv = x - a;
  const double av = x - bv;
  y = (a - av) + (b - bv);
}

// a = hi + lo with each half fitting in 26 bits of mantissa.
inline void Split(double a, double& hi, double& lo) {
  const double c = 134217729.0 * a;  // 2^27 + 1
  const double big = c - a;
  hi = c - big;
  lo = a - hi;
}

inline void TwoProduct(double a, double b, double& x, double& y) {
  x = a * b;
  double ahi, alo, bhi, blo;
  Split(a, ahi, alo);
  Split(b, bhi, blo);
  const double e1 = x - ahi * bhi;
  const double e2 = e1 - alo * bhi;
  const double e3 = e2 - ahi * blo;
  y = alo * blo - e3;
}

// h = e + f; h must not overlap e or f. Returns the length of h (at most
// en + fn).
size_t Sum(const double* e, size_t en, const double* f, size_t fn, double* h) {
  const size_t m = en + fn;
  if (m == 0) return 0;
  size_t i = 0, j = 0, hn = 0;
  // The next component of e and f merged by increasing magnitude.
  const auto next = [&]() { return j >= fn || (i < en && std::fabs(e[i]) < std::fabs(f[j])) ? e[i++] : f[j++]; };
  double q = next();
  for (size_t k = 1; k < m; ++k) {
    double sum, tail;
    TwoSum(q, next(), sum, tail);
    if (tail != 0.0) h[hn++] = tail;
    q = sum;
  }
  if (q != 0.0 || hn == 0) h[hn++] = q;
  return hn;
}

// h = e * b; at most 2 en long.
size_t Scale(const double* e, size_t en, double b, double* h) {
  if (en == 0) return 0;
  size_t hn = 0;
  double q, tail;
  TwoProduct(e[0], b, q, tail);
  if (tail != 0.0) h[hn++] = tail;
  for (size_t i = 1; i < en; ++i) {
    double high, low, sum;
    TwoProduct(e[i], b, high, low);
    TwoSum(q, low, sum, tail);
    if (tail != 0.0) h[hn++] = tail;
    TwoSum(high, sum, q, tail);
    if (tail != 0.0) h[hn++] = tail;
  }
  if (q != 0.0 || hn == 0) h[hn++] = q;
  return hn;
}

// h = e * f, at most 2 en fn long; `scratch` holds as many doubles as h plus
// 2 en.
size_t Product(const double* e, size_t en, const double* f, size_t fn, double* h, double* scratch) {
  double* term = scratch;
  double* acc = scratch + 2 * en;
  size_t hn = 0;
  for (size_t j = 0; j < fn; ++j) {
    const size_t tn = Scale(e, en, f[j], term);
    for (size_t k = 0; k < hn; ++k) acc[k] = h[k];
    hn = Sum(acc, hn, term, tn, h);
  }
  return hn;
}

struct Two {
  double c[2];
  size_t n = 0;
};

// a - b exactly.
Two Difference(double a, double b) {
  Two d;
  double x, y;
  TwoSum(a, -b, x, y);
  if (y != 0.0) d.c[d.n++] = y;
  if (x != 0.0 || d.n == 0) d.c[d.n++] = x;
  return d;
}

double Top(const double* e, size_t n) { return n == 0 ? 0.0 : e[n - 1]; }

// p q - r s into out (at most 16 long).
size_t CrossTerm(const Two& p, const Two& q, const Two& r, const Two& s, double* out) {
  double pq[8], rs[8], scratch[12];
  const size_t pqn = Product(p.c, p.n, q.c, q.n, pq, scratch);
  const size_t rsn = Product(r.c, r.n, s.c, s.n, rs, scratch);
  for (size_t k = 0; k < rsn; ++k) rs[k] = -rs[k];
  return Sum(pq, pqn, rs, rsn, out);
}

}  // namespace

double Orient2DExact(const double a[2], const double b[2], const double c[2]) {
  double det[16];
  const size_t n = CrossTerm(Difference(a[0], c[0]), Difference(b[1], c[1]), Difference(a[1], c[1]),
                             Difference(b[0], c[0]), det);
  return Top(det, n);
}

double InCircleExact(const double a[2], const double b[2], const double c[2], const double d[2]) {
  const Two x[3] = {Difference(a[0], d[0]), Difference(b[0], d[0]), Difference(c[0], d[0])};
  const Two y[3] = {Difference(a[1], d[1]), Difference(b[1], d[1]), Difference(c[1], d[1])};
  double det[1536], sum[1536];
  size_t detn = 0;
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3, k = (i + 2) % 3;
    // (x_i^2 + y_i^2) (x_j y_k - x_k y_j)
    double xx[8], yy[8], lift[16], cross[16], term[512], scratch[544];
    const size_t xxn = Product(x[i].c, x[i].n, x[i].c, x[i].n, xx, scratch);
    const size_t yyn = Product(y[i].c, y[i].n, y[i].c, y[i].n, yy, scratch);
    const size_t liftn = Sum(xx, xxn, yy, yyn, lift);
    const size_t crossn = CrossTerm(x[j], y[k], x[k], y[j], cross);
    const size_t termn = Product(lift, liftn, cross, crossn, term, scratch);
    const size_t sumn = Sum(det, detn, term, termn, sum);
    for (size_t m = 0; m < sumn; ++m) det[m] = sum[m];
    detn = sumn;
  }
  return Top(det, detn);
}

}  // namespace exact_predicates
