/*
 * Minimises an objective under equality and inequality constraints and derives the covariance of
 * the estimates. A constraint source supplies raw row values; the work structure turns them into
 * sign-adjusted rows c, their derivatives A and multipliers lambda for the active set. The driving
 * loop takes the gradient, updates the inverse Hessian from the point saved before the last step,
 * saves the current point and then steps, so the metric update depends on the A and lambda that
 * the previous step left behind. The covariance routines reuse the active set and lambda of the
 * last step and do not choose a new set. The step, differentiation and metric routines share one
 * scratch buffer, so its contents do not outlive a call that carves it up again.
 */
#include "estimation/nonlinear/constrained.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/base/errors.h"
#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/base/output.h"
#include "core/base/pump.h"
#include "core/lang/evaluator.h"
#include "core/base/typecodes.h"
#include "core/lang/exprtypes.h"
#include "core/lang/parmsets.h"
#include "core/workspace/arrays.h"
#include "estimation/results/adaptors.h"
#include "estimation/results/resultsblock.h"
#include "numerics/linalg/dense.h"
#include "numerics/linalg/factor.h"
#include "numerics/optim/optim_hessian.h"
#include "numerics/optim/optim_hill.h"

namespace {

// An absolute step, not scaled by the size of the parameter.
constexpr double kConstraintStep = 1e-6;

// Zero-filled, and at least one element long, so a count of 0 (no constraint rows, say) still
// yields a usable pointer.
template <class T>
T* TempArray(int64_t count) {
  auto* p = static_cast<T*>(MemAllocTemp(std::max<int64_t>(count, 1), sizeof(T)));
  std::fill(p, p + std::max<int64_t>(count, 1), T{});
  return p;
}

// ---- Rows of a parameter set ------------------------------------------------------
struct ParmsetRows {
  ParmsetExpansion* expansion = nullptr;
  int32_t* firstRow = nullptr;  // per entry: its first row (constraint entries)
};

// Fills v with left minus right for the constraint rows, running each entry's compiled expression.
// The parameters are set before anything else because the expressions read them, and they stay at
// x afterwards; callers use that side effect.
void ParmsetRowValues(const double* x, double* v, const uint8_t* wanted, void* data) {
  auto* rows = static_cast<ParmsetRows*>(data);
  ParmsetExpansion* expansion = rows->expansion;
  SetParameterValues(x, expansion);
  Parmset* set = expansion->set;
  for (int32_t e = 0; e < expansion->entry_count; ++e) {
    ParmsetEntry* entry = ParmsetEntryAt(set, e);
    if (!ParmsetKindIsConstraint(entry->kind)) continue;
    const int32_t first = rows->firstRow[e];
    bool needed = wanted == nullptr;
    // An entry is evaluated as a whole, so one wanted row is enough to compute all of its rows.
    for (int32_t r = 0; r < entry->count && !needed; ++r) needed = wanted[first + r] != 0;
    if (!needed) continue;
    // Only a call with a wanted list marks entries active; a full scan leaves the flags as they
    // are.
    if (wanted != nullptr) entry->active = 1;
    const int type = RunExpression(ParmsetEntryCode(set, e));
    const EvalCell& cell = *EvalResultCell();
    if (!ParmsetKindIsArrayConstraint(entry->kind)) {
      // A scalar result that is neither real nor integer is stored as missing instead of raising
      // an error.
      double value = MissingValue;
      if ((type & 0xFFF) == kTypeReal) value = cell.d;
      if ((type & 0xFFF) == kTypeInteger) value = cell.i;
      v[first] = value;
      continue;
    }
    if (type <= 0 || !et::IsArray(type) || cell.p == nullptr) RaiseError(123, "REAL");
    const auto* array = static_cast<const ArrayDescriptor*>(cell.p);
    int32_t r = 0, k = 0;
    const auto* data = static_cast<const double*>(ArrayGetData(array, &r, &k));
    // The row count was fixed by the expansion: an array that changed size
    // would shift every later row.
    if (CountArrayElements(r, k, array->shape) != entry->count)
      RaiseError(605, entry->count, 1, r, k);
    for (int32_t i = 0; i < entry->count; ++i) v[first + i] = data[i];
  }
}

// Array kinds lie three codes above their scalar counterparts, so subtracting 3 lets one pair of
// tests serve both. A kind that matches neither inequality is taken as an equality.
uint8_t SenseOfKind(int32_t kind) {
  const int32_t scalar = kind >= kParmArrayEqual ? kind - 3 : kind;
  if (scalar == kParmGreaterEqual) return kRowAtLeast;
  if (scalar == kParmLessEqual) return kRowAtMost;
  return kRowEqual;
}

// Turns a greater-or-equal row round so that both kinds of inequality are satisfied when c <= 0.
// For example, left - right = 3 on such a row becomes -3, which is satisfied.
double SignedRow(const ConstraintWork* work, int32_t row, double v) {
  return work->source.sense[row] == kRowAtLeast ? -v : v;
}

// The values of the active rows at x into c.
void ActiveValues(ConstraintWork* work, const double* x, double* c) {
  // With no active rows the source is not called, so the parameters are not set to x either.
  if (work->s == 0) return;
  work->source.values(x, work->v, work->active, work->source.data);
  // v is indexed by row number but c by position in the active set. With rows 1 and 4 active, c[0]
  // comes from v[1] and c[1] from v[4]; other entries of v may be left from an earlier point.
  for (int32_t k = 0; k < work->s; ++k) c[k] = SignedRow(work, work->rows[k], work->v[work->rows[k]]);
}

double SumSquares(const double* c, int32_t s) { return VecDot(c, c, s); }

// out = A'u (n) for the s active rows.
void TransposeTimes(const ConstraintWork* work, const double* u, double* out) {
  VecZero(out, work->n);
  for (int32_t k = 0; k < work->s; ++k)
    VecAxpy(out, work->A + static_cast<int64_t>(k) * work->n, work->n, u[k]);
}

// M = A H A' (packed s) and HA' (n x s, column k = H a_k).
void ProjectedMetric(const ConstraintWork* work, const double* H, double* M, double* HAt) {
  const int32_t n = work->n;
  // HA' has to be complete before the next loop, which forms M(i,j) as a_i'(H a_j) from it. M is
  // symmetric, so only j <= i is computed.
  for (int32_t k = 0; k < work->s; ++k)
    PackedSymTimesVector(H, work->A + static_cast<int64_t>(k) * n, HAt + static_cast<int64_t>(k) * n, n);
  for (int32_t i = 0; i < work->s; ++i)
    for (int32_t j = 0; j <= i; ++j)
      M[PackedIndex(i, j)] = VecDot(work->A + static_cast<int64_t>(i) * n, HAt + static_cast<int64_t>(j) * n, n);
}

// Views into the single buffer work->work. DifferentiateActiveConstraints writes trialC, so no
// caller may keep values there across that call.
struct StepScratch {
  double* d;      // n
  double* q;      // n
  double* HAt;    // n x s
  double* M;      // packed s
  double* r;      // s
  double* trialC; // s
};

// The offsets use m, not the current s, so they stay put as the active set changes and match the
// size allocated in ConstraintWorkInit. With n = 2 and m = 3 the pieces start at 0, 2, 4, 10, 16
// and 19, and the total is 22.
StepScratch Scratch(const ConstraintWork* work) {
  const int32_t n = work->n, m = work->m;
  StepScratch s;
  s.d = work->work;
  s.q = s.d + n;
  s.HAt = s.q + n;
  s.M = s.HAt + static_cast<int64_t>(n) * m;
  s.r = s.M + PackedSize(m);
  s.trialC = s.r + m;
  return s;
}

}  // namespace

