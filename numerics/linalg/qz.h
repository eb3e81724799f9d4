// The generalised real Schur (QZ) decomposition of a square pencil (A, B) by
// LAPACK, and the reordering that moves chosen eigenvalues to the top left
// (as the solution of linear rational-expectations models needs).
//
// Matrices are n x n column-major. After the decomposition
// A = Q S Z' and B = Q T Z' with Q and Z orthogonal, S quasi upper
// triangular (1 x 1 and 2 x 2 blocks) and T upper triangular; eigenvalue i is
// (alphar_i + i alphai_i) / beta_i, infinite where beta_i is 0.
#pragma once
#include <cstdint>

// A LAPACK status: info 0 when the routine succeeded, else the routine's
// name and its INFO.
struct LapackStatus {
  const char* routine = nullptr;
  int32_t info = 0;
  bool ok() const { return info == 0; }
};

// B = Q0 R (Householder QR), then DGGHRD on (Q0'A, R) and DHGEQZ. A and B are
// left as they were.
LapackStatus GeneralizedSchur(int32_t n, const double* A, const double* B, double* S, double* T, double* Q,
                              double* Z, double* alphar, double* alphai, double* beta);
// DTGSEN: the eigenvalues whose select flag is nonzero move to the top left,
// S, T, Q, Z and the eigenvalue arrays updated; *selected gets their number.
// A complex pair must be selected or left out together.
LapackStatus ReorderGeneralizedSchur(int32_t n, const int32_t* select, double* S, double* T, double* Q, double* Z,
                                     double* alphar, double* alphai, double* beta, int32_t* selected);
