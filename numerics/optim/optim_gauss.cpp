// Gauss-Newton engine with a Levenberg-Marquardt alternative.
#include "numerics/optim/optim_gauss.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "core/base/hooks.h"
#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/base/output.h"
#include "core/base/pump.h"
#include "numerics/linalg/dense.h"
#include "numerics/linalg/factor.h"
#include "numerics/optim/optim_hill.h"
#include "numerics/regression/rows.h"

namespace {

// The largest change of a parameter, relative to its size (or scale), that
// one Marquardt trial may make.
constexpr double kMarquardtReach = 10.0;

// Residuals at x and their sum of squares, or the missing value.
double SumOfSquaresAt(NonlinOptContext* context, void* user) {
  const bool ok = context->residual_fn(context->x, context->residuals, context->range, user);
  return ok ? context->sum_squares_fn(context->residuals, context->range, context->user2) : MissingValue;
}

void ReportProgress(const NonlinOptContext* context) {
  const double criterion = std::min(context->criterion, 99999.0);
  char text[64];
  FormatToBuffer(text, sizeof text, "Iteration %3d, Criterion %11.5lf", context->current_iteration, criterion);
  Hooks().set_progress_message(text);
}

// On the edge of the model's region the Gauss-Newton step may point out of
// it along a direction in which the residuals barely change (a moving-average
// root on the unit circle, where the likelihood folds over): its component
// there is huge and meaningless, and taking it as free also spoils the
// components of the others. Each direction a short probe step is turned back
// from is held fixed: the step and the metric become those of the remaining
// directions, H - H N (N'HN)^-1 N'H, as for coefficients held by a
// constraint. A direction is held only where the sum of squares rises a
// short way back into the region: where it falls, the edge is no place to
// stay and the full step lets the coefficients leave it.
void HoldEdgeDirections(NonlinOptContext* context, double f0, void* user) {
  const int32_t n = context->n;
  const int64_t packed = PackedSize(n);
  double* x = context->x;
  double* d = context->direction;
  double* H = context->H;
  std::vector<std::vector<double>> normals;
  const std::vector<double> origin(x, x + n);
  std::vector<double> probe(static_cast<size_t>(n)), admitted(static_cast<size_t>(n));
  for (int32_t round = 0; round < n; ++round) {
    double largest = 0, scale = 1;
    for (int32_t i = 0; i < n; ++i) {
      largest = std::max(largest, std::fabs(d[i]));
      scale = std::max(scale, std::fabs(x[i]));
    }
    if (!(largest > 0) || !std::isfinite(largest)) return;
    const double eta = 1e-6 * scale / largest;
    for (int32_t i = 0; i < n; ++i) admitted[size_t(i)] = probe[size_t(i)] = x[i] - eta * d[i];
    if (!context->admit(admitted.data(), context->admit_user)) return;
    std::vector<double> cut(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) cut[size_t(i)] = probe[size_t(i)] - admitted[size_t(i)];
    for (const std::vector<double>& u : normals) {
      const double along = VecDot(cut.data(), u.data(), n);
      for (int32_t i = 0; i < n; ++i) cut[size_t(i)] -= along * u[size_t(i)];
    }
    const double length = std::sqrt(VecDot(cut.data(), cut.data(), n));
    if (!(length > 1e-3 * eta * largest)) return;
    for (double& v : cut) v /= length;
    const double back = 1e-3 * scale;
    for (int32_t i = 0; i < n; ++i) x[i] -= back * cut[size_t(i)];
    context->admit(x, context->admit_user);
    const double inside = SumOfSquaresAt(context, user);
    ++context->function_calls;
    VecCopy(origin.data(), x, n);
    if (IsValidValue(inside) && IsValidValue(f0) && inside < f0) return;
    normals.push_back(std::move(cut));
    // HN, N'HN and the held metric.
    const int32_t k = static_cast<int32_t>(normals.size());
    const size_t ks = static_cast<size_t>(k);
    std::vector<double> hn(static_cast<size_t>(n) * ks), nhn(ks * ks), scaleLu(ks), work(ks);
    std::vector<int32_t> perm(ks);
    for (int32_t a = 0; a < k; ++a) PackedSymTimesVector(H, normals[size_t(a)].data(), &hn[size_t(a) * size_t(n)], n);
    for (int32_t a = 0; a < k; ++a)
      for (int32_t b = 0; b < k; ++b) nhn[size_t(a) + size_t(b) * ks] = VecDot(normals[size_t(a)].data(), &hn[size_t(b) * size_t(n)], n);
    int32_t parity = 0;
    if (!LuDecompose(nhn.data(), k, perm.data(), scaleLu.data(), &parity)) return;
    std::vector<double> reduced(H, H + packed), column(ks);
    for (int32_t j = 0; j < n; ++j) {
      // (N'HN)^-1 N'H e_j, then row i of H N times it.
      for (int32_t a = 0; a < k; ++a) column[size_t(a)] = hn[size_t(a) * size_t(n) + size_t(j)];
      LuSolve(nhn.data(), column.data(), k, perm.data(), work.data(), false);
      for (int32_t i = j; i < n; ++i) {
        double v = 0;
        for (int32_t a = 0; a < k; ++a) v += hn[size_t(a) * size_t(n) + size_t(i)] * column[size_t(a)];
        reduced[size_t(PackedIndex(i, j))] -= v;
      }
    }
    VecCopy(reduced.data(), H, static_cast<int32_t>(packed));
    PackedSymTimesVector(H, context->gradient, d, n);
  }
}

}  // namespace

