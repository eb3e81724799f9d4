// Optimiser settings, the context of one optimisation run, the convergence
// measure and the iteration reports shared by every optimiser.
//
// All optimisers minimise: a maximising caller hands them the negated
// objective and sets the maximise flag, which only restores the sign of the
// printed function values. A missing objective value means "cannot be
// computed here" and ranks below every valid value.
#pragma once
#include <cstdint>

#include "core/base/entryvec.h"
#include "core/workspace/ranges.h"
#include "numerics/regression/rows.h"

struct NonlinOptContext;

// Genetic mutation rules (the NLPAR MUT choice).
enum GeneticRule : int32_t {
  kGeneticRandomBase = 1,     // SIM: random base, one difference
  kGeneticCurrentToBest = 2,  // SHR: current toward best, one difference
  kGeneticBestBase = 3,       // BES: best base, two differences
  kGeneticTwoDifferences = 4  // DOU: random base, two differences
};

// Methods of an optimisation pass (the MET and PME choices of FIND).
enum OptimiserMethod : int32_t {
  kMethodSimplex = 1,
  kMethodGenetic = 2,
  kMethodBfgs = 3,
  kMethodEvaluation = 4  // no optimisation: the objective at the start values
};
// The method's name in the estimation header: "Simplex", "Genetic", "BFGS",
// "Evaluation".
const char* OptimiserMethodText(int32_t method);
// Whether a pass by the method reports its convergence: not the simplex, and
// not a mere evaluation, which has none.
bool MethodReportsConvergence(int32_t method);

// The one global set of optimiser settings; every run starts from a copy.
struct NonlinOptSettings {
  double convergence = 0.00001;      // CVCRIT
  double delta = 0.1;                // step acceptance band
  double alpha = 0.00001;            // direction angle floor
  double genetic_scale = 0.7;        // SCA
  double crossover = 0.5;            // CRO
  int32_t genetic_rule = kGeneticCurrentToBest;
  int32_t population_multiplier = 6;
  uint8_t marquardt = 0;
  double marquardt_factor = 10.0;
  double initial_distance = 0.01;
  int32_t jiggle = 30;
  uint8_t value_criterion = 0;       // 1: converge on the function value
  uint8_t exact_line = 0;
  int32_t iteration_limit = 100;     // the running instruction's, per context
  int32_t subiteration_limit = 30;
  uint8_t trace = 0;                 // per context
  uint8_t maximise = 0;              // per context
};
NonlinOptSettings& GlobalNonlinOptSettings();

using OptObjectiveFn = double (*)(const double* x, void* user);
// Moves x into the region where the model can be evaluated; true when it
// moved it.
using OptAdmitFn = bool (*)(double* x, void* user);
using OptContextFn = void (*)(NonlinOptContext* context, void* user);

// Gauss-Newton callbacks (see numerics/optim/optim_gauss.h).
using GnResidualFn = bool (*)(const double* x, EntryValues residuals, const EntryRange& range, void* user);
using GnDerivativeFn = void (*)(const double* x, EntryValues derivative, int32_t i, EntryValues residuals,
                                const EntryRange& range, void* user);
using GnCrossProductFn = bool (*)(double* H, double* g, double* d, double* w, RowAccessor* accessor,
                                  EntryValues residuals, int32_t n, double* work, const EntryRange& range,
                                  void* user2);
using GnSumSquaresFn = double (*)(EntryValues residuals, const EntryRange& range, void* user2);
using GnGradientFn = void (*)(double* g, RowAccessor* accessor, EntryValues residuals, int32_t n, double* work,
                              const EntryRange& range, void* user);

// The line-search state, shared by the hill climber, Gauss-Newton and
// conjugate gradients. An upper step of 0 means no upper bracket yet.
struct LineSearchState {
  double lower_step = 0, lower_value = 0;
  double upper_step = 0, upper_value = 0;
  double best_step = 0, best_value = 0;
  double trial_step = 0, trial_value = 0;
  double previous_step = 0;
  double accepted_step = 1.0;
  double previous_value = 0;
};

// Results of the last direction check.
struct DirectionCheck {
  double cosine = 0;
  double slope = 0;
  double adjusted_norm = 0;  // sum of H_ii g_i^2
  double measure = 0;        // diagnostic measure, 0 = perfect
  double alpha_used = 0;
};

inline constexpr int32_t kFlagSignsSwitched = 1;
inline constexpr int32_t kFlagDirectionAdjusted = 2;

// The relative rounding error of an objective summed over many entries
// that its callers allow for (NonlinOptContext::flat_relative): well above
// that of a few terms, below the gain of any step that f does resolve.
inline constexpr double kSummedObjectiveRounding = 1e-12;

// Status values.
inline constexpr uint8_t kOptRunning = 0;
inline constexpr uint8_t kOptConverged = 1;
inline constexpr uint8_t kOptStalled = 2;
// The identified directions have converged, but the derivatives leave a
// coefficient undetermined there (a derivative that is 0 at every entry, or a
// combination of the others'): no step can move it and no convergence is
// claimed (Gauss-Newton).
inline constexpr uint8_t kOptNotIdentified = 3;

