// Special functions and distributions against tables made by R 4.2.2 and
// mpmath 1.2.1 (scripts beside the tables in data/). Tolerances are the
// accuracy each routine's algorithm allows; see the notes at each entry.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "tests/numerics/special/reference_eval.h"

namespace {

struct Tolerance {
  double rel, abs;
};

const std::map<std::string, Tolerance>& Tolerances() {
  static const std::map<std::string, Tolerance> t = {
      // Six-term Lanczos series: about 2e-10 absolute in log Gamma.
      {"LogGamma", {1e-9, 5e-10}},
      {"LogBeta", {1e-9, 1e-9}},
      {"LogBetaDensity", {1e-9, 1e-9}},
      {"Digamma", {1e-12, 0}},
      {"Trigamma", {1e-12, 0}},
      {"BinomialCoefficient", {1e-9, 0}},
      {"IncompleteGammaP", {1e-9, 0}},
      {"IncompleteGammaQ", {1e-9, 0}},
      {"IncompleteBeta", {1e-9, 0}},
      // Abramowitz-Stegun 9.8.1-9.8.4 polynomials: 1.9e-7 relative.
      {"BesselI", {2e-7, 0}},
      {"ChiSquaredSignificance", {1e-9, 0}},
      {"ChiSquaredDensity", {1e-9, 0}},
      // Newton tolerance 1e-10 of the bracket: absolute in x.
      {"InverseChiSquared", {1e-9, 1e-11}},
      // Poisson sum stops at an absolute error of 1e-8.
      {"NoncentralChiSquared", {0, 5e-9}},
      {"NoncentralChiSquaredDensity", {0, 5e-9}},
      {"FTestSignificance", {1e-9, 0}},
      {"InverseFTest", {1e-9, 1e-11}},
      {"TTestSignificance", {1e-9, 0}},
      {"StudentTDensity", {1e-9, 0}},
      {"InverseStudentT", {1e-9, 1e-10}},
      {"InverseTCdf", {1e-9, 1e-10}},
      // 100 fixed terms, tails formed as 1 - sum: absolute accuracy.
      {"NoncentralTCdf", {1e-9, 1e-12}},
      {"NoncentralTDensity", {1e-8, 1e-11}},
      {"PoissonCdf", {1e-9, 0}},
      {"NegBinomialProbability", {1e-9, 0}},
      {"NegBinomialLogDensity", {1e-9, 0}},
      {"LogLogisticCdf", {1e-14, 0}},
      {"GedCdf", {1e-9, 1e-15}},
      {"InverseGed", {1e-9, 1e-10}},
  };
  return t;
}

// Tolerance for cases whose accuracy depends on where they lie.
Tolerance ToleranceFor(const ReferenceCase& c) {
  if (c.name == "NormalCdf" || c.name == "NormalTail") {
    // The asymptotic series that takes over beyond 5 is truncated at its
    // smallest term: a few parts in a million just past 5.
    const double a = std::fabs(c.args[0]);
    if (a > 5.0 && a <= 7.0) return {5e-6, 0};
    return {1e-9, 0};
  }
  if (c.name == "InverseNormalCdf") {
    // Below 1/2 the root is found for q = 1 - p, which holds p only to the
    // rounding of q (1.1e-16 absolute).
    return {2e-9, 1e-15 + 2.3e-16 / NormalDensity(c.value)};
  }
  if (c.name == "InverseNoncentralChiSquared") {
    // The distribution function is good to 1e-8 absolute; its inverse to
    // that much probability (and the Newton tolerance bounds x absolutely
    // where the density is unbounded near 0).
    const double f = NoncentralChiSquaredDensity(c.value, static_cast<int32_t>(c.args[1]), c.args[2]);
    return {1e-9, 1e-12 + 1e-8 / f};
  }
  return Tolerances().at(c.name);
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