EntryValues AllocSeriesVectorPerm(const EntryRange& range) {
  EntryValues v;
  const int64_t count = static_cast<int64_t>(range.last) - range.first + 1;
  if (count <= 0) return v;
  v.base = static_cast<double*>(MemAllocPerm(count, sizeof(double)));
  std::fill(v.base, v.base + count, 0.0);
  v.first = range.first;
  v.last = range.last;
  return v;
}

void GaussNewtonWorkInit(NonlinOptContext* context, int32_t n, const EntryRange& range, bool allocate) {
  context->range = range;
  const int64_t m = std::max<int32_t>(n, 1);
  context->derivatives = static_cast<EntryValues*>(MemAllocTemp(m, sizeof(EntryValues)));
  for (int64_t i = 0; i < m; ++i) new (&context->derivatives[i]) EntryValues();
  context->damping_scale = static_cast<double*>(MemAllocTemp(m, sizeof(double)));
  std::fill(context->damping_scale, context->damping_scale + m, 0.0);
  if (allocate) {
    context->residuals = AllocEntryValues(range.first, range.last);
    for (int32_t i = 0; i < n; ++i) context->derivatives[i] = AllocEntryValues(range.first, range.last);
  }
}

bool ParameterUnidentified(const double* H, const double* diagonal, int32_t i, double tolerance) {
  const double h = H[PackedIndex(i, i)];
  if (!(h != 0) || !IsValidValue(h)) return true;
  return tolerance > 0 && diagonal != nullptr && h * diagonal[i] * tolerance * tolerance > 1;
}

int32_t CountUnidentified(const double* H, const double* diagonal, int32_t n, double tolerance) {
  int32_t count = 0;
  for (int32_t i = 0; i < n; ++i)
    if (ParameterUnidentified(H, diagonal, i, tolerance)) ++count;
  return count;
}

bool GaussNewtonEvaluate(double* value, NonlinOptContext* context, void* user) {
  *value = SumOfSquaresAt(context, user);
  ++context->function_calls;
  if (context->n > 0) {
    for (int32_t i = 0; i < context->n; ++i)
      context->derivative_fn(context->x, context->derivatives[i], i, context->residuals, context->range, user);
    context->cross_product_fn(context->H, context->gradient, context->direction, context->w, &context->accessor,
                              context->residuals, context->n, context->work, context->range, context->user2);
    context->unidentified = CountUnidentified(context->H, context->w, context->n, context->collinearity);
  }
  return true;
}

bool GaussNewtonRun(NonlinOptContext* context, void* user) {
  context->current_iteration = 1;
  while (context->current_iteration <= context->settings.iteration_limit) {
    double f = 0;
    if (!context->evaluated) GaussNewtonEvaluate(&f, context, user);
    else f = context->line.best_value;
    context->evaluated = 0;
    if (context->n == 0) return true;
    GaussNewtonStep(&f, context, user);
    context->iterations = context->current_iteration;
    if (context->status != kOptRunning) return true;
    ++context->current_iteration;
  }
  return false;
}

