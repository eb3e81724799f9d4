// Hill climbing with a line search; BFGS, BHHH and difference metrics.
#include "numerics/optim/optim_hill.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/base/hooks.h"
#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/base/pump.h"
#include "core/workspace/ranges.h"
#include "numerics/linalg/dense.h"
#include "numerics/linalg/factor.h"
#include "numerics/optim/optim_linemin.h"

namespace {

// Selects the angle floor of the direction check in a cycle of eight checks
// while the diagnostics are bad; shared by every context.
int32_t g_alpha_cycle = 0;

constexpr double kDifferenceStep = 1e-6;

// The rounding floor of the criterion: unresolved steps in a row, no larger
// than the step whose gain f resolves (about the square root of its
// relative rounding error), whose criterion has not halved in this many
// iterations. Slow linear convergence (outer-product metrics) halves it in
// fewer.
constexpr int32_t kFloorIterations = 5;
constexpr double kFloorCriterion = 1e-6;

// Tracks the run of unresolved iterations; true once it has reached the floor.
bool AtRoundingFloor(NonlinOptContext* context) {
  if (!context->line_unresolved || !(context->criterion <= kFloorCriterion)) {
    context->unresolved_best = HUGE_VAL;
    context->unresolved_stale = 0;
    return false;
  }
  if (context->criterion < 0.5 * context->unresolved_best) {
    context->unresolved_best = context->criterion;
    context->unresolved_stale = 0;
    return false;
  }
  return ++context->unresolved_stale >= kFloorIterations;
}

double ChooseAlpha(NonlinOptContext* context) {
  const double setting = context->settings.alpha;
  if (!(context->check.measure >= 1.5 || context->retries != 0)) {
    g_alpha_cycle = 0;
    return 0;
  }
  double alpha = 0;
  if (g_alpha_cycle == 1 || context->retries == 1)
    alpha = setting;
  else if (g_alpha_cycle == 3 || context->retries == 2)
    alpha = std::min(100 * setting, 0.001);
  else if (g_alpha_cycle == 5)
    alpha = setting;
  else if (g_alpha_cycle == 7)
    alpha = std::min(1000 * setting, 0.01);
  if (++g_alpha_cycle > 7) g_alpha_cycle = 0;
  return alpha;
}

}  // namespace

void HillClimbWorkInit(NonlinOptContext* context, int32_t n, bool permanent) {
  context->n = n;
  const int64_t m = n > 0 ? n : 0;
  const int64_t packed = PackedSize(n);
  const int64_t total = std::max<int64_t>(2 * packed + 6 * m, 1);
  context->hill_permanent = permanent;
  double* block = static_cast<double*>(permanent ? MemAllocPerm(total, sizeof(double))
                                                 : MemAllocTemp(total, sizeof(double)));
  std::fill(block, block + total, 0.0);
  context->hill_block = block;
  context->H = block;
  context->H2 = block + packed;
  context->new_x = context->H2 + packed;
  context->gradient = context->new_x + m;
  context->s = context->gradient + m;
  context->y = context->s + m;
  context->work = context->y + m;
  context->w = context->work + m;
  context->half_gradient = 0;
}

void HillClimbWorkFree(NonlinOptContext* context) {
  if (context->hill_permanent && context->hill_block != nullptr) {
    MemFreePerm(context->hill_block);
    context->hill_block = context->H = context->H2 = nullptr;
    context->new_x = context->gradient = context->s = context->y = context->work = context->w = nullptr;
  }
}

namespace {

struct ObjectiveCall {
  OptObjectiveFn objective;
  void* user;
};
double ObjectiveAtX(NonlinOptContext* context, void* data) {
  const auto* call = static_cast<const ObjectiveCall*>(data);
  return call->objective(context->x, call->user);
}

}  // namespace

bool SetTrialPoint(NonlinOptContext* context, double step) {
  const int32_t n = context->n;
  for (int32_t i = 0; i < n; ++i) context->x[i] = context->saved[i] - step * context->direction[i];
  return context->admit != nullptr && context->admit(context->x, context->admit_user);
}

void SettleStepChange(NonlinOptContext* context) {
  const int32_t n = context->n;
  const double best = context->line.best_step;
  const double* d = context->direction;
  for (int32_t i = 0; i < n; ++i) context->change[i] = best != 0 ? best * d[i] : 0.0;
  if (best == 0 || context->admit == nullptr) return;
  std::vector<double> point(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) point[size_t(i)] = context->saved[i] - context->change[i];
  if (!context->admit(point.data(), context->admit_user)) return;
  for (int32_t i = 0; i < n; ++i) context->change[i] = context->saved[i] - point[size_t(i)];
}