ConstraintSource ParmsetConstraintSource(ParmsetExpansion* expansion) {
  ConstraintSource source;
  auto* rows = TempArray<ParmsetRows>(1);
  rows->expansion = expansion;
  rows->firstRow = TempArray<int32_t>(expansion->entry_count);
  auto* sense = TempArray<uint8_t>(expansion->m);
  int32_t next = 0;
  for (int32_t e = 0; e < expansion->entry_count; ++e) {
    const ParmsetEntry* entry = ParmsetEntryAt(expansion->set, e);
    if (!ParmsetKindIsConstraint(entry->kind)) continue;
    // This numbering must stay in step with ParmsetRowValues, which writes to firstRow + r. A
    // scalar constraint, a non-constraint entry and a three-row array constraint get first rows 0,
    // 0 (not read) and 1, four rows in all.
    rows->firstRow[e] = next;
    for (int32_t r = 0; r < entry->count; ++r) sense[next + r] = SenseOfKind(entry->kind);
    next += entry->count;
  }
  source.m = expansion->m;
  source.sense = sense;
  source.values = ParmsetRowValues;
  source.data = rows;
  return source;
}

// Starts from a clean history: mu is back at 0.1, and the zeroed rowLambda means the first
// selection keeps only equalities and inequalities not satisfied at the start.
void ConstraintWorkInit(ConstraintWork* work, const ConstraintSource& source, int32_t n, bool maximise) {
  *work = ConstraintWork{};
  work->source = source;
  work->n = n;
  work->m = source.m;
  work->maximise = maximise;
  const int32_t m = source.m;
  work->active = TempArray<uint8_t>(m);
  work->rows = TempArray<int32_t>(m);
  work->v = TempArray<double>(m);
  work->c = TempArray<double>(m);
  work->A = TempArray<double>(static_cast<int64_t>(m) * n);
  work->lambda = TempArray<double>(m);
  work->rowLambda = TempArray<double>(m);
  work->multipliers = TempArray<double>(m);
  work->work = TempArray<double>(2 * static_cast<int64_t>(n) + static_cast<int64_t>(n) * m + PackedSize(m) +
                                 2 * static_cast<int64_t>(m));
}

