/*
 * Checks the random generator in two ways: bit for bit against reference streams and a second form
 * of its recursion written here, and statistically through moments, Kolmogorov-Smirnov distances
 * and log kernels. The drawing functions share one global state, so a test that draws first seeds
 * it or sets it, and the order of its calls decides which numbers each call gets. RandomLogKernel
 * reports on the latest continuous draw call, so it is read before another such call replaces it.
 * Seeds are fixed except in the clock test, which makes the statistical bounds repeatable rather
 * than a matter of chance.
 */
#include "numerics/random/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <functional>
#include <numeric>
#include <vector>

#include "numerics/special/distributions.h"
#include "numerics/special/special.h"
#include "tests/numerics/reference_table.h"

namespace {

// Joins the rows of that name in file order into one stream. The table reader splits the last
// number of a row off as its value, so it is put back after the args: a row "name 1 2 3" gives 1,
// 2, 3.
std::vector<double> ValuesNamed(const char* name) {
  std::vector<double> v;
  for (const auto& c : ReadReferenceTable("random_reference.txt")) {
    if (c.name != name) continue;
    v.insert(v.end(), c.args.begin(), c.args.end());
    v.push_back(c.value);
  }
  return v;
}

// Kolmogorov-Smirnov statistic of the sample against cdf.
double KsStatistic(std::vector<double> x, const std::function<double(double)>& cdf) {
  // x is a copy, so sorting leaves the caller's draws in their order.
  std::sort(x.begin(), x.end());
  const double n = static_cast<double>(x.size());
  double d = 0.0;
  for (size_t i = 0; i < x.size(); ++i) {
    const double f = cdf(x[i]);
    // The empirical distribution jumps from i/n to (i+1)/n at the i-th sorted value, so the gap is
    // taken on both sides of the jump. With n = 2 and cdf values 0.3 and 0.9 the gaps are 0.3,
    // 0.2, 0.4 and 0.1, and the statistic is 0.4.
    d = std::max({d, f - i / n, (i + 1) / n - f});
  }
  return d;
}

// 1% critical value of the KS statistic for n draws.
double KsCritical(size_t n) { return 1.628 / std::sqrt(static_cast<double>(n)); }

// The variance has divisor n - 1, so x needs at least two values. *mean is written first because
// the sum of squares reads it back.
void Moments(const std::vector<double>& x, double* mean, double* var) {
  const double n = static_cast<double>(x.size());
  *mean = std::accumulate(x.begin(), x.end(), 0.0) / n;
  double ss = 0.0;
  for (double v : x) ss += (v - *mean) * (v - *mean);
  *var = ss / (n - 1.0);
}

}  // namespace

TEST(Random, SeedOneGivesThePublishedUniforms) {
  SeedRandomGenerator(1);
  EXPECT_EQ(UniformRandom(), 0.4395870264698988);
  EXPECT_EQ(UniformRandom(), 0.9960658376062509);
  EXPECT_EQ(UniformRandom(), 0.4285384142156668);
  EXPECT_EQ(UniformRandom(), 0.6574681454229575);
}

TEST(Random, StreamsMatchAnIndependentTranscriptionBitForBit) {
  SeedRandomGenerator(1);
  for (double want : ValuesNamed("uniform1")) EXPECT_EQ(UniformRandom(), want);
  const auto n1 = ValuesNamed("normal1");
  // got takes its size from n1, so a table without these rows would compare two empty vectors and
  // pass.
  ASSERT_EQ(n1.size(), 12u);
  std::vector<double> got(n1.size());
  SeedRandomGenerator(1);
  DrawStandardNormals(got.data(), static_cast<int64_t>(got.size()));
  EXPECT_EQ(got, n1);
  const auto n2 = ValuesNamed("normal12345");
  got.resize(n2.size());
  SeedRandomGenerator(12345);
  DrawStandardNormals(got.data(), static_cast<int64_t>(got.size()));
  EXPECT_EQ(got, n2);
  // Gamma rows: shape, then four draws after seeding with 99.
  for (const auto& c : ReadReferenceTable("random_reference.txt")) {
    if (c.name != "gamma99") continue;
    // Each row starts again from the same seed, so its draws don't depend on how many numbers the
    // shapes before it used up.
    SeedRandomGenerator(99);
    std::vector<double> g(4);
    DrawGammas(g.data(), 4, c.args[0]);
    const std::vector<double> want = {c.args[1], c.args[2], c.args[3], c.value};
    EXPECT_EQ(g, want) << "shape " << c.args[0];
  }
}