void SearchAlongDirection(NonlinOptContext* context, double f0, double slope, TrialValueFn trial, void* trial_data,
                          OptObjectiveFn objective, void* user) {
  const int32_t n = context->n;
  double* x = context->x;
  const double* d = context->direction;
  LineSearchState& ls = context->line;
  ls.previous_step = ls.best_step = ls.lower_step = ls.upper_step = 0;
  ls.upper_value = MissingValue;
  ls.trial_step = std::max(std::min(1.0, 16 * ls.accepted_step), 0.000001);
  ls.previous_value = ls.lower_value = ls.best_value = f0;
  context->subiterations = 0;
  if (slope == 0) return;
  const bool exact = context->settings.exact_line || context->retries >= 1;
  // Near the optimum what the whole direction can gain is below the rounding
  // error of f, so f cannot tell a better point from a worse one. A first
  // trial that f finds no worse than that is then taken on the gradient's
  // word; refusing it would stop the run some sqrt(eps) short of the optimum.
  const double flat = context->flat_relative * std::fabs(f0);
  const bool unresolved = IsValidValue(f0) && slope <= flat;
  context->line_unresolved = 0;
  for (int32_t k = 1; k <= context->settings.subiteration_limit; ++k) {
    context->subiterations = k;
    const double step = ls.trial_step;
    const bool moved = SetTrialPoint(context, step);
    const double f_t = trial(context, trial_data);
    ++context->function_calls;
    ls.trial_value = f_t;
    if (k == 1 && unresolved && IsValidValue(f_t) && f_t - f0 <= flat) {
      ls.best_step = step;
      ls.best_value = f_t;
      context->line_unresolved = 1;
      return;
    }
    // A trial moved onto the region's edge is judged by the decrease that
    // the slope promises for the displacement it actually made.
    double predicted = step * slope;
    if (moved) {
      double along = 0;
      for (int32_t i = 0; i < n; ++i) along += context->gradient[i] * (context->saved[i] - x[i]);
      predicted = slope * along / VecDot(context->gradient, d, n);
    }
    const double ratio = IsValidValue(f_t) && predicted > 0 ? (f0 - f_t) / predicted : 0;
    const int32_t code = LineSearchStep(ratio, exact, context);
    if (code == 0 || ls.trial_step * slope < 1e-100) break;
  }
  if (context->settings.exact_line) {
    LineSearchData data = MakeLineSearchData(context);
    data.objective = objective;
    data.user = user;
    double step = 0;
    const double best = LineMinimise(&step, ls.lower_step, ls.upper_step, LineSearchObjective, 0.0001, &data);
    ls.best_step = ls.trial_step = step;
    ls.best_value = ls.trial_value = best;
    context->subiterations = -1;
  }
}

namespace {
// Iterations first .. the limit; only the first of a run takes the initial metric.
void HillClimbIterations(NonlinOptContext* context, void* user, int32_t first) {
  const int32_t n = context->n;
  double f = context->objective(context->x, user);
  for (int32_t i = first; i <= context->settings.iteration_limit; ++i) {
    VecCopy(context->x, context->saved, n);
    context->gradient_fn(context, user);
    const OptContextFn hessian = i == 1 ? context->initial_hessian : context->update_hessian;
    if (hessian != nullptr) hessian(context, user);
    VecCopy(context->x, context->s, n);
    VecCopy(context->gradient, context->y, n);
    const double f_old = f;
    HillClimbIterate(&f, context->objective, context, user);
    VecCopy(context->x, context->new_x, n);
    context->iterations = i;
    if (context->settings.trace) PrintHillClimbTrace(context, f_old, f);
    if (context->status != kOptRunning) break;
  }
}
}  // namespace

bool HillClimbRun(NonlinOptContext* context, void* user) {
  HillClimbIterations(context, user, 1);
  return true;
}

