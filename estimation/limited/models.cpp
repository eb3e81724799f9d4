/*
 * Supplies log likelihoods and derivatives for discrete outcomes: binary, count, ordered, and
 * choice among several alternatives. The binary, Poisson and ordered functions handle one
 * observation from its index and add its derivatives to the shared work record. The ordered ones
 * also read cut points, which their entry hook must first copy from the parameter vector. The
 * multinomial and conditional evaluators walk the sample themselves and return minus the log
 * likelihood, with the matching gradient and a packed lower triangle of second derivatives when
 * asked.
 */
#include "estimation/limited/models.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/base/missing.h"
#include "core/workspace/ranges.h"
#include "numerics/linalg/dense.h"
#include "numerics/special/special.h"

// The branch keeps the argument of exp at or below 0. At z = -800 the result is -800, where taking
// the log of the probability itself would give log 0.
double LogLogistic(double z) { return z >= 0 ? -std::log1p(std::exp(-z)) : z - std::log1p(std::exp(z)); }
double Logistic(double z) {
  if (z >= 0) return 1.0 / (1.0 + std::exp(-z));
  const double e = std::exp(z);
  return e / (1.0 + e);
}

// Log probability of the observed outcome; any nonzero y counts as one. Logit and normal are
// symmetric, so a zero outcome just flips the sign of the index. The extreme value case is not,
// and has a formula for each outcome.
double BinaryLogLik(double index, double y, IndexModelWork* work) {
  const bool one = y != 0;
  switch (work->distribution) {
    case kDistLogit: return LogLogistic(one ? index : -index);
    case kDistExtreme: {
      const double e = std::exp(index);
      // The probability of a one is 1 - exp(-e). At index = -40 plain subtraction would round it
      // to 0, while expm1 keeps it and the log comes out near -40.
      return one ? std::log(-std::expm1(-e)) : -e;
    }
    default: return LogNormalCdf(one ? index : -index);
  }
}

// d1 is the derivative of the log likelihood in the index and d2 is minus the second derivative,
// the sign the accumulator is given throughout. Logit with y = 1 and index = 0 has p = 0.5, d1 =
// 0.5 and d2 = 0.25.
double BinaryDerivatives(double index, double y, IndexModelWork* work) {
  const bool one = y != 0;
  double d1 = 0, d2 = 0;
  switch (work->distribution) {
    case kDistLogit: {
      const double z = one ? index : -index;
      const double p = Logistic(z);
      d1 = one ? 1 - p : -(1 - p);
      d2 = p * (1 - p);
      break;
    }
    case kDistExtreme: {
      const double e = std::exp(index);
      if (one) {
        const double S = std::exp(-e), F = -std::expm1(-e);
        d1 = e * S / F;
        // Minus the derivative of e S / F: the first term comes from e S, the square from 1 / F.
        d2 = e * S * (e - 1) / F + d1 * d1;
      } else {
        d1 = -e;
        d2 = e;
      }
      break;
    }
    default: {
      const double z = one ? index : -index;
      double lambda = 0, derivative = 0;
      NormalInverseMills(z, &lambda, &derivative);
      d1 = one ? lambda : -lambda;
      // The derivative returned is the slope of the Mills ratio in z; z is plus or minus the
      // index, so the sign cancels on differentiating twice.
      d2 = -derivative;
      break;
    }
  }
  AccumulateIndexDerivatives(work, d1, d2);
  return d1;
}

double BinaryOutcomeProbability(double index, double y, int32_t distribution) {
  const bool one = y != 0;
  switch (distribution) {
    case kDistLogit: return Logistic(one ? index : -index);
    case kDistExtreme: {
      const double e = std::exp(index);
      return one ? -std::expm1(-e) : std::exp(-e);
    }
    default: return NormalCdf(one ? index : -index);
  }
}

double BinaryFitted(double index, double y, IndexModelWork* work) {
  // Subtracts the probability of a one whatever y is, so the result is the raw residual: y = 1
  // with a logit index of 0 gives 0.5.
  return y - BinaryOutcomeProbability(index, 1.0, work->distribution);
}

double PoissonLogLik(double index, double y, IndexModelWork*) {
  // The index is the log of the mean, and lgamma(y + 1) is log y!, log 6 for y = 3. That term does
  // not involve the index, so it is absent from the derivatives.
  return y * index - std::exp(index) - std::lgamma(y + 1);
}
double PoissonDerivatives(double index, double y, IndexModelWork* work) {
  const double mu = std::exp(index);
  // Minus the second derivative is mu itself, whatever y is. For y = 3 and index = 0 the pair
  // passed is 2 and 1.
  AccumulateIndexDerivatives(work, y - mu, mu);
  return y - mu;
}
double PoissonFitted(double index, double y, IndexModelWork*) { return y - std::exp(index); }

