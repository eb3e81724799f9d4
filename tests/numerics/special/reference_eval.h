// Evaluates a reference case by the name of the routine it checks.
#pragma once
#include <cstdint>
#include <vector>

#include "core/base/missing.h"
#include "numerics/special/distributions.h"
#include "numerics/special/special.h"
#include "tests/numerics/reference_table.h"

inline bool EvaluateReference(const ReferenceCase& c, double* out) {
  const std::vector<double>& a = c.args;
  const std::string& n = c.name;
  auto i32 = [](double v) { return static_cast<int32_t>(v); };
  if (n == "LogGamma") *out = LogGamma(a[0]);
  else if (n == "Digamma") *out = Digamma(a[0]);
  else if (n == "Trigamma") *out = Trigamma(a[0]);
  else if (n == "BinomialCoefficient") *out = BinomialCoefficient(a[0], a[1]);
  else if (n == "LogBeta") *out = LogBeta(a[0], a[1]);
  else if (n == "IncompleteGammaP") *out = IncompleteGammaP(a[0], a[1]);
  else if (n == "IncompleteGammaQ") *out = IncompleteGammaQ(a[0], a[1]);
  else if (n == "IncompleteBeta") *out = IncompleteBeta(a[0], a[1], a[2]);
  else if (n == "BesselI") *out = BesselI(i32(a[0]), a[1]);
  else if (n == "NormalCdf") *out = NormalCdf(a[0]);
  else if (n == "NormalTail") NormalCdfAndTail(a[0], nullptr, out);
  else if (n == "InverseNormalCdf") *out = InverseNormalCdf(a[0]);
  else if (n == "ChiSquaredSignificance") *out = ChiSquaredSignificance(a[0], a[1]);
  else if (n == "ChiSquaredDensity") *out = ChiSquaredDensity(a[0], a[1]);
  else if (n == "InverseChiSquared") *out = InverseChiSquared(a[0], a[1]);
  else if (n == "NoncentralChiSquared") *out = NoncentralChiSquared(a[0], i32(a[1]), a[2]);
  else if (n == "NoncentralChiSquaredDensity") *out = NoncentralChiSquaredDensity(a[0], i32(a[1]), a[2]);
  else if (n == "InverseNoncentralChiSquared") *out = InverseNoncentralChiSquared(a[0], i32(a[1]), a[2]);
  else if (n == "FTestSignificance") *out = FTestSignificance(a[0], a[1], a[2]);
  else if (n == "InverseFTest") *out = InverseFTest(a[0], a[1], a[2]);
  else if (n == "TTestSignificance") *out = TTestSignificance(a[0], a[1]);
  else if (n == "StudentTDensity") *out = StudentTDensity(a[0], a[1]);
  else if (n == "InverseStudentT") *out = InverseStudentT(a[0], a[1]);
  else if (n == "InverseTCdf") *out = InverseTCdf(a[0], a[1]);
  else if (n == "NoncentralTCdf") *out = NoncentralTCdf(a[0], a[1], a[2]);
  else if (n == "NoncentralTDensity") *out = NoncentralTDensity(a[0], a[1], a[2]);
  else if (n == "PoissonCdf") *out = PoissonCdf(a[0], i32(a[1]));
  else if (n == "NegBinomialProbability") *out = NegBinomialProbability(a[0], a[1], a[2]);
  else if (n == "NegBinomialLogDensity") *out = NegBinomialLogDensity(a[0], a[1], a[2]);
  else if (n == "LogBetaDensity") *out = LogBetaDensity(a[0], a[1], a[2]);
  else if (n == "LogLogisticCdf") *out = LogLogisticCdf(a[0]);
  else if (n == "GedCdf") *out = GedCdf(a[0], a[1]);
  else if (n == "InverseGed") *out = InverseGed(a[0], a[1]);
  else return false;
  return true;
}