// The recursion as first written, each step reduced by a division: the
// generator must give its draws bit for bit, from any seed (a negative seed
// starts from negative values) and from any state set from outside.
double DivisionFormUniform(RandomState& g) {
  constexpr double m1 = 4294967087.0, m2 = 4294944443.0, norm = 2.328306549295728e-10;
  // With whole-number states below the moduli the products stay under about 6.03e15, less than
  // 2^53, so this difference is exact in double.
  double p1 = 1403580.0 * g.s11 - 810728.0 * g.s10;
  // trunc rounds toward zero, so the remainder keeps the sign of p1; the next step lifts a
  // negative one into the range from 0 to m1.
  p1 -= std::trunc(p1 / m1) * m1;
  if (p1 < 0.0) p1 += m1;
  // The shift runs from the oldest value to the newest; storing p1 first would lose s12 before it
  // moves down.
  g.s10 = g.s11, g.s11 = g.s12, g.s12 = p1;
  double p2 = 527612.0 * g.s22 - 1370589.0 * g.s20;
  p2 -= std::trunc(p2 / m2) * m2;
  if (p2 < 0.0) p2 += m2;
  g.s20 = g.s21, g.s21 = g.s22, g.s22 = p2;
  // Equal p1 and p2 take the second branch and give m1 * norm, just below 1, instead of 0. The
  // result therefore stays strictly between 0 and 1.
  return p1 > p2 ? (p1 - p2) * norm : (p1 - p2 + m1) * norm;
}

TEST(Random, UniformsAreTheDivisionFormsBitForBit) {
  const int32_t seeds[] = {1, 20240101, -1, -2147483647, 2147483647, 5297};
  for (int32_t seed : seeds) {
    SeedRandomGenerator(seed);
    RandomState reference = GetRandomState();
    int differ = 0;
    // Both sides advance one step per comparison, from the same starting state. Counting the
    // differences gives one failure per seed instead of up to a million.
    for (int k = 0; k < 1000000; ++k) differ += UniformRandom() != DivisionFormUniform(reference);
    EXPECT_EQ(differ, 0) << "seed " << seed;
  }
  // The batches (resampling indexes, uniforms) run the same recursion, from a
  // state of the recursion's range and from a negative seed's state; twice,
  // the second batch starting where the first left the state.
  for (int32_t seed : {20240101, -77}) {
    SeedRandomGenerator(seed);
    RandomState reference = GetRandomState();
    int differ = 0;
    for (int batch = 0; batch < 2; ++batch) {
      std::vector<int32_t> drawn(50000);
      DrawRandomIntegers(drawn.data(), static_cast<int64_t>(drawn.size()), 3, 10002, true);
      std::vector<double> uniforms(1000);
      DrawUniforms(uniforms.data(), 1000, -2.0, 5.0);
      // The replay follows the order of the batches: all integers first, then the uniforms. The
      // range 3 to 10002 holds 10000 values, so a uniform of 0.43958 gives 3 + 4395 = 4398.
      for (int32_t k : drawn)
        differ += k != static_cast<int32_t>(3 + static_cast<int64_t>(DivisionFormUniform(reference) * 10000.0));
      for (double u : uniforms) differ += u != -2.0 + 7.0 * DivisionFormUniform(reference);
    }
    EXPECT_EQ(differ, 0) << "seed " << seed;
    // One more single draw shows that the batches left the shared state exactly where the
    // recursion stands.
    EXPECT_EQ(UniformRandom(), DivisionFormUniform(reference)) << "seed " << seed;
  }
  // States at the edges of the range, m1 - 1 and m2 - 1 with either sign, with fractional parts,
  // and almost all zero.
  const RandomState states[] = {{0.0, -4294967086.0, 4294967086.0, -1.0, -4294944442.0, 3.0, 0.0},
                                {0.0, 0.5, 3.25, 1e9, 7.0, 8.0, 9.75},
                                {0.0, 4294967086.0, 4294967086.0, 4294967086.0, 4294944442.0, 4294944442.0, 4294944442.0},
                                {0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 1.0}};
  for (const RandomState& state : states) {
    SetRandomState(state);
    RandomState reference = state;
    int differ = 0;
    for (int k = 0; k < 100000; ++k) differ += UniformRandom() != DivisionFormUniform(reference);
    EXPECT_EQ(differ, 0) << "state from " << state.s10;
  }
}