namespace {

// F(u), its density, the density's slope and 1 - F(u) of the ordered
// models' distributions.
struct Cdf {
  double F, f, df, Q;
};
Cdf OrderedCdf(double u, int32_t distribution) {
  switch (distribution) {
    case kDistLogit: {
      // Q comes from its own call rather than 1 - F, which would lose its digits once F is near 1.
      const double F = Logistic(u), Q = Logistic(-u), f = F * Q;
      return {F, f, f * (Q - F), Q};
    }
    case kDistExtreme: {
      // f = e^u exp(-e^u) as one exponential, so that it meets 0 rather
      // than infinity times 0 far above.
      const double e = std::exp(u), f = std::exp(u - e);
      // The test on f avoids 0 times minus infinity, a NaN, when e has overflowed.
      return {-std::expm1(-e), f, f > 0 ? f * (1 - e) : 0.0, std::exp(-e)};
    }
    default: {
      const double f = NormalDensity(u);
      return {NormalCdf(u), f, -u * f, NormalCdf(-u)};
    }
  }
}

// D = F(upper - index) - F(lower - index), the densities and their slopes
// there; a missing cut is the end of the line. D from the upper tails where
// the lower F is large, so that it keeps its digits.
struct Interval {
  double D, fu, fl, dfu, dfl;
};
// Category j, counted from 0, lies between cutPoints[j] and cutPoints[j + 1], so category must be
// within 0 and categoryCount - 1.
Interval OrderedInterval(double index, int32_t category, const IndexModelWork* work) {
  const double upper = work->cutPoints[category + 1], lower = work->cutPoints[category];
  // These starting values stand for cuts at plus and minus infinity: all the probability below
  // one, none below the other, no density at either. They survive where the cut is missing.
  Cdf hi{1, 0, 0, 0}, lo{0, 0, 0, 1};
  if (IsValidValue(upper)) hi = OrderedCdf(upper - index, work->distribution);
  if (IsValidValue(lower)) lo = OrderedCdf(lower - index, work->distribution);
  // With logit distances of 40 and 41 both F values round to 1 and would give 0; the tails give
  // about 2.7e-18.
  const double D = lo.F > 0.5 ? lo.Q - hi.Q : hi.F - lo.F;
  return {D, hi.f, lo.f, hi.df, lo.df};
}

// H += a v v' for v = (-row, 1 at the cut's place): the direction in
// which one cut's distance from the index moves.
void AddCutOuterProduct(double* H, const double* row, int32_t k, int32_t cut, double a) {
  for (int32_t i = 0; i < k; ++i) {
    const double ai = a * row[i];
    double* Hi = H + PackedIndex(i, 0);
    for (int32_t j = 0; j <= i; ++j) Hi[j] += ai * row[j];
  }
  // Fills the packed row of the cut, which holds the columns up to its own. The coefficients must
  // therefore come before the cuts in the parameter order, so that the cross terms fall in the
  // lower triangle.
  double* Hc = H + PackedIndex(cut, 0);
  for (int32_t j = 0; j < k; ++j) Hc[j] -= a * row[j];
  Hc[cut] += a;
}

}  // namespace

// Copies the J - 1 cuts that follow the k coefficients in x and marks both outer ends missing.
// With J = 3, cutPoints becomes missing, x[k], x[k + 1], missing, so it needs J + 1 places.
void OrderedEntryHook(IndexModelWork* work, int32_t, const double* x) {
  const int32_t J = work->categoryCount;
  work->cutPoints[0] = MissingValue;
  for (int32_t j = 1; j < J; ++j) work->cutPoints[j] = x[work->k + j - 1];
  work->cutPoints[J] = MissingValue;
}

double OrderedLogLik(double index, double y, IndexModelWork* work) {
  const Interval v = OrderedInterval(index, static_cast<int32_t>(y), work);
  // D is not positive when the cuts are out of order or the probability vanishes; minus infinity
  // marks such parameters as impossible instead of taking the log.
  return v.D > 0 ? std::log(v.D) : -HUGE_VAL;
}