// Works from the rowLambda of the previous step, so it must run before a new step overwrites it. A
// satisfied row with c = -0.2 stays active if its last multiplier was -1.5 and is dropped if it
// was 0.4.
int32_t SelectActiveConstraints(ConstraintWork* work, const double* x) {
  work->source.values(x, work->v, nullptr, work->source.data);
  work->s = 0;
  for (int32_t row = 0; row < work->m; ++row) {
    const double c = SignedRow(work, row, work->v[row]);
    // A satisfied inequality stays while its multiplier still binds; one
    // that cannot be computed is taken as violated.
    const bool active = work->source.sense[row] == kRowEqual || !(c <= 0) || work->rowLambda[row] < 0;
    work->active[row] = active ? 1 : 0;
    if (active) work->rows[work->s++] = row;
  }
  return work->s;
}

void EvaluateActiveConstraints(ConstraintWork* work, const double* x) { ActiveValues(work, x, work->c); }

// Needs work->c already evaluated at this same x for the same active set, since it is the base of
// every difference.
void DifferentiateActiveConstraints(ConstraintWork* work, double* x) {
  const int32_t n = work->n, s = work->s;
  if (s == 0) return;
  double* shifted = Scratch(work).trialC;
  for (int32_t i = 0; i < n; ++i) {
    const double xi = x[i];
    x[i] = xi + kConstraintStep;
    ActiveValues(work, x, shifted);
    // Put back from the saved value; subtracting the step again could leave a rounding error in x.
    x[i] = xi;
    for (int32_t k = 0; k < s; ++k)
      work->A[static_cast<int64_t>(k) * n + i] = (shifted[k] - work->c[k]) / kConstraintStep;
  }
  ActiveValues(work, x, work->c);  // leaves the parameters at x
}