struct NonlinOptContext {
  NonlinOptSettings settings;
  int32_t n = 0;
  int32_t iterations = 0;         // last completed iteration
  int32_t current_iteration = 0;  // Gauss-Newton loop counter
  int32_t function_calls = 0;
  uint8_t status = kOptRunning;
  bool permanent = false;
  double* block = nullptr;      // 4n doubles
  double* x = nullptr;          // current coefficients (may be re-pointed)
  double* saved = nullptr;      // coefficients at the start of the iteration
  double* change = nullptr;     // last step
  double* direction = nullptr;  // search direction
  double criterion = 0;
  OptObjectiveFn objective = nullptr;
  void* user = nullptr;         // user data of the objective
  int32_t subiterations = 0;    // -1 after an exact line search
  double distance = 0;          // accepted step (Marquardt: damping)
  LineSearchState line;
  uint8_t half_gradient = 0;
  DirectionCheck check;
  int32_t flags = 0;
  int32_t retries = 0;
  uint8_t central_differences = 0;  // DifferenceGradient has moved to central differences
  // The relative rounding error of f below which the line search takes a
  // step on the gradient's word (SearchAlongDirection); 0, the default, never.
  // Set by callers whose gradient is true to well below that error: analytic,
  // or central differences.
  double flat_relative = 0;
  // The last line search took its step where f could not resolve the gain
  // (SearchAlongDirection). Over a run of such iterations, the smallest
  // criterion and the iterations since it last halved.
  uint8_t line_unresolved = 0;
  double unresolved_best = 0;
  int32_t unresolved_stale = 0;
  // Converged where rounding keeps the criterion above the one asked for
  // (HillClimbConvergence).
  uint8_t rounding_floor = 0;
  // Optional, n values: each parameter's own scale below 1 (SetParameterScales).
  // The convergence measure is relative to max(|x_i|, scale_i); null keeps
  // the unit scale of MaxRelativeChange.
  double* scale = nullptr;
  // The caller's derivatives are differences that it can take to second
  // order (central) when the context's central_differences is set; the
  // Gauss-Newton engine sets it near the end of a run, where the forward
  // differences' error of order h would decide the last steps.
  uint8_t refinable_derivatives = 0;
  // Gauss-Newton: the caller's cross products are those of plain least
  // squares on the derivative rows (no instruments), so that the Marquardt
  // steps may form them again from the rows in extended precision.
  uint8_t plain_least_squares = 0;
  // Gauss-Newton: parameters the last cross products left out (0 at every
  // entry, or a combination of the others), as a count.
  int32_t unidentified = 0;
  // Gauss-Newton: the sine of the angle between a parameter's derivative
  // and the span of the others' below which it counts as left out too: for
  // derivatives by differences, whose own error hides a collinearity finer
  // than that. 0: only what the solution itself dropped.
  double collinearity = 0;
  // Gauss-Newton: the cross products are already those of x (a convergence
  // check made them), so the next iteration starts from them.
  uint8_t evaluated = 0;
  // Marquardt: each column's largest squared length so far (n values).
  double* damping_scale = nullptr;
  // Optional. The line searches pass every trial point through it, so that a
  // step leaving the model's region ends on its edge and the parameters that
  // are free still move, instead of the whole step being cut back to nothing.
  OptAdmitFn admit = nullptr;
  void* admit_user = nullptr;

  // Hill-climbing block: n(n+1) + 6n doubles.
  bool hill_permanent = false;
  double* hill_block = nullptr;
  double* H = nullptr;          // packed inverse Hessian
  double* H2 = nullptr;         // second packed matrix
  double* new_x = nullptr;
  double* gradient = nullptr;
  double* s = nullptr;
  double* y = nullptr;
  double* work = nullptr;
  double* w = nullptr;
  OptContextFn gradient_fn = nullptr;
  OptContextFn update_hessian = nullptr;
  OptContextFn initial_hessian = nullptr;

  // Gauss-Newton fields.
  GnResidualFn residual_fn = nullptr;
  GnDerivativeFn derivative_fn = nullptr;
  EntryValues residuals;
  EntryValues* derivatives = nullptr;  // n series
  RowAccessor accessor;                // rows of the derivative series (per-entry gradients for BHHH)
  EntryRange range;
  GnCrossProductFn cross_product_fn = nullptr;
  GnSumSquaresFn sum_squares_fn = nullptr;
  GnGradientFn gradient_only_fn = nullptr;
  void* user2 = nullptr;
};

// Copies the global settings, stores n and takes the 4n-double block from
// the permanent pool or the current temporary level.
void NonlinOptInit(NonlinOptContext* context, int32_t n, bool permanent);
void NonlinOptFree(NonlinOptContext* context);

// max_i |change_i / reference_i| where |reference_i| >= 1, |change_i| otherwise;
// a missing change makes the result missing.
double MaxRelativeChange(const double* reference, const double* change, int32_t n);
// max_i |change_i| / max(|reference_i|, scale_i): relative to the parameter,
// and below its scale relative to the scale. Unit scales (null) give
// MaxRelativeChange; a scale of 0 is taken as 1.
double MaxScaledChange(const double* reference, const double* change, const double* scale, int32_t n);
// Each parameter's scale from the start values the user gave: |start_i|
// where that is below 1 and not 0, else 1. A parameter of size 1e-8 then
// converges relative to 1e-8 instead of absolutely (where any step below
// the criterion would pass), while one of ordinary size keeps the unit
// scale. Taken from the context's temporary level (permanent context: the
// permanent pool, freed by NonlinOptFree).
void SetParameterScales(NonlinOptContext* context, const double* start);
// The convergence measure of a change of the context's x by change:
// MaxScaledChange with the context's scales.
double ScaledChange(const NonlinOptContext* context, const double* change);
bool CoefficientsConverged(NonlinOptContext* context);
// Pumps messages; false when either value is missing.
bool ValueOrCoefficientsConverged(NonlinOptContext* context, double old_value, double new_value);

void PrintOldNewFunction(const NonlinOptContext* context, double old_value, double new_value);
void PrintNewCoefficients(const NonlinOptContext* context);
void PrintHillClimbTrace(const NonlinOptContext* context, double old_value, double new_value);
// The same report numbered with the given iteration.
void PrintIterationTrace(const NonlinOptContext* context, int32_t iteration, double old_value, double new_value);
