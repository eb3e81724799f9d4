// Autocorrelations of a series over an entry range: sample (Yule-Walker)
// autocorrelations with their partial and inverse forms, the same three by
// Burg's method, cross correlations of two series, Bartlett's standard errors
// and the Ljung-Box portmanteau statistic.
//
// An entry takes part when the range uses it (inside first..last and kept by
// the mask) and its value is valid. Entries that do not take part count as 0
// in the lagged products but not in the divisors. Outputs are arrays of
// maxlag + 1 values indexed by lag.
#pragma once
#include <cstdint>

#include "core/base/entryvec.h"

struct EntryRange;

// acf[0..maxlag] (and, when given, pacf and iacf); with covariance the acf
// values are autocovariances (acf[0] = c0). count gets the participating
// entries. Returns 0, with acf[0] = 1 and the other lags 0, when c0 is zero or
// not a number (no entry takes part, or all values are equal); else 1.
int ComputeAutocorrelations(const EntryValues& x, const EntryRange* range, int32_t maxlag, bool demean, double* acf,
                            double* pacf, double* iacf, bool covariance, int32_t* count);
// out[0..m]: the last coefficient of each order-k Yule-Walker regression on
// the autocorrelations acf[0..m]. A pivot the Cholesky factor drops gives 0.
void PartialAutocorrelations(const double* acf, int32_t m, double* out);
// out[0..m]: inverse autocorrelations (covariances scaled by c0 with the
// covariance flag) from the autocorrelations acf[0..m].
void InverseAutocorrelations(const double* acf, int32_t m, double* out, bool covariance, double c0);
// The same three by Burg's method (any output may be null). A variance that is
// zero or negligible against the squared mean is warning 1407: every output is
// 1 at lag 0 and 0 beyond, and the answer 0. Otherwise the answer is 1 when the
// final prediction-error variance is nonzero. Without the covariance flag
// acf[0] holds the variance.
int BurgAutocorrelations(const EntryValues& x, const EntryRange* range, int32_t maxlag, bool demean, double* acf,
                         double* pacf, double* iacf, bool covariance, int32_t* count);
// Burg's test of the second moment (central with demeaning) against the
// squared mean: zero, not a number, or at most 1e-12 of it.
bool BurgVarianceUnusable(double mean, double variance);
// se[0] = 0 and se[k] = sqrt((1 + 2 (r1^2 + ... + r(k-1)^2)) / n), k = 1..maxlag.
void BartlettStandardErrors(const double* acf, int32_t maxlag, int32_t n, double* se);
// Q = n (n + 2) sum over k = start..end of r_k^2 / (n - |k|), where r points
// at the value for lag `start`. The significance is the chi-squared upper tail
// on end - start + 1 - fitted degrees of freedom, 0 when fitted leaves none.
// Both are missing when end >= n.
double LjungBoxQ(const double* r, int32_t start, int32_t end, int32_t n, int32_t fitted, double* signif);

// c(k) for k = first_lag..last_lag into out[k - first_lag]: the sum of
// x(t + k) y(t) over the overlapping entries of the range, each series centred
// on its own mean over the range (with demean), an entry where either value
// is missing or that the mask leaves out counting as 0. The scale is 1/N (N
// the range length) with covariance, else 1/sqrt(Sxx Syy). pairs gets the
// entries where both values take part. Answers 0 when either series has no
// valid value (means undefined), -1 when the correlation scale is undefined,
// else 1.
int CrossCorrelations(const EntryValues& x, const EntryValues& y, const EntryRange* range, int32_t first_lag,
                      int32_t last_lag, bool demean, bool covariance, double* out, int32_t* pairs);
