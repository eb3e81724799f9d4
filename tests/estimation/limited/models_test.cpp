#include "estimation/limited/models.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/base/missing.h"
#include "core/workspace/ranges.h"
#include "estimation/limited/indexmodel.h"
#include "estimation/limited/ldv.h"
#include "estimation/limited/prj.h"
#include "numerics/linalg/dense.h"
#include "numerics/special/special.h"
#include "tests/estimation/estimation_fixture.h"

namespace {

// One regressor equal to 1: the accumulated gradient is -d1 and the
// curvature d2, so the callbacks' derivatives can be read back.
struct OneRow {
  std::vector<double> g, H, row, scores;
  IndexModelWork work;
  explicit OneRow(int32_t n) : g(n), H(PackedSize(n)), row(n, 1.0), scores(n) {
    work.k = 1;
    work.n = n;
    work.context.gradient = g.data();
    work.context.H = H.data();
    work.rowBuffer = row.data();
    work.scoreBuffer = scores.data();
  }
  void Clear() {
    std::fill(g.begin(), g.end(), 0.0);
    std::fill(H.begin(), H.end(), 0.0);
  }
};

using LogLik = double (*)(double, double, IndexModelWork*);
using Derivatives = double (*)(double, double, IndexModelWork*);

class IndexModelDerivatives : public EstimationTest {};

// d1 and d2 of the binary and count models against central differences of
// log f in the index, on both outcomes and far in the tails.
TEST_F(IndexModelDerivatives, BinaryAndCountModelsMatchDifferences) {
  struct Case {
    const char* name;
    LogLik f;
    Derivatives d;
    int32_t distribution;
    double y;
  };
  const Case cases[] = {
      {"probit 1", BinaryLogLik, BinaryDerivatives, kDistProbit, 1},
      {"probit 0", BinaryLogLik, BinaryDerivatives, kDistProbit, 0},
      {"logit 1", BinaryLogLik, BinaryDerivatives, kDistLogit, 1},
      {"logit 0", BinaryLogLik, BinaryDerivatives, kDistLogit, 0},
      {"extreme 1", BinaryLogLik, BinaryDerivatives, kDistExtreme, 1},
      {"extreme 0", BinaryLogLik, BinaryDerivatives, kDistExtreme, 0},
      {"poisson 0", PoissonLogLik, PoissonDerivatives, 0, 0},
      {"poisson 7", PoissonLogLik, PoissonDerivatives, 0, 7},
  };
  OneRow one(1);
  for (const Case& c : cases) {
    one.work.distribution = c.distribution;
    for (double index : {-6.0, -1.3, 0.0, 0.4, 2.5}) {
      SCOPED_TRACE(testing::Message() << c.name << " at " << index);
      const double h = 1e-4;
      const double up = c.f(index + h, c.y, &one.work), down = c.f(index - h, c.y, &one.work);
      const double mid = c.f(index, c.y, &one.work);
      one.Clear();
      const double d1 = c.d(index, c.y, &one.work);
      const double scale = 1 + std::fabs(d1);
      EXPECT_NEAR(d1, (up - down) / (2 * h), 1e-7 * scale);
      EXPECT_NEAR(one.g[0], -d1, 1e-15 * scale);
      EXPECT_NEAR(one.H[0], -(up - 2 * mid + down) / (h * h), 2e-4 * (1 + std::fabs(one.H[0])));
    }
  }
  // log y! belongs to the Poisson log likelihood.
  EXPECT_NEAR(PoissonLogLik(0.0, 3, &one.work), -1 - std::log(6.0), 1e-14);
}

// The ordered models' score vector and curvature: the index part and the
// two cut points of the observation's category against differences of
// log f, the curvature against differences of the scores, with two
// regressors so that the cross terms of the index show, and in the tails.
TEST_F(IndexModelDerivatives, OrderedScoresAndCurvatureMatchDifferences) {
  const int32_t J = 4, k = 2, n = k + J - 1;
  for (int32_t distribution : {kDistProbit, kDistLogit, kDistExtreme}) {
    OneRow one(n);
    one.work.k = k;
    one.row[1] = -0.7;
    std::vector<double> cuts(J + 1);
    one.work.categoryCount = J;
    one.work.cutPoints = cuts.data();
    one.work.distribution = distribution;
    for (double shift : {0.3, -3.0, 4.0}) {
      const std::vector<double> x = {shift, 0.4, -1.0, 0.2, 1.5};
      for (int32_t category = 0; category < J; ++category) {
        SCOPED_TRACE(testing::Message() << "distribution " << distribution << " category " << category << " shift "
                                        << shift);
        auto index_of = [&](const std::vector<double>& p) { return p[0] * one.row[0] + p[1] * one.row[1]; };
        auto logf = [&](const std::vector<double>& p) {
          OrderedEntryHook(&one.work, 0, p.data());
          return OrderedLogLik(index_of(p), category, &one.work);
        };
        auto scores = [&](const std::vector<double>& p) {
          OrderedEntryHook(&one.work, 0, p.data());
          one.Clear();
          OrderedDerivatives(index_of(p), category, &one.work);
          return one.scores;
        };
        const std::vector<double> s = scores(x);
        const std::vector<double> H = one.H, g = one.g;
        const double h = 1e-6;
        for (int32_t i = 0; i < n; ++i) {
          std::vector<double> up = x, down = x;
          up[i] += h;
          down[i] -= h;
          const double scale = 1 + std::fabs(s[i]);
          EXPECT_NEAR(s[i], (logf(up) - logf(down)) / (2 * h), 1e-7 * scale) << "parameter " << i;
          EXPECT_DOUBLE_EQ(g[i], -s[i]);
          const std::vector<double> su = scores(up), sd = scores(down);
          for (int32_t j = 0; j <= i; ++j) {
            // Column i of minus the second derivative.
            const double want = -(su[j] - sd[j]) / (2 * h);
            EXPECT_NEAR(H[PackedIndex(i, j)], want, 1e-6 * (1 + std::fabs(want))) << "H(" << i << "," << j << ")";
          }
        }
        // The index part of the score is the generalised residual times the row.
        EXPECT_NEAR(s[1], s[0] * one.row[1], 1e-15 * (1 + std::fabs(s[1])));
      }
    }
  }
}

// LDV's five derivatives in (index, theta) for every kind of observation.
TEST_F(IndexModelDerivatives, LdvDerivativesMatchDifferences) {
  struct Case {
    const char* name;
    int32_t censoring, truncation, interval;
    double y, lower, upper;
  };
  const double na = MissingValue;
  const Case cases[] = {
      {"censored below at the limit", kLimitLower, kLimitNeither, 0, 0.0, 0.0, na},
      {"censored above at the limit", kLimitUpper, kLimitNeither, 0, 4.0, na, 4.0},
      {"censored below, beyond the limit", kLimitLower, kLimitNeither, 0, -1.3, 0.0, na},
      {"censored above, beyond the limit", kLimitUpper, kLimitNeither, 0, 5.5, na, 4.0},
      {"censored both, inside", kLimitBoth, kLimitNeither, 0, 1.7, 0.0, 4.0},
      {"uncensored", kLimitNeither, kLimitNeither, 0, -2.2, na, na},
      {"truncated below", kLimitNeither, kLimitLower, 0, 1.5, 0.5, na},
      {"truncated above", kLimitNeither, kLimitUpper, 0, 1.5, na, 3.0},
      {"truncated both", kLimitNeither, kLimitBoth, 0, 1.5, 0.5, 3.0},
      {"truncated far in the tail", kLimitNeither, kLimitLower, 0, 12.5, 12.0, na},
      {"interval", kLimitNeither, kLimitNeither, 1, 0.0, 0.5, 3.0},
      {"interval open above", kLimitNeither, kLimitNeither, 1, 0.0, 0.5, na},
      {"interval open below", kLimitNeither, kLimitNeither, 1, 0.0, na, 3.0},
      {"interval far in the tail", kLimitNeither, kLimitNeither, 1, 0.0, 9.0, 9.5},
      {"interval whose ends meet", kLimitNeither, kLimitNeither, 1, 0.0, 1.2, 1.2},
  };
  OneRow one(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IndexModelWork& w = one.work;
    w.censoring = c.censoring;
    w.truncation = c.truncation;
    w.distribution = c.interval;
    w.lower = c.lower;
    w.upper = c.upper;
    const double index = 0.4, theta = 0.8;
    auto f = [&](double eta, double th) {
      w.scale = th;
      return LdvLogLik(eta, c.y, &w);
    };
    double d[5];
    w.scale = theta;
    LdvDerivativeValues(index, c.y, &w, d);
    const double h = 1e-4;
    const double fi = (f(index + h, theta) - f(index - h, theta)) / (2 * h);
    const double ft = (f(index, theta + h) - f(index, theta - h)) / (2 * h);
    const double fii = (f(index + h, theta) - 2 * f(index, theta) + f(index - h, theta)) / (h * h);
    const double ftt = (f(index, theta + h) - 2 * f(index, theta) + f(index, theta - h)) / (h * h);
    const double fit = (f(index + h, theta + h) - f(index + h, theta - h) - f(index - h, theta + h) +
                        f(index - h, theta - h)) / (4 * h * h);
    const double tolerance = 1e-5 * (1 + std::fabs(d[1]) + std::fabs(d[4]));
    EXPECT_NEAR(d[0], fi, tolerance);
    EXPECT_NEAR(d[1], -fii, 1e-4 * (1 + std::fabs(d[1])));
    EXPECT_NEAR(d[2], ft, tolerance);
    EXPECT_NEAR(d[3], -fit, 1e-4 * (1 + std::fabs(d[3])));
    EXPECT_NEAR(d[4], -ftt, 1e-4 * (1 + std::fabs(d[4])));
    EXPECT_TRUE(std::isfinite(f(index, theta)));
  }
}

// A value beyond its censoring limit is censored at the limit, and an
// interval whose ends meet is the normal density at that value.
TEST_F(IndexModelDerivatives, LdvLimitsTakeValuesBeyondThem) {
  struct Case {
    const char* name;
    int32_t censoring, interval;
    double y, lower, upper, same;  // same: the y whose log f it must equal
  };
  const double na = MissingValue;
  const Case cases[] = {
      {"below the lower limit", kLimitLower, 0, -3.0, 0.5, na, 0.5},
      {"above the upper limit", kLimitUpper, 0, 7.0, na, 4.0, 4.0},
      {"both, below", kLimitBoth, 0, -3.0, 0.5, 4.0, 0.5},
      {"both, above", kLimitBoth, 0, 9.0, 0.5, 4.0, 4.0},
  };
  IndexModelWork w;
  w.truncation = kLimitNeither;
  w.scale = 0.8;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w.censoring = c.censoring;
    w.distribution = c.interval;
    w.lower = c.lower;
    w.upper = c.upper;
    EXPECT_EQ(LdvLogLik(0.4, c.y, &w), LdvLogLik(0.4, c.same, &w));
    EXPECT_LT(LdvLogLik(0.4, c.y, &w), 0.0);  // a probability, not a density
  }
  // Just inside a limit the entry is an exact value again.
  w.censoring = kLimitLower;
  w.lower = 0.5;
  const double inside = 0.5000001, e = inside * 0.8 - 0.4;
  EXPECT_DOUBLE_EQ(LdvLogLik(0.4, inside, &w), std::log(0.8) - 0.5 * std::log(2 * M_PI) - 0.5 * e * e);
  // An interval [1.2, 1.2]: the density at 1.2, whatever the dependent holds.
  w.censoring = kLimitNeither;
  w.distribution = 1;
  w.lower = w.upper = 1.2;
  const double exact = LdvLogLik(0.4, 99.0, &w);
  w.distribution = 0;
  EXPECT_DOUBLE_EQ(exact, LdvLogLik(0.4, 1.2, &w));
}