namespace {

// The status after an iteration of either kind. full is the undamped
// Gauss-Newton step d = (J'J)^-1 J'e from where the iteration started;
// improved says whether a trial lowered the sum of squares.
//
// The criterion is the larger of the step taken and the full step, so that
// a step cut short by the line search or by the Marquardt damping never
// passes for convergence: only where the Gauss-Newton step itself is below
// the criterion is the minimum within it. A parameter the cross products
// left out (derivative 0 at every entry, or a combination of the others')
// has no step: the fit then stops there unconverged. Where the caller's
// derivatives are forward differences that it can take centrally, a
// convergence found on them is confirmed at once on central ones (their
// error of order h can make a point look converged, or make the steps stall
// short of the minimum); a step that finds nothing better switches too.
void GaussNewtonSettle(NonlinOptContext* context, const double* full, bool improved, double* value, void* user) {
  const double cvc = context->settings.convergence;
  const double step = ScaledChange(context, full);
  const double taken = ScaledChange(context, context->change);
  context->criterion = std::isnan(step) || std::isnan(taken) ? MissingValue : std::max(step, taken);
  context->status = kOptRunning;
  context->rounding_floor = 0;
  const bool refine = context->refinable_derivatives && !context->central_differences;
  if (!(context->criterion <= cvc)) {
    if (improved) {
      context->retries = 0;
      // Close to the end: the last steps on central differences.
      if (refine && context->criterion <= std::sqrt(cvc)) context->central_differences = 1;
      return;
    }
    if (refine) {
      context->central_differences = 1;
      return;
    }
    // Nothing better within reach, and what the full step promises,
    // g'(J'J)^-1 g, is below the rounding of the sum of squares: the step is
    // rounding, which no iteration removes. Converged at the floor that sets,
    // once the step is near the criterion.
    const double gain = VecDot(context->gradient, full, context->n);
    if (context->unidentified == 0 && context->criterion <= std::sqrt(cvc) && IsValidValue(*value) &&
        gain <= kSummedObjectiveRounding * std::fabs(*value)) {
      context->status = kOptConverged;
      context->rounding_floor = 1;
      context->retries = 0;
      return;
    }
    if (++context->retries > 3) context->status = kOptStalled;
    return;
  }
  context->retries = 0;
  if (refine) {
    // Confirmed where the iteration ended, on central differences: the
    // step still to take decides. The next iteration starts from this
    // evaluation.
    context->central_differences = 1;
    GaussNewtonEvaluate(value, context, user);
    context->evaluated = 1;
    context->line.best_value = *value;
    context->criterion = ScaledChange(context, context->direction);
    if (!(context->criterion <= cvc)) return;
  }
  if (context->unidentified > 0)
    context->status = kOptNotIdentified;
  else
    context->status = kOptConverged;
}

// a + b as a double-double pair added to (hi, lo).
void AddToPair(double* hi, double* lo, double b) {
  const double a = *hi;
  const double s = a + b;
  const double bb = s - a;
  const double err = (a - (s - bb)) + (b - bb);
  *hi = s;
  *lo += err;
}

}  // namespace

void GaussNewtonStep(double* value, NonlinOptContext* context, void* user) {
  if (context->settings.marquardt) {
    MarquardtStep(value, context, user);
    return;
  }
  PumpMessagesPeriodically(1);
  const int32_t n = context->n;
  const double f0 = *value;
  double* x = context->x;
  context->flags = 0;
  const std::vector<double> full(context->direction, context->direction + n);
  if (context->admit != nullptr) HoldEdgeDirections(context, f0, user);
  const double previous_norm = context->check.adjusted_norm;
  const double slope = 2 * CheckSearchDirection(context->gradient, context);
  if (previous_norm > 0 && !(context->check.adjusted_norm < 0.9 * previous_norm)) context->check.measure += 0.7;

  VecCopy(x, context->saved, n);
  SearchAlongDirection(context, f0, slope, SumOfSquaresAt, user, context->objective, user);
  LineSearchState& ls = context->line;
  if (ls.best_step < 0.25) context->check.measure += 0.3;
  SettleStepChange(context);
  for (int32_t i = 0; i < n; ++i) x[i] = context->saved[i] - context->change[i];
  context->distance = ls.accepted_step = ls.best_step;
  const bool improved = ls.best_step != 0;
  double best = ls.best_value;
  if (context->admit != nullptr) {
    // On the edge of the region the held directions' part of the step is
    // no step the fit can take: the criterion is the step the line search
    // could take.
    HillClimbConvergence(slope, context);
  } else {
    GaussNewtonSettle(context, full.data(), improved, &best, user);
  }
  if (context->settings.trace) PrintIterationTrace(context, context->current_iteration, f0, ls.best_value);
  ReportProgress(context);
  *value = best;
}