// Expects context->gradient to belong to context->x on entry. As x moves, the gradient is out of
// date on return and must be taken again before the next step.
double RestrictedOptimizeStep(OptObjectiveFn objective, NonlinOptContext* context, ConstraintWork* work,
                              void* user) {
  PumpMessagesPeriodically(1);
  const int32_t n = work->n;
  double* x = context->x;
  const double* g = context->gradient;
  const double* H = context->H;
  StepScratch sc = Scratch(work);
  // A decaying tally of difficulty: 0.6 of the old value, plus 0.7 if the slope fails to fall
  // enough and 0.3 if the accepted step is short. Both additions at every iteration would by
  // themselves drive it towards 1 / (1 - 0.6) = 2.5.
  context->check.measure *= 0.6;

  SelectActiveConstraints(work, x);
  EvaluateActiveConstraints(work, x);
  DifferentiateActiveConstraints(work, x);
  const int32_t s = work->s;
  const double P = SumSquares(work->c, s);
  // Scales the penalty by the size of the violation relative to the last multipliers: P = 0.04 and
  // a previous norm of 4 give mu = 0.4 * 0.1 = 0.04. When P is 0 the old mu is kept, because mu =
  // 0 would break the divisions below.
  if (work->previousNorm > 0 && P != 0) work->mu = 0.4 * std::sqrt(P / work->previousNorm);

  // The multipliers that make the projected step meet the linearised active
  // rows, with mu/2 on the diagonal to keep a degenerate set solvable.
  PackedSymTimesVector(H, g, sc.d, n);
  // r = AHg - c. Leaving the mu term aside, M lambda = r gives Ad = c, so the full step x - d
  // cancels the linearised violation. With H = 1, A = 1, g = 0 and c = 0.5, lambda is -0.5 and d
  // is 0.5, which brings c to 0.
  for (int32_t k = 0; k < s; ++k) sc.r[k] = VecDot(work->A + static_cast<int64_t>(k) * n, sc.d, n) - work->c[k];
  ProjectedMetric(work, H, sc.M, sc.HAt);
  for (int32_t k = 0; k < s; ++k) sc.M[PackedIndex(k, k)] += work->mu / 2;
  if (s > 0) PackedCholeskyInvert(sc.M, s, 2, nullptr, nullptr);
  PackedSymTimesVector(sc.M, sc.r, work->lambda, s);
  work->previousNorm = VecDot(work->lambda, work->lambda, s);
  // Cleared for all m rows first, so a row that has left the active set carries no old multiplier
  // into the next selection.
  VecZero(work->rowLambda, work->m);
  VecZero(work->multipliers, work->m);
  for (int32_t k = 0; k < s; ++k) {
    work->rowLambda[work->rows[k]] = work->lambda[k];
    work->multipliers[work->rows[k]] = work->maximise ? -work->lambda[k] : work->lambda[k];
  }

  // d = H (g - A'lambda).
  double* d = context->direction;
  TransposeTimes(work, work->lambda, sc.q);
  for (int32_t i = 0; i < n; ++i) sc.q[i] = g[i] - sc.q[i];
  PackedSymTimesVector(H, sc.q, d, n);

  // Rate of decrease of F = f + c'c/mu along -d.
  TransposeTimes(work, work->c, sc.q);
  // The gradient of c'c/mu is (2/mu) A'c, hence the second term. A positive slope means F falls as
  // the step grows.
  const double slope = VecDot(g, d, n) + (2 / work->mu) * VecDot(sc.q, d, n);
  // After a slope of 10, a slope of 8.9 passes and 9.5 adds to the measure. The negated test also
  // catches a slope that is not a number.
  if (!(0.9 * work->previousSlope > slope)) context->check.measure += 0.7;
  work->previousSlope = slope;

  VecCopy(x, context->saved, n);
  const double f0 = objective(x, user);
  const double F0 = IsValidValue(f0) ? f0 + P / work->mu : MissingValue;
  work->functionValue = f0;
  work->penalty = P / work->mu;
  LineSearchState& ls = context->line;
  ls.previous_step = ls.best_step = ls.lower_step = ls.upper_step = 0;
  ls.upper_value = MissingValue;
  ls.trial_step = 1.0;
  ls.previous_value = ls.lower_value = ls.best_value = F0;
  context->subiterations = 0;
  double last_tried = 0;
  // If the objective is missing at the start or the slope is zero, no trial is made and the step
  // stays 0.
  if (slope != 0 && IsValidValue(F0)) {
    const bool exact = context->settings.exact_line || context->retries >= 1;
    for (int32_t k = 1; k <= context->settings.subiteration_limit; ++k) {
      context->subiterations = k;
      const double step = ls.trial_step;
      last_tried = step;
      // Each trial is built from the saved point, so rounding does not accumulate over
      // subiterations.
      for (int32_t i = 0; i < n; ++i) x[i] = context->saved[i] - step * d[i];
      const double f = objective(x, user);
      ++context->function_calls;
      double F = MissingValue, ratio = 0, penalty = 0;
      if (IsValidValue(f)) {
        ActiveValues(work, x, sc.trialC);
        penalty = SumSquares(sc.trialC, s) / work->mu;
        F = f + penalty;
        // Actual decrease of F over the decrease the slope predicts: F0 = 10, F = 9.2, step 1 and
        // slope 1 give 0.8.
        ratio = IsValidValue(F) ? (F0 - F) / (step * slope) : 0;
      }
      ls.trial_value = F;
      const int32_t code = LineSearchStep(ratio, exact, context);
      // Keeps the objective and penalty of the best trial apart, since the line search itself sees
      // only their sum F.
      if (IsValidValue(F) && F == ls.best_value) {
        work->functionValue = f;
        work->penalty = penalty;
      }
      // Also stops once the predicted decrease is negligible; with a positive trial step, a
      // negative slope therefore ends the search after one trial.
      if (code == 0 || ls.trial_step * slope < 1e-100) break;
    }
  }
  // The last point tried was not the one accepted, so x returns to the best step and the active
  // rows are evaluated again there.
  if (ls.best_step != last_tried) {
    for (int32_t i = 0; i < n; ++i) x[i] = context->saved[i] - ls.best_step * d[i];
    ActiveValues(work, x, work->c);
  }

  context->distance = ls.accepted_step = ls.best_step;
  if (ls.best_step < 0.25) context->check.measure += 0.3;
  // A zero step gives a change of exactly 0, even where d is not finite and 0 * d would not be.
  for (int32_t i = 0; i < n; ++i) context->change[i] = ls.best_step != 0 ? ls.best_step * d[i] : 0.0;
  HillClimbConvergence(slope, context);
  // Rebuilt after the convergence test so that x, saved and change agree, whatever that call
  // leaves in change.
  for (int32_t i = 0; i < n; ++i) x[i] = context->saved[i] - context->change[i];
  return work->functionValue;
}