void HillClimbIterate(double* value, OptObjectiveFn objective, NonlinOptContext* context, void* user) {
  PumpMessagesPeriodically(1);
  const int32_t n = context->n;
  const double f0 = *value;
  double* x = context->x;
  double* d = context->direction;
  VecCopy(x, context->saved, n);
  context->flags = 0;
  const double previous_norm = context->check.adjusted_norm;
  PackedSymTimesVector(context->H, context->gradient, d, n);
  double slope = CheckSearchDirection(context->gradient, context);
  if (context->half_gradient == 1) slope *= 2;
  if (previous_norm > 0 && context->check.adjusted_norm > 0.9 * previous_norm) context->check.measure += 0.7;

  ObjectiveCall call{objective, user};
  SearchAlongDirection(context, f0, slope, ObjectiveAtX, &call, objective, user);
  LineSearchState& ls = context->line;

  context->distance = ls.accepted_step = ls.best_step;
  if (ls.best_step < 0.25) context->check.measure += 0.3;
  SettleStepChange(context);
  HillClimbConvergence(slope, context);
  for (int32_t i = 0; i < n; ++i) x[i] = context->saved[i] - context->change[i];
  *value = ls.best_value;
}

double CheckSearchDirection(const double* g, NonlinOptContext* context) {
  const int32_t n = context->n;
  double* H = context->H;
  double* d = context->direction;
  double* w = context->w;
  DirectionCheck& check = context->check;
  bool switched = false;
  double s_gw = 0, s_ww = 0, s_wd = 0;
  for (int32_t i = 0; i < n; ++i) {
    double& hii = H[PackedIndex(i, i)];
    if (hii < 0) {
      hii = -hii;
      d[i] += 2 * hii * g[i];
      context->flags |= kFlagSignsSwitched;
      switched = true;
    }
    w[i] = hii * g[i];
    s_gw += w[i] * g[i];
    s_ww += w[i] * w[i];
    s_wd += w[i] * d[i];
  }
  check.adjusted_norm = s_gw;
  double gd = VecDot(g, d, n);
  const double gg = VecDot(g, g, n);
  const double dd = VecDot(d, d, n);
  check.slope = gd;

  double alpha = ChooseAlpha(context);
  check.alpha_used = alpha;
  check.measure *= 0.6;

  const double norms = std::sqrt(gg) * std::sqrt(dd);
  if (norms <= 1e-12 * std::fabs(gd)) {
    check.slope = 0;
    return 0;
  }
  const double cosine = gd / norms;
  check.cosine = cosine;
  if (cosine >= alpha) return gd;

  if (cosine < 0 || switched) check.measure += 1;
  if (cosine < 0 && alpha < 0.05) alpha = 0.05;
  context->flags |= kFlagDirectionAdjusted;
  // The mix d + c w whose cosine with g equals alpha.
  const double a2gg = alpha * alpha * gg;
  const double A = s_gw * s_gw - a2gg * s_ww;
  const double B = 2 * (gd * s_gw - a2gg * s_wd);
  const double C = gd * gd - a2gg * dd;
  const double disc = B * B - 4 * A * C;
  double c = -1;
  if (disc >= 0 && A != 0) {
    const double root = std::sqrt(disc);
    const double r1 = (-B + root) / (2 * A);
    const double r2 = (-B - root) / (2 * A);
    c = r2;
    if ((0 < r1 && r1 < r2) || r2 < 0) c = r1;
  }
  if (c >= 0) {
    for (int32_t i = 0; i < n; ++i) d[i] += c * w[i];
    gd += c * s_gw;
  } else if (cosine > -0.9) {
    const double cp =
        std::sqrt(dd / gg) * (alpha * std::sqrt((1 - cosine * cosine) / (1 - alpha * alpha)) - cosine);
    for (int32_t i = 0; i < n; ++i) d[i] += cp * g[i];
    gd += cp * gg;
  } else {
    for (int32_t i = 0; i < n; ++i) d[i] = -d[i];
    gd = -gd;
  }
  check.slope = gd;
  return gd;
}

int32_t LineSearchStep(double ratio, bool exact, NonlinOptContext* context) {
  LineSearchState& ls = context->line;
  const double step = ls.trial_step;
  const double f_t = ls.trial_value;
  const bool valid = IsValidValue(f_t);
  if (valid && (!IsValidValue(ls.best_value) || f_t < ls.best_value)) {
    ls.best_step = step;
    ls.best_value = f_t;
  }
  int32_t code;
  if (!exact) {
    const double delta = context->settings.delta;
    if (!(ratio >= delta))  // a missing ratio counts as below the band
      code = -1;
    else if (ratio <= 1 - delta)
      code = 0;
    else if (ratio < 1 + delta)
      code = 1;
    else
      code = 0;
  } else if (!valid) {
    code = -1;
  } else if (IsValidValue(ls.lower_value) && f_t > ls.lower_value) {
    code = 0;
    ls.upper_step = step;
  } else if (ls.upper_step != 0 && IsValidValue(ls.upper_value)) {
    // A valid upper bracket below a trial that did not rise cannot arise
    // from the bracketing above; the trials end here.
    Hooks().show_alert("This shouldn't happen");
    code = 0;
  } else if (0 < ls.best_step && ls.best_step < step && f_t > ls.best_value) {
    code = 0;
    ls.upper_step = step;
  } else {
    code = ls.upper_step != 0 ? 3 : 2;
  }

  double next = step;
  if (code == -1) {
    ls.upper_step = step;
    ls.upper_value = f_t;
    next = step + (ls.lower_step - step) / 2;
  } else if (code > 0) {
    if (code == 1) {
      ls.lower_step = step;
      ls.lower_value = f_t;
    } else if (code == 2 && ls.best_step == step) {
      ls.lower_step = ls.previous_step;
      ls.lower_value = ls.previous_value;
    }
    next = ls.upper_step != 0 ? step + (ls.upper_step - step) / 2 : 2 * step;
  }
  ls.previous_step = step;
  ls.previous_value = f_t;
  ls.trial_step = next;
  return code;
}

