// The state-space engine against statsmodels 0.13.5 (data/statespace_reference.txt,
// made by data/make_statespace_reference.py), hand recursions and closed forms.
#include "numerics/statespace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/mem.h"
#include "core/missing.h"
#include "core/ranges.h"
#include "numerics/dense.h"
#include "numerics/random.h"

namespace {
using Vec = std::vector<double>;
// Half of ln(2 pi), the constant each counted scalar observation takes from the Gaussian log
// likelihood.
constexpr double kHalfLog2Pi = 0.9189385332046728;

// Reads both reference files into one table on the first call and keeps it for the rest of the
// run. A file that cannot be opened adds nothing here; the lack shows later, when Ref asks for a
// name.
const std::map<std::string, Vec>& Reference() {
  static const std::map<std::string, Vec> table = [] {
    std::map<std::string, Vec> t;
    for (const char* file : {"/statespace_reference.txt", "/arma_reference.txt"}) {
      std::ifstream in(std::string(MOLV_TEST_DATA_DIR) + file);
      std::string line;
      while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        // A block is a header line with a name and a count, then that many lines of one number
        // each. Blank and comment lines are skipped only between blocks: inside one, std::stod
        // would throw on them.
        std::istringstream head(line);
        std::string name;
        size_t count = 0;
        head >> name >> count;
        Vec v(count);
        for (double& x : v) {
          std::getline(in, line);
          // Only the start of the line is compared, and a nan becomes the engine's own missing
          // value.
          x = line.rfind("nan", 0) == 0 ? MissingValue : std::stod(line);
        }
        // A name that occurs twice keeps its last block, and the ARMA file is read second.
        t[name] = v;
      }
    }
    return t;
  }();
  return table;
}
// The reference stays valid because the table is never changed after loading. An unknown name
// throws std::out_of_range, which fails the test that asked for it.
const Vec& Ref(const std::string& name) { return Reference().at(name); }

