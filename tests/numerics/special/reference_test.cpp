// Special functions and distributions against reference tables in data/:
// mpmath 1.2.1 at 50 digits and more as the truth, R 4.2.2 as the yardstick
// (scripts beside the tables). r_reference.txt is an older, smaller R table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <map>
#include <set>
#include <string>

#include "tests/numerics/special/reference_eval.h"

namespace {

struct Tolerance {
  double rel, abs;
};

// The older R table: the routines agree with R to R's own accuracy, which is
// full precision except for the noncentral distributions and the F inverse,
// where R's value is the less accurate one (mpmath decides, below).
Tolerance ToleranceFor(const ReferenceCase& c) {
  if (c.name == "NoncentralChiSquaredDensity") return {0, 5e-9};
  if (c.name == "InverseNoncentralChiSquared") {
    const double f = NoncentralChiSquaredDensity(c.value, static_cast<int32_t>(c.args[1]), c.args[2]);
    return {1e-9, 1e-12 + 1e-8 / f};
  }
  if (c.name == "NoncentralTCdf") return {1e-9, 1e-12};
  if (c.name == "NoncentralTDensity") return {1e-8, 1e-11};
  if (c.name == "InverseFTest") return {1e-12, 0};
  return {1e-13, 0};
}

void CheckTable(const char* file, const std::set<std::string>& names) {
  const auto cases = ReadReferenceTable(file);
  ASSERT_FALSE(cases.empty()) << file;
  std::set<std::string> seen;
  for (const auto& c : cases) {
    if (!names.count(c.name)) continue;
    double got;
    ASSERT_TRUE(EvaluateReference(c, &got)) << c.name;
    seen.insert(c.name);
    const Tolerance t = ToleranceFor(c);
    std::string args;
    for (double a : c.args) args += std::to_string(a) + " ";
    EXPECT_TRUE(IsValidValue(got) && CloseTo(got, c.value, t.rel, t.abs))
        << c.name << "(" << args << ") = " << got << ", want " << c.value;
  }
  EXPECT_EQ(seen, names) << file;
}

}  // namespace

TEST(SpecialReference, AgainstR) {
  CheckTable("r_reference.txt",
             {"LogGamma", "Digamma", "Trigamma", "BinomialCoefficient", "LogBeta", "IncompleteGammaP",
              "IncompleteGammaQ", "IncompleteBeta", "BesselI", "NormalCdf", "NormalTail",
              "InverseNormalCdf"});
}

TEST(DistributionReference, TestDistributionsAgainstR) {
  CheckTable("r_reference.txt",
             {"ChiSquaredSignificance", "ChiSquaredDensity", "InverseChiSquared", "NoncentralChiSquared",
              "NoncentralChiSquaredDensity", "InverseNoncentralChiSquared", "FTestSignificance",
              "InverseFTest", "TTestSignificance", "StudentTDensity", "InverseStudentT", "InverseTCdf",
              "NoncentralTCdf", "NoncentralTDensity"});
}

TEST(DistributionReference, FurtherDistributionsAgainstR) {
  CheckTable("r_reference.txt", {"PoissonCdf", "NegBinomialProbability", "NegBinomialLogDensity",
                                 "LogBetaDensity", "LogLogisticCdf"});
}

TEST(DistributionReference, GedAgainstMpmath) { CheckTable("ged_reference.txt", {"GedCdf", "InverseGed"}); }

