// The line minimiser (Brent's method) and conjugate gradients.
#pragma once
#include <cstdint>

#include "numerics/optim/optim.h"

using LineFunction = double (*)(double step, void* data);

// Minimum of f on the interval between a and b (either order), found to the
// absolute tolerance tol; the minimiser goes to *minimiser. A missing value
// ranks below every valid one.
double LineMinimise(double* minimiser, double a, double b, LineFunction f, double tol, void* data);

// What LineSearchObjective needs: x = saved - step * direction, admitted
// into the model's region when there is an admit callback.
struct LineSearchData {
  OptObjectiveFn objective = nullptr;
  const double* saved = nullptr;
  double* x = nullptr;
  const double* direction = nullptr;
  void* user = nullptr;
  int32_t n = 0;
  int32_t* function_calls = nullptr;
  OptAdmitFn admit = nullptr;
  void* admit_user = nullptr;
};
// Sets x and returns the objective there, counting one function call.
double LineSearchObjective(double step, void* data);
LineSearchData MakeLineSearchData(NonlinOptContext* context);

// Polak-Ribiere conjugate gradients; needs the objective, the gradient
// callback and the hill-climbing block. Stops with status 1 when a line
// search moves the coefficients by no more than the convergence criterion,
// else after the iteration limit.
void ConjugateGradientRun(NonlinOptContext* context, void* user);