bool HillClimbConvergence(double slope, NonlinOptContext* context) {
  (void)slope;
  context->status = kOptRunning;
  context->rounding_floor = 0;
  bool passed;
  bool bad_step = false;
  bool held = false;  // the region's edge held the full step back
  if (context->line.best_step == 0) {
    // No trial improved: the zero change proves nothing, so the full step
    // must pass the test; on the edge of the model's region, the part of it
    // that stays inside.
    const int32_t n = context->n;
    std::vector<double> full(context->direction, context->direction + n);
    if (context->admit != nullptr) {
      std::vector<double> point(static_cast<size_t>(n));
      for (int32_t i = 0; i < n; ++i) point[size_t(i)] = context->saved[i] - full[size_t(i)];
      held = context->admit(point.data(), context->admit_user);
      if (held)
        for (int32_t i = 0; i < n; ++i) full[size_t(i)] = context->saved[i] - point[size_t(i)];
    }
    context->criterion = ScaledChange(context, full.data());
    bad_step = !(context->criterion <= context->settings.convergence);
    passed = true;
  } else {
    passed = CoefficientsConverged(context);
  }
  if (passed) {
    const DirectionCheck& check = context->check;
    const bool bad = bad_step || check.measure > 1 || check.adjusted_norm > 1;
    // A small gradient excuses bad diagnostics, not a step that failed the
    // criterion: that would report convergence with the criterion unmet. So
    // does the edge of the model's region when what it leaves of the full
    // step passes: the diagnostics judge the part of the step cut off, and
    // no retry can move the coefficients along the edge.
    const bool excused =
        !bad_step && ((context->retries == 3 && check.adjusted_norm <= 0.000001) || held);
    if (bad && !excused) {
      if (++context->retries > 3) context->status = kOptStalled;
      return true;
    }
    if (context->iterations > 0) context->status = kOptConverged;
  } else if (AtRoundingFloor(context) && context->iterations > 0) {
    // Small steps that f cannot resolve and that stop shrinking: they are
    // the gradient's rounding error, which no further iteration removes.
    // Converged, at the floor that sets.
    context->status = kOptConverged;
    context->rounding_floor = 1;
  }
  context->retries = 0;
  return false;
}

void NoHessianUpdate(NonlinOptContext*, void*) {}

void BhhhDiagonalHessian(NonlinOptContext* context, void*) {
  const int32_t n = context->n;
  double* H = context->H;
  VecZero(H, static_cast<int32_t>(PackedSize(n)));
  const EntryRange& range = context->range;
  for (int32_t t = range.first; t <= range.last; ++t) {
    if (!RangeUsesEntry(&range, t)) continue;
    if (!RowAccessorFetch(&context->accessor, t, context->work)) continue;
    for (int32_t i = 0; i < n; ++i) H[PackedIndex(i, i)] += context->work[i] * context->work[i];
  }
  PackedCholeskyInvert(H, n, 2, nullptr, nullptr);
}

void BfgsUpdateInverseHessian(NonlinOptContext* context, void*) {
  // A step that f could not resolve is too short for the gradient's change
  // along it to be more than rounding: it says nothing about the curvature.
  if (context->line_unresolved) return;
  const int32_t n = context->n;
  double* s = context->s;
  double* y = context->y;
  double* v = context->work;
  for (int32_t i = 0; i < n; ++i) {
    y[i] = context->gradient[i] - y[i];
    s[i] = context->new_x[i] - s[i];
  }
  PackedSymTimesVector(context->H, y, v, n);
  const double sy = VecDot(s, y, n);
  const double q = VecDot(v, y, n);
  // Without curvature along s the update would make H singular or
  // indefinite: H is kept.
  if (!(sy > 0)) return;
  PackedAddScaledOuterProduct(context->H, s, n, 1 / sy);
  if (!(q > 0)) return;
  PackedAddScaledOuterProduct(context->H, v, n, -1 / q);
  for (int32_t i = 0; i < n; ++i) s[i] = s[i] / sy - v[i] / q;
  PackedAddScaledOuterProduct(context->H, s, n, q);
}