void MarquardtStep(double* value, NonlinOptContext* context, void* user) {
  PumpMessagesPeriodically(1);
  const int32_t n = context->n;
  const int64_t packed = PackedSize(n);
  const double f0 = *value;
  double* x = context->x;
  double* C = context->H2;
  const std::vector<double> full(context->direction, context->direction + n);
  // The cross products: from the rows in extended precision where they are
  // plain least squares, else the inverse of the caller's inverse.
  std::vector<double> h_hi, h_lo, c_hi, c_lo;
  const bool rows = context->plain_least_squares != 0;
  if (rows) {
    h_hi.assign(static_cast<size_t>(packed), 0.0);
    h_lo = h_hi;
    c_hi.assign(static_cast<size_t>(n), 0.0);
    c_lo = c_hi;
    double yy = 0;
    ExtendedCrossProducts(h_hi.data(), h_lo.data(), c_hi.data(), c_lo.data(), &yy, &context->accessor,
                          context->residuals, n, context->work, &context->range);
    for (int64_t k = 0; k < packed; ++k) C[k] = h_hi[size_t(k)] + h_lo[size_t(k)];
  } else {
    VecCopy(context->H, C, static_cast<int32_t>(packed));
    PackedCholeskyInvert(C, n, 2, nullptr, nullptr);  // the cross-product matrix again
  }
  // The damping's scale: each column's largest squared length so far (a
  // column 0 at every entry keeps 1), so that the damped step does not
  // depend on the parameters' units.
  double* D = context->damping_scale;
  for (int32_t i = 0; i < n; ++i) {
    const double d = C[PackedIndex(i, i)];
    if (IsValidValue(d) && d > D[i]) D[i] = d;
  }
  std::vector<double> damped(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) damped[size_t(i)] = D[i] > 0 ? D[i] : 1.0;

  VecCopy(x, context->saved, n);
  const double factor = context->settings.marquardt_factor;
  double mu = context->distance / factor;
  double f_t = MissingValue;
  bool improved = false;
  context->subiterations = 0;
  std::vector<double> a_hi, a_lo;
  for (int32_t k = 1; k <= context->settings.subiteration_limit; ++k) {
    context->subiterations = k;
    if (rows) {
      a_hi = h_hi;
      a_lo = h_lo;
      for (int32_t i = 0; i < n; ++i)
        AddToPair(&a_hi[size_t(PackedIndex(i, i))], &a_lo[size_t(PackedIndex(i, i))], mu * damped[size_t(i)]);
      SolveExtendedNormalEquations(a_hi.data(), a_lo.data(), n, c_hi.data(), c_lo.data(), 1, context->H,
                                   context->change, nullptr, nullptr, nullptr);
    } else {
      VecCopy(C, context->H, static_cast<int32_t>(packed));
      for (int32_t i = 0; i < n; ++i) context->H[PackedIndex(i, i)] += mu * damped[size_t(i)];
      PackedCholeskyInvert(context->H, n, 2, nullptr, nullptr);
      PackedSymTimesVector(context->H, context->gradient, context->change, n);
    }
    // A damped step still takes a parameter past many times its own size
    // only where the linear model is far from the surface (a saturating
    // exponential's rate): more damping first, without a trial.
    if (k < context->settings.subiteration_limit &&
        !(MaxScaledChange(context->saved, context->change, context->scale, n) <= kMarquardtReach)) {
      mu *= factor;
      continue;
    }
    for (int32_t i = 0; i < n; ++i) x[i] = context->saved[i] - context->change[i];
    if (context->admit != nullptr) context->admit(x, context->admit_user);
    f_t = SumOfSquaresAt(context, user);
    ++context->function_calls;
    if (IsValidValue(f_t) && f_t < f0) {
      improved = true;
      break;
    }
    mu *= factor;
  }
  context->distance = context->line.accepted_step = mu;
  double best = f_t;
  if (improved) {
    for (int32_t i = 0; i < n; ++i) context->change[i] = context->saved[i] - x[i];
  } else {
    // Every trial raised the sum of squares: stay where the step started.
    VecCopy(context->saved, x, n);
    VecZero(context->change, n);
    best = f0;
  }
  context->line.best_step = improved ? 1.0 : 0.0;
  context->line.best_value = best;
  GaussNewtonSettle(context, full.data(), improved, &best, user);
  if (context->settings.trace) PrintIterationTrace(context, context->current_iteration, f0, best);
  ReportProgress(context);
  context->line.best_value = best;
  *value = best;
}

bool GaussNewtonGradientOnly(NonlinOptContext* context, void* user) {
  if (!context->residual_fn(context->x, context->residuals, context->range, user)) return false;
  for (int32_t i = 0; i < context->n; ++i)
    context->derivative_fn(context->x, context->derivatives[i], i, context->residuals, context->range, user);
  context->gradient_only_fn(context->gradient, &context->accessor, context->residuals, context->n, context->work,
                            context->range, user);
  return true;
}