namespace {

const std::set<std::string> kSpecialFunctions = {
    "LogGamma",     "GammaFunction", "Factorial",          "BinomialCoefficient",    "LogBinomialCoefficient",
    "LogBeta",      "Digamma",       "Trigamma",           "IncompleteGammaP",       "IncompleteGammaQ",
    "IncompleteBeta", "BesselI",     "NormalCdf",          "NormalTail",             "NormalDensity",
    "LogNormalCdf", "InverseNormalCdf", "InverseMills",    "InverseMillsDerivative"};
const std::set<std::string> kTestDistributions = {
    "ChiSquaredSignificance", "ChiSquaredDensity", "InverseChiSquared", "NoncentralChiSquared",
    "NoncentralChiSquaredDensity", "InverseNoncentralChiSquared", "FTestSignificance", "InverseFTest",
    "TTestSignificance", "StudentTDensity", "InverseStudentT", "InverseTCdf", "NoncentralTCdf",
    "NoncentralTDensity"};
const std::set<std::string> kFurtherDistributions = {
    "PoissonCdf", "NegBinomialProbability", "NegBinomialLogDensity", "LogBetaDensity", "LogLogisticCdf",
    "LogisticCdf", "GedCdf", "InverseGed", "GpCdf", "GpLogDensity", "InverseGp", "GevCdf", "GevLogDensity",
    "InverseGev", "NyblomTailProbability"};
// Imhof's integral for quadratic forms in normal variables.
const std::set<std::string> kQuadraticForms = {"QuadFormCdf"};

// Logarithms are judged by their absolute error where they are below 1 in
// magnitude: that is the relative error of the quantity they are the log of.
bool IsLogForm(const std::string& name) {
  static const std::set<std::string> logs = {"LogNormalCdf", "LogBinomialCoefficient", "LogBeta", "LogBetaDensity",
                                             "NegBinomialLogDensity", "LogLogisticCdf", "GpLogDensity", "GevLogDensity"};
  return logs.count(name) > 0;
}

std::string Describe(const std::string& name, const std::vector<double>& args) {
  std::string s = name + "(";
  char buf[32];
  for (size_t k = 0; k < args.size(); ++k) {
    std::snprintf(buf, sizeof buf, "%.17g", args[k]);
    s += (k ? ", " : "") + std::string(buf);
  }
  return s + ")";
}

// The error of got against the reference: relative where the reference is a
// normal double (absolute below 1 for log forms), absolute where it
// underflows.
// Infinity when got is missing but should not be.
double ErrorOf(const std::string& name, double got, double want) {
  if (std::isinf(want)) return IsValidValue(got) ? HUGE_VAL : 0.0;  // overflow: NA
  if (!IsValidValue(got)) return HUGE_VAL;
  if (std::fabs(want) < DBL_MIN) return std::fabs(got - want) <= DBL_MIN ? 0.0 : HUGE_VAL;
  double scale = std::fabs(want);
  if (IsLogForm(name) || name == "QuadFormCdf") scale = std::max(scale, 1.0);
  return std::fabs(got - want) / scale;
}

// The quadratic forms are asked for to 1e-8 absolute; the quadrature gives
// far more. The Nyblom tail keeps its relative accuracy far out.
double LimitFor(const ZonedCase& c) {
  if (c.name == "NyblomTailProbability") return 1e-13;
  if (c.name == "QuadFormCdf") return 1e-10;
  return c.tail ? 1e-12 : 1e-13;
}

void CheckAgainstMpmath(const std::set<std::string>& names) {
  const auto cases = ReadZonedTable("mpmath_reference.txt");
  ASSERT_FALSE(cases.empty());
  std::set<std::string> seen;
  int failures = 0;
  for (const auto& c : cases) {
    if (!names.count(c.name)) continue;
    double got;
    ASSERT_TRUE(EvaluateReference(c.name, c.args, &got)) << c.name;
    seen.insert(c.name);
    const double err = ErrorOf(c.name, got, c.value);
    if (err > LimitFor(c) && ++failures <= 60) {
      ADD_FAILURE() << Describe(c.name, c.args) << " = " << std::setprecision(17) << got << ", want " << c.text
                    << " (error " << err << ", line " << c.line << ")";
    }
  }
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(seen, names);
}

// At the same points R may do better or worse than mpmath's truth; we may be
// worse than R by a factor of 10 at most (R exact counts as one unit in the
// last place).
void CheckAgainstR(const std::set<std::string>& names) {
  const auto truth = ReadZonedTable("mpmath_reference.txt");
  const auto r = ReadZonedTable("r_comparison.txt");
  ASSERT_FALSE(r.empty());
  std::map<std::string, double> want;
  for (const auto& c : truth) want[Describe(c.name, c.args)] = c.value;
  int failures = 0, compared = 0;
  for (const auto& c : r) {
    if (!names.count(c.name)) continue;
    const std::string key = Describe(c.name, c.args);
    const auto it = want.find(key);
    ASSERT_TRUE(it != want.end()) << key;
    const double v = it->second;
    if (!std::isnormal(v) || !std::isfinite(c.value)) continue;  // R has no value, or the truth is out of range
    double got;
    ASSERT_TRUE(EvaluateReference(c.name, c.args, &got));
    const double ours = ErrorOf(c.name, got, v), rs = ErrorOf(c.name, c.value, v);
    ++compared;
    if (ours > 10 * std::max(rs, DBL_EPSILON) && ++failures <= 60) {
      ADD_FAILURE() << key << ": error " << ours << " against R's " << rs << " (R " << std::setprecision(17) << c.value
                    << ", ours " << got << ", line " << c.line << ")";
    }
  }
  EXPECT_GT(compared, 0);
  EXPECT_EQ(failures, 0);
}

}  // namespace

TEST(SpecialReference, AgainstMpmath) { CheckAgainstMpmath(kSpecialFunctions); }
TEST(DistributionReference, TestDistributionsAgainstMpmath) { CheckAgainstMpmath(kTestDistributions); }
TEST(DistributionReference, FurtherDistributionsAgainstMpmath) { CheckAgainstMpmath(kFurtherDistributions); }
TEST(DistributionReference, QuadraticFormsAgainstMpmath) { CheckAgainstMpmath(kQuadraticForms); }
TEST(SpecialReference, NeverWorseThanR) { CheckAgainstR(kSpecialFunctions); }
TEST(DistributionReference, TestDistributionsNeverWorseThanR) { CheckAgainstR(kTestDistributions); }
TEST(DistributionReference, FurtherDistributionsNeverWorseThanR) { CheckAgainstR(kFurtherDistributions); }
