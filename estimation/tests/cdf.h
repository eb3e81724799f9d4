// CDF, the significance of a statistic under a named distribution, and the
// printed result of a Wald test on the last regression.
#pragma once
#include <cstdint>

// Attaches CDF's template, options and handler to its row.
void RegisterCdfInstruction();

struct WaldTestResult {
  const char* title = nullptr;  // printed above the result when given
  double statistic = 0;         // the quadratic form Q in the stored covariance's metric
  double sign = 1;              // sign of the t form of a single restriction
  int32_t restrictions = 0;     // m
  int32_t rank = 0;             // rank found among the restrictions
  int form = 0;                 // FORM choice: 0 not given, 1 F, 2 CHI
  bool scale = true;            // the SCALE switch
  bool print = true;
};
// Small-sample (F, or t for one restriction) or asymptotic (chi-squared)
// form, with the last regression's degrees of freedom. Q is divided by the
// last regression's seesq exactly when its covariance is stored unscaled
// (statistic form 1), whatever form the test takes. Warnings 1213 (rank
// below m) and 1407 (that seesq is zero). Sets %CDSTAT, %SIGNIF and
// %NDFTEST.
void PrintTestStatistics(const WaldTestResult& test);
// Whether a test takes the small-sample form: FORM=F, or no FORM, SCALE on
// and a last regression in the small-sample form.
bool SmallSampleTest(int form, bool scale);
// The factor that takes the last regression's stored covariance to the
// covariance of its coefficients: its seesq in the small-sample form, else 1.
double StoredCovarianceScale();
