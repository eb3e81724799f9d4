// Brent's line minimiser and Polak-Ribiere conjugate gradients.
#include "numerics/optim/optim_linemin.h"

#include <cmath>
#include <utility>

#include "core/base/missing.h"
#include "core/base/pump.h"
#include "numerics/linalg/dense.h"
#include "numerics/optim/optim_hill.h"

namespace {

// a ranks worse than b: higher, or missing while b is valid.
bool Above(double a, double b) {
  // Two missing values rank as equal, so neither is above the other and the caller's tie rule
  // decides.
  const bool va = IsValidValue(a), vb = IsValidValue(b);
  if (va && vb) return a > b;
  return !va && vb;
}

// About 0.381966, the share of the longer side that a golden-section step covers.
const double kGolden = (3 - std::sqrt(5.0)) / 2;

}  // namespace

// Keeps the minimum bracketed in [a, b] with three points: x the best so far, w the second best, v
// the one before that. Each round tries a parabola through them and otherwise takes a
// golden-section step. Both ends are evaluated first, so a minimum lying on an end can be
// returned.
double LineMinimise(double* minimiser, double a, double b, LineFunction f, double tol, void* data) {
  if (a > b) std::swap(a, b);
  const double fa = f(a, data);
  const double fb = f(b, data);
  double x, fx, w, fw;
  if (Above(fa, fb)) {
    x = b, fx = fb, w = a, fw = fa;
  } else {
    x = a, fx = fa, w = b, fw = fb;
  }
  double v = w, fv = fw;
  double d = 0, e = 0;
  for (;;) {
    const double m = (a + b) / 2;
    double t2 = 2 * tol;
    // Equivalent to both ends lying within 2 tol of x: with tol = 0.0001 the search stops once
    // neither a nor b is further than 0.0002 away.
    if (std::fabs(x - m) <= t2 - (b - a) / 2) {
      // A minimum at a left end of 0 is pinned down to a finer tolerance.
      if (a == 0 && x == 0 && tol > 1e-10) {
        tol /= 10;
        continue;
      }
      break;
    }
    bool parabolic = false;
    // e is the step before last. It starts at 0, so the first round takes a golden-section step,
    // as the parabola needs a third point.
    if (std::fabs(e) > tol) {
      const double r = (fx - fv) * (x - w);
      double q = (fx - fw) * (x - v);
      double p = (x - v) * q - (x - w) * r;
      q = 2 * (q - r);
      if (q > 0)
        p = -p;
      else
        q = -q;
      const double e_old = e;
      e = d;
      // Written so that a missing value among the three points (NaN in p or
      // q) falls back to a golden-section step.
      if (std::fabs(p) < std::fabs(q * e_old / 2) && p > q * (a - x) && p < q * (b - x)) {
        // The test above leaves q positive and x + d strictly inside (a, b). It also demands less
        // than half the step before last, which forces the steps to shrink.
        d = p / q;
        const double u = x + d;
        // A point within 2 tol of an end is replaced by a step of tol towards the midpoint.
        if (u - a < t2 || b - u < t2) d = x < m ? tol : -tol;
        parabolic = true;
      }
    }
    if (!parabolic) {
      // The golden-section step goes into the longer side; from x = 0 in [0, 1] it gives e = 1 and
      // d = 0.38.
      e = x >= m ? a - x : b - x;
      d = kGolden * e;
    }
    // No trial lies closer to x than tol, where the difference in value could be mere rounding.
    const double u = std::fabs(d) >= tol ? x + d : x + (d > 0 ? tol : -tol);
    const double fu = f(u, data);
    // A worse u becomes the new end on its side of x. A tie counts as an improvement and moves x
    // to u.
    if (Above(fu, fx)) {
      if (u < x)
        a = u;
      else
        b = u;
      if (!Above(fu, fw)) {
        v = w, fv = fw;
        w = u, fw = fu;
      } else if (!Above(fu, fv) || v == w) {
        v = u, fv = fu;
      }
    } else {
      if (u >= x)
        a = x;
      else
        b = x;
      v = w, fv = fw;
      w = x, fw = fx;
      x = u, fx = fu;
    }
  }
  *minimiser = x;
  return fx;
}

