// Cost per call of the special functions and distributions behind every
// p-value and likelihood: each benchmark cycles through a fixed set of
// ordinary arguments (body and moderate tails), so one iteration is one call.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>

#include "numerics/special/distributions.h"
#include "numerics/special/special.h"

namespace {

// Feeds fixed argument lists to the special functions, one call per iteration, with Cycle handing
// out the next argument and starting over at the end of its list. A benchmark with several
// arguments holds one Cycle for each list, and these advance in step, so a list of 8 beside one of
// 16 gives 16 different combinations. Each benchmark builds its own cycles, so its arguments do
// not depend on which others ran. Results go through DoNotOptimize, which keeps the calls from
// being removed.
template <size_t N>
struct Cycle {
  std::array<double, N> v;
  size_t i = 0;
  double Next() {
    const double x = v[i];
    // Wraps by comparison, without a division: for N = 8 the index runs 0 to 7 and returns to 0. N
    // must be at least 1.
    i = i + 1 == N ? 0 : i + 1;
    return x;
  }
};

constexpr std::array<double, 16> kZ = {-7.5, -4.1, -3.0, -2.2, -1.7, -1.1, -0.6, -0.2,
                                       0.1,  0.45, 0.9,  1.3,  1.96, 2.6,  3.4,  5.2};
// Runs from the far lower tail to 0.999, so the inverse functions are timed in both tails as well
// as the middle.
constexpr std::array<double, 16> kP = {1e-10, 1e-6, 0.001, 0.01,  0.025, 0.05, 0.1,  0.2,
                                       0.35,  0.5,  0.65,  0.8,   0.9,   0.95, 0.99, 0.999};
constexpr std::array<double, 8> kShape = {0.3, 0.9, 1.5, 2.5, 4.0, 7.5, 15.0, 40.0};
constexpr std::array<double, 8> kDf = {1.0, 2.0, 3.0, 5.0, 8.0, 12.0, 30.0, 120.0};

void BM_NormalCdf(benchmark::State& state) {
  Cycle<16> z{kZ};
  for (auto _ : state) benchmark::DoNotOptimize(NormalCdf(z.Next()));
}
BENCHMARK(BM_NormalCdf);

void BM_InverseNormalCdf(benchmark::State& state) {
  Cycle<16> p{kP};
  for (auto _ : state) benchmark::DoNotOptimize(InverseNormalCdf(p.Next()));
}
BENCHMARK(BM_InverseNormalCdf);

void BM_LogGamma(benchmark::State& state) {
  Cycle<8> a{kShape};
  for (auto _ : state) benchmark::DoNotOptimize(LogGamma(a.Next()));
}
BENCHMARK(BM_LogGamma);

// x runs over the body of each shape: 0.3a .. 2a.
void BM_IncompleteGammaP(benchmark::State& state) {
  Cycle<8> a{kShape};
  Cycle<16> f{{0.3, 0.45, 0.6, 0.75, 0.85, 0.95, 1.0, 1.05, 1.1, 1.2, 1.3, 1.45, 1.6, 1.75, 1.9, 2.0}};
  for (auto _ : state) {
    // The shape is drawn once and used twice; a second Next() would pair x with a different shape.
    // The first pass gives a = 0.3 and x = 0.09, the ninth a = 0.3 again with x = 0.33.
    const double s = a.Next();
    benchmark::DoNotOptimize(IncompleteGammaP(s, s * f.Next()));
  }
}
BENCHMARK(BM_IncompleteGammaP);

void BM_IncompleteBeta(benchmark::State& state) {
  Cycle<8> a{kShape};
  Cycle<8> b{{40.0, 0.7, 12.0, 2.0, 5.5, 1.2, 3.0, 20.0}};
  Cycle<16> x{{0.02, 0.08, 0.15, 0.22, 0.3, 0.37, 0.44, 0.5, 0.56, 0.62, 0.7, 0.77, 0.84, 0.9, 0.95, 0.99}};
  // C++ leaves the order of evaluating arguments open, but each one has its own cycle, so any
  // order gives the same values.
  for (auto _ : state) benchmark::DoNotOptimize(IncompleteBeta(a.Next(), b.Next(), x.Next()));
}
BENCHMARK(BM_IncompleteBeta);

void BM_ChiSquaredSignificance(benchmark::State& state) {
  Cycle<8> df{kDf};
  Cycle<16> f{{0.2, 0.4, 0.6, 0.8, 0.9, 1.0, 1.1, 1.2, 1.35, 1.5, 1.7, 2.0, 2.4, 2.8, 3.3, 4.0}};
  for (auto _ : state) {
    // The mean of a chi-squared variable equals its degrees of freedom, so the factor places x
    // relative to the mean: 8 degrees with factor 0.9 give 7.2, and later with 2.4 give 19.2.
    const double d = df.Next();
    benchmark::DoNotOptimize(ChiSquaredSignificance(d * f.Next(), d));
  }
}
BENCHMARK(BM_ChiSquaredSignificance);

void BM_TTestSignificance(benchmark::State& state) {
  Cycle<8> df{kDf};
  Cycle<16> t{kZ};
  for (auto _ : state) benchmark::DoNotOptimize(TTestSignificance(t.Next(), df.Next()));
}
BENCHMARK(BM_TTestSignificance);

void BM_FTestSignificance(benchmark::State& state) {
  Cycle<8> d1{kDf};
  // The order differs from kDf, so small and large degrees of freedom meet both ways: the first
  // pair is (1, 120), the seventh (30, 3).
  Cycle<8> d2{{120.0, 30.0, 5.0, 60.0, 10.0, 200.0, 3.0, 25.0}};
  Cycle<16> x{{0.1, 0.3, 0.5, 0.7, 0.9, 1.0, 1.2, 1.5, 1.8, 2.2, 2.7, 3.3, 4.0, 5.0, 7.0, 10.0}};
  for (auto _ : state) benchmark::DoNotOptimize(FTestSignificance(x.Next(), d1.Next(), d2.Next()));
}
BENCHMARK(BM_FTestSignificance);

void BM_InverseChiSquared(benchmark::State& state) {
  Cycle<16> p{kP};
  Cycle<8> df{kDf};
  for (auto _ : state) benchmark::DoNotOptimize(InverseChiSquared(p.Next(), df.Next()));
}
BENCHMARK(BM_InverseChiSquared);

void BM_InverseStudentT(benchmark::State& state) {
  Cycle<16> p{kP};
  Cycle<8> df{kDf};
  for (auto _ : state) benchmark::DoNotOptimize(InverseStudentT(p.Next(), df.Next()));
}
BENCHMARK(BM_InverseStudentT);

// Uses the same pairs of p and degrees of freedom as BM_InverseStudentT, so the two times can be
// compared directly.
void BM_InverseTCdf(benchmark::State& state) {
  Cycle<16> p{kP};
  Cycle<8> df{kDf};
  for (auto _ : state) benchmark::DoNotOptimize(InverseTCdf(p.Next(), df.Next()));
}
BENCHMARK(BM_InverseTCdf);

// The pairs of degrees of freedom are those of BM_FTestSignificance, here with a probability in
// place of x.
void BM_InverseFTest(benchmark::State& state) {
  Cycle<16> p{kP};
  Cycle<8> d1{kDf};
  Cycle<8> d2{{120.0, 30.0, 5.0, 60.0, 10.0, 200.0, 3.0, 25.0}};
  for (auto _ : state) benchmark::DoNotOptimize(InverseFTest(p.Next(), d1.Next(), d2.Next()));
}
BENCHMARK(BM_InverseFTest);

void BM_NoncentralChiSquared(benchmark::State& state) {
  Cycle<8> ncp{{0.5, 2.0, 5.0, 10.0, 20.0, 1.0, 8.0, 3.0}};
  Cycle<16> x{{0.5, 1.0, 2.0, 3.0, 4.0, 5.0, 6.5, 8.0, 10.0, 12.0, 15.0, 18.0, 22.0, 27.0, 33.0, 40.0}};
  int32_t df = 1;
  for (auto _ : state) {
    // Steps before the call, so the first call uses 2 and the values then run to 9 and back to 1.
    // Nine values against lists of 16 and 8 repeat only after 144 calls.
    df = df == 9 ? 1 : df + 1;
    benchmark::DoNotOptimize(NoncentralChiSquared(x.Next(), df, ncp.Next()));
  }
}
BENCHMARK(BM_NoncentralChiSquared);

void BM_NoncentralTCdf(benchmark::State& state) {
  Cycle<16> t{kZ};
  Cycle<8> df{kDf};
  // Covers negative, zero and positive noncentrality; the zero meets t = -4.1 and t = 0.45.
  Cycle<8> delta{{-1.0, 0.0, 0.5, 1.0, 2.0, 3.0, -2.5, 0.8}};
  for (auto _ : state) benchmark::DoNotOptimize(NoncentralTCdf(t.Next(), df.Next(), delta.Next()));
}
BENCHMARK(BM_NoncentralTCdf);

void BM_PoissonCdf(benchmark::State& state) {
  Cycle<8> mean{{0.5, 1.0, 2.5, 4.0, 7.0, 12.0, 30.0, 100.0}};
  int32_t k = 0;
  for (auto _ : state) {
    // Runs through 0 to 40, starting at 1. These 41 counts against 8 means give 328 combinations,
    // so small means also meet counts far above them.
    k = k == 40 ? 0 : k + 1;
    benchmark::DoNotOptimize(PoissonCdf(mean.Next(), k));
  }
}
BENCHMARK(BM_PoissonCdf);

void BM_GedCdf(benchmark::State& state) {
  Cycle<16> x{kZ};
  Cycle<8> c{{0.5, 0.8, 1.0, 1.2, 1.5, 1.8, 2.0, 2.5}};
  for (auto _ : state) benchmark::DoNotOptimize(GedCdf(x.Next(), c.Next()));
}
BENCHMARK(BM_GedCdf);

// Takes the same second arguments as BM_GedCdf, with probabilities as the first.
void BM_InverseGed(benchmark::State& state) {
  Cycle<16> p{kP};
  Cycle<8> c{{0.5, 0.8, 1.0, 1.2, 1.5, 1.8, 2.0, 2.5}};
  for (auto _ : state) benchmark::DoNotOptimize(InverseGed(p.Next(), c.Next()));
}
BENCHMARK(BM_InverseGed);

void BM_BesselI(benchmark::State& state) {
  Cycle<16> x{{0.1, 0.5, 1.0, 1.5, 2.0, 3.0, 3.7, 4.0, 5.0, 7.0, 9.0, 12.0, 16.0, 20.0, 30.0, 50.0}};
  int32_t n = 0;
  for (auto _ : state) {
    // Orders 0 to 12 are 13 values against 16 arguments, so every order meets every x within 208
    // calls.
    n = n == 12 ? 0 : n + 1;
    benchmark::DoNotOptimize(BesselI(n, x.Next()));
  }
}
BENCHMARK(BM_BesselI);

void BM_NyblomTailProbability(benchmark::State& state) {
  Cycle<8> x{{0.1, 0.25, 0.4, 0.6, 0.8, 1.1, 1.5, 2.2}};
  int32_t p = 0;
  for (auto _ : state) {
    // The initial 0 is never passed on: p goes from 1 to 5 and wraps to 1, which with 8 values of
    // x makes 40 combinations.
    p = p == 5 ? 1 : p + 1;
    benchmark::DoNotOptimize(NyblomTailProbability(x.Next(), p));
  }
}
BENCHMARK(BM_NyblomTailProbability);

}  // namespace
