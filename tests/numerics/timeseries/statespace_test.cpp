// The state-space engine against statsmodels 0.13.5 (data/statespace_reference.txt,
// made by data/make_statespace_reference.py), hand recursions and closed forms.
#include "numerics/timeseries/statespace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/base/errors.h"
#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/workspace/ranges.h"
#include "numerics/linalg/dense.h"
#include "numerics/random/random.h"

#include "tests/numerics/message_capture.h"
#include "tests/numerics/reference_blocks.h"

namespace {
using Vec = std::vector<double>;
// Runs the Kalman filter, smoother, simulators, control recursions and Hodrick-Prescott trend on
// small models and compares them with reference blocks, recursions written out in the tests, or an
// equivalent model. DlmModelInit sets the sizes, the sources in m.src supply the matrices by
// entry, those in m.out name the stores to fill, and a pass over an EntryRange leaves its
// likelihood and counts in the model. Sources refer to their values by address, so these must
// outlive the passes, and a changed value takes effect at the next pass. The constant is ln(2 pi)
// / 2, the share of one observation in a normal log density.
constexpr double kHalfLog2Pi = 0.9189385332046728;

const Vec& Ref(const std::string& name) { return ReferenceBlock("statespace_reference.txt", name); }

// |a - b| <= tol * max(|b|, floor).
::testing::AssertionResult Close(double a, double b, double tol, double floor = 1.0) {
  // With |b| below floor the tolerance is absolute, so a reference near zero does not demand
  // impossible accuracy. A NaN on either side makes the comparison false and the check fails.
  if (std::fabs(a - b) <= tol * std::fmax(std::fabs(b), floor)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a << " vs " << b << " (difference " << a - b << ")";
}

EntryRange Range(int32_t first, int32_t last) {
  EntryRange r;
  r.first = first;
  r.last = last;
  return r;
}

class StateSpace : public ::testing::Test {
 protected:
  void SetUp() override { MemInitialize(32768); }
  void TearDown() override { MemTerminate(); }
  // A store over entries 1..T.
  static TimeVaryingMatrix Store(int32_t T, int32_t per) { return AllocTimeVaryingMatrix(1, T, per); }
  // Values lie entry after entry, per of them to an entry, so {0, 0, 0, 1.5, 2.9, x} with per = 3
  // makes two entries and entry 2 starts at 1.5. The size has to be a multiple of per.
  static TimeVaryingMatrix StoreOf(const Vec& values, int32_t per) {
    const int32_t T = static_cast<int32_t>(values.size()) / per;
    TimeVaryingMatrix s = Store(T, per);
    for (size_t i = 0; i < values.size(); ++i) s.data[i] = values[i];
    return s;
  }
  // t is an entry number and i counts from 0 within the entry. A symmetric 2 x 2 matrix is stored
  // as three values: i = 0 is (1,1), i = 1 is (2,1) and i = 2 is (2,2).
  static double At(const TimeVaryingMatrix& s, int32_t t, int32_t i = 0) { return s.data[(t - s.first) * s.per_entry + i]; }
};

// ---------------------------------------------------------------- local level

// A = C = SW = SV = 1 with an exact diffuse start, against the recursion by hand.
TEST_F(StateSpace, LocalLevelDiffuseStartMatchesHandRecursion) {
  const Vec y{4.0, 6.5, 5.0, 7.25, 6.0, 3.5};
  const int32_t T = static_cast<int32_t>(y.size());
  EntryRange range = Range(1, T);
  EntryValues ys = AllocSeriesVector(&range);
  for (int32_t t = 1; t <= T; ++t) ys[t] = y[t - 1];
  static const double one = 1.0;
  DlmModel m;
  // The sizes after the model are states, controls, observables and shocks, in that order.
  DlmModelInit(&m, 1, 0, 1, 1);
  m.src.A = m.src.C = m.src.SW = m.src.SV = ConstantSource(&one);
  m.src.Y = DlmSource{SeriesValueFetch, &ys};
  m.diffuse_order = 1;
  m.first_counted = 1;
  TimeVaryingMatrix states = Store(T, 1), vars = Store(T, 1);
  m.out.states = StoreSource(&states);
  m.out.state_variances = StoreSource(&vars);

  // Entry 1 alone: absorbed by the diffuse update.
  EntryRange first = Range(1, 1);
  DlmKalmanFilterPass(&m, &first);
  // With nothing known beforehand the state becomes the first observation itself, and its variance
  // is the measurement variance SV = 1.
  EXPECT_EQ(At(states, 1), y[0]);
  EXPECT_EQ(At(vars, 1), 1.0);
  // One observation settles the single diffuse direction, so nothing diffuse is left for entry 2.
  EXPECT_EQ(m.Pinf[0], 0.0);
  EXPECT_EQ(m.diffuse_remaining, 0);
  EXPECT_EQ(m.sum_squares, 0.0);
  // The observation spent on the diffuse direction is not counted here, although the entry does
  // count as usable below.
  EXPECT_EQ(m.observations, 0.0);
  EXPECT_EQ(m.sum_log_det, 0.0);  // ln F-infinity = ln 1
  EXPECT_EQ(m.usable, 1);

  // A new pass starts again from the initial state, so the results of the one-entry pass do not
  // carry over.
  DlmKalmanFilterPass(&m, &range);
  // The hand recursion takes over after entry 1. At entry 2, pp = 2, F = 3 and v = 6.5 - 4 = 2.5,
  // which gives x = 4 + 2/3 * 2.5 = 5.667 and P = 2 - 4/3 = 2/3.
  double x = y[0], P = 1.0, loglik = 0.0, logdet = 0.0;
  for (int32_t t = 2; t <= T; ++t) {
    const double pp = P + 1, F = pp + 1, v = y[t - 1] - x;
    x += pp / F * v;
    P = pp - pp * pp / F;
    loglik += -kHalfLog2Pi - 0.5 * std::log(F) - 0.5 * v * v / F;
    logdet += std::log(F);
    EXPECT_TRUE(Close(At(states, t), x, 1e-12)) << t;
    EXPECT_TRUE(Close(At(vars, t), P, 1e-12)) << t;
  }
  EXPECT_EQ(m.status, kDlmComputed);
  EXPECT_TRUE(Close(m.loglik, loglik, 1e-12));
  EXPECT_TRUE(Close(m.sum_log_det, logdet, 1e-12));
  EXPECT_EQ(m.observations, T - 1);

  // A diffuse variance of 4 puts ln 4 into the log determinants.
  static const double four = 4.0;
  m.src.SH0 = ConstantSource(&four);
  DlmKalmanFilterPass(&m, &first);
  EXPECT_EQ(At(states, 1), y[0]);
  EXPECT_DOUBLE_EQ(m.sum_log_det, std::log(4.0));
  // The diffuse entry contributes -0.5 ln F-infinity = -0.5 ln 4 = -ln 2, with neither a 2 pi term
  // nor a squared innovation.
  EXPECT_DOUBLE_EQ(m.loglik, -std::log(2.0));
}

struct NileModel {
  // The model's sources hold the addresses of these members, so a NileModel must not be copied or
  // moved after construction. Assigning to sv or sw changes what the next pass reads.
  double sv = 15099, sw = 1469.1, one = 1.0;
  EntryValues y;
  DlmModel m;
  TimeVaryingMatrix states, vars, vhat, svhat, what, swhat, yhat;
  explicit NileModel(const EntryRange& range) {
    EntryRange r = range;
    y = AllocSeriesVector(&r);
    const Vec& nile = Ref("nile_y");
    // The data and stores span entries 1 to 100, so the range given to the constructor has to
    // cover them.
    for (int32_t t = 1; t <= 100; ++t) y[t] = nile[t - 1];
    DlmModelInit(&m, 1, 0, 1, 1);
    m.src.A = m.src.C = ConstantSource(&one);
    m.src.SW = ConstantSource(&sw);
    m.src.SV = ConstantSource(&sv);
    m.src.Y = DlmSource{SeriesValueFetch, &y};
    m.diffuse_order = 1;
    m.first_counted = 1;
    // These stores are allocated together, but just states and vars are attached to the model; a
    // test attaches the others it wants filled.
    for (TimeVaryingMatrix* s : {&states, &vars, &vhat, &svhat, &what, &swhat, &yhat})
      *s = AllocTimeVaryingMatrix(1, 100, 1);
    m.out.states = StoreSource(&states);
    m.out.state_variances = StoreSource(&vars);
  }
};

TEST_F(StateSpace, NileFilterAndLikelihoods) {
  EntryRange range = Range(1, 100);
  NileModel nile(range);
  nile.m.out.yhat = StoreSource(&nile.yhat);
  nile.m.out.vhat = StoreSource(&nile.vhat);
  nile.m.loglik_series = AllocSeriesVector(&range);
  nile.m.variance_series = AllocSeriesVector(&range);
  nile.m.df_series = AllocSeriesVector(&range);
  DlmKalmanFilterPass(&nile.m, &range);
  // Running sums: the diffuse entry adds nothing to them (its ln F-infinity is 0).
  EXPECT_EQ(nile.m.loglik_series[1], 0.0);
  // No observation has been counted by entry 1, so there is no divisor for a variance yet.
  EXPECT_TRUE(IsMissing(nile.m.variance_series[1]));
  EXPECT_EQ(nile.m.df_series[100], 99.0);
  EXPECT_TRUE(Close(nile.m.loglik_series[100], nile.m.loglik, 1e-13));
  // The divisor is the 99 counted observations, not the 100 entries.
  EXPECT_TRUE(Close(nile.m.variance_series[100], nile.m.sum_squares / 99, 1e-15));
  for (int32_t t = 1; t <= 100; ++t) {
    EXPECT_TRUE(Close(At(nile.states, t), Ref("nile_filtered")[t - 1], 1e-9)) << t;
    EXPECT_TRUE(Close(At(nile.vars, t), Ref("nile_filtered_var")[t - 1], 1e-9)) << t;
  }
  EXPECT_EQ(At(nile.states, 1), 1120.0);
  EXPECT_TRUE(Close(At(nile.vars, 1), 15099, 1e-12));
  // Prediction and innovation of entry 2.
  EXPECT_TRUE(Close(At(nile.yhat, 2), 1120.0, 1e-12));
  // In a filter pass vhat receives the one-step innovation, here 1160 - 1120 = 40. The smoother
  // writes the smoothed measurement disturbance to the same output instead.
  EXPECT_TRUE(Close(At(nile.vhat, 2), 1160.0 - 1120.0, 1e-12));
  EXPECT_EQ(nile.m.status, kDlmComputed);
  EXPECT_EQ(nile.m.usable, 100);
  EXPECT_EQ(nile.m.observations, 99);
  EXPECT_TRUE(Close(nile.m.loglik, Ref("nile_loglik")[0], 1e-12));
  EXPECT_TRUE(Close(nile.m.loglik, -632.5456251156745, 1e-12));

  // Concentrated: one factor on both variances; the likelihood does not
  // change when SW and SV are scaled together.
  nile.m.variance_kind = kDlmVarianceConcentrated;
  DlmKalmanFilterPass(&nile.m, &range);
  EXPECT_TRUE(Close(nile.m.variance, Ref("nile_conc_variance")[0], 1e-12));
  EXPECT_TRUE(Close(nile.m.loglik, Ref("nile_conc_loglik")[0], 1e-12));
  const double loglik = nile.m.loglik, variance = nile.m.variance;
  // Ten times both variances makes F ten times larger and leaves the gain alone, so the states
  // stay put while the estimated factor falls to a tenth.
  nile.sv *= 10;
  nile.sw *= 10;
  DlmKalmanFilterPass(&nile.m, &range);
  EXPECT_TRUE(Close(nile.m.loglik, loglik, 1e-12));
  EXPECT_TRUE(Close(nile.m.variance, variance / 10, 1e-12));
  for (int32_t t = 1; t <= 100; ++t) EXPECT_TRUE(Close(At(nile.states, t), Ref("nile_filtered")[t - 1], 1e-9));
}

TEST_F(StateSpace, NileSmootherAndDisturbances) {
  EntryRange range = Range(1, 100);
  NileModel nile(range);
  DlmModel& m = nile.m;
  m.out.vhat = StoreSource(&nile.vhat);
  m.out.svhat = StoreSource(&nile.svhat);
  m.out.what = StoreSource(&nile.what);
  m.out.swhat = StoreSource(&nile.swhat);
  DlmSmoother(&m, &range);
  EXPECT_EQ(m.kind, kDlmPlainFilter);  // a later filter pass does not write into the stores
  for (int32_t t = 1; t <= 100; ++t) {
    EXPECT_TRUE(Close(At(nile.states, t), Ref("nile_smoothed")[t - 1], 1e-9)) << t;
    EXPECT_TRUE(Close(At(nile.vars, t), Ref("nile_smoothed_var")[t - 1], 1e-9)) << t;
    // Disturbances pass close to zero while their scale is set by a variance of 15099. The floor
    // of 1e3 turns the tolerance into an absolute 1e-6 for values below 1000.
    EXPECT_TRUE(Close(At(nile.vhat, t), Ref("nile_meas_dist")[t - 1], 1e-9, 1e3)) << t;
    EXPECT_TRUE(Close(At(nile.svhat, t), Ref("nile_meas_dist_var")[t - 1], 1e-9)) << t;
    // Here the shock of entry t moves the state from t - 1 to t, whereas statsmodels dates it at t
    // - 1. Entry 2 therefore matches element 0 of the reference, and entry 1 has no counterpart.
    if (t > 1) {
      EXPECT_TRUE(Close(At(nile.what, t), Ref("nile_state_dist")[t - 2], 1e-9, 1e2)) << t;
      EXPECT_TRUE(Close(At(nile.swhat, t), Ref("nile_state_dist_var")[t - 2], 1e-9)) << t;
    }
  }
  EXPECT_TRUE(Close(At(nile.states, 1), 1111.6683191268, 1e-12));
  EXPECT_TRUE(Close(At(nile.vars, 1), 4032.1579418085, 1e-12));
  EXPECT_TRUE(Close(At(nile.states, 100), 798.3702926084, 1e-12));
  // The smoothed disturbance is the observation less the smoothed state: 1120 - 1111.6683 =
  // 8.3317.
  EXPECT_TRUE(Close(At(nile.vhat, 1), 8.3316808732, 1e-9));
  EXPECT_TRUE(Close(At(nile.what, 2), -0.8106545050, 1e-9));
  EXPECT_TRUE(Close(At(nile.swhat, 2), 1364.3316608803, 1e-12));
  EXPECT_TRUE(Close(m.loglik, Ref("nile_loglik")[0], 1e-12));
}

// Without state variances the smoothed states are the same; the variance
// outputs of disturbances alone still carry N.
TEST_F(StateSpace, DisturbanceVariancesWithoutStateVariances) {
  EntryRange range = Range(1, 100);
  NileModel nile(range);
  // An empty DlmSource switches the output off. The smoother must still carry what swhat needs,
  // even though no state variance is asked for.
  nile.m.out.state_variances = DlmSource{};
  nile.m.out.swhat = StoreSource(&nile.swhat);
  DlmSmoother(&nile.m, &range);
  for (int32_t t = 2; t <= 100; ++t) {
    EXPECT_TRUE(Close(At(nile.states, t), Ref("nile_smoothed")[t - 1], 1e-9)) << t;
    EXPECT_TRUE(Close(At(nile.swhat, t), Ref("nile_state_dist_var")[t - 2], 1e-9)) << t;
  }
}

// ---------------------------------------------------------------- two observables

TEST_F(StateSpace, TwoObservablesWithMissingValues) {
  const int32_t T = 20;
  EntryRange range = Range(1, T);
  // SV holds the packed lower triangle, so the measurement variances are 2 and 3 with covariance
  // 0.5.
  static const double one = 1.0, C[2] = {1.0, 1.0}, SV[3] = {2.0, 0.5, 3.0};
  TimeVaryingMatrix ys = StoreOf(Ref("biv_y"), 2);
  DlmModel m;
  DlmModelInit(&m, 1, 0, 2, 1);
  m.src.A = m.src.SW = ConstantSource(&one);
  m.src.C = ConstantSource(C);
  m.src.SV = ConstantSource(SV);
  m.src.Y = StoreSource(&ys);
  m.diffuse_order = 1;
  m.first_counted = 1;
  TimeVaryingMatrix states = Store(T, 1), vars = Store(T, 1), vhat = Store(T, 2), svhat = Store(T, 3);
  m.out.states = StoreSource(&states);
  m.out.state_variances = StoreSource(&vars);
  DlmKalmanFilterPass(&m, &range);
  for (int32_t t = 1; t <= T; ++t) {
    EXPECT_TRUE(Close(At(states, t), Ref("biv_filtered")[t - 1], 1e-9)) << t;
    EXPECT_TRUE(Close(At(vars, t), Ref("biv_filtered_var")[t - 1], 1e-9)) << t;
  }
  EXPECT_TRUE(Close(At(states, 1), 10.428532730205488, 1e-12));
  // After the diffuse start the variance is 1 / (C' SV^-1 C). The determinant of SV is 5.75 and
  // the elements of its inverse add up to (3 + 2 - 2 * 0.5) / 5.75, so the result is 5.75 / 4 =
  // 1.4375.
  EXPECT_TRUE(Close(At(vars, 1), 1.4375, 1e-12));
  EXPECT_TRUE(Close(m.loglik, -63.788304045629154, 1e-12));

  m.out.vhat = StoreSource(&vhat);
  m.out.svhat = StoreSource(&svhat);
  DlmSmoother(&m, &range);
  for (int32_t t = 1; t <= T; ++t) {
    EXPECT_TRUE(Close(At(states, t), Ref("biv_smoothed")[t - 1], 1e-9)) << t;
    EXPECT_TRUE(Close(At(vars, t), Ref("biv_smoothed_var")[t - 1], 1e-9)) << t;
    if (t == 1) continue;  // statsmodels treats the diffuse entry one observable at a time
    for (int i = 0; i < 2; ++i)
      EXPECT_TRUE(Close(At(vhat, t, i), Ref("biv_meas_dist")[(t - 1) * 2 + i], 1e-9)) << t << " " << i;
    for (int i = 0; i < 3; ++i)
      EXPECT_TRUE(Close(At(svhat, t, i), Ref("biv_meas_dist_var")[(t - 1) * 3 + i], 1e-9)) << t << " " << i;
  }
  // Entry 1 was skipped above and is compared with a block of its own that holds the exact values.
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(Close(At(vhat, 1, i), Ref("biv_meas_dist_exact_1")[i], 1e-9)) << i;
  EXPECT_TRUE(Close(At(states, 1), 10.690921893525347, 1e-12));
  EXPECT_TRUE(Close(At(states, 12), 17.395762726013213, 1e-12));
  // Entry 6 lacks y2: its disturbance is 0 with the unconditional variance.
  EXPECT_EQ(At(vhat, 6, 1), 0.0);
  EXPECT_EQ(At(svhat, 6, 2), 3.0);
}

// A random walk (diffuse) and a stationary AR(1) through two observables, from
// the ergodic start: the first pair of observations has one diffuse and one
// ordinary direction.
TEST_F(StateSpace, PartlyDiffuseErgodicStartWithMixedRank) {
  const int32_t T = 25;
  EntryRange range = Range(1, T);
  // Matrices are stored by column, and a column of C holds the loadings of one observable.
  // Observable 1 is thus the sum of both states and observable 2 sees the AR(1) alone. The shocks
  // are correlated through the 0.1 in SW.
  static const double A[4] = {1, 0, 0, 0.5}, C[4] = {1, 1, 0, 1}, SW[3] = {0.3, 0.1, 0.6}, SV[3] = {0.7, 0, 0.4};
  TimeVaryingMatrix ys = StoreOf(Ref("mixed_y"), 2);
  DlmModel m;
  DlmModelInit(&m, 2, 0, 2, 2);
  m.src.A = ConstantSource(A);
  m.src.C = ConstantSource(C);
  m.src.SW = ConstantSource(SW);
  m.src.SV = ConstantSource(SV);
  m.src.Y = StoreSource(&ys);
  // No diffuse_order is set: the ergodic start has to find the unit root in A by itself and treat
  // that state as diffuse, while the AR(1) gets its stationary variance 0.6 / (1 - 0.25) = 0.8.
  m.presample = kDlmPresampleErgodic;
  m.first_counted = 1;
  TimeVaryingMatrix states = Store(T, 2), vars = Store(T, 3), vhat = Store(T, 2), what = Store(T, 2);
  m.out.states = StoreSource(&states);
  m.out.state_variances = StoreSource(&vars);
  DlmKalmanFilterPass(&m, &range);
  for (int32_t t = 1; t <= T; ++t) {
    for (int i = 0; i < 2; ++i)
      EXPECT_TRUE(Close(At(states, t, i), Ref("mixed_filtered")[(t - 1) * 2 + i], 1e-9)) << t << " " << i;
    for (int i = 0; i < 3; ++i)
      EXPECT_TRUE(Close(At(vars, t, i), Ref("mixed_filtered_var")[(t - 1) * 3 + i], 1e-9)) << t << " " << i;
  }
  EXPECT_TRUE(Close(m.loglik, Ref("mixed_loglik")[0], 1e-12));
  m.out.vhat = StoreSource(&vhat);
  m.out.what = StoreSource(&what);
  DlmSmoother(&m, &range);
  for (int32_t t = 1; t <= T; ++t) {
    for (int i = 0; i < 2; ++i) {
      EXPECT_TRUE(Close(At(states, t, i), Ref("mixed_smoothed")[(t - 1) * 2 + i], 1e-9)) << t << " " << i;
      EXPECT_TRUE(Close(At(vhat, t, i), Ref("mixed_meas_dist")[(t - 1) * 2 + i], 1e-9)) << t << " " << i;
      if (t > 1) {
        EXPECT_TRUE(Close(At(what, t, i), Ref("mixed_state_dist")[(t - 2) * 2 + i], 1e-9)) << t << " " << i;
      }
    }
    for (int i = 0; i < 3; ++i)
      EXPECT_TRUE(Close(At(vars, t, i), Ref("mixed_smoothed_var")[(t - 1) * 3 + i], 1e-9)) << t << " " << i;
  }
}

// ---------------------------------------------------------------- stationary start

TEST_F(StateSpace, Ar1PlusNoiseFromTheStationaryStart) {
  const int32_t T = 30;
  EntryRange range = Range(1, T);
  static const double a = 0.6, sw = 0.5, sv = 0.8, one = 1.0;
  EntryValues y = AllocSeriesVector(&range);
  for (int32_t t = 1; t <= T; ++t) y[t] = Ref("ar1_y")[t - 1];
  DlmModel m;
  DlmModelInit(&m, 1, 0, 1, 1);
  m.src.A = ConstantSource(&a);
  m.src.C = ConstantSource(&one);
  m.src.SW = ConstantSource(&sw);
  m.src.SV = ConstantSource(&sv);
  m.src.Y = DlmSource{SeriesValueFetch, &y};
  m.presample = kDlmPresampleErgodic;
  m.first_counted = 1;
  // Called directly so that the starting variance can be seen before a pass changes P. It is SW /
  // (1 - a^2) = 0.5 / 0.64 = 0.78125.
  DlmInitialState(&m, 1);
  EXPECT_TRUE(Close(m.P[0], 0.78125, 1e-15));
  EXPECT_EQ(m.diffuse_remaining, 0);
  TimeVaryingMatrix states = Store(T, 1), vars = Store(T, 1), vhat = Store(T, 1), what = Store(T, 1);
  m.out.states = StoreSource(&states);
  m.out.state_variances = StoreSource(&vars);
  m.out.vhat = StoreSource(&vhat);
  m.out.what = StoreSource(&what);
  DlmSmoother(&m, &range);
  EXPECT_TRUE(Close(m.loglik, Ref("ar1_loglik_exact")[0], 1e-13));
  EXPECT_TRUE(Close(m.loglik, -67.36202750677599, 1e-9));  // statsmodels' is 5e-10 off
  for (int32_t t = 1; t <= T; ++t) {
    EXPECT_TRUE(Close(At(states, t), Ref("ar1_smoothed")[t - 1], 1e-9)) << t;
    EXPECT_TRUE(Close(At(vars, t), Ref("ar1_smoothed_var")[t - 1], 1e-9)) << t;
    EXPECT_TRUE(Close(At(vhat, t), Ref("ar1_meas_dist")[t - 1], 1e-9)) << t;
    if (t > 1) {
      EXPECT_TRUE(Close(At(what, t), Ref("ar1_state_dist")[t - 2], 1e-9)) << t;
    }
  }
}

// ---------------------------------------------------------------- Hodrick-Prescott

TEST_F(StateSpace, HodrickPrescottTrend) {
  EntryRange range = Range(1, 20);
  EntryValues y = AllocSeriesVector(&range), trend = AllocSeriesVector(&range);
  // A straight line has zero second differences, so it costs nothing in the penalty and is its own
  // trend whatever the weight.
  for (int32_t t = 1; t <= 20; ++t) y[t] = 2 + 3.0 * t;
  HodrickPrescottTrend(y, trend, &range, 1600);
  for (int32_t t = 1; t <= 20; ++t) EXPECT_TRUE(Close(trend[t], y[t], 1e-10)) << t;
  const Vec& hp = Ref("hp_y");
  for (int32_t t = 1; t <= 20; ++t) y[t] = hp[t - 1];
  for (int lambda : {1600, 100}) {
    HodrickPrescottTrend(y, trend, &range, lambda);
    // Two references with different tolerances: the direct solution is matched to 1e-11, the other
    // block to 1e-10.
    const Vec& direct = Ref("hp_" + std::to_string(lambda) + "_direct");
    const Vec& sm = Ref("hp_" + std::to_string(lambda));
    for (int32_t t = 1; t <= 20; ++t) {
      EXPECT_TRUE(Close(trend[t], direct[t - 1], 1e-11)) << lambda << " " << t;
      EXPECT_TRUE(Close(trend[t], sm[t - 1], 1e-10)) << lambda << " " << t;
    }
  }
  EXPECT_TRUE(Close(trend[1], 2.3299336282, 1e-10));
  EXPECT_TRUE(Close(trend[10], 5.6488578811, 1e-10));
  EXPECT_TRUE(Close(trend[20], 4.7130333854, 1e-10));
  // A missing value is skipped; the trend is still given there.
  y[7] = MissingValue;
  HodrickPrescottTrend(y, trend, &range, 100);
  EXPECT_TRUE(IsValidValue(trend[7]));
}

// The banded solution against the smoother it stands in for: series short and
// long, missing values inside and at the ends, entries masked off, weights
// from 1 to 10^5, ranges of 2 to 4 entries.
TEST_F(StateSpace, HodrickPrescottBandedMatchesSmoother) {
  struct Case {
    const char* what;
    int32_t T;
    double lambda;
    // Missing entries get a missing value in y; masked ones keep their value but are switched off
    // in the range.
    std::vector<int32_t> missing, masked;
  };
  const Case cases[] = {
      {"reference series", 20, 1600, {}, {}},
      {"reference series, lambda 1", 20, 1, {}, {}},
      {"reference series, missing inside", 20, 100, {7, 8}, {}},
      {"reference series, missing at both ends", 20, 14400, {1, 2, 20}, {}},
      {"reference series, entries masked", 20, 1600, {}, {3, 11, 12}},
      {"random walk", 3000, 1600, {}, {}},
      {"random walk, monthly weight", 3000, 14400, {50, 51, 52, 2999}, {700}},
      {"random walk, weight 10^5", 3000, 1e5, {}, {}},
      {"two entries", 2, 1600, {}, {}},
      {"three entries", 3, 1600, {}, {}},
      {"four entries, one missing", 4, 100, {2}, {}},
  };
  const Vec& hp = Ref("hp_y");
  for (const Case& c : cases) {
    EntryRange range = Range(1, c.T);
    EntryValues y = AllocSeriesVector(&range), banded = AllocSeriesVector(&range),
                smoothed = AllocSeriesVector(&range);
    // A fixed seed makes the series the same in each case and each run, so a failure can be
    // repeated.
    uint64_t state = 12345;
    double walk = 0.0;
    for (int32_t t = 1; t <= c.T; ++t) {
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      // The shift keeps the top 53 bits and the divisor is 2^53, so the quotient lies in [0, 1)
      // and the step of the walk in [-0.5, 0.5).
      walk += (static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5);
      y[t] = c.T == 20 ? hp[t - 1] : 100.0 + walk + 0.01 * t;
    }
    for (int32_t t : c.missing) y[t] = MissingValue;
    if (!c.masked.empty()) {
      range.mask = EntryMask{static_cast<uint8_t*>(MemAllocTemp(c.T, 1)), 1, c.T};
      // The mask is switched on throughout before single entries are cleared, so it does not rely
      // on what the allocated bytes contain.
      for (int32_t t = 1; t <= c.T; ++t) range.mask[t] = 1;
      for (int32_t t : c.masked) range.mask[t] = 0;
    }
    HodrickPrescottTrend(y, banded, &range, c.lambda);
    HodrickPrescottTrendBySmoother(y, smoothed, &range, c.lambda);
    // Errors are judged against the largest trend value of the case, passed to Close as its floor,
    // so small values on the path are not held to a tighter absolute limit.
    double scale = 0.0;
    for (int32_t t = 1; t <= c.T; ++t) scale = std::fmax(scale, std::fabs(smoothed[t]));
    for (int32_t t = 1; t <= c.T; ++t) EXPECT_TRUE(Close(banded[t], smoothed[t], 1e-12, scale)) << c.what << " " << t;
  }
}

// ---------------------------------------------------------------- edge cases

// A local level with a known start (X0, SX0) over entries 1..T.
struct LocalLevel {
  // The model refers to these members by address. A test can change them after construction and
  // before a pass, but the object has to stay where it is.
  double a = 1, c = 1, sw = 1, sv = 1, x0 = 0, sx0 = 1;
  EntryValues y;
  DlmModel m;
  TimeVaryingMatrix states, vars, vhat, yhat;
  // The range must start at entry 1, and data must hold at least range->last values.
  LocalLevel(EntryRange* range, const Vec& data) {
    const int32_t T = range->last;
    y = AllocSeriesVector(range);
    for (int32_t t = 1; t <= T; ++t) y[t] = data[t - 1];
    DlmModelInit(&m, 1, 0, 1, 1);
    m.src.A = ConstantSource(&a);
    m.src.C = ConstantSource(&c);
    m.src.SW = ConstantSource(&sw);
    m.src.SV = ConstantSource(&sv);
    m.src.X0 = ConstantSource(&x0);
    m.src.SX0 = ConstantSource(&sx0);
    m.src.Y = DlmSource{SeriesValueFetch, &y};
    m.first_counted = 1;
    states = AllocTimeVaryingMatrix(1, T, 1);
    vars = AllocTimeVaryingMatrix(1, T, 1);
    vhat = AllocTimeVaryingMatrix(1, T, 1);
    yhat = AllocTimeVaryingMatrix(1, T, 1);
    m.out.states = StoreSource(&states);
    m.out.state_variances = StoreSource(&vars);
    m.out.vhat = StoreSource(&vhat);
    m.out.yhat = StoreSource(&yhat);
  }
};

TEST_F(StateSpace, EntryWithoutObservationsOnlyPredicts) {
  const Vec data{1.0, 2.0, 30.0, 1.5, 2.5};
  EntryRange range = Range(1, 5);
  LocalLevel ll(&range, data);
  ll.y[3] = MissingValue;
  DlmKalmanFilterPass(&ll.m, &range);
  // With A = 1 the prediction equals the previous state, and the variance grows by SW = 1. Nothing
  // is observed, so no update follows.
  EXPECT_EQ(At(ll.states, 3), At(ll.states, 2));
  EXPECT_EQ(At(ll.vars, 3), At(ll.vars, 2) + 1.0);
  EXPECT_TRUE(IsMissing(At(ll.vhat, 3)) && IsMissing(At(ll.yhat, 3)));
  EXPECT_EQ(ll.m.observations, 4);
  EXPECT_EQ(ll.m.usable, 4);
  const double loglik = ll.m.loglik;
  // The range's mask skipping entry 3 is the same as a missing value there.
  ll.y[3] = 30.0;
  RangeAllocMask(&range);
  range.mask[3] = 0;
  DlmKalmanFilterPass(&ll.m, &range);
  EXPECT_EQ(ll.m.loglik, loglik);
  EXPECT_EQ(At(ll.states, 3), At(ll.states, 2));
}

TEST_F(StateSpace, NoObservationsAtAll) {
  EntryRange range = Range(1, 4);
  LocalLevel ll(&range, Vec(4, MissingValue));
  ll.x0 = 2.5;
  DlmSmoother(&ll.m, &range);
  EXPECT_EQ(ll.m.status, kDlmNotComputable);
  EXPECT_TRUE(IsMissing(ll.m.loglik));
  // The start is carried forward unchanged, and each step adds SW to its variance: 1 + 1 = 2 at
  // entry 1, up to 5 at entry 4. Smoothing backwards has no information to add.
  for (int32_t t = 1; t <= 4; ++t) {
    EXPECT_EQ(At(ll.states, t), 2.5);
    EXPECT_EQ(At(ll.vars, t), 1.0 + t);
  }
}

TEST_F(StateSpace, RejectedEntriesMakeTheLikelihoodMissing) {
  EntryRange range = Range(1, 3);
  LocalLevel ll(&range, {1.0, 2.0, 3.0});
  // At entry 1, F = 1 + 1 - 5 = -3. Even three predictions in a row raise the variance before SV
  // to 4 at most, so F stays negative through entry 3.
  ll.sv = -5;  // F = P + SW + SV is not positive
  DlmKalmanFilterPass(&ll.m, &range);
  EXPECT_EQ(ll.m.rejected, 3);
  EXPECT_EQ(ll.m.status, kDlmEveryEntryRejected);
  EXPECT_TRUE(IsMissing(ll.m.loglik));
}

TEST_F(StateSpace, ThreeObservablesOneMissing) {
  // One state seen three times with the third observable missing at entry 2
  // updates as the model of the first two observables does.
  EntryRange range = Range(2, 2);
  // The first three packed values of SV3 equal SV2, because the lower triangle is stored row by
  // row. Dropping the third observable therefore leaves exactly the two-observable model.
  static const double one = 1.0, x0 = 0.3, C3[3] = {1, 2, 0.5}, SV3[6] = {1, 0.2, 2, 0.1, 0.3, 1.5};
  static const double C2[2] = {1, 2}, SV2[3] = {1, 0.2, 2};
  TimeVaryingMatrix y3 = StoreOf({0, 0, 0, 1.5, 2.9, MissingValue}, 3), y2 = StoreOf({0, 0, 1.5, 2.9}, 2);
  struct Run {
    TimeVaryingMatrix states, vars, vhat, svhat;
    double loglik;
  };
  auto run = [&](int32_t p, const double* C, const double* SV, TimeVaryingMatrix* y) {
    Run r{Store(2, 1), Store(2, 1), Store(2, p), Store(2, p * (p + 1) / 2), 0.0};
    // The fill value shows afterwards which elements a pass wrote. The count covers two entries of
    // p(p + 1) / 2 elements.
    VecFill(r.svhat.data, 2 * p * (p + 1) / 2, 42.0);
    DlmModel m;
    DlmModelInit(&m, 1, 0, p, 1);
    m.src.A = m.src.SW = m.src.SX0 = ConstantSource(&one);
    m.src.X0 = ConstantSource(&x0);
    m.src.C = ConstantSource(C);
    m.src.SV = ConstantSource(SV);
    m.src.Y = StoreSource(y);
    m.first_counted = 2;
    m.out.states = StoreSource(&r.states);
    m.out.state_variances = StoreSource(&r.vars);
    m.out.vhat = StoreSource(&r.vhat);
    m.out.svhat = StoreSource(&r.svhat);
    DlmKalmanFilterPass(&m, &range);
    // Observations are counted by present observable, not by entry: one entry gives 2 in both
    // models.
    EXPECT_EQ(m.observations, 2);
    r.loglik = m.loglik;
    return r;
  };
  const Run r3 = run(3, C3, SV3, &y3), r2 = run(2, C2, SV2, &y2);
  EXPECT_EQ(At(r3.states, 2), At(r2.states, 2));
  EXPECT_EQ(At(r3.vars, 2), At(r2.vars, 2));
  EXPECT_EQ(r3.loglik, r2.loglik);
  EXPECT_EQ(At(r3.vhat, 2, 0), At(r2.vhat, 2, 0));
  EXPECT_EQ(At(r3.vhat, 2, 1), At(r2.vhat, 2, 1));
  EXPECT_TRUE(IsMissing(At(r3.vhat, 2, 2)));
  // The variances of the observables that are present are packed at the front of the entry, and
  // the places after them are not written.
  for (int i : {0, 1, 2}) EXPECT_EQ(At(r3.svhat, 2, i), At(r2.svhat, 2, i)) << i;
  for (int i : {3, 4, 5}) EXPECT_EQ(At(r3.svhat, 2, i), 42.0) << i;
}

TEST_F(StateSpace, DiscountDividesThePredictedVariance) {
  // No observation at entry 1: the filtered variance is the predicted one.
  EntryRange range = Range(1, 1);
  LocalLevel ll(&range, {MissingValue});
  ll.sx0 = 2.0;
  ll.sw = 0.5;
  static const double d1 = 0.9;
  ll.m.src.discount = ConstantSource(&d1);
  DlmKalmanFilterPass(&ll.m, &range);
  // The discount divides the variance carried over from the start before SW is added, so 2 / 0.9 +
  // 0.5 and not 2.5 / 0.9.
  EXPECT_DOUBLE_EQ(At(ll.vars, 1), 2.0 / 0.9 + 0.5);
  // One discount per state: element (i, j) over sqrt(d_i d_j).
  static const double A[4] = {1, 0, 0, 1}, SX0[3] = {2, 0.6, 3}, d2[2] = {0.9, 0.8};
  DlmModel m;
  // With no observables the pass just predicts, and without an SW source no shock variance is
  // added, which leaves the discounting on its own.
  DlmModelInit(&m, 2, 0, 0, 2);
  m.src.A = ConstantSource(A);
  m.src.SX0 = ConstantSource(SX0);
  m.src.discount = ConstantSource(d2);
  // Tells the model to read one discount per state. The covariance is then divided by sqrt(0.9 *
  // 0.8) = sqrt(0.72).
  m.discount_size = 2;
  TimeVaryingMatrix vars = Store(1, 3);
  m.out.state_variances = StoreSource(&vars);
  DlmKalmanFilterPass(&m, &range);
  EXPECT_DOUBLE_EQ(At(vars, 1, 0), 2 / 0.9);
  EXPECT_DOUBLE_EQ(At(vars, 1, 1), 0.6 / std::sqrt(0.72));
  EXPECT_DOUBLE_EQ(At(vars, 1, 2), 3 / 0.8);
}

// A present A source without a matrix at an entry is an error naming it.
double* MissingAtThree(int32_t t, void* context) { return t == 3 ? nullptr : static_cast<double*>(context); }

TEST_F(StateSpace, MissingTransitionMatrixIsAnError) {
  EntryRange range = Range(1, 5);
  LocalLevel ll(&range, {1, 2, 3, 4, 5});
  ll.m.src.A = DlmSource{MissingAtThree, &ll.a};
  ASSERT_TRUE(OpenMessageFile(MOLV_SOURCE_DIR "/resources/molverrs.msg"));
  // Stays 0 if the pass returns normally, so the check on 1532 also catches an error that was not
  // raised.
  int32_t code = 0;
  SinkCapture capture;
  try {
    ErrorTrapScope trap;
    DlmKalmanFilterPass(&ll.m, &range);
  } catch (const InterpreterUnwind& u) {
    code = u.code;
  }
  CloseMessageFile();
  EXPECT_EQ(code, 1532);
  // Must stop the test when nothing was captured, since the next line reads the first message.
  ASSERT_FALSE(capture.messages().empty());
  EXPECT_EQ(capture.messages()[0], "The transition matrix A has a missing value at entry 3");
}

TEST_F(StateSpace, ChiSquaredPriorGivesStudentTTerms) {
  EntryRange range = Range(1, 2);
  LocalLevel ll(&range, {1.7, -0.4});
  static const double vdi = 0.5;
  ll.m.variance_kind = kDlmVarianceChiSquared;
  // The prior enters as a sum of squares df * scale = 4 * 2 = 8 on 4 degrees of freedom.
  ll.m.prior_df = 4;
  ll.m.prior_scale = 2;
  ll.m.src.variance_discount = ConstantSource(&vdi);
  DlmKalmanFilterPass(&ll.m, &range);
  // log density of a t with nu degrees of freedom and scale s2 F at v.
  auto t_term = [](double v, double F, double S, double nu) {
    const double s2 = S / nu;
    return -0.5 * (std::log(nu) + std::log(M_PI)) + std::lgamma((1 + nu) / 2) - std::lgamma(nu / 2) -
           0.5 * std::log(s2 * F) - 0.5 * (1 + nu) * std::log(1 + v * v / (F * s2 * nu));
  };
  // Entry 1: P = 1 + 1, F = 3, v = 1.7; S and nu are first multiplied by 0.5.
  double S = 8 * 0.5, nu = 4 * 0.5;
  double expect = t_term(1.7, 3, S, nu);
  const double e1 = 1.7 * 1.7 / 3;
  // The entry's own square is added after its density term has been taken, so a term depends on
  // earlier entries alone. S goes from 4 to 4.963 and nu from 2 to 3.
  S += e1;
  nu += 1;
  const double x1 = 1.7 * 2 / 3, p1 = 2 - 4.0 / 3;
  const double F2 = p1 + 2, v2 = -0.4 - x1;
  // The discount is applied again ahead of entry 2, leaving 2.482 on 1.5 degrees of freedom.
  S *= 0.5;
  nu *= 0.5;
  expect += t_term(v2, F2, S, nu);
  EXPECT_TRUE(Close(ll.m.loglik, expect, 1e-12));
  // The variance estimate uses undiscounted sums: both squares plus the prior's 8, over two
  // observations plus the prior's 4 degrees of freedom.
  EXPECT_TRUE(Close(ll.m.variance, (e1 + v2 * v2 / F2 + 8) / (2 + 4), 1e-13));
}

TEST_F(StateSpace, FreeComponentsChargeTheirFinalVariance) {
  EntryRange range = Range(1, 100);
  NileModel nile(range);
  DlmKalmanFilterPass(&nile.m, &range);
  // P holds the filtered variance of the last entry after a pass. It has to be saved now, before
  // the second pass runs through P again.
  const double loglik = nile.m.loglik, last = nile.m.P[0];
  nile.m.free_components = 1;
  DlmKalmanFilterPass(&nile.m, &range);
  EXPECT_TRUE(Close(nile.m.loglik, loglik - 0.5 * std::log(last) - kHalfLog2Pi, 1e-13));
}

// Shocks through F: the smoother's disturbances live in the shock space and
// match the model that spreads the same variance over the states directly.
TEST_F(StateSpace, ShockLoadingMatrix) {
  const int32_t T = 12;
  EntryRange range = Range(1, T);
  // F sends the one shock into state 1, and F sw F' is SWfull: 0.7 for state 1 and zero elsewhere.
  // A is stored by column, so its 0.3 carries state 1 into state 2.
  static const double A[4] = {0.8, 0.3, 0, 0.5}, C[2] = {1, 1}, F[2] = {1, 0}, sw = 0.7, SWfull[3] = {0.7, 0, 0};
  static const double sv = 0.4;
  EntryValues y = AllocSeriesVector(&range);
  for (int32_t t = 1; t <= T; ++t) y[t] = std::sin(0.7 * t) + 0.1 * t;
  y[5] = MissingValue;
  struct Out {
    TimeVaryingMatrix states, vars, what, swhat;
  };
  auto run = [&](bool with_f) {
    // Shocks have one element with F and two without, so the shock variances take one or three
    // packed values.
    Out o{Store(T, 2), Store(T, 3), Store(T, with_f ? 1 : 2), Store(T, with_f ? 1 : 3)};
    DlmModel m;
    DlmModelInit(&m, 2, 0, 1, with_f ? 1 : 2);
    m.src.A = ConstantSource(A);
    m.src.C = ConstantSource(C);
    m.src.SV = ConstantSource(&sv);
    m.src.Y = DlmSource{SeriesValueFetch, &y};
    if (with_f) {
      m.src.F = ConstantSource(F);
      m.src.SW = ConstantSource(&sw);
    } else {
      m.src.SW = ConstantSource(SWfull);
    }
    m.presample = kDlmPresampleErgodic;
    m.out.states = StoreSource(&o.states);
    m.out.state_variances = StoreSource(&o.vars);
    m.out.what = StoreSource(&o.what);
    m.out.swhat = StoreSource(&o.swhat);
    DlmSmoother(&m, &range);
    return o;
  };
  const Out f = run(true), full = run(false);
  for (int32_t t = 1; t <= T; ++t) {
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(Close(At(f.states, t, i), At(full.states, t, i), 1e-13));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Close(At(f.vars, t, i), At(full.vars, t, i), 1e-13));
    // Element 0 of the full model's disturbance is the shock to state 1, which is what the single
    // shock stands for under this F.
    EXPECT_TRUE(Close(At(f.what, t), At(full.what, t, 0), 1e-13)) << t;
    EXPECT_TRUE(Close(At(f.swhat, t), At(full.swhat, t, 0), 1e-13)) << t;
    // State 2 has no shock variance, so its disturbance is exactly zero.
    EXPECT_EQ(At(full.what, t, 1), 0.0);
  }
}

// ---------------------------------------------------------------- simulation

TEST_F(StateSpace, SimulationWithoutNoiseIsTheDeterministicPath) {
  const int32_t T = 6;
  EntryRange range = Range(1, T);
  static const double A[4] = {0.5, 0.2, -0.1, 0.9}, Z[2] = {1, -0.5}, X0[2] = {2, 3}, C[4] = {1, 0, 1, 1};
  TimeVaryingMatrix ys = StoreOf(Vec(2 * T, 0.0), 2), states = Store(T, 2), yhat = Store(T, 2);
  DlmModel m;
  DlmModelInit(&m, 2, 0, 2, 2);
  m.src.A = ConstantSource(A);
  m.src.Z = ConstantSource(Z);
  m.src.X0 = ConstantSource(X0);
  m.src.C = ConstantSource(C);
  m.src.Y = StoreSource(&ys);
  m.out.states = StoreSource(&states);
  m.out.yhat = StoreSource(&yhat);
  // No SW, SV or SX0 source is set, so the path has no random part. X0 belongs to the entry before
  // the range: entry 1 is already A X0 + Z = (0.5 * 2 - 0.1 * 3 + 1, 0.2 * 2 + 0.9 * 3 - 0.5) =
  // (1.7, 2.6).
  DlmSimulate(&m, &range);
  double x[2] = {2, 3};
  for (int32_t t = 1; t <= T; ++t) {
    // Both new states are formed from the old pair before either is stored.
    const double n0 = 0.5 * x[0] - 0.1 * x[1] + 1, n1 = 0.2 * x[0] + 0.9 * x[1] - 0.5;
    x[0] = n0;
    x[1] = n1;
    EXPECT_TRUE(Close(At(states, t, 0), x[0], 1e-15));
    EXPECT_TRUE(Close(At(states, t, 1), x[1], 1e-15));
    EXPECT_TRUE(Close(At(yhat, t, 0), x[0], 1e-15));
    EXPECT_TRUE(Close(At(yhat, t, 1), x[0] + x[1], 1e-15));
  }
  EXPECT_EQ(m.loglik, 0.0);
}

TEST_F(StateSpace, SimulationDrawsAndTheirLogDensity) {
  const int32_t T = 5;
  EntryRange range = Range(1, T);
  LocalLevel ll(&range, Vec(T, 0.0));
  ll.x0 = 5;
  // A zero start variance fixes the start at 5, yet a draw is still taken for it. The hand version
  // must take one too, or its stream would be a step behind.
  ll.sx0 = 0;
  ll.sw = 4;
  ll.sv = 9;
  TimeVaryingMatrix what = Store(T, 1);
  ll.m.out.what = StoreSource(&what);
  SeedRandomGenerator(77);
  DlmSimulate(&ll.m, &range);
  // The same stream by hand: one draw for the (degenerate) start, then per
  // entry a state shock and a measurement draw.
  SeedRandomGenerator(77);
  double z[1], x = 5, ss = 0;
  DrawStandardNormals(z, 1);
  for (int32_t t = 1; t <= T; ++t) {
    DrawStandardNormals(z, 1);
    // Just the state shocks enter the log density. It is taken of the standardised draws, so
    // neither SW = 4 nor the measurement draws add a term.
    ss += z[0] * z[0];
    x += 2 * z[0];
    EXPECT_TRUE(Close(At(what, t), 2 * z[0], 1e-15));
    EXPECT_TRUE(Close(At(ll.states, t), x, 1e-15));
    // Overwrites the state shock, which is why that shock is used and checked first. The scales 2
    // and 3 are the square roots of SW = 4 and SV = 9.
    DrawStandardNormals(z, 1);
    EXPECT_TRUE(Close(At(ll.vhat, t), 3 * z[0], 1e-15));
    EXPECT_TRUE(Close(At(ll.yhat, t), x + 3 * z[0], 1e-15));
  }
  EXPECT_TRUE(Close(ll.m.loglik, -kHalfLog2Pi * T - 0.5 * ss, 1e-15));
}

// Draws given the data average to the smoothed states, with the smoothed
// variances as their spread.
TEST_F(StateSpace, ConditionalSimulationCentresOnTheSmoother) {
  const int32_t T = 12;
  EntryRange range = Range(1, T);
  Vec data(T);
  for (int32_t t = 1; t <= T; ++t) data[t - 1] = std::cos(0.5 * t) + 0.2 * t;
  data[6] = MissingValue;
  LocalLevel ll(&range, data);
  ll.sw = 0.5;
  ll.sv = 0.8;
  ll.m.diffuse_order = 1;
  ll.m.out.vhat = ll.m.out.yhat = DlmSource{};
  DlmSmoother(&ll.m, &range);
  Vec mean(T), var(T);
  for (int32_t t = 1; t <= T; ++t) {
    // Copied out because the simulation below writes its draws into the same states store.
    mean[t - 1] = At(ll.states, t);
    var[t - 1] = At(ll.vars, t);
  }
  const double loglik = ll.m.loglik;
  SeedRandomGenerator(2024);
  const int draws = 4000;
  Vec sum(T, 0.0), sum2(T, 0.0);
  ll.m.out.state_variances = DlmSource{};
  for (int k = 0; k < draws; ++k) {
    // Gives each draw its own frame of temporary memory, so that 4000 simulations do not pile up
    // allocations.
    MemPushTemp();
    DlmConditionalSimulate(&ll.m, &range);
    MemPopTemp();
    for (int32_t t = 1; t <= T; ++t) {
      // Deviations are taken from the smoothed mean, so sum2 / draws estimates the variance around
      // that mean, not around the sample's own.
      const double d = At(ll.states, t) - mean[t - 1];
      sum[t - 1] += d;
      sum2[t - 1] += d * d;
    }
  }
  EXPECT_EQ(ll.m.loglik, loglik);
  for (int32_t t = 1; t <= T; ++t) {
    const double m = sum[t - 1] / draws, v = sum2[t - 1] / draws;
    // The average of 4000 draws has standard error sqrt(var / 4000), and 4.5 of these are allowed.
    // The variance ratio has a standard error near sqrt(2 / 4000) = 0.022, so 0.12 is more than
    // five of them.
    EXPECT_LT(std::fabs(m), 4.5 * std::sqrt(var[t - 1] / draws)) << t;
    EXPECT_NEAR(v / var[t - 1], 1.0, 0.12) << t;
  }
}

// ---------------------------------------------------------------- control

TEST_F(StateSpace, ControlGainsAndPath) {
  const int32_t T = 10;
  EntryRange range = Range(1, T);
  static const double one = 1.0;
  DlmModel m;
  DlmModelInit(&m, 1, 1, 0, 1);
  m.src.A = m.src.B = m.src.Q = m.src.R = ConstantSource(&one);
  TimeVaryingMatrix gains = Store(T, 1), path = Store(T, 1), filtered = Store(T, 1);
  m.out.gains = StoreSource(&gains);
  // Works backwards from the last entry. With unit matrices S(t) = (1 + S(t+1)) / (2 + S(t+1)),
  // starting from 0 after entry 10, and the gain is -S(t): 1/2, then 1.5 / 2.5 = 0.6, then 1.6 /
  // 2.6 = 8/13.
  DlmControlGains(&m, &range);
  EXPECT_DOUBLE_EQ(At(gains, 10), -0.5);
  EXPECT_DOUBLE_EQ(At(gains, 9), -0.6);
  EXPECT_DOUBLE_EQ(At(gains, 8), -8.0 / 13);
  // S runs through ratios of Fibonacci numbers towards (sqrt 5 - 1) / 2.
  EXPECT_TRUE(Close(m.P[0], 6765.0 / 10946, 1e-15));
  EXPECT_TRUE(Close(m.P[0], 0.6180339850173579, 1e-15));
  EXPECT_NEAR(m.P[0], (std::sqrt(5.0) - 1) / 2, 4e-9);
  // The path from x0 = 1 under the gains: x_t = (1 + g_t) x_(t-1).
  m.out.states = StoreSource(&path);
  const double start = 1.0;
  DlmControlledPath(&m, &start, &range);
  double x = 1.0;
  for (int32_t t = 1; t <= T; ++t) {
    x *= 1 + At(gains, t);
    EXPECT_DOUBLE_EQ(At(path, t), x) << t;
  }
  // The filter with control feedback and no observation follows the same path.
  m.kind = kDlmControlFeedback;
  m.src.X0 = ConstantSource(&start);
  // Affects the variances alone: with no observations to weigh, the states do not depend on it.
  m.src.SW = ConstantSource(&one);
  // A separate store keeps the controlled path intact for the comparison. The gains computed above
  // stay attached to the model.
  m.out.states = StoreSource(&filtered);
  DlmKalmanFilterPass(&m, &range);
  for (int32_t t = 1; t <= T; ++t) EXPECT_DOUBLE_EQ(At(filtered, t), At(path, t)) << t;
}

}  // namespace
