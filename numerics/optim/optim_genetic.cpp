// Differential-evolution search.
#include "numerics/optim/optim_genetic.h"

#include <algorithm>

#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/base/output.h"
#include "core/base/pump.h"
#include "numerics/random/random.h"

namespace {

// Minimizes an objective by differential evolution, using only its values and no derivatives. A
// population is scattered around the start vector, then each generation builds one trial per
// member from differences between other members and keeps the trial only if it is better. The
// working arrays are slices of one block that must be set up before the search and released after
// it. The search leaves context->x pointing into that block, so the result has to be read or
// copied before the block goes.
constexpr int32_t kMinimumPopulation = 20;
constexpr int32_t kStartTries = 25;

// a is a better value than b: valid and lower, or valid while b is missing.
bool Better(double a, double b) {
  if (!IsValidValue(a)) return false;
  return !IsValidValue(b) || a < b;
}

int32_t UniformIndex(int32_t m) { return static_cast<int32_t>(UniformRandom() * m); }

}  // namespace

// The population is the multiplier times n, but at least 20: with n = 3 and a multiplier of 5, the
// 15 wanted become 20.
void GeneticWorkInit(int32_t n, GeneticWork* work, const NonlinOptContext* context, bool permanent) {
  work->scale = context->settings.genetic_scale;
  work->crossover = context->settings.crossover;
  work->n = n;
  const int64_t m = n > 0 ? n : 0;
  const int64_t wanted = m * context->settings.population_multiplier;
  const int64_t P = std::max<int64_t>(wanted, kMinimumPopulation);
  // The cap keeps 2 * population below within 32 bits, since that product is formed before m
  // widens it.
  work->population = static_cast<int32_t>(std::min<int64_t>(P, INT32_MAX / 4));
  // Two populations of m coordinates, three single vectors (trial, best, generation best) and one
  // value per member: for m = 3 and 20 members, 120 + 9 + 20 = 149 doubles.
  const int64_t total = 2 * work->population * m + 3 * m + work->population;
  work->permanent = permanent;
  work->block = static_cast<double*>(permanent ? MemAllocPerm(total, sizeof(double))
                                               : MemAllocTemp(total, sizeof(double)));
  std::fill(work->block, work->block + total, 0.0);
  work->members = work->block;
  work->next = work->members + work->population * m;
  work->trial = work->next + work->population * m;
  work->best = work->trial + m;
  work->generation_best = work->best + m;
  work->values = work->generation_best + m;
}

// Frees through block, because members and next trade places during the search. A temporary block
// is only forgotten here, and the null pointer makes a second call harmless.
void GeneticWorkFree(GeneticWork* work) {
  if (work->permanent && work->block != nullptr) MemFreePerm(work->block);
  work->block = nullptr;
}

// Draws an index not yet in chosen, without rejection. chosen must hold k distinct indices in
// ascending order with room for one more, and population must exceed k. The draw covers the
// population - k free places and steps past each taken index at or below it: with 3 and 7 taken, a
// draw of 6 becomes 7, then 8, and chosen becomes 3, 7, 8.
int32_t GeneticPickMember(int32_t population, int32_t k, int32_t* chosen) {
  int32_t v = UniformIndex(population - k);
  int32_t at = 0;
  while (at < k && chosen[at] <= v) {
    ++v;
    ++at;
  }
  for (int32_t i = k; i > at; --i) chosen[i] = chosen[i - 1];
  chosen[at] = v;
  return v;
}

