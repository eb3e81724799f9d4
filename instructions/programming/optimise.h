// Parameter sets and optimisation: NONLIN, NLPAR, FIND, GROUP, LIST and DDD,
// and the %PARMSPEEK and %PARMSPOKE functions.
//
// FIND reports through the standard estimation output, which the estimators
// own: they install a reporter that prints a FindReport and publishes it.
#pragma once
#include <cstdint>

struct NonlinOptContext;

struct FindReport {
  const char* title = nullptr;
  const char* method = nullptr;      // "Simplex", "Genetic", "BFGS" or "Evaluation"
  bool print = true;
  bool show_convergence = false;     // the convergence lines of the main pass
  bool root_not_found = false;
  bool standard_errors = false;      // in the coefficient table
  bool print_covariance = false;
  double function_value = 0;
  const NonlinOptContext* context = nullptr;  // the main pass
  int32_t n = 0;
  const double* coefficients = nullptr;
  const char* labels = nullptr;      // n labels of 33 bytes
  const double* covariance = nullptr;  // packed inverse Hessian (BFGS), else null
};
using FindReporter = void (*)(const FindReport& report);
void SetFindReporter(FindReporter reporter);

// Attaches templates, options and handlers; registers the PARMSET type and
// the two functions. Once at start.
void RegisterOptimiseInstructions();
