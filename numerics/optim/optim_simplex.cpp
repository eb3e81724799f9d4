// Nelder-Mead simplex in cycles with a closing jiggle.
#include "numerics/optim/optim_simplex.h"

#include <algorithm>

#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/base/output.h"
#include "core/base/pump.h"

namespace {

// False as soon as either value is missing, so a false result does not mean a >= b; callers test
// validity separately where it matters.
bool Below(double a, double b) { return IsValidValue(a) && IsValidValue(b) && a < b; }

}  // namespace

void SimplexWorkInit(int32_t n, const double* x0, SimplexWork* work, bool permanent) {
  const int64_t m = n > 0 ? n : 0;
  // Room for the vertices, the trial point, the vertex sum and the values: n = 2 allocates 15
  // doubles, of which 6 + 2 + 2 + 3 are used.
  const int64_t total = (m + 1) * (m + 3);
  work->n = n;
  work->permanent = permanent;
  work->block = static_cast<double*>(permanent ? MemAllocPerm(total, sizeof(double))
                                               : MemAllocTemp(total, sizeof(double)));
  std::fill(work->block, work->block + total, 0.0);
  work->trial = work->block + (m + 1) * m;
  for (int64_t j = 0; j <= m; ++j) {
    double* v = work->block + j * m;
    std::copy(x0, x0 + m, v);
    if (j > 0) v[j - 1] = v[j - 1] == 0 ? 0.01 : v[j - 1] * 0.9;
  }
}

void SimplexWorkFree(SimplexWork* work) {
  // Only permanent storage is released here; a temporary block belongs to the temporary level.
  // trial points into the block and has no storage of its own.
  if (work->permanent && work->block != nullptr) MemFreePerm(work->block);
  work->block = work->trial = nullptr;
}

// The trial is factor * worst + (1 - factor) * centroid of the other vertices, computed from the
// running sum of all vertices so that no centroid is formed. With n = 2, worst (0, 0) and others
// (1, 0) and (0, 1), factor -1 gives a = 1 and the trial (1, 1).
double SimplexTry(double* worst, double* worst_value, double* trial, double factor, SimplexWork* work,
                  NonlinOptContext* context, OptObjectiveFn objective, void* user) {
  const int32_t n = work->n;
  double* sum = work->trial + n;
  const double a = (1 - factor) / n;
  for (int32_t i = 0; i < n; ++i) trial[i] = worst[i] * (factor - a) + sum[i] * a;
  const double f_t = objective(trial, user);
  ++context->function_calls;
  // A missing worst value is replaced by whatever the trial gives; sum must change along with the
  // vertex.
  if (!IsValidValue(*worst_value) || Below(f_t, *worst_value)) {
    *worst_value = f_t;
    for (int32_t i = 0; i < n; ++i) {
      sum[i] += trial[i] - worst[i];
      worst[i] = trial[i];
    }
  }
  return f_t;
}

