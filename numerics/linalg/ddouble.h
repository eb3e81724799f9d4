// Double-double arithmetic: a value is hi + lo with |lo| <= ulp(hi)/2, about
// 32 significant digits. Products are made exact with fused multiply-adds.
#pragma once
#include <cmath>

struct DDouble {
  double hi = 0.0;
  double lo = 0.0;
  double Value() const { return hi + lo; }
};

// s + e = a + b exactly.
inline DDouble DdTwoSum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}
// Needs |a| >= |b| (or a = 0).
inline DDouble DdFastTwoSum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}
// p + e = a * b exactly.
inline DDouble DdTwoProd(double a, double b) {
  const double p = a * b;
  return {p, std::fma(a, b, -p)};
}

inline DDouble DdAdd(DDouble a, DDouble b) {
  DDouble s = DdTwoSum(a.hi, b.hi);
  const DDouble t = DdTwoSum(a.lo, b.lo);
  s.lo += t.hi;
  s = DdFastTwoSum(s.hi, s.lo);
  s.lo += t.lo;
  return DdFastTwoSum(s.hi, s.lo);
}
inline DDouble DdNeg(DDouble a) { return {-a.hi, -a.lo}; }
inline DDouble DdSub(DDouble a, DDouble b) { return DdAdd(a, DdNeg(b)); }
inline DDouble DdMul(DDouble a, DDouble b) {
  DDouble p = DdTwoProd(a.hi, b.hi);
  p.lo += a.hi * b.lo + a.lo * b.hi;
  return DdFastTwoSum(p.hi, p.lo);
}
inline DDouble DdMul(DDouble a, double b) {
  DDouble p = DdTwoProd(a.hi, b);
  p.lo += a.lo * b;
  return DdFastTwoSum(p.hi, p.lo);
}
inline DDouble DdDiv(DDouble a, DDouble b) {
  const double q1 = a.hi / b.hi;
  DDouble r = DdSub(a, DdMul(b, q1));
  const double q2 = r.hi / b.hi;
  r = DdSub(r, DdMul(b, q2));
  const double q3 = r.hi / b.hi;
  DDouble q = DdFastTwoSum(q1, q2);
  return DdAdd(q, DDouble{q3, 0.0});
}
inline DDouble DdSqrt(DDouble a) {
  if (a.hi <= 0.0) return {0.0, 0.0};
  const double x = std::sqrt(a.hi);
  const DDouble r = DdSub(a, DdTwoProd(x, x));
  return DdFastTwoSum(x, r.hi / (2.0 * x));
}