// Overwrites context->s and context->y with the differences and then with work values, so they
// must be saved afresh before the next update.
void UpdateRestrictedMetric(NonlinOptContext* context, ConstraintWork* work) {
  const int32_t n = work->n;
  StepScratch sc = Scratch(work);
  double* s = context->s;  // the previous parameters on entry
  double* y = context->y;  // the previous gradient on entry
  // q_p = g_p - A_p'lambda with the rows of the last step.
  TransposeTimes(work, work->lambda, sc.q);
  // Must precede the differentiation below, which replaces the old A. Both gradients use the same
  // lambda, so y reflects the change in the Lagrangian's gradient and not a change of multipliers.
  for (int32_t i = 0; i < n; ++i) y[i] -= sc.q[i];
  EvaluateActiveConstraints(work, context->x);
  DifferentiateActiveConstraints(work, context->x);
  TransposeTimes(work, work->lambda, sc.q);
  bool moved = false;
  for (int32_t i = 0; i < n; ++i) {
    y[i] = (context->gradient[i] - sc.q[i]) - y[i];
    s[i] = context->x[i] - s[i];
    moved = moved || s[i] != 0;
  }
  double* Hy = sc.d;
  PackedSymTimesVector(context->H, y, Hy, n);
  double a = VecDot(s, y, n);
  const double b = VecDot(y, Hy, n);
  // No step, or no curvature the metric can see: theta would be 0/0.
  if (!moved || !(b > 0)) return;
  // Damping keeps s'y positive, and with it the metric positive definite. Mixing s with Hy gives
  // s'y = b - theta(b - a) = 0.01b: for b = 1 and a = -1, theta is 0.495 and the new product is
  // -0.495 + 0.505 = 0.01.
  if (0.01 * b >= a) {
    const double theta = 0.99 * b / (b - a);
    for (int32_t i = 0; i < n; ++i) s[i] = theta * s[i] + (1 - theta) * Hy[i];
    a = 0.01 * b;
  }
  PackedAddScaledOuterProduct(context->H, s, n, 1 / a);
  PackedAddScaledOuterProduct(context->H, Hy, n, -1 / b);
  // s turns into the vector s/a - Hy/b only after its own outer product has been added; swapping
  // the steps would corrupt the update. The vector is orthogonal to y, so the finished metric
  // satisfies Hy = s.
  for (int32_t i = 0; i < n; ++i) s[i] = s[i] / a - Hy[i] / b;
  PackedAddScaledOuterProduct(context->H, s, n, b);
}

