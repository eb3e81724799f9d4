// Least absolute deviations and quantile regression by simplex pivoting,
// against R quantreg's rq(method = "br") (data/make_lad_reference.R).
#include "numerics/optim/lad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/numerics/optim/optim_support.h"
#include "tests/numerics/reference_data.h"

namespace {

const std::map<std::string, ReferenceMatrix>& LadReference() {
  static const auto table = LoadReferenceBlocks("lad_reference.txt");
  return table;
}

struct Fit {
  double objective = 0;
  std::vector<double> coef, residuals;
  uint8_t status = 0;
  int32_t iterations = 0;
  double criterion = 0;
};

// data: T x (k + 1), column-major, y last.
Fit RunLad(const std::vector<double>& data, int32_t T, int32_t k, double tau, int32_t limit = 100) {
  TempLevel level;
  DefaultSettings defaults;
  NonlinOptContext c;
  NonlinOptInit(&c, k, false);
  c.settings.iteration_limit = limit;
  double* A = nullptr;
  Fit fit;
  fit.objective = QuantileRegressionSimplex(data.data(), T, k, &A, tau, &c);
  for (int32_t r = 0; r < k; ++r) fit.coef.push_back(-A[T + r + static_cast<int64_t>(k) * (T + k)]);
  fit.residuals.assign(A + static_cast<int64_t>(k) * (T + k), A + static_cast<int64_t>(k) * (T + k) + T);
  fit.status = c.status;
  fit.iterations = c.iterations;
  fit.criterion = c.criterion;
  return fit;
}

std::vector<double> Stackloss() {
  const ReferenceMatrix& x = LadReference().at("stackloss_x");
  const ReferenceMatrix& y = LadReference().at("stackloss_y");
  std::vector<double> data = x.v;
  data.insert(data.end(), y.v.begin(), y.v.end());
  return data;
}

TEST(Lad, StacklossAgainstQuantreg) {
  const std::vector<double> data = Stackloss();
  for (const char* tag : {"tau50", "tau25", "tau75", "tau10", "tau90"}) {
    const double tau = std::stoi(std::string(tag + 3)) / 100.0;
    const Fit fit = RunLad(data, 21, 4, tau);
    const ReferenceMatrix& coef = LadReference().at(std::string(tag) + "_coef");
    const double objective = LadReference().at(std::string(tag) + "_objective").v[0];
    EXPECT_EQ(fit.status, kOptConverged) << tag;
    // At the optimum no exchange gains: the criterion is 0, never the
    // (negative) least rise of the objective.
    EXPECT_EQ(fit.criterion, 0.0) << tag;
    EXPECT_NEAR(fit.objective, objective, 1e-11 * objective) << tag;
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(fit.coef[r], coef.v[r], 1e-10 * (1 + std::fabs(coef.v[r]))) << tag << r;
    double sum = 0;
    for (double e : fit.residuals) sum += QuantileCheckLoss(e, tau);
    EXPECT_NEAR(sum, fit.objective, 1e-12 * objective);
  }
  EXPECT_NEAR(RunLad(data, 21, 4, 0.5).objective * 2, 42.08115942, 1e-8);
}

// The basis the caller asks for: the k observations the fit passes through,
// each with a residual of exactly 0 (at tau 0.25 stackloss has 4 more zero
// residuals, by ties, that are not basic); -1 for the columns that too few
// observations leave unfilled.
TEST(Lad, BasisNamesTheObservationsTheFitPassesThrough) {
  const std::vector<double> data = Stackloss();
  for (double tau : {0.5, 0.25, 0.9}) {
    TempLevel level;
    DefaultSettings defaults;
    NonlinOptContext c;
    NonlinOptInit(&c, 4, false);
    c.settings.iteration_limit = 100;
    double* A = QuantileRegressionTableau(21, 4);
    for (int32_t j = 0; j <= 4; ++j) std::copy(data.begin() + j * 21, data.begin() + (j + 1) * 21, A + j * 25);
    int32_t basis[4] = {7, 7, 7, 7};
    QuantileRegressionSimplexOn(A, 21, 4, tau, &c, basis);
    std::vector<int32_t> sorted(basis, basis + 4);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end()) << tau;
    for (int32_t i : basis) {
      ASSERT_TRUE(i >= 0 && i < 21) << tau;
      EXPECT_EQ(A[4 * 25 + i], 0.0) << tau << " observation " << i;
    }
  }
  TempLevel level;
  DefaultSettings defaults;
  NonlinOptContext c;
  NonlinOptInit(&c, 3, false);
  double* A = QuantileRegressionTableau(2, 3);
  const double few[] = {1, 1, 1, 2, 0, 1, 5, 7};
  for (int32_t j = 0; j <= 3; ++j) std::copy(few + j * 2, few + j * 2 + 2, A + j * 5);
  int32_t basis[3] = {7, 7, 7};
  QuantileRegressionSimplexOn(A, 2, 3, 0.5, &c, basis);
  EXPECT_EQ(basis[0], 0);
  EXPECT_EQ(basis[1], 1);
  EXPECT_EQ(basis[2], -1);
}

