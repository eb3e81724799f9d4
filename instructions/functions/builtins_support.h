// Argument and result cells shared by the built-in function handlers.
#pragma once
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "core/base/complex.h"
#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/lang/evaluator.h"
#include "core/lang/exprhost.h"
#include "core/lang/exprtypes.h"

namespace builtins {
inline const double kNA = MissingValue;

// Argument k (from 0) of a call with n arguments.
inline EvalCell& Arg(int k, int n) { return EvalCellAt(k - (n - 1)); }
inline bool Valid(double x) { return IsValidValue(x); }

// Leaves the value in the first argument's cell (or a new cell for n = 0).
inline EvalCell& Result(int n, int type) {
  EvalCell* c;
  if (n == 0) {
    c = &EvalPushCell();
  } else {
    EvalPopCells(n - 1);
    c = &EvalCellAt(0);
  }
  c->type = type;
  return *c;
}
// An array operand seen as a matrix: logical rows and columns, elements from
// 1; INTEGER elements read as REAL.
struct Mat {
  void* a = nullptr;
  HostArrayInfo info;
  int rows = 0, cols = 0;
  explicit Mat(const EvalCell& c) : a(c.p) {
    HostCheckArrayDimensioned(a);
    HostArrayGet(a, &info);
    rows = info.rows;
    cols = info.shape == et::kAggVector ? 1 : info.shape == et::kAggSymmetric ? info.rows : info.columns;
    if (info.transposed) std::swap(rows, cols);
  }
  int64_t count() const { return static_cast<int64_t>(rows) * cols; }
  double At(int i, int j) const {
    const void* p = HostArrayElement(a, i, j);
    if (!p) return kNA;
    if ((info.element_type & 0xFFF) == et::kInteger) return *static_cast<const int32_t*>(p);
    double d;
    std::memcpy(&d, p, sizeof d);
    return d;
  }
  // Element k (from 0) in column-major order.
  double Flat(int64_t k) const { return At(static_cast<int>(k % rows) + 1, static_cast<int>(k / rows) + 1); }
  Complex CAt(int i, int j) const {
    Complex z{0, 0};
    if (const void* p = HostArrayElement(a, i, j)) std::memcpy(&z, p, sizeof z);
    return z;
  }
  std::vector<double> Values() const {
    std::vector<double> v(static_cast<size_t>(count()));
    for (int64_t k = 0; k < count(); ++k) v[k] = Flat(k);
    return v;
  }
  // The lower triangle of the (square) matrix, packed row by row.
  std::vector<double> Packed() const {
    std::vector<double> p(static_cast<size_t>(int64_t(rows) * (rows + 1) / 2));
    for (int i = 1; i <= rows; ++i)
      for (int j = 1; j <= i; ++j) p[int64_t(i - 1) * i / 2 + (j - 1)] = At(i, j);
    return p;
  }
  bool IsSymmetricForm() const { return info.shape == et::kAggSymmetric; }
};
}  // namespace builtins