// The result has no variance across the active rows. With H the 2 x 2 identity and one row (1, 1),
// M is 2 and out is 0.5 on the diagonal and -0.5 off it, so the sum of the two parameters has
// variance 0. Unlike in the step, no mu is added to M.
void RestrictedCovariance(double* out, const double* H, ConstraintWork* work, double* x) {
  const int32_t n = work->n, s = work->s;
  VecCopy(H, out, static_cast<int32_t>(PackedSize(n)));
  if (s == 0) return;
  StepScratch sc = Scratch(work);
  EvaluateActiveConstraints(work, x);
  DifferentiateActiveConstraints(work, x);
  ProjectedMetric(work, H, sc.M, sc.HAt);
  PackedCholeskyInvert(sc.M, s, 2, nullptr, nullptr);
  // out -= (HA') M^-1 (HA')'.
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t j = 0; j <= i; ++j) {
      double sum = 0;
      // l runs past k here, so PackedIndex must accept its arguments in either order.
      for (int32_t k = 0; k < s; ++k)
        for (int32_t l = 0; l < s; ++l)
          sum += sc.HAt[static_cast<int64_t>(k) * n + i] * sc.M[PackedIndex(k, l)] *
                 sc.HAt[static_cast<int64_t>(l) * n + j];
      out[PackedIndex(i, j)] -= sum;
    }
  }
}

namespace {

// Has its own c buffer, so evaluating the Lagrangian at shifted points leaves work->c and the
// shared scratch alone.
struct LagrangianTerms {
  OptObjectiveFn objective;
  void* user;
  ConstraintWork* work;
  std::vector<double> c;
};

// f(x) - lambda'c(x) over the active rows: its gradient vanishes at a
// constrained minimum, and its Hessian carries the constraints' curvature.
double LagrangianValue(const double* x, void* data) {
  auto* l = static_cast<LagrangianTerms*>(data);
  double v = l->objective(x, l->user);
  if (!IsValidValue(v) || l->work->s == 0) return v;
  ActiveValues(l->work, x, l->c.data());
  for (int32_t k = 0; k < l->work->s; ++k) {
    if (!IsValidValue(l->c[size_t(k)])) return MissingValue;
    // Uses lambda and not the published multipliers, because the objective passed in is the
    // minimised one even for a maximiser.
    v -= l->work->lambda[k] * l->c[size_t(k)];
  }
  return v;
}

}  // namespace