TEST(Lad, ConstantOnlyGivesASampleMedian) {
  const std::vector<double> y = {7, -2, 13, 4, 4.5, 11, 0.25, 9, 3};
  std::vector<double> data(y.size(), 1.0);
  data.insert(data.end(), y.begin(), y.end());
  const Fit fit = RunLad(data, 9, 1, 0.5);
  EXPECT_EQ(fit.status, kOptConverged);
  EXPECT_EQ(fit.coef[0], 4.5);
  // An upper quartile is an order statistic too.
  const Fit upper = RunLad(data, 9, 1, 0.75);
  std::vector<double> sorted = y;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(upper.coef[0], sorted[6]);
}

TEST(Lad, AsManyObservationsAsRegressors) {
  const std::vector<double> data = {1, 1, 1, 2, 5, 7};
  const Fit fit = RunLad(data, 2, 2, 0.5);
  EXPECT_EQ(fit.status, kOptConverged);
  EXPECT_EQ(fit.iterations, 0);
  for (double e : fit.residuals) EXPECT_EQ(e, 0);
  EXPECT_EQ(fit.objective, 0);
}

TEST(Lad, IterationLimit) {
  const Fit fit = RunLad(Stackloss(), 21, 4, 0.5, 2);
  EXPECT_EQ(fit.status, kOptRunning);
  EXPECT_EQ(fit.iterations, 2);
  EXPECT_GT(fit.criterion, 0.0);
  EXPECT_GT(fit.objective, 21.04057971);
}

TEST(Lad, ZeroRegressorsInTheFirstRows) {
  // The slope column is 0 in the first two rows: they cannot pivot on it.
  const std::vector<double> x = {0, 0, 1, 2, 3, 4, 5};
  const std::vector<double> y = {1, 1, 2.1, 2.9, 4.2, 4.8, 6.1};
  std::vector<double> data(7, 1.0);
  data.insert(data.end(), x.begin(), x.end());
  data.insert(data.end(), y.begin(), y.end());
  // Slope first, so the zero entries meet the first column.
  std::vector<double> swapped(data.begin() + 7, data.begin() + 14);
  swapped.insert(swapped.end(), data.begin(), data.begin() + 7);
  swapped.insert(swapped.end(), y.begin(), y.end());
  const Fit a = RunLad(data, 7, 2, 0.5);
  const Fit b = RunLad(swapped, 7, 2, 0.5);
  EXPECT_EQ(a.status, kOptConverged);
  EXPECT_EQ(b.status, kOptConverged);
  EXPECT_NEAR(a.objective, b.objective, 1e-12);
  EXPECT_NEAR(a.coef[0], b.coef[1], 1e-12);
  EXPECT_NEAR(a.coef[1], b.coef[0], 1e-12);
}

TEST(Lad, RankDeficientRegressorsAreNotOptimal) {
  // The second regressor is twice the first: one column never pivots.
  const std::vector<double> data = {1, 2, 3, 4, 2, 4, 6, 8, 1.5, 2.5, 3.5, 3};
  const Fit fit = RunLad(data, 4, 2, 0.5);
  EXPECT_EQ(fit.status, kOptRunning);
  EXPECT_EQ(fit.criterion, 0.0);
}

