// Linear programming by a two-phase revised simplex method, and quadratic
// programming by a primal active-set method whose steps solve the
// equality-constrained subproblem with a scaled conjugate-gradient iteration.
//
// Problem: n variables, the first nn of them restricted to x >= 0, the others
// free; m rows of A (m x n, column-major) with right-hand sides b, ordered: e
// equality rows, then m - e - ge rows a'x <= b, then ge rows a'x >= b.
// tol <= 0 means 1e-8; an iteration limit below 1 means max(20, m + nn).
//
// Results are codes, never raised errors:
//   0 solved; 1601 phase 1 found the basis singular or the problem infeasible;
//   1602 unbounded; 1603 phase 2 basis singular, or the KKT step failed;
//   1604 simplex iteration limit; 1605 active-set iteration limit.
// Working storage comes from the caller's temporary level.
//
// Multipliers: the LP gives y = B^-T c_B, the change of the objective per unit
// of b (so -1 on a binding <= row of a minimisation, +1 on a binding >= row);
// the QP gives the KKT multipliers of g + C'lambda = 0 for the constraints
// written as <= rows (+1 on a binding row, whichever way it was written).
#pragma once
#include <cstdint>

inline constexpr int32_t kLqSolved = 0;
inline constexpr int32_t kLpPhaseOneFailed = 1601;
inline constexpr int32_t kLpUnbounded = 1602;
inline constexpr int32_t kLqStepFailed = 1603;
inline constexpr int32_t kLpIterationLimit = 1604;
inline constexpr int32_t kQpIterationLimit = 1605;

// Phase 1, then (unless feasible_only) phase 2. x gets n values when solved;
// objective (c'x) and multipliers (m values) are filled only by phase 2 and
// may be null. In the feasible-only mode x is the phase-1 point.
int32_t LinearProgram(double* x, const double* c, const double* A, const double* b, int32_t n, int32_t m, int32_t e,
                      int32_t ge, int32_t nn, int32_t limit, bool feasible_only, double tol, double* objective,
                      double* multipliers);

// Minimises 1/2 x'Qx + c'x (Q n x n, column-major, symmetrised). *limit gives
// the iteration limit and returns the iterations used. With trace the start
// point and every iterate are printed. objective and multipliers (m values, 0
// for inactive rows) may be null.
int32_t QuadraticProgram(double* x, const double* Q, const double* c, const double* A, const double* b, int32_t n,
                         int32_t m, int32_t e, int32_t ge, int32_t nn, int32_t* limit, bool trace, double tol,
                         double* objective, double* multipliers);

// Solves [[Q, C'], [C, 0]] [p; lambda] = [-g; 0], C being the first e rows of G
// (rows x n, row-major) followed by the rows k >= e with active[k] set
// (active_count of them). solution gets n + e + active_count values. False
// when the iteration did not reach its threshold (within a factor of 100).
bool KktConjugateGradient(const double* Q, const double* G, const uint8_t* active, const double* g, double* solution,
                          int32_t n, int32_t rows, int32_t e, int32_t active_count, int32_t limit, double tol);