// Lambda is held fixed at the values of the last step, so that step should have ended at or near
// x.
bool RestrictedHessianCovariance(double* out, OptObjectiveFn objective, void* user, ConstraintWork* work, double* x,
                                 const double* metric, double scale) {
  const int32_t n = work->n, s = work->s;
  const auto packed = static_cast<int32_t>(PackedSize(n));
  EvaluateActiveConstraints(work, x);
  DifferentiateActiveConstraints(work, x);
  LagrangianTerms terms{objective, user, work, std::vector<double>(size_t(std::max(s, 1)))};
  std::vector<double> H(static_cast<size_t>(packed));
  bool ok = CentralDifferenceHessian(LagrangianValue, &terms, x, n, metric, H.data());
  if (ok && s == 0) {
    // A returned rank below n means the Hessian is not positive definite, and counts as failure.
    ok = PackedCholeskyInvert(H.data(), n, 2, nullptr, nullptr) == n;
    if (ok) {
      VecCopy(H.data(), out, packed);
      VecScale(out, packed, scale);
    }
  } else if (ok) {
    // P = I - A'(AA')^-1 A projects on the free directions; with
    // M = PHP + c A'A (any c > 0) the covariance is P M^-1 P, and M is
    // positive definite exactly when Z'HZ is.
    const double* A = work->A;
    std::vector<double> AAt(PackedSize(s));
    for (int32_t i = 0; i < s; ++i)
      for (int32_t j = 0; j <= i; ++j)
        AAt[PackedIndex(i, j)] = VecDot(A + int64_t(i) * n, A + int64_t(j) * n, n);
    PackedCholeskyInvert(AAt.data(), s, 2, nullptr, nullptr);
    std::vector<double> P(size_t(n) * n), AtA(size_t(n) * n), Hd(size_t(n) * n), PH(size_t(n) * n);
    double hmax = 0, amax = 0;
    for (int32_t i = 0; i < n; ++i)
      for (int32_t j = 0; j < n; ++j) {
        double p = 0, a = 0;
        for (int32_t k = 0; k < s; ++k) {
          a += A[int64_t(k) * n + i] * A[int64_t(k) * n + j];
          for (int32_t l = 0; l < s; ++l)
            p += A[int64_t(k) * n + i] * AAt[PackedIndex(k, l)] * A[int64_t(l) * n + j];
        }
        P[size_t(i) * n + j] = (i == j ? 1.0 : 0.0) - p;
        AtA[size_t(i) * n + j] = a;
        Hd[size_t(i) * n + j] = H[PackedIndex(i, j)];
      }
    for (int32_t i = 0; i < n; ++i) {
      hmax = std::max(hmax, std::fabs(Hd[size_t(i) * n + i]));
      amax = std::max(amax, AtA[size_t(i) * n + i]);
    }
    // Any positive c gives the same covariance in exact arithmetic; this one puts A'A on the scale
    // of H so that M is well conditioned. Largest diagonals of 400 and 4 give c = 100.
    const double c = hmax > 0 && amax > 0 ? hmax / amax : 1.0;
    auto multiply = [n](const std::vector<double>& a, const std::vector<double>& b, std::vector<double>& r) {
      for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j) {
          double sum = 0;
          for (int32_t k = 0; k < n; ++k) sum += a[size_t(i) * n + k] * b[size_t(k) * n + j];
          r[size_t(i) * n + j] = sum;
        }
    };
    multiply(P, Hd, PH);
    std::vector<double> PHP(size_t(n) * n);
    multiply(PH, P, PHP);
    std::vector<double> M(static_cast<size_t>(packed));
    // Averaging the two halves removes the rounding asymmetry of the full products before packing.
    for (int32_t i = 0; i < n; ++i)
      for (int32_t j = 0; j <= i; ++j)
        M[PackedIndex(i, j)] = (PHP[size_t(i) * n + j] + PHP[size_t(j) * n + i]) / 2 + c * AtA[size_t(i) * n + j];
    ok = PackedCholeskyInvert(M.data(), n, 2, nullptr, nullptr) == n;
    if (ok) {
      std::vector<double> Minv(size_t(n) * n), PM(size_t(n) * n), C(size_t(n) * n);
      PackedToFullSymmetric(M.data(), Minv.data(), n);
      // The outer projections strip the cA'A part out again. With H = diag(2, -1) and the row (0,
      // 1), P is diag(1, 0), c is 2, M is diag(2, 2) and the covariance is diag(0.5, 0), although
      // H itself is indefinite.
      multiply(P, Minv, PM);
      multiply(PM, P, C);
      for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j <= i; ++j)
          out[PackedIndex(i, j)] = scale * (C[size_t(i) * n + j] + C[size_t(j) * n + i]) / 2;
    }
  }
  if (!ok) VecFill(out, packed, MissingValue);
  EvaluateActiveConstraints(work, x);  // leaves the parameters at x
  return ok;
}