TEST(Lad, CheckLossAndPivot) {
  struct Case {
    double u, tau, loss;
  } cases[] = {{2, 0.25, 0.5}, {-2, 0.25, 1.5}, {0, 0.9, 0}, {-1, 0.5, 0.5}};
  for (const Case& k : cases) EXPECT_DOUBLE_EQ(QuantileCheckLoss(k.u, k.tau), k.loss) << k.u << " " << k.tau;
  // 3 x 2 tableau; pivot on (row 1, column 0).
  std::vector<double> A = {2, 4, 6, 1, 3, 5};
  EXPECT_TRUE(PivotObservationTableau(A.data(), 3, 2, 0, 1));
  EXPECT_EQ(A, (std::vector<double>{0.5, 1, 1.5, -0.5, 0, 0.5}));
  std::vector<double> Z = {0, 4, 6, 1, 3, 5};
  EXPECT_FALSE(PivotObservationTableau(Z.data(), 3, 2, 0, 0));
  EXPECT_EQ(Z, (std::vector<double>{0, 4, 6, 1, 3, 5}));
}

// A larger fit whose every bit is pinned: 3,000 rows with a constant, a
// uniform regressor, a small-integer one (ties and zero entries) and a
// heavy-tailed one, y with heavy-tailed noise, at three quantiles. The
// objective, the coefficients, the exchanges and a hash of the residuals'
// bits were recorded from the plain one-branch-per-entry loops; faster
// loops must take the same exchanges and give the same bits.
std::vector<double> PinnedData(int32_t T) {
  std::mt19937_64 rng(20261216);
  auto uniform = [&] { return (static_cast<double>(rng() >> 11) + 0.5) / 9007199254740992.0; };
  std::vector<double> data(static_cast<size_t>(T) * 5);
  for (int32_t i = 0; i < T; ++i) {
    const double u = uniform(), v = uniform(), w = uniform();
    const double x1 = 10 * u, x2 = std::floor(7 * v) - 3, x3 = (w - 0.5) / (w * (1 - w));
    const double e = uniform() - 0.5;
    data[i] = 1;
    data[T + i] = x1;
    data[2 * T + i] = x2;
    data[3 * T + i] = x3;
    data[4 * T + i] = 2 + 0.5 * x1 - 0.25 * x2 + 0.1 * x3 + e / (0.05 + std::fabs(uniform() - 0.5));
  }
  return data;
}