void ForwardDifferenceGradient(NonlinOptContext* context, void* user) {
  double* x = context->x;
  const double f = context->objective(x, user);
  for (int32_t i = 0; i < context->n; ++i) {
    const double xi = x[i];
    x[i] = xi + kDifferenceStep;
    const double f_i = context->objective(x, user);
    x[i] = xi;
    context->gradient[i] = (f_i - f) * 1e6;
  }
}

namespace {

// Central differences of the objective at point (restored after) into out.
void CentralDifferencesAt(NonlinOptContext* context, void* user, double* point, double* out) {
  for (int32_t i = 0; i < context->n; ++i) {
    const double xi = point[i];
    // Scaled to the parameter, since a fixed step is coarse for a small one;
    // never below 1e-9, where rounding in f would swamp the difference.
    const double h = kDifferenceStep * std::max(std::fabs(xi), 1e-3);
    point[i] = xi + h;
    const double up = point[i];
    const double f_up = context->objective(point, user);
    point[i] = xi - h;
    const double down = point[i];
    const double f_down = context->objective(point, user);
    point[i] = xi;
    out[i] = (f_up - f_down) / (up - down);
  }
}

void SwitchToCentralDifferences(NonlinOptContext* context, void* user) {
  context->central_differences = 1;
  // The next update takes the gradient change since the last iteration: the
  // gradient there is taken again by the central rule, or the forward
  // difference's error would be folded into H as curvature.
  if (context->iterations > 0) CentralDifferencesAt(context, user, context->s, context->y);
}

}  // namespace

void CentralDifferenceGradient(NonlinOptContext* context, void* user) {
  CentralDifferencesAt(context, user, context->x, context->gradient);
}

void DifferenceGradient(NonlinOptContext* context, void* user) {
  if (context->retries > 0 && !context->central_differences) SwitchToCentralDifferences(context, user);
  if (context->central_differences)
    CentralDifferenceGradient(context, user);
  else
    ForwardDifferenceGradient(context, user);
}

void DifferenceHillClimbRun(NonlinOptContext* context, void* user) {
  context->gradient_fn = DifferenceGradient;
  CheckedHillClimbRun(context, user);
}

void CheckedHillClimbRun(NonlinOptContext* context, void* user) {
  HillClimbRun(context, user);
  if (context->status != kOptConverged || context->central_differences) return;
  if (context->iterations >= context->settings.iteration_limit) return;
  // The converged state stands when the check cannot confirm it within the
  // limit: more iterations allowed must not turn a converged run unconverged.
  const int32_t n = context->n;
  const std::vector<double> x(context->x, context->x + n), H(context->H, context->H + PackedSize(n));
  const int32_t iterations = context->iterations;
  const double criterion = context->criterion;
  SwitchToCentralDifferences(context, user);
  context->status = kOptRunning;
  HillClimbIterations(context, user, context->iterations + 1);
  // A stalled check is reported as such: the forward differences' claim is
  // what it could not confirm.
  if (context->status != kOptRunning) return;
  VecCopy(x.data(), context->x, n);
  VecCopy(H.data(), context->H, static_cast<int32_t>(H.size()));
  context->iterations = iterations;
  context->criterion = criterion;
  context->status = kOptConverged;
}

void DifferenceStartInverseHessian(NonlinOptContext* context, void* user) {
  const int32_t n = context->n;
  double* x = context->x;
  VecZero(context->H, static_cast<int32_t>(PackedSize(n)));
  const double f = context->objective(x, user);
  for (int32_t i = 0; i < n; ++i) {
    const double xi = x[i];
    x[i] = xi + kDifferenceStep;
    const double f_up = context->objective(x, user);
    x[i] = xi - kDifferenceStep;
    const double f_down = context->objective(x, user);
    x[i] = xi;
    const double second = f_up - 2 * f + f_down;
    // A zero (or missing) second difference would freeze the parameter.
    context->H[PackedIndex(i, i)] = IsValidValue(second) && second != 0 ? 1e-12 / std::fabs(second) : 1.0;
  }
}
