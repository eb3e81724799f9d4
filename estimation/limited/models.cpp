#include "estimation/limited/models.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/base/missing.h"
#include "core/workspace/ranges.h"
#include "numerics/linalg/dense.h"
#include "numerics/special/special.h"

double LogLogistic(double z) { return z >= 0 ? -std::log1p(std::exp(-z)) : z - std::log1p(std::exp(z)); }
double Logistic(double z) {
  if (z >= 0) return 1.0 / (1.0 + std::exp(-z));
  const double e = std::exp(z);
  return e / (1.0 + e);
}

double BinaryLogLik(double index, double y, IndexModelWork* work) {
  const bool one = y != 0;
  switch (work->distribution) {
    case kDistLogit: return LogLogistic(one ? index : -index);
    case kDistExtreme: {
      const double e = std::exp(index);
      return one ? std::log(-std::expm1(-e)) : -e;
    }
    default: return LogNormalCdf(one ? index : -index);
  }
}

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
  return y - BinaryOutcomeProbability(index, 1.0, work->distribution);
}

double PoissonLogLik(double index, double y, IndexModelWork*) {
  return y * index - std::exp(index) - std::lgamma(y + 1);
}
double PoissonDerivatives(double index, double y, IndexModelWork* work) {
  const double mu = std::exp(index);
  AccumulateIndexDerivatives(work, y - mu, mu);
  return y - mu;
}
double PoissonFitted(double index, double y, IndexModelWork*) { return y - std::exp(index); }

namespace {

// F(u), its density and 1 - F(u) of the ordered models' distributions.
struct Cdf {
  double F, f, Q;
};
Cdf OrderedCdf(double u, int32_t distribution) {
  switch (distribution) {
    case kDistLogit: {
      const double F = Logistic(u), Q = Logistic(-u);
      return {F, F * Q, Q};
    }
    case kDistExtreme: {
      const double e = std::exp(u), S = std::exp(-e);
      return {-std::expm1(-e), e * S, S};
    }
    default: return {NormalCdf(u), NormalDensity(u), NormalCdf(-u)};
  }
}

// D = F(upper - index) - F(lower - index) and the densities there; a
// missing cut is the end of the line. D from the upper tails where the
// lower F is large, so that it keeps its digits.
struct Interval {
  double D, fu, fl;
};
Interval OrderedInterval(double index, int32_t category, const IndexModelWork* work) {
  const double upper = work->cutPoints[category + 1], lower = work->cutPoints[category];
  Cdf hi{1, 0, 0}, lo{0, 0, 1};
  if (IsValidValue(upper)) hi = OrderedCdf(upper - index, work->distribution);
  if (IsValidValue(lower)) lo = OrderedCdf(lower - index, work->distribution);
  const double D = lo.F > 0.5 ? lo.Q - hi.Q : hi.F - lo.F;
  return {D, hi.f, lo.f};
}

}  // namespace

void OrderedEntryHook(IndexModelWork* work, int32_t, const double* x) {
  const int32_t J = work->categoryCount;
  work->cutPoints[0] = MissingValue;
  for (int32_t j = 1; j < J; ++j) work->cutPoints[j] = x[work->k + j - 1];
  work->cutPoints[J] = MissingValue;
}

double OrderedLogLik(double index, double y, IndexModelWork* work) {
  const Interval v = OrderedInterval(index, static_cast<int32_t>(y), work);
  return v.D > 0 ? std::log(v.D) : -HUGE_VAL;
}

double OrderedDerivatives(double index, double y, IndexModelWork* work) {
  const int32_t j = static_cast<int32_t>(y), k = work->k, n = work->n;
  const Interval v = OrderedInterval(index, j, work);
  double* s = work->scoreBuffer;
  const double e = -(v.fu - v.fl) / v.D;
  for (int32_t i = 0; i < k; ++i) s[i] = e * work->rowBuffer[i];
  for (int32_t i = k; i < n; ++i) s[i] = 0;
  if (j < work->categoryCount - 1) s[k + j] = v.fu / v.D;
  if (j > 0) s[k + j - 1] = -v.fl / v.D;
  AccumulateScoreOuterProduct(work);
  return e;
}

double MultinomialEvaluate(const double* x, IndexModelWork* work, bool derivatives) {
  const int32_t k = work->k, n = work->n, J = work->categoryCount;
  NonlinOptContext& c = work->context;
  if (derivatives) {
    VecFill(c.gradient, n, 0.0);
    VecFill(c.H, static_cast<int32_t>(PackedSize(n)), 0.0);
  }
  std::vector<double> eta(static_cast<size_t>(J));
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
    for (int32_t j = 0; j < J; ++j) total += std::exp(eta[static_cast<size_t>(j)] - top);
    const double lse = top + std::log(total);
    sum += eta[static_cast<size_t>(y)] - lse;
    if (!derivatives) continue;
    double last = 0;
    for (int32_t j = 1; j < J; ++j) {
      const double r = (y == j ? 1.0 : 0.0) - std::exp(eta[static_cast<size_t>(j)] - lse);
      for (int32_t i = 0; i < k; ++i) work->scoreBuffer[(j - 1) * k + i] = r * work->rowBuffer[i];
      last = r;
    }
    AccumulateScoreOuterProduct(work);
    work->generalisedResiduals[t] = last;
  }
  return std::isfinite(sum) ? -sum : MissingValue;
}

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
      const double w = picked * std::exp(eta[static_cast<size_t>(i)] - lse);
      for (int32_t a = 0; a < k; ++a) {
        const double da = rows[static_cast<size_t>(i) * k + a] - mean[static_cast<size_t>(a)];
        for (int32_t b = 0; b <= a; ++b)
          c.H[PackedIndex(a, b)] += w * da * (rows[static_cast<size_t>(i) * k + b] - mean[static_cast<size_t>(b)]);
      }
    }
    if (work->scores != nullptr)
      for (int32_t a = 0; a < k; ++a) work->scores[a][last_entry] = score[static_cast<size_t>(a)];
  }
  return std::isfinite(sum) ? -sum : MissingValue;
}