double OrderedDerivatives(double index, double y, IndexModelWork* work) {
  const int32_t j = static_cast<int32_t>(y), k = work->k, n = work->n;
  const Interval v = OrderedInterval(index, j, work);
  double* s = work->scoreBuffer;
  const double e = -(v.fu - v.fl) / v.D;
  for (int32_t i = 0; i < k; ++i) s[i] = e * work->rowBuffer[i];
  // The buffer is reused between entries, so the cuts that do not bound this category must be
  // reset to 0.
  for (int32_t i = k; i < n; ++i) s[i] = 0;
  const bool has_upper = j < work->categoryCount - 1, has_lower = j > 0;
  // The upper cut of category j is parameter k + j and the lower one k + j - 1. With three
  // categories, the middle one fills both k + 1 and k, while the first has only k and the last
  // only k + 1.
  if (has_upper) s[k + j] = v.fu / v.D;
  if (has_lower) s[k + j - 1] = -v.fl / v.D;
  // log f = log(F(u) - F(l)) in the distances u and l of the two cuts from
  // the index: minus its second derivative is s s' less the densities'
  // slopes over D along each cut's direction.
  AccumulateScoreOuterProduct(work);
  if (has_upper) AddCutOuterProduct(work->context.H, work->rowBuffer, k, k + j, -v.dfu / v.D);
  if (has_lower) AddCutOuterProduct(work->context.H, work->rowBuffer, k, k + j - 1, v.dfl / v.D);
  return e;
}

// Category 0 is the base with index 0, and each other category j has its own k coefficients from
// x[(j - 1) k], so n must be (J - 1) k. With J = 3 and k = 2, category 2 uses x[2] and x[3]. The
// dependent value indexes the categories directly and must lie in 0 to J - 1.
double MultinomialEvaluate(const double* x, IndexModelWork* work, bool derivatives) {
  const int32_t k = work->k, n = work->n, J = work->categoryCount;
  NonlinOptContext& c = work->context;
  if (derivatives) {
    VecFill(c.gradient, n, 0.0);
    VecFill(c.H, static_cast<int32_t>(PackedSize(n)), 0.0);
  }
  std::vector<double> eta(static_cast<size_t>(J)), p(static_cast<size_t>(J));
  std::vector<double> xx(static_cast<size_t>(PackedSize(k)));
  const EntryRange& range = *work->range;
  double sum = 0;
  for (int32_t t = range.first; t <= range.last; ++t) {
    if (!RowAccessorFetch(work->rowAccessor, t, work->rowBuffer)) continue;
    work->entry = t;
    const int32_t y = static_cast<int32_t>(work->dependent[t]);
    double top = 0;
    eta[0] = 0;
    for (int32_t j = 1; j < J; ++j) {
      eta[static_cast<size_t>(j)] = VecDot(work->rowBuffer, x + static_cast<int64_t>(j - 1) * k, k);
      top = std::max(top, eta[static_cast<size_t>(j)]);
    }
    double total = 0;
    // Dividing by the largest term keeps the sum finite: indexes 0 and 1000 give total = 1 and lse
    // = 1000, where exp(1000) would overflow.
    for (int32_t j = 0; j < J; ++j) total += std::exp(eta[static_cast<size_t>(j)] - top);
    const double lse = top + std::log(total);
    sum += eta[static_cast<size_t>(y)] - lse;
    if (!derivatives) continue;
    double last = 0;
    for (int32_t j = 1; j < J; ++j) {
      p[static_cast<size_t>(j)] = std::exp(eta[static_cast<size_t>(j)] - lse);
      // The score of category j's coefficients is this residual times the row. The residual of the
      // last category is the one kept in generalisedResiduals.
      const double r = (y == j ? 1.0 : 0.0) - p[static_cast<size_t>(j)];
      for (int32_t i = 0; i < k; ++i) work->scoreBuffer[(j - 1) * k + i] = r * work->rowBuffer[i];
      last = r;
    }
    double* g = c.gradient;
    // Subtracted because the function being minimised is minus the log likelihood.
    for (int32_t i = 0; i < n; ++i) g[i] -= work->scoreBuffer[i];
    StoreIndexScores(work, work->scoreBuffer);
    // Minus the second derivative: block (j, l) is p_j (1{j = l} - p_l) x x'.
    const double* row = work->rowBuffer;
    for (int32_t a = 0, ab = 0; a < k; ++a)
      for (int32_t b = 0; b <= a; ++b) xx[static_cast<size_t>(ab++)] = row[a] * row[b];
    for (int32_t j = 1; j < J; ++j)
      for (int32_t l = 1; l <= j; ++l) {
        // With probabilities 0.2 and 0.3 for categories 1 and 2, the diagonal weights are 0.16 and
        // 0.21 and the cross weight is -0.06.
        const double pj = p[static_cast<size_t>(j)], w = pj * ((j == l ? 1.0 : 0.0) - p[static_cast<size_t>(l)]);
        const int32_t r0 = (j - 1) * k, c0 = (l - 1) * k;
        for (int32_t a = 0; a < k; ++a) {
          double* Ha = c.H + PackedIndex(r0 + a, c0);
          // Below the diagonal block every column of the block; on it the lower half.
          const int32_t columns = j == l ? a + 1 : k;
          for (int32_t b = 0; b < columns; ++b)
            Ha[b] += w * (a >= b ? xx[PackedIndex(a, b)] : xx[PackedIndex(b, a)]);
        }
      }
    work->generalisedResiduals[t] = last;
  }
  // An overflow or NaN anywhere in the sum is reported as a missing value rather than passed on as
  // a number.
  return std::isfinite(sum) ? -sum : MissingValue;
}