uint64_t Bits(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

TEST(Lad, PinnedBitsOfALargerFit) {
  struct Case {
    double tau;
    uint64_t objective;
    uint64_t coef[4];
    int32_t iterations;
    uint64_t residuals;
  };
  const Case cases[] = {
      {0.5, 0x409c43d7bb5b3a8eULL,
       {0x40000c77a6bf2ba7ULL, 0x3fdf6fe71a925c7fULL, 0xbfd0373c6e7e1715ULL, 0x3fb9b4b58e92f843ULL}, 11,
       0x3491da61354b0e51ULL},
      {0.25, 0x409789dd2dbe6d9eULL,
       {0x3ff2a11d050fadfdULL, 0x3fdfe7f839335e32ULL, 0xbfd08042bd0bbb1eULL, 0x3fb9a096ad4e4e84ULL}, 13,
       0xdbfbe75a2e775799ULL},
      {0.9, 0x408e9d8420f03d17ULL,
       {0x400da28859b2e48eULL, 0x3fe049857438aac0ULL, 0xbfcfbdb61727b1c8ULL, 0x3fb992dc397c4987ULL}, 17,
       0x1dc23361b44fc1bbULL},
  };
  const int32_t T = 3000;
  const std::vector<double> data = PinnedData(T);
  for (const Case& c : cases) {
    const Fit fit = RunLad(data, T, 4, c.tau, 1000);
    uint64_t hash = 1469598103934665603ULL;
    for (double e : fit.residuals) hash = (hash ^ Bits(e)) * 1099511628211ULL;
    EXPECT_EQ(fit.status, kOptConverged) << c.tau;
    EXPECT_EQ(Bits(fit.objective), c.objective) << c.tau;
    for (int r = 0; r < 4; ++r) EXPECT_EQ(Bits(fit.coef[r]), c.coef[r]) << c.tau << " " << r;
    EXPECT_EQ(fit.iterations, c.iterations) << c.tau;
    EXPECT_EQ(hash, c.residuals) << c.tau;
  }
}


// Ten regressors, so the gain pass's columns fall in groups with a part
// group at the end: a constant, uniform and normal-like columns, a 0/1
// dummy and a small-integer one (zero entries), a column of a few repeated
// values (tied ratios) and heavy-tailed ones; y with heavy-tailed noise. The
// bits were recorded from the one-column-at-a-time gain loop and the
// selection over every ratio; the larger fits take the sampled window.
std::vector<double> WideData(int32_t T, int32_t k) {
  std::mt19937_64 rng(20261218);
  auto uniform = [&] { return (static_cast<double>(rng() >> 11) + 0.5) / 9007199254740992.0; };
  std::vector<double> data(static_cast<size_t>(T) * (k + 1));
  for (int32_t i = 0; i < T; ++i) {
    double y = 1;
    for (int32_t j = 0; j < k; ++j) {
      const double u = uniform();
      double x = 1;
      switch (j % 7) {
        case 0: x = j == 0 ? 1 : 4 * u - 1; break;
        case 1: x = 10 * u; break;
        case 2: x = u < 0.3 ? 1 : 0; break;
        case 3: x = std::floor(5 * u) - 2; break;
        case 4: x = (u - 0.5) / (u * (1 - u)); break;
        case 5: x = 0.25 * std::floor(3 * u); break;
        default: x = std::log(u); break;
      }
      data[static_cast<size_t>(j) * T + i] = x;
      y += (0.1 * (j % 5) - 0.2) * x;
    }
    data[static_cast<size_t>(k) * T + i] = y + (uniform() - 0.5) / (0.02 + std::fabs(uniform() - 0.5));
  }
  return data;
}

TEST(Lad, PinnedBitsOfAWideFit) {
  struct Case {
    int32_t T, k;
    double tau;
    uint64_t objective, coef_hash;
    int32_t iterations;
    uint64_t residuals;
  };
  const Case cases[] = {
      {2500, 10, 0.5, 0x40a081d9989b9fe8ULL, 0xc584117971f59c21ULL, 52, 0xac61230013bbbe4cULL},
      {2500, 10, 0.3, 0x409e0a50588a06e3ULL, 0xe92eea3a9ed5345dULL, 45, 0xb6a94b2b0ab06be7ULL},
      {2500, 7, 0.5, 0x40a01b304d474865ULL, 0x4aef87fce42da2e8ULL, 31, 0x23ce29e1203a85f7ULL},
      {2500, 5, 0.8, 0x409818d5e4d1508bULL, 0x418f8764fe7cd87aULL, 15, 0xda3572d08980476fULL},
      {6000, 10, 0.5, 0x40b36c42b8357ed8ULL, 0xd535020db8440065ULL, 56, 0xfebd6090926572b9ULL},
      {9000, 4, 0.25, 0x40b8c7f56d89c93bULL, 0x179a42697c040aa6ULL, 22, 0x648ddba117029e2bULL},
      {20000, 3, 0.5, 0x40cf827f5638b461ULL, 0xf2757ca8a3dce70aULL, 13, 0xb1b5249947513878ULL},
      {12000, 6, 0.9, 0x40b72f0ad887b081ULL, 0xa94f9f35308992f3ULL, 22, 0x050897f0edd1db21ULL},
  };
  for (const Case& c : cases) {
    const Fit fit = RunLad(WideData(c.T, c.k), c.T, c.k, c.tau, 1000);
    uint64_t hash = 1469598103934665603ULL, coef = hash;
    for (double e : fit.residuals) hash = (hash ^ Bits(e)) * 1099511628211ULL;
    for (double b : fit.coef) coef = (coef ^ Bits(b)) * 1099511628211ULL;
    EXPECT_EQ(fit.status, kOptConverged) << c.k << " " << c.tau;
    EXPECT_EQ(Bits(fit.objective), c.objective) << c.k << " " << c.tau;
    EXPECT_EQ(coef, c.coef_hash) << c.k << " " << c.tau;
    EXPECT_EQ(fit.iterations, c.iterations) << c.k << " " << c.tau;
    EXPECT_EQ(hash, c.residuals) << c.k << " " << c.tau;
  }
  // Stopped by the iteration limit: the criterion is the last pass's best gain.
  const Fit stopped = RunLad(WideData(2500, 10), 2500, 10, 0.5, 20);
  EXPECT_EQ(stopped.status, kOptRunning);
  EXPECT_EQ(stopped.iterations, 20);
  EXPECT_EQ(Bits(stopped.criterion), 0x3f9aa9670c6adf87ULL);
  EXPECT_EQ(Bits(stopped.objective), 0x40a08acab7e2a9c5ULL);
}

}  // namespace