// Multinomial and conditional logit evaluators: the gradient they return
// against differences of their value over a small sample.
TEST_F(IndexModelDerivatives, FullSampleEvaluatorsMatchDifferences) {
  const int32_t T = 12, k = 2;
  EntryRange range;
  RangeInitUnset(&range);
  range.first = 1;
  range.last = T;
  range.defaultsPending = false;
  EntryValues x1 = AllocEntryValues(1, T), y = AllocEntryValues(1, T), id = AllocEntryValues(1, T);
  const double chosen[T] = {0, 1, 0, 1, 0, 0, 0, 0, 1, 1, 0, 1};
  for (int32_t t = 1; t <= T; ++t) {
    x1[t] = std::sin(1.7 * t) * 2;
    y[t] = t % 3;
    id[t] = (t - 1) / 3;
  }
  std::vector<EntryValues> data = {EntryValues{}, x1};
  RowAccessor accessor;
  RowAccessorInitSeries(&accessor, k, data.data(), &range);
  for (int model = 0; model < 2; ++model) {
    SCOPED_TRACE(model == 0 ? "multinomial" : "conditional");
    IndexModelWork work;
    const int32_t n = model == 0 ? 2 * k : k;
    work.evaluator = model == 0 ? MultinomialEvaluate : ConditionalEvaluate;
    work.categoryCount = 3;
    if (model == 1) {
      work.dependent = AllocEntryValues(1, T);
      for (int32_t t = 1; t <= T; ++t) work.dependent[t] = chosen[t - 1];
      work.situations = id;
    } else {
      work.dependent = y;
    }
    IndexModelWorkInit(&work, k, n, &accessor, &range);
    IndexModelLoopInit(&work, IndexLoopOptions{}, std::vector<double>(n, 0.1).data());
    std::vector<double> b = {0.3, -0.2, 0.5, 0.1};
    b.resize(n);
    work.evaluator(b.data(), &work, true);
    std::vector<double> g(work.context.gradient, work.context.gradient + n);
    std::vector<double> H(work.context.H, work.context.H + PackedSize(n));
    auto gradient_at = [&](const std::vector<double>& p) {
      work.evaluator(p.data(), &work, true);
      return std::vector<double>(work.context.gradient, work.context.gradient + n);
    };
    for (int32_t i = 0; i < n; ++i) {
      std::vector<double> up = b, down = b;
      const double h = 1e-6;
      up[i] += h;
      down[i] -= h;
      EXPECT_NEAR(g[i], (IndexModelValue(up.data(), &work) - IndexModelValue(down.data(), &work)) / (2 * h), 1e-7);
      // The curvature is the second derivative of f, across the blocks too.
      const std::vector<double> gu = gradient_at(up), gd = gradient_at(down);
      for (int32_t j = 0; j <= i; ++j)
        EXPECT_NEAR(H[PackedIndex(i, j)], (gu[j] - gd[j]) / (2 * h), 1e-7) << "H(" << i << "," << j << ")";
    }
    if (model == 1) {
      EXPECT_EQ(work.groupsSeen, 4);
    }
  }
}

