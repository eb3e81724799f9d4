// Conditional-variance models: presample, variance recursions, densities and
// the log likelihood of every GARCH model, and the numerical derivatives that
// drive the BHHH/BFGS iterations. The model works on a gap-free range held
// as entries 0 .. T-1; every per-entry array is sized once by GarchModelInit.
#pragma once
#include <cstdint>
#include <vector>

enum GarchMv : int32_t {
  kGarchStandard = 1, kGarchBekk = 2, kGarchDiagonal = 3, kGarchCc = 4, kGarchDcc = 5, kGarchVech = 6,
  kGarchAdc = 7, kGarchEwma = 8,
};
enum GarchDist : int32_t { kGarchNormal = 1, kGarchT = 2, kGarchGed = 3 };
enum GarchVariances : int32_t { kVarSimple = 1, kVarVarma = 2, kVarExp = 3 };
enum GarchIntegration : int32_t { kIntegNone = 0, kIntegNoDrift = 1, kIntegDrift = 2 };
// How the constants and the coefficients of each lag are laid out.
enum GarchLayout : int32_t {
  kLayoutNone = 0, kLayoutPacked = 1, kLayoutPerSeries = 2, kLayoutSquare = 3, kLayoutFactor = 4,
  kLayoutCorrelation = 5, kLayoutVech = 6,
};

struct GarchModel {
  int32_t n = 1, m = 1, T = 0;
  int32_t P = 1, Q = 1;
  int32_t mv = kGarchStandard, dist = kGarchNormal, variances = kVarSimple, integ = kIntegNone;
  bool egarch = false, asymmetric = false, condition = false;
  int32_t k0 = 1, perLag = 1, constType = kLayoutPerSeries, lagType = kLayoutPerSeries;
  int32_t nMean = 1;  // mean parameters: constant means (n or 0), or the regressors
  int32_t nVarReg = 0;  // variance regressors, k0 coefficients each
  int32_t nExtra = 0, nShape = 0, total = 0;
  int32_t posC = 0, posA = 0, posB = 0, posD = 0, posG = 0, posExtra = 0, posShape = 0;
  double fixedShape = 0;

  // Mean regressors (none: constant means). Each belongs to one series and is
  // data (T x nReg values in xr), the first series' residual or its variance
  // at a lag.
  enum RegressorKind : uint8_t { kRegData = 0, kRegMvgAvge = 1, kRegVariance = 2 };
  struct MeanRegressor {
    uint8_t kind = kRegData;
    int32_t lag = 0;
    int32_t series = 0;
  };
  std::vector<MeanRegressor> regressors;
  std::vector<double> xr;  // T x regressors.size()
  std::vector<double> xv;  // T x nVarReg

  std::vector<double> y;       // T x n, entry by entry
  std::vector<double> S;       // packed sample covariance (or the given one)
  std::vector<double> means;   // n
  // Per-entry storage with the presample in front: H over P + T entries, the
  // products X and N over Q + T (m values each).
  std::vector<double> H, X, N, U;
  std::vector<double> absZ, z;  // E-GARCH: |z| and z over Q + T
  std::vector<double> coef;     // the coefficients after the integrated restriction
  std::vector<double> work, work2, dccQ, bekkW;
  // Outputs of an evaluation, filled when not empty.
  std::vector<double> hOut, uOut;  // T x m, T x n
  // Tests: the general loops even where the univariate one applies.
  bool generalLoops = false;
};

// Counts, positions and storage from n, P, Q and the choices; y, S and the
// means must be set by the caller (GarchSetData).
void GarchModelInit(GarchModel* model);
// Copies the T x n data and computes the means and S (about the means,
// divided by T).
void GarchSetData(GarchModel* model, const double* y, int32_t T, int32_t n);

// Minus the log likelihood at x; l_t into lt when given. The missing value
// when the model cannot be evaluated there.
double GarchMinusLogLik(const double* x, double* lt, GarchModel* model);
// The log density of u (n values) under the packed covariance H.
double GarchLogDensity(const double* H, const double* u, const GarchModel& model, const double* x,
                       std::vector<double>& work);

// Derivative work of the hill-climbing loop.
struct GarchDerivativeWork {
  std::vector<double> l0, l1, l2;  // per-entry log likelihoods
  std::vector<double> g;       // T x k per-entry derivatives of l_t
  std::vector<double> dH, dX;  // the analytic recursions' derivative series, kept between calls
  std::vector<uint8_t> valid;  // T x k
  const double* initialInverse = nullptr;  // k x k, or null
  // False: the per-entry derivatives are not wanted (a gradient for the
  // covariance's Hessian); the single-series loops then leave g and valid
  // unsized.
  bool scores = true;
  int32_t functionCalls = 0;
  double value = 0;  // minus the log likelihood at the point (missing: not evaluable)
};
// The gradient of minus the log likelihood by central differences into
// gradient, the per-entry derivatives of l_t into work->g and, for BHHH or on
// the first iteration, the packed inverse Hessian into H (left alone
// otherwise).
void GarchNumericalDerivatives(double* x, int32_t iteration, bool first, bool bhhh, GarchModel* model,
                               GarchDerivativeWork* work, double* gradient, double* H);
// The same from the analytic recursions of the Normal likelihood, for the
// standard model and BEKK without asymmetry, mean regressors, variance
// regressors or an integrated restriction (GarchAnalyticApplies). work->g
// holds the derivatives of l_t as with the numerical routine.
bool GarchAnalyticApplies(const GarchModel& model);
// Where the single-series loops serve (one Normal series, GARCH(P, Q) with a
// constant mean or none): the same arithmetic as the general recursions in
// one tight pass, the value and the derivatives together.
bool GarchUnivariateApplies(const GarchModel& model);
void GarchAnalyticDerivatives(double* x, int32_t iteration, bool first, bool bhhh, GarchModel* model,
                              GarchDerivativeWork* work, double* gradient, double* H);
// The sum of the outer products of the per-entry derivatives (packed k x k).
void GarchOuterProducts(const GarchDerivativeWork& work, int32_t T, int32_t k, double* B);
// The per-entry derivatives of l_t (T x k) at x by central differences (one
// side where the other is missing), 0 at entries outside the sum.
void GarchCentralScores(const double* x, GarchModel* model, std::vector<double>* scores);
// J V J' of the integrated restriction: the constrained coefficient of each
// element moves against the other ARCH and GARCH coefficients of it.
void GarchIntegratedCovariance(const GarchModel& model, double* V);
