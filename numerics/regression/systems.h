// Systems estimation: the work record of n equations, stacked moments and
// their robust cross products.
//
// At entry t the record gives the residual row u_t (n values) and either one
// instrument list z_t common to all equations (the row of a RegressionWork's
// accessor, `count` values) or a regressor block X_t (n x k, column j =
// regressor j across the equations). The stacked moment row lists u_j z_l for
// equation j (outer) and instrument l (inner), leaving out the positions
// whose coefficient-mask byte is 0; its length is the RegressionWork's order.
// An entry counts only when every accessor involved accepts it.
#pragma once
#include <cstdint>

#include "core/base/entryvec.h"
#include "numerics/regression/regwork.h"
#include "numerics/regression/rows.h"

struct EntryRange;
struct CovarianceSettings;

struct SystemWork {
  double* sigma = nullptr;            // packed n: residual covariance (identity at first)
  double* W = nullptr;                // packed n: weights, normally sigma^-1 (identity at first)
  double* fixedCovariance = nullptr;  // packed n or null: a given covariance
  double* block = nullptr;            // dense n x n work
  int32_t n = 0;
  RowAccessor residualAccessor;       // over the n residual series
  EntryValues* residualSeries = nullptr;
  double* u = nullptr;                // residual row (n)
  double* work = nullptr;             // n
  int32_t k = 0;
  RowAccessor regressorAccessor;      // over the n k regressor series
  EntryValues* regressorSeries = nullptr;
  double* X = nullptr;                // regressor block (n x k, column-major)
  double* Xwork = nullptr;            // n x k
  uint8_t weighting = 0;              // weight the moments by W (x) instrument cross products
  int32_t used = 0;                   // entries used by the last covariance or moment routine
};

// With n and k set: every block, sigma = W = identity, no fixed covariance.
// Returns the regressor view array (n k, all empty) for the caller to fill;
// the residual views are sys->residualSeries.
EntryValues* SystemWorkAlloc(SystemWork* sys);
// Both accessors over their views, skipping the range's masked entries.
void SystemWorkInitAccessors(SystemWork* sys, const EntryRange* range);
// The solution blocks of a RegressionWork whose accessor (count = work->n
// instruments) exists and whose stacked order work->order is set: P, S and
// a work block (packed order), A, B and C (order x k), g, work and D (order),
// and the dense n x n lag block. Offset and centre null.
void SystemRegressionWorkAlloc(SystemWork* sys, RegressionWork* work);

// sigma = (1/T) sum u_t u_t'; returns T.
int32_t SystemResidualCovariance(SystemWork* sys, const EntryRange* range);
// W = sigma^-1; error 1412 with the first dependent equation when sigma is singular.
void SystemWeightInverse(SystemWork* sys);
double SystemLogLikelihood(SystemWork* sys);

// g = the sum of the stacked moment rows; records the count.
void SystemMomentVector(SystemWork* sys, RegressionWork* work, const EntryRange* range);
double SystemObjectiveFromMoments(SystemWork* sys, RegressionWork* work);
double SystemObjectiveValue(SystemWork* sys, RegressionWork* work, const EntryRange* range);
// With weighting: P = W (x) XX (the work's instrument cross products).
void SystemApplyWeights(SystemWork* sys, RegressionWork* work);
// H (packed k) = A'M A, c = A'M g for the work's derivative block A
// (order x k); M = W (x) XX with weighting, else P.
void SystemQuadraticForms(SystemWork* sys, RegressionWork* work, double* H, double* c);
// S from SystemCovarianceDispatch; with weighting each column of the work's
// B (count x n blocks) is multiplied by sigma; C = B Q; out = C'S C (packed m).
void SystemSandwichCovariance(SystemWork* sys, RegressionWork* work, const EntryRange* range, const double* Q,
                              double* out);
double SystemWeightedResidualSum(SystemWork* sys, const EntryRange* range);
// H += X_t'W X_t, c += X_t'W u_t over the entries both accessors accept (H
// and c are cleared first). Returns the count.
int32_t SystemGlsNormalEquations(SystemWork* sys, const EntryRange* range, double* H, double* c);
// Row function (row data: the SystemWork): row (k) = X_t'(W u_t).
bool SystemGlsMomentRow(int32_t entry, double* row, int32_t count, void* system);
// out (packed k) = B M B for the robust cross product M of X_t'W u_t.
void SystemRobustSandwich(SystemWork* sys, CovarianceSettings* settings, const EntryRange* range, const double* B,
                          double* out);
// By the settings' kind: 0 lag window, 1 residual autocovariances, 2 clusters,
// others the masked Kronecker product. Returns the count (0 for the last).
int32_t SystemCovarianceDispatch(double* out, SystemWork* sys, RegressionWork* work, int flags,
                                 const EntryRange* range);
int32_t SystemLagWindowCrossProduct(double* out, SystemWork* sys, RegressionWork* work, int flags,
                                    const EntryRange* range);
int32_t SystemResidualAutocovCrossProduct(double* out, SystemWork* sys, RegressionWork* work, int flags,
                                          const EntryRange* range);
int32_t SystemClusterCrossProduct(double* out, SystemWork* sys, RegressionWork* work, int flags,
                                  const EntryRange* range);
int32_t SystemCrossProductsMasked(double* out, SystemWork* sys, RegressionWork* work);
// The work's centre = mean stacked moment row, less the offset.
void SystemMomentMean(SystemWork* sys, RegressionWork* work, const EntryRange* range);

// sum over j <= i of S_ij (a_i.b_j + a_j.b_i), the diagonal once: a and b are
// n blocks of length k.
double SystemBlockQuadForm(const double* S, const double* a, const double* b, int32_t n, int32_t k);
// out (packed n k) = S (x) X: element (k' + k i, l' + k j) = X(k', l') S(i, j).
void KroneckerPacked(const double* S, const double* X, double* out, int32_t n, int32_t k);
// out(a, b) += X(k', l') S(i, j) + X(l', k') S(j, i) for a >= b, S and X dense.
void KroneckerAddSymmetrised(double* out, const double* S, const double* X, int32_t n, int32_t k);
