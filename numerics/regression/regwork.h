// The regression workspace of the least-squares, instrumental-variables and
// GMM estimators, and the callbacks the optimisers and the estimation
// instructions call on it.
//
// n is the workspace accessor's row length (the instruments, or the
// regressors in least squares), m the number of coefficients. Dense blocks
// are column-major, symmetric ones packed (see numerics/linalg/dense.h). Every block
// comes from the current temporary level and dies with the instruction.
#pragma once
#include <cstdint>

#include "core/base/entryvec.h"
#include "numerics/regression/rows.h"

struct EntryRange;
struct CovarianceSettings;

struct RegressionWork {
  int32_t n = 0;
  int32_t spare = 0;
  RowAccessor accessor;             // over the n views of `series`
  EntryValues* series = nullptr;    // n views the accessor reads (empty: the constant)
  double* row = nullptr;            // n
  double* crossProducts = nullptr;  // packed n
  double* lagBlock = nullptr;       // dense n x n (lag work of the robust forms)
  int32_t m = 0;
  double* row2 = nullptr;           // m: the second accessor's row
  double* weight = nullptr;         // W, packed m; null until CopyWeightMatrixToWork
  int32_t order = 0;                // order of the solution blocks (n after init)
  double* P = nullptr;              // packed matrix of the criterion, initially crossProducts
  void* spare2 = nullptr;
  double* A = nullptr;              // dense n x m: cross products of the two accessors
  double* B = nullptr;              // dense n x m work (P A)
  double* g = nullptr;              // moment vector (n)
  double* work = nullptr;           // n
  double* offset = nullptr;         // n or null: subtracted from the moment rows
  double* centre = nullptr;         // n or null: mean of the moment rows
  double* C = nullptr;              // dense n x m work (P A W)
  double* D = nullptr;              // dense n x m work
  double* S = nullptr;              // packed n: robust cross product
  double* Swork = nullptr;          // packed n work
  CovarianceSettings* settings = nullptr;  // set by the caller
  const uint8_t* coefficientMask = nullptr;  // systems estimation, or null
};

// Allocates every block for n and m and builds the accessor over `series`
// (all views empty: the caller fills them and sets the skip test).
void RegressionWorkInit(RegressionWork* work, int32_t n, int32_t m);
// W (packed m) copied into new temporary storage.
void CopyWeightMatrixToWork(RegressionWork* work, const double* W);
// An undecided kind (3) becomes 1 when the workspace has neither offset nor
// centre and flag and extra are both false, else 0. Other kinds stay.
void ResolveCovarianceKind(RegressionWork* work, bool flag, bool extra);

// g = sum of z_t y_t / v_t, less count x offset when an offset is set.
// Returns the count.
int32_t RegressionWorkAccumulate(const EntryValues& y, const EntryRange* range, RegressionWork* work);
// g'P g after RegressionWorkAccumulate.
double RegressionQuadraticCriterion(const EntryValues& y, const EntryRange* range, RegressionWork* work);
// A = sum z x' / v (the workspace accessor first), g as above, H = A'P A
// (diagonal copied out when asked) inverted, q = A'(P g), d = H q. True.
bool RegressionCrossProductCallback(double* H, double* q, double* d, double* diagonal, const RowAccessor* second,
                                    const EntryValues& y, int32_t m, double* row2, const EntryRange* range,
                                    RegressionWork* work);
// A and g as above; out (m) = A'(P g). True.
bool RegressionGradientCallback(double* out, const RowAccessor* second, const EntryValues& y, int32_t m, double* row2,
                                const EntryRange* range, RegressionWork* work);
// B = P A, C = B W, out (packed m) = C'S C.
void RegressionSandwichCovariance(RegressionWork* work, const double* W, double* out);
// S from the robust-covariance dispatcher on the residuals, A as above,
// out = RegressionSandwichCovariance(work, W). True.
bool RegressionWorkStep(double* out, const EntryValues* residuals, const RowAccessor* second, const EntryRange* range,
                        RegressionWork* work);
// S from the dispatcher on the residuals; out = W S W of the order of the
// solution blocks. True.
bool RobustSandwichCallback(double* out, const EntryValues* residuals, const EntryRange* range, RegressionWork* work);
// g'T g with C = A B' - I (B: the P A W block RegressionSandwichCovariance
// left), T = (C S C')^-1.
double ComputeJStatistic(RegressionWork* work);
// Upper tail of J under the weighted sum of chi-squared(1) variables that J
// follows with a weight matrix that need not be optimal.
double JStatisticSignificance(RegressionWork* work, double J);
// c'S^-1 c for the centre vector c.
double MeanMomentChiSquare(RegressionWork* work);