TEST(Random, NormalSegmentTableFromItsDefinition) {
  const auto rows = ReadReferenceTable("normal_segments.txt");
  ASSERT_EQ(rows.size(), 60u);  // "index value9 exact": the index reads as the name
  const double* t = NormalSegmentTable();
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(t[i], rows[i].args[0]) << i;  // the 9-decimal entry
    // Half a unit in the ninth decimal, the most that rounding to nine decimals can move an entry.
    EXPECT_NEAR(t[i], rows[i].value, 5e-10) << i;  // the exact width
  }
  // The entries the method's description gives.
  EXPECT_EQ(t[0], 0.67448975);
  EXPECT_EQ(t[1], 0.47585963);
  EXPECT_EQ(t[2], 0.383771164);
  EXPECT_EQ(t[3], 0.328611323);
  EXPECT_EQ(t[59], 0.077681899);
}

TEST(Random, SameSeedSameStream) {
  auto run = [] {
    SeedRandomGenerator(4242);
    // The pieces fill the 40 places without a gap: 10 normals, 5 + 5 gammas, 5 betas, 4 Student t,
    // 6 for the packed 3 x 3 Wishart matrix and 5 uniforms.
    std::vector<double> v(40);
    DrawStandardNormals(v.data(), 10);
    DrawGammas(v.data() + 10, 5, 0.7);
    DrawGammas(v.data() + 15, 5, 4.0);
    DrawBetas(v.data() + 20, 5, 2.0, 3.0);
    DrawStudentT(v.data() + 25, 4, 5.0);
    DrawStandardWishart(v.data() + 29, 3, 6.0);
    DrawUniforms(v.data() + 35, 5, -1.0, 2.0);
    return v;
  };
  EXPECT_EQ(run(), run());
  // Saving and restoring the state replays the stream.
  SeedRandomGenerator(5);
  const RandomState saved = GetRandomState();
  const double a = UniformRandom();
  SetRandomState(saved);
  EXPECT_EQ(UniformRandom(), a);
}

TEST(Random, UniformsStayInsideTheOpenInterval) {
  SeedRandomGenerator(77);
  double lo = 1.0, hi = 0.0;
  for (int i = 0; i < 1000000; ++i) {
    const double u = UniformRandom();
    lo = std::min(lo, u);
    hi = std::max(hi, u);
  }
  EXPECT_GT(lo, 0.0);
  EXPECT_LT(hi, 1.0);
  std::vector<double> v(5);
  DrawUniforms(v.data(), 5, 2.0, 6.0);
  for (double x : v) EXPECT_TRUE(x > 2.0 && x < 6.0);
  // Each uniform on (2, 6) has density 1/4, so five of them give -5 log 4, about -6.93.
  EXPECT_DOUBLE_EQ(RandomLogKernel(), -5.0 * std::log(4.0));
}

TEST(Random, NormalDrawsPassMomentAndKsChecks) {
  SeedRandomGenerator(2024);
  std::vector<double> x(50000);
  DrawStandardNormals(x.data(), static_cast<int64_t>(x.size()));
  double mean, var;
  Moments(x, &mean, &var);
  // Four standard errors of the mean, about 0.018.
  EXPECT_NEAR(mean, 0.0, 4.0 / std::sqrt(50000.0));
  EXPECT_NEAR(var, 1.0, 0.03);
  EXPECT_LT(KsStatistic(x, NormalCdf), KsCritical(x.size()));
  double kernel = 0.0;
  // The kernel leaves out the constant of the normal density, here and in the other distributions'
  // checks.
  for (double v : x) kernel -= v * v / 2.0;
  EXPECT_NEAR(RandomLogKernel(), kernel, 1e-9 * std::fabs(kernel));
}