// Overwrites x at each call, so after a search x holds the last point tried, which need not be the
// minimiser.
double LineSearchObjective(double step, void* data) {
  auto* line = static_cast<LineSearchData*>(data);
  for (int32_t i = 0; i < line->n; ++i) line->x[i] = line->saved[i] - step * line->direction[i];
  if (line->admit != nullptr) line->admit(line->x, line->admit_user);
  const double value = line->objective(line->x, line->user);
  ++*line->function_calls;
  return value;
}

// Copies pointers only: the context and its arrays must outlive the result, and calls are counted
// directly in the context.
LineSearchData MakeLineSearchData(NonlinOptContext* context) {
  LineSearchData data;
  data.objective = context->objective;
  data.saved = context->saved;
  data.x = context->x;
  data.direction = context->direction;
  data.user = context->user;
  data.n = context->n;
  data.function_calls = &context->function_calls;
  data.admit = context->admit;
  data.admit_user = context->admit_user;
  return data;
}

void ConjugateGradientRun(NonlinOptContext* context, void* user) {
  const int32_t n = context->n;
  double* x = context->x;
  double* d = context->direction;
  double* g = context->gradient;
  double* g_prev = context->y;
  LineSearchState& ls = context->line;
  double f = context->objective(x, user);
  context->gradient_fn(context, user);
  // The step is subtracted, so the gradient itself serves as the descent direction.
  VecCopy(g, d, n);
  VecCopy(g, g_prev, n);
  LineSearchData data = MakeLineSearchData(context);
  data.user = user;
  for (int32_t it = 1; it <= context->settings.iteration_limit; ++it) {
    PumpMessagesPeriodically(1);
    VecCopy(x, context->saved, n);
    // Each search starts with an empty bracket at step 0, whose value f is already known.
    ls.previous_step = ls.best_step = ls.lower_step = ls.upper_step = 0;
    ls.upper_value = MissingValue;
    ls.previous_value = ls.lower_value = ls.best_value = f;
    ls.trial_step = 1;
    // Bracket the minimum (the exact mode of the step rule), then close in.
    for (int32_t k = 1; k <= context->settings.subiteration_limit; ++k) {
      SetTrialPoint(context, ls.trial_step);
      ls.trial_value = context->objective(x, user);
      ++context->function_calls;
      if (LineSearchStep(0, true, context) == 0) break;
    }
    double step = 0;
    const double best = LineMinimise(&step, ls.lower_step, ls.upper_step, LineSearchObjective, 0.0001, &data);
    ls.best_step = ls.trial_step = step;
    ls.best_value = ls.trial_value = best;
    context->subiterations = -1;
    // Needs best_step set above; x is then rebuilt from saved and change, because the minimiser
    // left it at its last trial.
    SettleStepChange(context);
    for (int32_t i = 0; i < n; ++i) x[i] = context->saved[i] - context->change[i];
    const double f_before = f;
    f = best;
    context->iterations = it;
    if (context->settings.trace) PrintHillClimbTrace(context, f_before, f);
    if (CoefficientsConverged(context)) {
      context->status = kOptConverged;
      break;
    }
    // The gradient is taken at the new x, while g_prev still holds the one from the previous
    // point.
    context->gradient_fn(context, user);
    // Polak-Ribiere: the previous gradient's squared norm is the denominator.
    const double gg_prev = VecDot(g_prev, g_prev, n);
    if (VecDot(g, g, n) == 0 || gg_prev == 0) {
      VecCopy(g, d, n);  // a zero gradient: no direction to carry on
    } else {
      double num = 0;
      for (int32_t i = 0; i < n; ++i) num += (g[i] - g_prev[i]) * g[i];
      // With g_prev = (3, 4) and g = (0, 5), num is 5 and gg_prev 25, so beta = 0.2; an old
      // direction (3, 4) becomes (0.6, 5.8).
      const double beta = num / gg_prev;
      for (int32_t i = 0; i < n; ++i) d[i] = beta * d[i] + g[i];
    }
    VecCopy(g, g_prev, n);
  }
}