// Here the alternatives of a situation are separate entries sharing one coefficient vector. A
// situation is a run of neighbouring entries with the same identifier, so the data must be
// grouped: an identifier that returns after another one starts a new situation.
double ConditionalEvaluate(const double* x, IndexModelWork* work, bool derivatives) {
  const int32_t k = work->k;
  NonlinOptContext& c = work->context;
  if (derivatives) {
    VecFill(c.gradient, k, 0.0);
    VecFill(c.H, static_cast<int32_t>(PackedSize(k)), 0.0);
  }
  const EntryRange& range = *work->range;
  std::vector<double> rows, eta, mean(static_cast<size_t>(k)), score(static_cast<size_t>(k));
  std::vector<int32_t> chosen_entries;
  std::vector<uint8_t> chosen;
  double sum = 0;
  work->groupsSeen = work->groupsUsed = 0;
  int32_t t = range.first;
  while (t <= range.last) {
    if (!RowAccessorFetch(work->rowAccessor, t, work->rowBuffer)) {
      ++t;
      continue;
    }
    // The run of admitted entries with this situation's identifier.
    const double id = work->situations[t];
    rows.clear();
    eta.clear();
    chosen.clear();
    int32_t last_entry = t;
    // Starts by fetching the first entry again, and stops with t on the first entry of the next
    // run. Entries that are not admitted are passed over without ending the run.
    for (; t <= range.last; ++t) {
      if (!RowAccessorFetch(work->rowAccessor, t, work->rowBuffer)) continue;
      if (work->situations[t] != id) break;
      rows.insert(rows.end(), work->rowBuffer, work->rowBuffer + k);
      eta.push_back(VecDot(work->rowBuffer, x, k));
      chosen.push_back(work->dependent[t] != 0 ? 1 : 0);
      last_entry = t;
    }
    ++work->groupsSeen;
    const int32_t m = static_cast<int32_t>(eta.size());
    int32_t picked = 0;
    for (uint8_t a : chosen) picked += a;
    // A situation with no chosen alternative is counted as seen but adds nothing to the likelihood
    // or derivatives.
    if (picked == 0) continue;
    ++work->groupsUsed;
    const double top = *std::max_element(eta.begin(), eta.end());
    double total = 0;
    for (double e : eta) total += std::exp(e - top);
    const double lse = top + std::log(total);
    for (int32_t i = 0; i < m; ++i)
      if (chosen[static_cast<size_t>(i)]) sum += eta[static_cast<size_t>(i)] - lse;
    if (!derivatives) continue;
    // Weighted mean and second moments of the rows; each chosen alternative
    // adds its own log-sum term.
    std::fill(mean.begin(), mean.end(), 0.0);
    for (int32_t i = 0; i < m; ++i) {
      const double w = std::exp(eta[static_cast<size_t>(i)] - lse);
      for (int32_t a = 0; a < k; ++a) mean[static_cast<size_t>(a)] += w * rows[static_cast<size_t>(i) * k + a];
    }
    std::fill(score.begin(), score.end(), 0.0);
    for (int32_t i = 0; i < m; ++i)
      if (chosen[static_cast<size_t>(i)])
        for (int32_t a = 0; a < k; ++a)
          score[static_cast<size_t>(a)] += rows[static_cast<size_t>(i) * k + a] - mean[static_cast<size_t>(a)];
    for (int32_t a = 0; a < k; ++a) c.gradient[a] -= score[static_cast<size_t>(a)];
    for (int32_t i = 0; i < m; ++i) {
      // Each choice contributes the same covariance matrix of the rows, so it is scaled by the
      // number picked. Two equally likely alternatives with rows 0 and 1 and one choice have mean
      // 0.5 and add 0.25.
      const double w = picked * std::exp(eta[static_cast<size_t>(i)] - lse);
      for (int32_t a = 0; a < k; ++a) {
        const double da = rows[static_cast<size_t>(i) * k + a] - mean[static_cast<size_t>(a)];
        for (int32_t b = 0; b <= a; ++b)
          c.H[PackedIndex(a, b)] += w * da * (rows[static_cast<size_t>(i) * k + b] - mean[static_cast<size_t>(b)]);
      }
    }
    // A situation yields one score, stored at its last admitted entry; nothing is written here for
    // its other entries.
    if (work->scores != nullptr)
      for (int32_t a = 0; a < k; ++a) work->scores[a][last_entry] = score[static_cast<size_t>(a)];
  }
  return std::isfinite(sum) ? -sum : MissingValue;
}
