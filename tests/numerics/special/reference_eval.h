// Evaluates a reference case by the name of the routine it checks.
#pragma once
#include <cstdint>
#include <vector>

#include "core/base/missing.h"
#include "numerics/special/distributions.h"
#include "numerics/special/qform.h"
#include "numerics/special/special.h"
#include "tests/numerics/reference_table.h"

// Runs the routine called n on the arguments a and writes its result to out. Arguments go by
// position and their number is not checked, so a table row must hold at least as many as its
// branch reads: GpCdf needs four. An unknown name returns false and leaves out unwritten, so the
// caller must test the result before reading it. A routine added to the name sets in
// reference_test.cpp needs a branch here too, or its first row stops that test.
inline bool EvaluateReference(const std::string& n, const std::vector<double>& a, double* out) {
  // Tables hold all arguments as doubles, so integer orders, counts and degrees of freedom are cut
  // toward zero here: 3.0 gives 3, and 2.9 would give 2. The value must fit in 32 bits, as the
  // cast is undefined otherwise.
  auto i32 = [](double v) { return static_cast<int32_t>(v); };
  // Names must match in full, so the order of the branches does not matter. Routines with two
  // outputs have one name for each, with a null pointer for the output not under test. QuadFormCdf
  // is the one branch of variable length: x comes first and the weights follow, so {8, 1, 3, 1, 3}
  // asks for x = 8 with four weights.
  if (n == "LogGamma") *out = LogGamma(a[0]);
  else if (n == "GammaFunction") *out = GammaFunction(a[0]);
  else if (n == "Factorial") *out = FactorialFromGamma(a[0]);
  else if (n == "LogBinomialCoefficient") *out = LogBinomialCoefficient(a[0], a[1]);
  else if (n == "NormalDensity") *out = NormalDensity(a[0]);
  else if (n == "LogNormalCdf") *out = LogNormalCdf(a[0]);
  else if (n == "InverseMills") NormalInverseMills(a[0], out, nullptr);
  else if (n == "InverseMillsDerivative") NormalInverseMills(a[0], nullptr, out);
  else if (n == "LogisticCdf") *out = LogisticCdf(a[0], a[1]);
  else if (n == "GpCdf") *out = GpCdf(a[0], a[1], a[2], a[3]);
  else if (n == "GpLogDensity") *out = GpLogDensity(a[0], a[1], a[2], a[3]);
  else if (n == "InverseGp") *out = InverseGp(a[0], a[1], a[2], a[3]);
  else if (n == "GevCdf") *out = GevCdf(a[0], a[1], a[2], a[3]);
  else if (n == "GevLogDensity") *out = GevLogDensity(a[0], a[1], a[2], a[3]);
  else if (n == "InverseGev") *out = InverseGev(a[0], a[1], a[2], a[3]);
  else if (n == "NoncentralTLogDensity") *out = NoncentralTLogDensity(a[0], a[1], a[2]);
  else if (n == "NyblomTailProbability") *out = NyblomTailProbability(a[0], i32(a[1]));
  else if (n == "QuadFormCdf") *out = QuadFormCdfFromEigen(a.data() + 1, static_cast<int32_t>(a.size() - 1), a[0]);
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
  // True means only that the name was found. A routine that gives a missing value still ends here,
  // which is why the callers check the number with IsValidValue or ErrorOf.
  return true;
}

// Passes on the name and arguments of a table case. The expected c.value is not read, so comparing
// the two stays with the caller.
inline bool EvaluateReference(const ReferenceCase& c, double* out) { return EvaluateReference(c.name, c.args, out); }