void GeneticOptimize(GeneticWork* work, NonlinOptContext* context, const double* start, OptObjectiveFn objective,
                     void*, void* user) {
  const int32_t n = work->n;
  const int32_t P = work->population;
  auto member = [&](double* base, int32_t m) { return base + static_cast<int64_t>(m) * n; };
  double* values = work->values;

  // The first population around the start vector.
  double s = 2;
  // The first member becomes the best even if its value is missing, so work->best always holds a
  // real vector.
  bool have_best = false;
  double best_value = MissingValue;
  for (int32_t m = 0; m < P; ++m) {
    double* v = member(work->members, m);
    double value = MissingValue;
    for (int32_t attempt = 0; attempt < kStartTries; ++attempt) {
      if (m == 0) {
        std::copy(start, start + n, v);
      } else {
        for (int32_t i = 0; i < n; ++i) {
          // Member 0 is the start itself; the others are uniform within s times each coordinate's
          // size. With start 4 and s = 4 the range is -12 to 20. A zero coordinate has no size, so
          // it uses -s to s.
          const double lo = start[i] == 0 ? -s : (1 - s) * start[i];
          const double hi = start[i] == 0 ? s : (1 + s) * start[i];
          v[i] = lo + (hi - lo) * UniformRandom();
        }
      }
      value = objective(v, user);
      ++context->function_calls;
      if (IsValidValue(value)) break;
      // An invalid point narrows the spread for later draws, and a new best widens it again.
      s *= 0.75;
    }
    values[m] = value;
    if (!have_best || Better(value, best_value)) {
      have_best = true;
      best_value = value;
      std::copy(v, v + n, work->best);
      s *= 2;
    }
  }
  // Held fixed through a generation, so every trial in it sees the same best vector although
  // work->best moves at once.
  std::copy(work->best, work->best + n, work->generation_best);
  context->x = work->best;

  const double F = work->scale;
  const double CR = work->crossover;
  const int32_t rule = context->settings.genetic_rule;
  for (int32_t g = 1; g <= context->settings.iteration_limit; ++g) {
    PumpMessagesPeriodically(1);
    const double f_start = best_value;
    for (int32_t m = 0; m < P; ++m) {
      // Seeding the list with m makes the five picks differ from the current member as well as
      // from each other.
      int32_t chosen[6] = {m, 0, 0, 0, 0, 0};
      for (int32_t k = 0; k < 5; ++k) work->r[k] = GeneticPickMember(P, k + 1, chosen);
      const double* A1 = member(work->members, work->r[0]);
      const double* A2 = member(work->members, work->r[1]);
      const double* A3 = member(work->members, work->r[2]);
      const double* A4 = member(work->members, work->r[3]);
      const double* A5 = member(work->members, work->r[4]);
      const double* B = work->generation_best;
      double* t = work->trial;
      const double* current = member(work->members, m);
      std::copy(current, current + n, t);
      int32_t j = UniformIndex(n);
      for (int32_t k = 0; k < n; ++k) {
        // The first coordinate always changes, without a draw.
        if (k == 0 || UniformRandom() < CR) {
          switch (rule) {
            case kGeneticRandomBase:
              t[j] = A1[j] + F * (A2[j] - A3[j]);
              break;
            case kGeneticBestBase:
              t[j] = B[j] + F * (A1[j] + A2[j] - A3[j] - A4[j]);
              break;
            case kGeneticTwoDifferences:
              t[j] = A5[j] + F * (A1[j] + A2[j] - A3[j] - A4[j]);
              break;
            default:
              // Each coordinate is visited once, so t[j] on the right is still the current
              // member's value.
              t[j] = t[j] + F * (B[j] - t[j] + A1[j] - A2[j]);
              break;
          }
        }
        j = (j + 1) % n;
      }
      const double f_t = objective(t, user);
      ++context->function_calls;
      double* next = member(work->next, m);
      // A tie keeps the current member, while a member with a missing value gives way to any valid
      // trial.
      if (!IsValidValue(f_t) || (IsValidValue(values[m]) && values[m] <= f_t)) {
        std::copy(current, current + n, next);
      } else {
        // Safe to overwrite early: values[m] is read only for member m, while the coordinates that
        // later trials draw on stay unchanged in members until the swap.
        values[m] = f_t;
        std::copy(t, t + n, next);
        if (Better(f_t, best_value)) {
          best_value = f_t;
          std::copy(t, t + n, work->best);
        }
      }
    }
    std::copy(work->best, work->best + n, work->generation_best);
    std::swap(work->members, work->next);

    // The criterion is the largest relative distance of any member from the best, measured on the
    // new generation; trial serves as scratch space.
    double spread = 0;
    for (int32_t m = 0; m < P; ++m) {
      const double* v = member(work->members, m);
      for (int32_t i = 0; i < n; ++i) work->trial[i] = v[i] - work->best[i];
      spread = std::max(spread, MaxRelativeChange(work->best, work->trial, n));
    }
    if (Better(best_value, f_start)) {
      context->x = work->best;
      if (context->settings.trace) {
        OutputPrintf("\nGenetic Optimization, Generation %ld. Function Calls: %ld\n", g, context->function_calls);
        PrintOldNewFunction(context, f_start, best_value);
        PrintNewCoefficients(context);
      }
    }
    context->iterations = g;
    context->criterion = spread;
    // A population that has found no valid value has not converged, however close.
    if (spread <= context->settings.convergence && IsValidValue(best_value)) {
      context->status = kOptConverged;
      break;
    }
    // If the generations run out, the status stays at running, which tells the caller that the
    // limit ended the search.
    context->status = kOptRunning;
  }
}
