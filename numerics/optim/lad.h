// Least absolute deviations and quantile regression by an exact simplex
// method over bases of k observations: the fit passes through k basic
// observations and each iteration exchanges one of them, the one to drop
// chosen by a directional gain, the one to take in by a weighted median of
// ratios.
#pragma once
#include <cstdint>

#include "numerics/optim/optim.h"

// rho_tau(u): tau u for u >= 0, (tau - 1) u below.
double QuantileCheckLoss(double u, double tau);

// Pivots the (rows x cols, column-major) observation tableau on (row r,
// column c); false when A[r, c] is 0.
bool PivotObservationTableau(double* A, int32_t rows, int32_t cols, int32_t c, int32_t r);

// data: T x (k + 1), column-major, the regressors then y. Returns the
// objective sum rho_tau(residual); *tableau gets the final (T + k) x (k + 1)
// tableau from the current temporary level: column k holds the residuals in
// rows 0..T-1 and the negated coefficients in rows T..T+k-1. The context's
// iteration limit bounds the exchanges; its status (1 optimal, 0 limit
// reached or X rank deficient), iterations done and criterion (the best
// gain of an exchange still open: 0 once none lowers the objective) are set.
double QuantileRegressionSimplex(const double* data, int32_t T, int32_t k, double** tableau, double tau,
                                 NonlinOptContext* context);
// The same on a tableau the caller fills in place of the copy: from
// QuantileRegressionTableau, rows 0..T-1 of column j (ld T + k) holding
// data's column j.
double* QuantileRegressionTableau(int32_t T, int32_t k);
// basis (k values, or null) gets the basic observation of each column, the
// rows whose residuals are 0 by construction (-1 for a column that none
// fills: fewer observations than regressors).
double QuantileRegressionSimplexOn(double* tableau, int32_t T, int32_t k, double tau, NonlinOptContext* context,
                                   int32_t* basis = nullptr);
