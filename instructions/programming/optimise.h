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
  // Packed covariance (BFGS): the inverse of the central-difference Hessian
  // at the estimates, or that of the constrained estimates; else null.
  const double* covariance = nullptr;
  bool covariance_missing = false;   // that Hessian is not positive definite: all missing
  int32_t m = 0;                     // constraint rows of the set
  const double* multipliers = nullptr;  // m multipliers (%LAGRANGE) after a constrained pass
};
using FindReporter = void (*)(const FindReport& report);
void SetFindReporter(FindReporter reporter);

struct ParmsetExpansion;
// BFGS under the constraints of the set: the context is set up for a BFGS
// pass (objective, gradient and start-metric callbacks, start values in x);
// the runner leaves the estimates in x, the m multipliers and the packed
// covariance of the constrained estimates (from the central-difference
// Hessian there; false when that is not positive definite and the
// covariance is missing). The estimators install it; FIND without one
// refuses constraints under BFGS.
using FindRestrictedRunner = bool (*)(NonlinOptContext* context, ParmsetExpansion* expansion, bool maximise,
                                      void* user, double* multipliers, double* covariance);
void SetFindRestrictedRunner(FindRestrictedRunner runner);

// Attaches templates, options and handlers; registers the PARMSET type and
// the two functions. Once at start.
void RegisterOptimiseInstructions();