TEST(Random, GammaDrawsPassMomentAndKsChecks) {
  for (double shape : {0.3, 1.0, 2.5, 30.0}) {
    SeedRandomGenerator(31);
    std::vector<double> x(20000);
    DrawGammas(x.data(), static_cast<int64_t>(x.size()), shape);
    double mean, var;
    Moments(x, &mean, &var);
    // At unit scale a gamma variable has mean and variance both equal to its shape, hence this
    // standard error and the ratio below. For shape 30 the bound is about 0.155.
    EXPECT_NEAR(mean, shape, 4.0 * std::sqrt(shape / 20000.0)) << shape;
    EXPECT_NEAR(var / shape, 1.0, 0.06) << shape;
    EXPECT_LT(KsStatistic(x, [shape](double v) { return IncompleteGammaP(shape, v); }), KsCritical(x.size()))
        << shape;
    double kernel = 0.0;
    for (double v : x) kernel += (shape - 1.0) * std::log(v) - v;
    EXPECT_NEAR(RandomLogKernel(), kernel, 1e-9 * std::fabs(kernel)) << shape;
  }
}

// Shape exactly 1 takes the small-shape method: replay it by hand.
TEST(Random, GammaShapeOneUsesTheSmallShapeMethod) {
  SeedRandomGenerator(8);
  double got;
  DrawGammas(&got, 1, 1.0);
  SeedRandomGenerator(8);
  // This is e / (e + shape) at shape 1, about 0.731: the share of proposals that go to the branch
  // for y up to 1.
  const double q = 2.718281828459045 / (1.0 + 2.718281828459045);
  double y;
  for (;;) {
    // Both uniforms are taken on every round, even a rejected one; drawing u2 later or only when
    // needed would shift the stream.
    const double u1 = UniformRandom(), u2 = UniformRandom();
    if (u1 > q) {
      y = 1.0 - std::log((1.0 - u1) / (1.0 - q));
      // The power is shape - 1 = 0, so the left side is 1 and a proposal above 1 is accepted at
      // once. For example u1 = 0.8 gives y of about 1.296.
      if (std::pow(y, 0.0) >= u2) break;
    } else {
      y = std::pow(u1 / q, 1.0);
      if (std::exp(-y) >= u2) break;
    }
  }
  EXPECT_EQ(got, y);
}

TEST(Random, BetaDrawsAndTheirKernel) {
  SeedRandomGenerator(55);
  std::vector<double> x(20000);
  DrawBetas(x.data(), static_cast<int64_t>(x.size()), 2.0, 5.0);
  double mean, var;
  Moments(x, &mean, &var);
  EXPECT_NEAR(mean, 2.0 / 7.0, 0.004);
  EXPECT_LT(KsStatistic(x, [](double v) { return IncompleteBeta(2.0, 5.0, v); }), KsCritical(x.size()));
  // Only the beta kernel, not those of the gamma draws made on the way.
  double kernel = 0.0;
  for (double v : x) kernel += std::log(v) + 4.0 * std::log(1.0 - v);
  EXPECT_NEAR(RandomLogKernel(), kernel, 1e-9 * std::fabs(kernel));
}

TEST(Random, StudentTDrawsShareOneScale) {
  SeedRandomGenerator(3);
  const double nu = 5.0;
  std::vector<double> x(20000);
  // One call per value gives each its own scale. A single call for all 20000 would scale them by
  // one common factor, and the sample would look normal, not Student t.
  for (double& v : x) DrawStudentT(&v, 1, nu);
  EXPECT_LT(KsStatistic(x, [nu](double t) { return NoncentralTCdf(t, nu, 0.0); }), KsCritical(x.size()));
  double mean, var;
  Moments(x, &mean, &var);
  EXPECT_NEAR(var, nu / (nu - 2.0), 0.12);
  // A 3-variate draw: the kernel of the multivariate t, and the same
  // normals as a plain normal draw, all scaled by one factor.
  SeedRandomGenerator(9);
  double t3[3];
  DrawStudentT(t3, 3, nu);
  const double ss = t3[0] * t3[0] + t3[1] * t3[1] + t3[2] * t3[2];
  EXPECT_NEAR(RandomLogKernel(), -((3.0 + nu) / 2.0) * std::log(1.0 + ss / nu), 1e-12);
  SeedRandomGenerator(9);
  double z3[3];
  DrawStandardNormals(z3, 3);
  // Equal ratios need DrawStudentT to take its normals from the stream before it draws the scale.
  EXPECT_NEAR(t3[1] / z3[1], t3[0] / z3[0], 1e-12);
  EXPECT_NEAR(t3[2] / z3[2], t3[0] / z3[0], 1e-12);
}

