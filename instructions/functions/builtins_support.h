// Argument and result cells shared by the built-in function handlers.
#pragma once
#include "core/lang/evaluator.h"
#include "core/base/missing.h"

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
}  // namespace builtins