// PRJ's distribution table: the probit weight far in the upper tail, and
// the logistic and extreme-value quantities against their closed forms.
TEST_F(IndexModelDerivatives, ProjectionDistributions) {
  double v[5];
  PrjDistribution(40.0, kDistProbit, v);
  EXPECT_NEAR(v[2], 0.0, 1e-300);
  double upper = 0;
  NormalInverseMills(-40.0, &upper, nullptr);
  EXPECT_DOUBLE_EQ(v[4], upper);
  PrjDistribution(0.7, kDistLogit, v);
  const double L = 1 / (1 + std::exp(-0.7));
  EXPECT_NEAR(v[0], L * (1 - L), 1e-15);
  EXPECT_NEAR(v[2], 1 - L, 1e-15);
  PrjDistribution(-0.4, kDistExtreme, v);
  const double e = std::exp(-0.4), F = 1 - std::exp(-e);
  EXPECT_NEAR(v[1], F, 1e-16);
  EXPECT_NEAR(v[4], e / F, 1e-15);
  // The ratio's derivative by differences of the ratio.
  double a[5], b[5];
  PrjDistribution(-0.4 + 1e-6, kDistExtreme, a);
  PrjDistribution(-0.4 - 1e-6, kDistExtreme, b);
  EXPECT_NEAR(v[3], (a[2] - b[2]) / 2e-6, 1e-8);
}

}  // namespace
