/*
 * Computes the generalised real Schur form of a matrix pencil and reorders it, by chaining LAPACK
 * routines on column-major n x n arrays. GeneralizedSchur makes B triangular and A Hessenberg
 * before the QZ iteration; its S, T, Q, Z and eigenvalue arrays are what ReorderGeneralizedSchur
 * then updates in place. Both stop at the first nonzero INFO and return it with the routine's
 * name, leaving partial work in the outputs.
 */
#include "numerics/linalg/qz.h"

#include <algorithm>
#include <vector>


extern "C" {
// Fortran takes scalars by address too, hence the named variables for dimensions and options in
// the callers.
void dgeqr2_(const int* m, const int* n, double* a, const int* lda, double* tau, double* work, int* info);
void dorg2r_(const int* m, const int* n, const int* k, double* a, const int* lda, const double* tau, double* work,
             int* info);
void dgghrd_(const char* compq, const char* compz, const int* n, const int* ilo, const int* ihi, double* a,
             const int* lda, double* b, const int* ldb, double* q, const int* ldq, double* z, const int* ldz,
             int* info);
void dhgeqz_(const char* job, const char* compq, const char* compz, const int* n, const int* ilo, const int* ihi,
             double* h, const int* ldh, double* t, const int* ldt, double* alphar, double* alphai, double* beta,
             double* q, const int* ldq, double* z, const int* ldz, double* work, const int* lwork, int* info);
void dtgsen_(const int* ijob, const int* wantq, const int* wantz, const int* select, const int* n, double* a,
             const int* lda, double* b, const int* ldb, double* alphar, double* alphai, double* beta, double* q,
             const int* ldq, double* z, const int* ldz, int* m, double* pl, double* pr, double* dif, double* work,
             const int* lwork, int* iwork, const int* liwork, int* info);
}

LapackStatus GeneralizedSchur(int32_t n, const double* A, const double* B, double* S, double* T, double* Q,
                              double* Z, double* alphar, double* alphai, double* beta) {
  // An empty problem counts as success and leaves the outputs untouched.
  if (n <= 0) return {};
  // Widened before multiplying: n = 50000 gives 2.5e9 entries, beyond int32_t.
  const size_t nn = static_cast<size_t>(n) * n;
  const int dim = n, ilo = 1, ihi = n;
  int info = 0;
  // B = Q0 R: R into T (zero below the diagonal), Q0 into Q.
  std::vector<double> tau(static_cast<size_t>(n)), work(static_cast<size_t>(n));
  std::copy(B, B + nn, T);
  dgeqr2_(&dim, &dim, T, &dim, tau.data(), work.data(), &info);
  if (info != 0) return {"DGEQR2", info};
  // The reflectors below T's diagonal must reach Q before the loop further down zeroes them;
  // DORG2R expands them, with tau, into Q0.
  std::copy(T, T + nn, Q);
  dorg2r_(&dim, &dim, &dim, Q, &dim, tau.data(), work.data(), &info);
  if (info != 0) return {"DORG2R", info};
  for (int32_t j = 0; j < n; ++j)
    for (int32_t i = j + 1; i < n; ++i) T[i + static_cast<size_t>(j) * n] = 0.0;
  // S = Q0' A
  for (int32_t j = 0; j < n; ++j)
    for (int32_t i = 0; i < n; ++i) {
      double sum = 0.0;
      // Column i of Q times column j of A gives entry (i, j) of Q0'A. S must not overlap A, which
      // is still being read.
      for (int32_t k = 0; k < n; ++k) sum += Q[k + static_cast<size_t>(i) * n] * A[k + static_cast<size_t>(j) * n];
      S[i + static_cast<size_t>(j) * n] = sum;
    }
  // "V" multiplies the rotations onto the Q0 already in Q, so that Q S Z' gives A and not Q0'A;
  // "I" starts Z from the identity.
  dgghrd_("V", "I", &dim, &ilo, &ihi, S, &dim, T, &dim, Q, &dim, Z, &dim, &info);
  if (info != 0) return {"DGGHRD", info};
  int lwork = -1;
  double size = 0.0;
  // With lwork -1 this only asks for the workspace size, returned in size.
  dhgeqz_("S", "V", "V", &dim, &ilo, &ihi, S, &dim, T, &dim, alphar, alphai, beta, Q, &dim, Z, &dim, &size, &lwork,
          &info);
  if (info != 0) return {"DHGEQZ", info};
  lwork = std::max(static_cast<int>(size), std::max(1, n));
  work.assign(static_cast<size_t>(lwork), 0.0);
  dhgeqz_("S", "V", "V", &dim, &ilo, &ihi, S, &dim, T, &dim, alphar, alphai, beta, Q, &dim, Z, &dim, work.data(),
          &lwork, &info);
  if (info != 0) return {"DHGEQZ", info};
  return {};
}

LapackStatus ReorderGeneralizedSchur(int32_t n, const int32_t* select, double* S, double* T, double* Q, double* Z,
                                     double* alphar, double* alphai, double* beta, int32_t* selected) {
  *selected = 0;
  if (n <= 0) return {};
  // With ijob 0 DTGSEN only reorders; pl, pr and dif are just placeholders for its condition
  // estimates.
  const int ijob = 0, want = 1, dim = n;
  int m = 0, info = 0, lwork = -1, liwork = -1, isize = 0;
  double pl = 0.0, pr = 0.0, dif[2] = {0.0, 0.0}, size = 0.0;
  dtgsen_(&ijob, &want, &want, select, &dim, S, &dim, T, &dim, alphar, alphai, beta, Q, &dim, Z, &dim, &m, &pl, &pr,
          dif, &size, &lwork, &isize, &liwork, &info);
  if (info != 0) return {"DTGSEN", info};
  lwork = std::max(static_cast<int>(size), 1);
  liwork = std::max(isize, 1);
  std::vector<double> work(static_cast<size_t>(lwork));
  std::vector<int> iwork(static_cast<size_t>(liwork));
  dtgsen_(&ijob, &want, &want, select, &dim, S, &dim, T, &dim, alphar, alphai, beta, Q, &dim, Z, &dim, &m, &pl, &pr,
          dif, work.data(), &lwork, iwork.data(), &liwork, &info);
  // On failure *selected stays 0, as m is copied out only past this check.
  if (info != 0) return {"DTGSEN", info};
  *selected = m;
  return {};
}
