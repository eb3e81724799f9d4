// The numerical core of ARIMA and transfer-function models: the model record,
// lag-polynomial products, denominator filters, the conditional least-squares
// residual recursion and the exact Gaussian likelihood by a Kalman filter
// over the stationary state-space form. Callbacks of the optimisers: none
// prints or raises; a failed evaluation returns false or the missing value.
#pragma once
#include <cstdint>
#include <vector>

#include "core/base/entryvec.h"
#include "core/workspace/ranges.h"
#include "numerics/timeseries/lagfilter.h"

struct SeriesRecord;

// A product of two lag polynomials: 1 + sum weights[i] L^lags[i]; equal lags
// may repeat.
struct LagProduct {
  std::vector<int32_t> lags;
  std::vector<double> weights;
  int32_t largest = 0;
};

struct TransferInput {
  SeriesRecord* series = nullptr;  // null: the constant
  int32_t numeratorFirst = 0;      // index of its first numerator coefficient in the parameters
  std::vector<int32_t> numeratorLags;
  int32_t denominatorFirst = 0;
  std::vector<int32_t> denominatorLags;
  int32_t denominatorLargest = 0;
  int32_t numeratorLargest = 0;
  int32_t delay = 0;
  bool fromCard = false;
  EntryValues x;  // input data (differenced with APPLYDIFFS)
  EntryValues v;  // denominator-filtered data, with presample room; x itself without a denominator
  int32_t first = 0, last = 0;  // the input's own range
};

struct ArimaModel {
  // Parameter layout: [constant] AR SAR MA SMA then the inputs' numerators and denominators.
  std::vector<double> params;
  bool hasConstant = false;
  int32_t arFirst = 0, sarFirst = 0, maFirst = 0, smaFirst = 0;
  std::vector<int32_t> arLags, sarLags, maLags, smaLags;  // seasonal lags already times the span
  LagProduct arProduct, maProduct;  // arProduct holds c = -phi, -Phi, +phi Phi
  int32_t pStar = 0, qStar = 0;
  int32_t presample = 0;  // p* for least squares, 0 for the likelihood
  std::vector<TransferInput> inputs;
  EntryRange range;  // the estimation range
  EntryValues w;     // differenced (demeaned) dependent over the data range
  EntryValues z;     // noise over the data range
  // Exact likelihood.
  bool exact = false;
  bool finalEvaluation = false;
  int32_t states = 0;
  EntryValues f;  // prediction variances relative to the innovation variance
  double logLikelihood = 0, meanLogF = 0;
  int32_t observations = 0;
  std::vector<double> work;  // filter work
};

// Product of a regular and a seasonal lag polynomial (lags, coefficients);
// with negate every factor enters with its sign flipped (AR convention).
void MultiplyLagPolynomials(const std::vector<int32_t>& rl, const double* rc, const std::vector<int32_t>& sl,
                            const double* sc, LagProduct* out, bool negate);
// Copies x into the model and rebuilds both products.
void ArimaLoadCoefficients(const double* x, ArimaModel* m);
// v over [a, b] from x through 1 / (1 - sum delta_j L^lags_j), the presample
// values (entries a - l_j) being those of least squares. False on divergence.
bool ApplyTransferDenominator(const EntryValues& x, const EntryValues& v, int32_t a, int32_t b,
                              const std::vector<int32_t>& lags, const double* delta);
bool FilterTransferInputs(ArimaModel* m);
// z_t = w_t - mu - the input contributions, over [a, b]; false at a missing
// or diverging value unless skipMissing (missing stays missing).
bool ComputeNoise(ArimaModel* m, int32_t a, int32_t b, bool skipMissing);

// Conditional least squares: residuals over the range (zero before it).
bool ArimaResidualsLS(const double* x, EntryValues e, const EntryRange& range, void* user);
// psi_0 .. psi_(n-1) of the ARMA products.
void ArmaPsiWeights(double* psi, int32_t n, const LagProduct& ar, const LagProduct& ma);
// The stationary covariance (n x n, dense, row-major) of the state
// (z_t, z_(t+1|t), ..., z_(t+n-1|t)) for unit innovation variance; false when
// the AR product is not stationary or the system is singular.
bool StationaryStateCovariance(double* P0, int32_t n, const LagProduct& ar, const LagProduct& ma);
// Minus the concentrated log likelihood, or the missing value; the
// innovations go to e (when not empty), f_t to the model.
double ArimaExactLikelihood(const double* x, EntryValues e, ArimaModel* m);
bool ArimaResidualsML(const double* x, EntryValues e, const EntryRange& range, void* user);
// Under the exact likelihood, brings a regular or seasonal moving-average
// factor with roots inside the unit circle back to the invertible region:
// those roots are either moved onto the circle or reflected to 1/conj(r),
// whichever (factor by factor) gives the higher likelihood; the reflection
// has the likelihood of the point itself, as the likelihood folds at the
// circle. A factor whose optimum lies on the circle is so held there while
// the other coefficients still move, and one whose optimum lies inside is
// not trapped on it. True when x changed. Least squares admits every point.
bool ArimaAdmitMovingAverage(double* x, ArimaModel* m);
// The smallest root modulus of the moving-average factor 1 + sum c_i L^lags_i
// as a polynomial in L^k, k the lags' largest common divisor (so that a
// seasonal factor's root is not flattened toward 1 by the span); infinity
// for a factor of degree 0, missing when it cannot be formed.
double MovingAverageFactorRootModulus(const std::vector<int32_t>& lags, const double* c);
// Forward differences with the absolute step 1e-6 (backward where the
// forward step cannot be evaluated).
void ArimaDerivative(const double* x, EntryValues d, int32_t i, EntryValues e, const EntryRange& range, void* user);