bool RestrictedHessianCovarianceOnResults(ResultsBlock* block, OptObjectiveFn objective, void* user,
                                          ConstraintWork* work, const NonlinOptContext* context, double scale) {
  // Works on a copy because the differencing shifts x; the block's coefficients are not touched.
  std::vector<double> x(block->coefficients, block->coefficients + block->nreg);
  const bool computed =
      RestrictedHessianCovariance(block->covariance, objective, user, work, x.data(), context->H, scale);
  return NoteHessianCovariance(block, computed, context);
}

void PrintRestrictedIteration(const ConstraintWork* work, const NonlinOptContext* context, int32_t iteration) {
  OutputPrintf("\nRestricted Non-Linear Optimization, Iteration %ld. Function Calls %ld.\n", iteration,
               context->function_calls);
  OutputPrintf(" Subiterations %ld. Distance scale %10.6lf\n", context->subiterations, context->distance);
  // The function value and the multipliers are negated back for a maximiser, so the trace shows
  // them in the caller's own sense.
  OutputPrintf(" Function value %lf. Penalty function %lf. Penalty normalizer %14.8lf.\n",
               work->maximise ? -work->functionValue : work->functionValue, work->penalty, work->mu);
  if (work->s == 0) {
    OutputPrintf("  No active constraints\n");
  } else {
    for (int32_t k = 0; k < work->s; ++k) {
      const double lambda = work->maximise ? -work->lambda[k] : work->lambda[k];
      // Row numbers are printed from 1, five multipliers to a line.
      OutputPrintf(" LM%d - %14.7lf", work->rows[k] + 1, lambda);
      if ((k + 1) % 5 == 0 || k + 1 == work->s) OutputPrintf("\n");
    }
  }
  PrintNewCoefficients(context);
}

// When first is above 1, the first pass goes straight to the metric update, so context->s,
// context->y and the work's A and lambda must still hold what the previous run left.
void RunRestrictedHillClimb(NonlinOptContext* context, ConstraintWork* work, void* user, int32_t first) {
  const int32_t n = context->n;
  for (int32_t i = first; i <= context->settings.iteration_limit; ++i) {
    context->gradient_fn(context, user);
    if (i == 1) {
      if (context->initial_hessian != nullptr) context->initial_hessian(context, user);
    } else {
      UpdateRestrictedMetric(context, work);
    }
    // Saved after the update has consumed the old pair and before the step moves x; any other
    // order would make the next difference wrong.
    VecCopy(context->x, context->s, n);
    VecCopy(context->gradient, context->y, n);
    RestrictedOptimizeStep(context->objective, context, work, user);
    // Evaluates every row, active or not, at the accepted point, which also sets the parameters
    // there after the line search has moved them about.
    work->source.values(context->x, work->v, nullptr, work->source.data);
    context->iterations = i;
    if (context->settings.trace) PrintRestrictedIteration(work, context, i);
    if (context->status != kOptRunning) break;
  }
}

// Leaves context->H and the function call count as they are, so a metric built by an earlier pass
// survives. The start array must hold context->n values.
void StartOptimiserPass(NonlinOptContext* context, const double* start, int32_t iterations, bool constrained,
                        const char* derivativeFree) {
  context->settings.iteration_limit = iterations;
  context->status = kOptRunning;
  context->iterations = 0;
  context->retries = 0;
  context->central_differences = 0;
  VecCopy(start, context->x, context->n);
  if (constrained && derivativeFree != nullptr) ReportWarning(911, derivativeFree);
}
