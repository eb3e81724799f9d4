// Shock analysis and forecasts of the macrodata VAR(2) against statsmodels
// (tests/timeseries/data/make_forecast_reference.py, forecast_reference_py.txt),
// and the identities that tie the instructions together.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/workspace/arrays.h"
#include "core/workspace/series.h"
#include "tests/program_fixture.h"

namespace {

// Runs MOLV programs through a fixture and checks the workspace variables they leave, either
// against reference numbers or against each other. Each test appends its instructions to the
// shared preamble kVar, which loads the data, estimates the VAR and declares the result arrays.
// The results are then read by name through At and Element, so a program must run before anything
// is looked up. Entries are counted in quarters from 1959:1 = 1, so 2008:1 is 49 * 4 + 1 = 197.
constexpr int k2008q1 = 197, k2009q3 = 203, k2009q4 = 204;

// The growth rates start in 1959:2, so with two lags the first usable entry is 1959:4. The
// workspace runs to 2011:3 because eight steps from 2009:4 end there.
const char* const kVar =
    "CALENDAR(Q) 1959 1\n"
    "ALLOCATE 2011:3\n"
    "OPEN DATA \"" MOLV_SOURCE_DIR "/tests/timeseries/data/macrodata.csv\"\n"
    "DATA(FORMAT=CDF,ORG=OBS) 1959:1 2009:3\n"
    "SET DGDP 1959:2 2009:3 = 400*LOG(REALGDP/REALGDP{1})\n"
    "SET DCONS 1959:2 2009:3 = 400*LOG(REALCONS/REALCONS{1})\n"
    "SET DINV 1959:2 2009:3 = 400*LOG(REALINV/REALINV{1})\n"
    "SYSTEM(MODEL=VARM)\nVARIABLES DGDP DCONS DINV\nLAGS 1 2\nDET CONSTANT\nEND(SYSTEM)\n"
    "ESTIMATE(NOPRINT) 1959:4 2009:3\n"
    "DECLARE RECTANGULAR[SERIES] IR HD\nDECLARE VECTOR[RECTANGULAR] SH\n"
    "DECLARE VECTOR[SERIES] FC SE ESE SIM\n";

class ForecastRun : public ProgramRunTest {
 protected:
  ForecastRun() : ProgramRunTest("forecast") {}
  // ASSERT_EQ leaves only this helper, not the calling test, so the checks after a failed run
  // still execute. The program's output is printed with the failure.
  void RunOk(const std::string& text) {
    int status = 0;
    const std::string out = Run(text, &status);
    ASSERT_EQ(status, 0) << out;
  }
  // Entry t of series (i, j) of an array of series.
  static double At(const char* name, int i, int j, int t) {
    auto* a = Variable<ArrayDescriptor>(name);
    // NAN compares unequal to everything, so a missing variable fails the caller's check instead
    // of crashing it.
    if (a == nullptr) return NAN;
    return SeriesValueAt(static_cast<SeriesRecord*>(GetArrayElement(a, i, j)), t);
  }
  // Entry (r, c) of the e-th matrix in a vector of matrices, with all indices counted from 1.
  static double Element(const char* name, int e, int r, int c) {
    auto* a = Variable<ArrayDescriptor>(name);
    if (a == nullptr) return NAN;
    auto* inner = static_cast<ArrayDescriptor*>(GetArrayElement(a, e, 1));
    return *static_cast<double*>(GetArrayElement(inner, r, c));
  }
};

// The tolerance scales with the expected value: 11.68 allows about 1.2e-9. An expected 0 would
// allow no error at all.
void ExpectRel(double got, double want, double tol = 1e-10) {
  EXPECT_NEAR(got, want, tol * std::fabs(want)) << "want " << want;
}

TEST_F(ForecastRun, ImpulseErrorsAndSimulateMatchStatsmodels) {
  RunOk(std::string(kVar) +
        "FORECAST(MODEL=VARM,FROM=2009:4,STEPS=8,RESULTS=FC,STDERRS=SE)\n"
        "IMPULSE(MODEL=VARM,STEPS=24,RESULTS=IR,NOPRINT)\n"
        "ERRORS(MODEL=VARM,STEPS=8,SAVE=SH,STDERRS=ESE,NOPRINT)\n"
        "DECLARE SYMMETRIC ZERO(3,3)\nCOMPUTE ZERO=%CONST(0.0)\n"
        "SIMULATE(MODEL=VARM,FROM=2009:4,STEPS=8,CV=ZERO,RESULTS=SIM)\n");
  ExpectRel(At("IR", 3, 1, 1), 11.679813047081611);
  ExpectRel(At("IR", 2, 1, 2), 0.41906471743614787);
  ExpectRel(At("IR", 1, 3, 8), 0.02930034374289282);
  // The Cholesky factor is lower triangular, so the first variable does not react to the second
  // shock at step 1.
  EXPECT_EQ(At("IR", 1, 2, 1), 0.0);
  const double fevd[] = {0.80091314146930603, 0.18699993341592061, 0.012086925114773495};
  // Row 8 is the eighth step and the columns are the shocks.
  for (int s = 1; s <= 3; ++s) ExpectRel(Element("SH", 1, 8, s), fevd[s - 1]);
  for (int e = 1; e <= 3; ++e)
    for (int k = 1; k <= 8; ++k) {
      EXPECT_NEAR(Element("SH", e, k, 1) + Element("SH", e, k, 2) + Element("SH", e, k, 3), 1.0, 1e-14);
      // ERRORS numbers its steps from 1 while FORECAST stores by date, so step k sits at entry 204
      // + k - 1.
      ExpectRel(At("ESE", e, 1, k), At("SE", e, 1, k2009q4 + k - 1), 1e-13);
      // With a zero covariance matrix no shocks are drawn, and the simulated path is the forecast.
      EXPECT_NEAR(At("SIM", e, 1, k2009q4 + k - 1), At("FC", e, 1, k2009q4 + k - 1), 1e-12);
    }
  // Step 1 with a Cholesky factor: the first equation is all its own shock.
  EXPECT_EQ(Element("SH", 1, 1, 1), 1.0);
}

TEST_F(ForecastRun, HistoryBasePlusComponentsIsTheData) {
  RunOk(std::string(kVar) + "HISTORY(MODEL=VARM,FROM=2008:1,TO=2009:3,RESULTS=HD)\n"
                            "DECLARE RECTANGULAR[SERIES] HA\n"
                            "HISTORY(MODEL=VARM,FROM=2008:1,TO=2009:3,RESULTS=HA,ADD)\n");
  const double base[] = {2.9398868067636506, 3.2318863277236485, 2.6419199982098776};
  const char* names[] = {"DGDP", "DCONS", "DINV"};
  for (int e = 1; e <= 3; ++e) {
    ExpectRel(At("HD", 1, e, k2009q3), base[e - 1]);
    SeriesRecord* actual = Variable<SeriesRecord>(names[e - 1]);
    for (int t = k2008q1; t <= k2009q3; ++t) {
      // Row 1 is the base forecast and rows 2 to 4 are the contributions of the three shocks.
      const double sum = At("HD", 1, e, t) + At("HD", 2, e, t) + At("HD", 3, e, t) + At("HD", 4, e, t);
      EXPECT_NEAR(sum, SeriesValueAt(actual, t), 1e-10) << names[e - 1] << " " << t;
      // ADD puts the base into each shock's component, while row 1 is the base in HD.
      for (int u = 2; u <= 4; ++u) EXPECT_NEAR(At("HA", u, e, t), At("HD", u, e, t) + At("HD", 1, e, t), 1e-10);
    }
  }
}

TEST_F(ForecastRun, TheilAccumulatesAndReplaces) {
  RunOk(std::string(kVar) +
        "THEIL(SETUP,MODEL=VARM,STEPS=4,EST=8,TO=2009:3)\nTHEIL(FROM=2007:1)\nTHEIL(DUMP,NOPRINT)\n"
        "DECLARE RECTANGULAR SUMS\nCOMPUTE SUMS=%THEIL(1)\nTHEIL(DUMP,REPLACE,NOPRINT)\n");
  // The finish without REPLACE leaves the sums.
  auto* sums = Variable<ArrayDescriptor>("SUMS");
  ASSERT_NE(sums, nullptr);
  // SUMS was copied before REPLACE turned the sums into statistics. Row 3 holds the sum of squared
  // errors: 36.1538 / 8 has the square root 2.12585, which is rms[0] below.
  ExpectRel(*static_cast<double*>(GetArrayElement(sums, 3, 1)), 36.153786920605825);
  EXPECT_EQ(*static_cast<double*>(GetArrayElement(sums, 5, 1)), 8.0);
  const double u[] = {0.87792305875777865, 1.1055093771743418, 1.1346715183159628, 1.0767465208411442};
  const double rms[] = {2.1258465055303799, 3.7729114950133713, 4.6818548821334991, 5.0216371209452086};
  for (int j = 1; j <= 4; ++j) {
    ExpectRel(Element("%THEIL", 1, 4, j), u[j - 1]);
    ExpectRel(Element("%THEIL", 1, 3, j), rms[j - 1]);
    EXPECT_EQ(Element("%THEIL", 1, 5, j), 8.0);
  }
}

TEST_F(ForecastRun, UforecastIsTheArForecastWithPsiWeightErrors) {
  RunOk(std::string(kVar) +
        "LINREG(DEFINE=EQG,NOPRINT) DGDP 1959:4 2009:3\n# CONSTANT DGDP{1 2}\n"
        "UFORECAST(EQUATION=EQG,FROM=2009:4,STEPS=8,STDERRS=USE) UFC\n"
        "UFORECAST(STEPS=8) ULR\n");
  const double fc[] = {2.3833556042672579, 2.8416480202350813, 2.9071675455506591, 2.9978034745167426,
                       3.0325959309582897, 3.0563872828125214, 3.0683238274388227, 3.0753221951130665};
  // Step 1 has only the weight 1, so its error is the residual standard error. Later steps add
  // squared psi weights, so the errors can only grow.
  const double se[] = {3.2848819111669938, 3.4013757640322626, 3.4853775727433471, 3.502410155352659,
                       3.5089355437594496, 3.5107367682340298, 3.511325502731613, 3.5115018730646725};
  for (int k = 0; k < 8; ++k) {
    ExpectRel(SeriesValueAt(Variable<SeriesRecord>("UFC"), k2009q4 + k), fc[k]);
    ExpectRel(SeriesValueAt(Variable<SeriesRecord>("USE"), k2009q4 + k), se[k]);
    // Without an equation or a start: the last regression, from the entry after it.
    ExpectRel(SeriesValueAt(Variable<SeriesRecord>("ULR"), k2009q4 + k), fc[k]);
  }
}

}  // namespace