double* SimplexOptimize(SimplexWork* work, NonlinOptContext* context, OptObjectiveFn objective, void*,
                        void* user) {
  const int32_t n = work->n;
  if (n <= 0) return work->block;
  context->function_calls = 0;
  double* trial = work->trial;
  double* sum = trial + n;
  double* f = sum + n;
  auto V = [&](int32_t j) { return work->block + static_cast<int64_t>(j) * n; };
  // Tested only between cycles, so a run can go past it by part of a cycle.
  const int64_t limit = std::max<int64_t>(2 * static_cast<int64_t>(context->settings.iteration_limit) * n, 30);
  int64_t steps = 0;
  int32_t cycles = 0;
  int32_t lo = 0;
  double best = MissingValue;
  do {
    PumpMessagesPeriodically(1);
    const int32_t K = cycles < 2 ? context->settings.jiggle / 2 : context->settings.jiggle;
    // The closing jiggle moves vertices without updating sum or f, so both are rebuilt at the
    // start of each cycle.
    std::fill(sum, sum + n, 0.0);
    for (int32_t j = 0; j <= n; ++j)
      for (int32_t i = 0; i < n; ++i) sum[i] += V(j)[i];
    for (int32_t j = 0; j <= n; ++j) {
      f[j] = objective(V(j), user);
      ++context->function_calls;
    }
    if (cycles == 0) best = f[0];
    for (int32_t step = 0; step <= K; ++step) {
      // Worst (hi), next worst (nh) and best (lo); a missing value is the worst.
      int32_t hi = 0, nh = 0;
      lo = 0;
      for (int32_t j = 1; j <= n; ++j) {
        // Values 1, 3, 2 give hi = 1, nh = 2 and lo = 0.
        if (!IsValidValue(f[j]) || Below(f[hi], f[j])) {
          nh = hi;
          hi = j;
        } else if (Below(f[nh], f[j])) {
          nh = j;
        } else if (!IsValidValue(f[lo]) || f[j] < f[lo]) {
          lo = j;
        } else if (nh == hi) {
          nh = j;
        }
      }
      // Equal values leave both at vertex 0, yet the step needs two different vertices: one to
      // move and one to keep.
      if (lo == hi) {
        lo = 1;
        hi = 0;
      }
      // With two vertices the next worst could be the best one, so the reflection is compared with
      // the worst instead.
      if (n == 1) nh = hi;
      for (int32_t i = 0; i < n; ++i) context->change[i] = V(hi)[i] - V(lo)[i];
      // Points into the work block, so it is valid only until the block is freed.
      context->x = V(lo);
      if (!IsValidValue(best) || Below(f[lo], best)) {
        if (context->settings.trace) {
          OutputPrintf("\nSimplex Optimization, Trial %ld. Function Calls: %ld\n", static_cast<int32_t>(steps),
                       context->function_calls);
          PrintOldNewFunction(context, best, f[lo]);
          PrintNewCoefficients(context);
        }
        best = f[lo];
      }
      context->subiterations = 0;
      ++steps;
      context->iterations = static_cast<int32_t>(std::min<int64_t>(steps, INT32_MAX));
      // The start simplex is not tested, so at least one move is tried first.
      if (steps > 1 && ValueOrCoefficientsConverged(context, f[lo], f[hi])) {
        context->status = kOptConverged;
        return V(lo);
      }
      double f_t = SimplexTry(V(hi), &f[hi], trial, -1, work, context, objective, user);
      if (!IsValidValue(f[lo]) || Below(f_t, f[lo])) {
        // The reflected point has already replaced the worst vertex, so factor 2 doubles its
        // distance from the centroid; it is kept only if better still.
        SimplexTry(V(hi), &f[hi], trial, 2, work, context, objective, user);
      } else if (!IsValidValue(f_t) || (IsValidValue(f[nh]) && f[nh] <= f_t)) {
        // The value before contracting, which is the reflected point's if that replaced the worst
        // vertex.
        const double f_s = f[hi];
        f_t = SimplexTry(V(hi), &f[hi], trial, 0.5, work, context, objective, user);
        if (!IsValidValue(f_t) || Below(f_s, f_t)) {
          for (int32_t j = 0; j <= n; ++j) {
            if (j == lo) continue;
            for (int32_t i = 0; i < n; ++i) {
              // Taken before the vertex moves, since sum needs the same shift: best 2 and vertex 6
              // give -2, and the vertex lands on 4.
              const double half = (V(lo)[i] - V(j)[i]) / 2;
              V(j)[i] += half;
              sum[i] += half;
            }
            f[j] = objective(V(j), user);
            ++context->function_calls;
          }
        }
      }
    }
    // Jiggle: the m-th vertex other than the best reflects coordinate m
    // through the best vertex.
    int32_t m = 0;
    for (int32_t j = 0; j <= n; ++j) {
      if (j == lo) continue;
      // Best 2 and vertex 5 give -1, at the same distance on the other side. As m advances only
      // for the n vertices moved, each coordinate is reflected once.
      V(j)[m] = 2 * V(lo)[m] - V(j)[m];
      ++m;
    }
    ++cycles;
  } while (steps < limit);
  // The jiggle left vertex lo in place, so it is still the point ranked best in the last step.
  context->x = V(lo);
  return V(lo);
}
