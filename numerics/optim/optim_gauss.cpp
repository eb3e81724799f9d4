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

namespace {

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
  if (allocate) {
    context->residuals = AllocEntryValues(range.first, range.last);
    for (int32_t i = 0; i < n; ++i) context->derivatives[i] = AllocEntryValues(range.first, range.last);
  }
}

bool GaussNewtonEvaluate(double* value, NonlinOptContext* context, void* user) {
  *value = SumOfSquaresAt(context, user);
  ++context->function_calls;
  if (context->n > 0) {
    for (int32_t i = 0; i < context->n; ++i)
      context->derivative_fn(context->x, context->derivatives[i], i, context->residuals, context->range, user);
    context->cross_product_fn(context->H, context->gradient, context->direction, context->w, &context->accessor,
                              context->residuals, context->n, context->work, context->range, context->user2);
  }
  return true;
}

bool GaussNewtonRun(NonlinOptContext* context, void* user) {
  context->current_iteration = 1;
  while (context->current_iteration <= context->settings.iteration_limit) {
    double f = 0;
    GaussNewtonEvaluate(&f, context, user);
    if (context->n == 0) return true;
    GaussNewtonStep(&f, context, user);
    context->iterations = context->current_iteration;
    if (context->status != kOptRunning) return true;
    ++context->current_iteration;
  }
  return false;
}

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
  HillClimbConvergence(slope, context);
  if (context->settings.trace) PrintIterationTrace(context, context->current_iteration, f0, ls.best_value);
  ReportProgress(context);
  *value = ls.best_value;
}

void MarquardtStep(double* value, NonlinOptContext* context, void* user) {
  PumpMessagesPeriodically(1);
  const int32_t n = context->n;
  const int32_t packed = static_cast<int32_t>(PackedSize(n));
  const double f0 = *value;
  double* x = context->x;
  double* C = context->H2;
  VecCopy(context->H, C, packed);
  PackedCholeskyInvert(C, n, 2, nullptr, nullptr);  // the cross-product matrix again
  VecCopy(x, context->saved, n);
  const double factor = context->settings.marquardt_factor;
  double mu = context->distance / factor;
  double f_t = MissingValue;
  bool improved = false;
  context->subiterations = 0;
  for (int32_t k = 1; k <= context->settings.subiteration_limit; ++k) {
    context->subiterations = k;
    VecCopy(C, context->H, packed);
    PackedAddScaledDiagonal(context->H, context->w, mu, n);
    PackedCholeskyInvert(context->H, n, 2, nullptr, nullptr);
    PackedSymTimesVector(context->H, context->gradient, context->change, n);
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
  for (int32_t i = 0; i < n; ++i) context->change[i] = x[i] - context->saved[i];
  context->status = CoefficientsConverged(context) ? kOptConverged : kOptRunning;
  double best = f_t;
  if (!improved) {
    // Every trial raised the sum of squares: stay where the step started.
    VecCopy(context->saved, x, n);
    VecZero(context->change, n);
    best = f0;
  }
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