TEST(Random, WishartDrawsHaveTheRightMeanAndKernel) {
  const int n = 3;
  const double nu = 7.0;
  SeedRandomGenerator(17);
  std::vector<double> sum(6, 0.0), w(6);
  const int draws = 4000;
  for (int d = 0; d < draws; ++d) {
    DrawStandardWishart(w.data(), n, nu);
    for (int i = 0; i < 6; ++i) sum[i] += w[i];
  }
  // E W = nu I; the variance of a diagonal element is 2 nu.
  const int diag[3] = {0, 2, 5};
  for (int i = 0; i < 6; ++i) {
    const bool on_diag = i == 0 || i == 2 || i == 5;
    EXPECT_NEAR(sum[i] / draws, on_diag ? nu : 0.0, 4.0 * std::sqrt(2.0 * nu / draws)) << i;
  }
  // Kernel: log of |W|^((nu - n - 1)/2) exp(-tr W / 2).
  DrawStandardWishart(w.data(), n, nu);
  // The determinant expanded along the first row, with the symmetric elements read from the packed
  // triangle.
  const double det = w[0] * (w[2] * w[5] - w[4] * w[4]) - w[1] * (w[1] * w[5] - w[4] * w[3]) +
                     w[3] * (w[1] * w[4] - w[2] * w[3]);
  const double trace = w[diag[0]] + w[diag[1]] + w[diag[2]];
  EXPECT_NEAR(RandomLogKernel(), (nu - n - 1.0) / 2.0 * std::log(det) - trace / 2.0, 1e-10);
}

TEST(Random, RandomIntegers) {
  SeedRandomGenerator(21);
  std::vector<int32_t> v(10);
  // The range -4 to 5 has exactly ten values, so ten draws without replacement must use each once.
  DrawRandomIntegers(v.data(), 10, -4, 5, false);  // a permutation, in place
  std::vector<int32_t> sorted = v;
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < 10; ++i) EXPECT_EQ(sorted[i], i - 4);
  std::vector<int32_t> w(6);
  DrawRandomIntegers(w.data(), 6, 100, 199, false);
  std::sort(w.begin(), w.end());
  // unique only finds neighbouring duplicates, so it relies on the sort before it.
  EXPECT_EQ(std::unique(w.begin(), w.end()), w.end());
  for (int32_t x : w) EXPECT_TRUE(x >= 100 && x <= 199);
  std::vector<int32_t> r(5000);
  DrawRandomIntegers(r.data(), 5000, 1, 6, true);
  int counts[7] = {0};
  for (int32_t x : r) {
    // ASSERT stops the test before a value out of range could index past counts; place 0 stays
    // unused.
    ASSERT_TRUE(x >= 1 && x <= 6);
    ++counts[x];
  }
  // A count has a standard deviation of about 26, so 100 is nearly four of them.
  for (int f = 1; f <= 6; ++f) EXPECT_NEAR(counts[f], 5000.0 / 6.0, 100.0);
  const double kernel = RandomLogKernel();
  DrawRandomIntegers(r.data(), 10, 1, 6, true);
  EXPECT_EQ(RandomLogKernel(), kernel);  // untouched
}

TEST(Random, SeedZeroTakesTheClock) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const std::time_t t0 = std::time(nullptr);
    SeedRandomGenerator(0);
    const double a = UniformRandom();
    SeedRandomGenerator(static_cast<int32_t>(static_cast<int64_t>(t0) & 0x7FFFFFFF));
    const double b = UniformRandom();
    // The draws are compared only if the clock still shows t0 after both, so seed 0 must have read
    // that same second. If it ticked in between, the attempt is repeated.
    if (std::time(nullptr) == t0) {
      EXPECT_EQ(a, b);
      return;
    }
  }
}