// |a - b| <= tol * max(|b|, floor).
::testing::AssertionResult Close(double a, double b, double tol, double floor = 1.0) {
  // The floor turns the test into an absolute one for small b: with tol 1e-9 and floor 1, an
  // expected 0.001 may be missed by 1e-9, not 1e-12. A NaN on either side makes the comparison
  // false and so fails.
  if (std::fabs(a - b) <= tol * std::fmax(std::fabs(b), floor)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a << " vs " << b << " (difference " << a - b << ")";
}

EntryRange Range(int32_t first, int32_t last) {
  EntryRange r;
  r.first = first;
  r.last = last;
  return r;
}

// Starts the memory system before each test and shuts it down afterwards. The tests allocate their
// series and stores in between and free none of them one by one, so nothing allocated may be kept
// for a later test.
class StateSpace : public ::testing::Test {
 protected:
  void SetUp() override { MemInitialize(32768); }
  void TearDown() override { MemTerminate(); }
  // A store over entries 1..T.
  static TimeVaryingMatrix Store(int32_t T, int32_t per) { return AllocTimeVaryingMatrix(1, T, per); }
  // Copies values that lie entry after entry, per of them to an entry, so 40 values with per = 2
  // fill entries 1 to 20. The length must be a multiple of per, because T is rounded down while
  // the loop copies every value.
  static TimeVaryingMatrix StoreOf(const Vec& values, int32_t per) {
    const int32_t T = static_cast<int32_t>(values.size()) / per;
    TimeVaryingMatrix s = Store(T, per);
    for (size_t i = 0; i < values.size(); ++i) s.data[i] = values[i];
    return s;
  }
  // Entries count from s.first and the elements within an entry from 0. With first = 1 and three
  // per entry, At(s, 6, 2) reads data[17].
  static double At(const TimeVaryingMatrix& s, int32_t t, int32_t i = 0) { return s.data[(t - s.first) * s.per_entry + i]; }
};

// ---------------------------------------------------------------- local level

// A = C = SW = SV = 1 with an exact diffuse start, against the recursion by hand.
TEST_F(StateSpace, LocalLevelDiffuseStartMatchesHandRecursion) {
  const Vec y{4.0, 6.5, 5.0, 7.25, 6.0, 3.5};
  const int32_t T = static_cast<int32_t>(y.size());
  EntryRange range = Range(1, T);
  EntryValues ys = AllocSeriesVector(&range);
  // The series is indexed by entry number from 1, the vector from 0.
  for (int32_t t = 1; t <= T; ++t) ys[t] = y[t - 1];
  // Sources hold addresses and the filter reads through them on each pass, so the number must
  // outlive the passes.
  static const double one = 1.0;
  DlmModel m;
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
  // With an infinite prior variance the gain is 1: the state becomes the observation itself and
  // its variance becomes SV = 1.
  DlmKalmanFilterPass(&m, &first);
  EXPECT_EQ(At(states, 1), y[0]);
  EXPECT_EQ(At(vars, 1), 1.0);
  EXPECT_EQ(m.Pinf[0], 0.0);
  EXPECT_EQ(m.diffuse_remaining, 0);
  EXPECT_EQ(m.sum_squares, 0.0);
  // The entry is usable but spent on finding the level, so it does not count as an observation in
  // the likelihood.
  EXPECT_EQ(m.observations, 0.0);
  EXPECT_EQ(m.sum_log_det, 0.0);  // ln F-infinity = ln 1
  EXPECT_EQ(m.usable, 1);

  // The same model is run again over the whole range. A pass starts afresh from the initial state,
  // so the sums of the one-entry run must not carry over.
  DlmKalmanFilterPass(&m, &range);
  // The hand recursion takes up the state and variance that the diffuse entry 1 leaves behind.
  double x = y[0], P = 1.0, loglik = 0.0, logdet = 0.0;
  for (int32_t t = 2; t <= T; ++t) {
    // pp is the predicted state variance, F the variance of the forecast error and v that error.
    // At t = 2 they are 2, 3 and 6.5 - 4 = 2.5, so x becomes 4 + 2/3 * 2.5 = 5.667 and P becomes 2
    // - 4/3 = 2/3.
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
  // The initial variance cancels out of the gain, so the state is still exactly the observation.
  EXPECT_EQ(At(states, 1), y[0]);
  EXPECT_DOUBLE_EQ(m.sum_log_det, std::log(4.0));
  // The diffuse entry adds only -0.5 ln 4 = -ln 2 to the likelihood, without the 2 pi constant.
  EXPECT_DOUBLE_EQ(m.loglik, -std::log(2.0));
}

// Local level model of the Nile series with its data and output stores. The model's sources point
// at members of this same object, so it must not be copied or moved: the copy's model would still
// read the old object. A test may change sv or sw between passes, and the next pass uses the new
// values.
struct NileModel {
  double sv = 15099, sw = 1469.1, one = 1.0;
  EntryValues y;
  DlmModel m;
  TimeVaryingMatrix states, vars, vhat, svhat, what, swhat, yhat;
  // The range must cover entries 1 to 100, as the loop and the stores below are fixed to them.
  explicit NileModel(const EntryRange& range) {
    EntryRange r = range;
    y = AllocSeriesVector(&r);
    const Vec& nile = Ref("nile_y");
    for (int32_t t = 1; t <= 100; ++t) y[t] = nile[t - 1];
    DlmModelInit(&m, 1, 0, 1, 1);
    m.src.A = m.src.C = ConstantSource(&one);
    m.src.SW = ConstantSource(&sw);
    m.src.SV = ConstantSource(&sv);
    m.src.Y = DlmSource{SeriesValueFetch, &y};
    m.diffuse_order = 1;
    m.first_counted = 1;
    // All stores are allocated, but only the states and their variances are connected here. A test
    // asks for another output by setting its source in m.out before the run.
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
  DlmKalmanFilterPass(&nile.m, &range);
  for (int32_t t = 1; t <= 100; ++t) {
    EXPECT_TRUE(Close(At(nile.states, t), Ref("nile_filtered")[t - 1], 1e-9)) << t;
    EXPECT_TRUE(Close(At(nile.vars, t), Ref("nile_filtered_var")[t - 1], 1e-9)) << t;
  }
  // The diffuse first entry gives back the observation, with the measurement variance 15099 as its
  // variance.
  EXPECT_EQ(At(nile.states, 1), 1120.0);
  EXPECT_TRUE(Close(At(nile.vars, 1), 15099, 1e-12));
  // Prediction and innovation of entry 2.
  EXPECT_TRUE(Close(At(nile.yhat, 2), 1120.0, 1e-12));
  // The level forecast for entry 2 is the first observation, so the innovation is 40.
  EXPECT_TRUE(Close(At(nile.vhat, 2), 1160.0 - 1120.0, 1e-12));
  EXPECT_EQ(nile.m.status, kDlmComputed);
  EXPECT_EQ(nile.m.usable, 100);
  // All 100 entries are usable, but the first is used up by the diffuse level.
  EXPECT_EQ(nile.m.observations, 99);
  EXPECT_TRUE(Close(nile.m.loglik, Ref("nile_loglik")[0], 1e-12));
  EXPECT_TRUE(Close(nile.m.loglik, -632.5456251156745, 1e-12));

  // Concentrated: one factor on both variances; the likelihood does not
  // change when SW and SV are scaled together.
  nile.m.variance_kind = kDlmVarianceConcentrated;
  DlmKalmanFilterPass(&nile.m, &range);
  EXPECT_TRUE(Close(nile.m.variance, Ref("nile_conc_variance")[0], 1e-12));
  EXPECT_TRUE(Close(nile.m.loglik, Ref("nile_conc_loglik")[0], 1e-12));
  // Kept aside because the next pass overwrites both in the model.
  const double loglik = nile.m.loglik, variance = nile.m.variance;
  nile.sv *= 10;
  nile.sw *= 10;
  DlmKalmanFilterPass(&nile.m, &range);
  EXPECT_TRUE(Close(nile.m.loglik, loglik, 1e-12));
  // Only the product of the factor and the given variances is determined, so variances ten times
  // larger need a factor ten times smaller.
  EXPECT_TRUE(Close(nile.m.variance, variance / 10, 1e-12));
  // The gain depends on the ratio of SW to SV alone, so the filtered states do not move either.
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
  // The smoother needs no filter pass before it. It fills the same state stores, now with smoothed
  // values, and also leaves the likelihood in the model.
  DlmSmoother(&m, &range);
  for (int32_t t = 1; t <= 100; ++t) {
    EXPECT_TRUE(Close(At(nile.states, t), Ref("nile_smoothed")[t - 1], 1e-9)) << t;
    EXPECT_TRUE(Close(At(nile.vars, t), Ref("nile_smoothed_var")[t - 1], 1e-9)) << t;
    // Disturbances can lie near zero, so the floor of 1000 allows an absolute error of 1e-6 for
    // those below it. The state disturbances further down use 100 in the same way.
    EXPECT_TRUE(Close(At(nile.vhat, t), Ref("nile_meas_dist")[t - 1], 1e-9, 1e3)) << t;
    EXPECT_TRUE(Close(At(nile.svhat, t), Ref("nile_meas_dist_var")[t - 1], 1e-9)) << t;
    // A state disturbance belongs to the step into entry t, so the table begins with entry 2: t =
    // 2 reads its element 0.
    if (t > 1) {
      EXPECT_TRUE(Close(At(nile.what, t), Ref("nile_state_dist")[t - 2], 1e-9, 1e2)) << t;
      EXPECT_TRUE(Close(At(nile.swhat, t), Ref("nile_state_dist_var")[t - 2], 1e-9)) << t;
    }
  }
  EXPECT_TRUE(Close(At(nile.states, 1), 1111.6683191268, 1e-12));
  EXPECT_TRUE(Close(At(nile.vars, 1), 4032.1579418085, 1e-12));
  EXPECT_TRUE(Close(At(nile.states, 100), 798.3702926084, 1e-12));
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
  // An empty source withdraws the request for state variances made by the NileModel constructor.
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
  // Both observables load on the one state. SV is a packed symmetric matrix: variances 2 and 3
  // with covariance 0.5 between them.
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
  // A symmetric 2 by 2 matrix is stored as three numbers, so svhat has three per entry and vhat
  // two.
  TimeVaryingMatrix states = Store(T, 1), vars = Store(T, 1), vhat = Store(T, 2), svhat = Store(T, 3);
  m.out.states = StoreSource(&states);
  m.out.state_variances = StoreSource(&vars);
  DlmKalmanFilterPass(&m, &range);
  for (int32_t t = 1; t <= T; ++t) {
    EXPECT_TRUE(Close(At(states, t), Ref("biv_filtered")[t - 1], 1e-9)) << t;
    EXPECT_TRUE(Close(At(vars, t), Ref("biv_filtered_var")[t - 1], 1e-9)) << t;
  }
  EXPECT_TRUE(Close(At(states, 1), 10.428532730205488, 1e-12));
  // With a diffuse level, the first entry is the best weighted mean of the two observables. Its
  // variance is the determinant of SV over (3 + 2 - 2 * 0.5), which is 5.75 / 4 = 1.4375.
  EXPECT_TRUE(Close(At(vars, 1), 1.4375, 1e-12));
  EXPECT_TRUE(Close(m.loglik, -63.788304045629154, 1e-12));

  m.out.vhat = StoreSource(&vhat);
  m.out.svhat = StoreSource(&svhat);
  // This run replaces the filtered values in states and vars, so those had to be checked before
  // it.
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
  // The first entry, skipped in the loop, has its own reference values.
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(Close(At(vhat, 1, i), Ref("biv_meas_dist_exact_1")[i], 1e-9)) << i;
  EXPECT_TRUE(Close(At(states, 1), 10.690921893525347, 1e-12));
  EXPECT_TRUE(Close(At(states, 12), 17.395762726013213, 1e-12));
  // Entry 6 lacks y2: its disturbance is 0 with the unconditional variance.
  EXPECT_EQ(At(vhat, 6, 1), 0.0);
  // Element 2 of the packed matrix is the second variance, equal to the 3.0 given in SV.
  EXPECT_EQ(At(svhat, 6, 2), 3.0);
}

// A random walk (diffuse) and a stationary AR(1) through two observables, from
// the ergodic start: the first pair of observations has one diffuse and one
// ordinary direction.
TEST_F(StateSpace, PartlyDiffuseErgodicStartWithMixedRank) {
  const int32_t T = 25;
  EntryRange range = Range(1, T);
  // A has the roots 1 and 0.5. The unit root has no stationary variance, while the second state
  // has 0.6 / (1 - 0.25) = 0.8.
  static const double A[4] = {1, 0, 0, 0.5}, C[4] = {1, 1, 0, 1}, SW[3] = {0.3, 0.1, 0.6}, SV[3] = {0.7, 0, 0.4};
  TimeVaryingMatrix ys = StoreOf(Ref("mixed_y"), 2);
  DlmModel m;
  DlmModelInit(&m, 2, 0, 2, 2);
  m.src.A = ConstantSource(A);
  m.src.C = ConstantSource(C);
  m.src.SW = ConstantSource(SW);
  m.src.SV = ConstantSource(SV);
  m.src.Y = StoreSource(&ys);
  // No diffuse order is given, so the start has to find from A which direction is diffuse.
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
  // A root of 0.6 inside the unit circle means that the whole state has a stationary distribution.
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
  // Called by itself only to look at the start before data come in; the other tests run without
  // it. The stationary variance is sw / (1 - a^2) = 0.5 / 0.64 = 0.78125, and nothing is left
  // diffuse.
  DlmInitialState(&m, 1);
  EXPECT_TRUE(Close(m.P[0], 0.78125, 1e-15));
  EXPECT_EQ(m.diffuse_remaining, 0);
  TimeVaryingMatrix states = Store(T, 1), vars = Store(T, 1), vhat = Store(T, 1), what = Store(T, 1);
  m.out.states = StoreSource(&states);
  m.out.state_variances = StoreSource(&vars);
  m.out.vhat = StoreSource(&vhat);
  m.out.what = StoreSource(&what);
  DlmSmoother(&m, &range);
  // The exact value allows a far tighter bound than the one on the next line.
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
  // A straight line has zero second differences, so the penalty costs nothing and the trend must
  // return the data whatever lambda is.
  for (int32_t t = 1; t <= 20; ++t) y[t] = 2 + 3.0 * t;
  HodrickPrescottTrend(y, trend, &range, 1600);
  for (int32_t t = 1; t <= 20; ++t) EXPECT_TRUE(Close(trend[t], y[t], 1e-10)) << t;
  const Vec& hp = Ref("hp_y");
  for (int32_t t = 1; t <= 20; ++t) y[t] = hp[t - 1];
  // Each lambda is compared with two sets of references, and the direct one is held to a bound ten
  // times tighter.
  for (int lambda : {1600, 100}) {
    HodrickPrescottTrend(y, trend, &range, lambda);
    const Vec& direct = Ref("hp_" + std::to_string(lambda) + "_direct");
    const Vec& sm = Ref("hp_" + std::to_string(lambda));
    for (int32_t t = 1; t <= 20; ++t) {
      EXPECT_TRUE(Close(trend[t], direct[t - 1], 1e-11)) << lambda << " " << t;
      EXPECT_TRUE(Close(trend[t], sm[t - 1], 1e-10)) << lambda << " " << t;
    }
  }
  // These numbers belong to lambda = 100, the last one run, so the order of the loop matters here.
  EXPECT_TRUE(Close(trend[1], 2.3299336282, 1e-10));
  EXPECT_TRUE(Close(trend[10], 5.6488578811, 1e-10));
  EXPECT_TRUE(Close(trend[20], 4.7130333854, 1e-10));
  // A missing value is skipped; the trend is still given there.
  y[7] = MissingValue;
  HodrickPrescottTrend(y, trend, &range, 100);
  EXPECT_TRUE(IsValidValue(trend[7]));
}

}  // namespace
