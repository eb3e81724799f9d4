/*
 * Factors, inverts and solves with matrices in the packed and column-major layouts of dense.h,
 * overwriting the arguments that are not const. Symmetric matrices go through
 * PackedCholeskyInvert, whose mode selects which stages (factor, invert the factor, multiply back)
 * run over the same array; the generalised inverse, the submatrix factor and the congruence factor
 * are built on it. General matrices have LU with a separate solve, Gauss-Jordan inversion,
 * elimination without interchanges, a sweep and an iterative SVD. Singular pivots are reported
 * through a rank, flag or index, and only GaussSolveNoPivot turns one into an error. The first
 * dropped Cholesky pivot also stays in a file-level variable until a later PackedCholeskyInvert
 * call resets it.
 */
#include "numerics/linalg/factor.h"

#include <cmath>
#include <utility>
#include <vector>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/base/output.h"
#include "numerics/linalg/dense.h"
#include "numerics/format/pictures.h"

namespace {

// 1-based, with 0 meaning that no pivot was dropped. Shared by all factorisations, so it describes
// only the latest one.
int32_t g_first_zero_pivot = 0;

inline int64_t Row0(int32_t i) { return static_cast<int64_t>(i) * (i + 1) / 2; }

// Left-looking packed Cholesky (0-based s); dropped pivots leave a zero column.
// Returns the rank, or -1 on a missing diagonal element.
int32_t CholeskyFactor(double* S, int32_t n, bool strict, double* log_det, const double* reference) {
  int32_t rank = n;
  double ld = 0.0;
  for (int32_t s = 0; s < n; ++s) {
    double* row_s = S + Row0(s);
    // Row s has not been touched at column s yet, so d is still the original diagonal element and
    // can serve as the yardstick for the reduced pivot p.
    const double d = row_s[s];
    if (!IsValidValue(d)) {
      if (log_det) *log_det = MissingValue;
      return -1;
    }
    // The reference, when given, is another packed matrix whose diagonal sets the scale: a d that
    // is tiny beside it is dropped even though it is positive.
    bool dropped = d <= 0.0 || (reference && IsNegligibleRelative(d, reference[Row0(s) + s]));
    double p = d;
    if (!dropped && s > 0) {
      p = d - VecDot(row_s, row_s, s);
      // p is what remains of d after the earlier columns are taken out. Strict mode drops more:
      // with d = 1 and p = 5e-10 the pivot goes, being below 1e-9 * d.
      dropped = p < 0.0 || IsNegligibleRelative(p, d) || (strict && p < 1e-9 * d);
    }
    double r;
    if (dropped) {
      if (g_first_zero_pivot == 0) g_first_zero_pivot = s + 1;
      --rank;
      row_s[s] = 0.0;
      // Multiplying by r = 0 below clears the rest of column s, so a dropped variable adds nothing
      // to later dot products.
      r = 0.0;
    } else {
      // p is the square of the factor's diagonal, so the sum of log(p) is the log determinant of
      // the whole matrix, restricted to the kept pivots.
      ld += std::log(p);
      row_s[s] = std::sqrt(p);
      r = 1.0 / row_s[s];
    }
    // Only column s of the later rows is finished here; their elements to the right keep the
    // original values until their own step.
    for (int32_t q = s + 1; q < n; ++q) {
      double* row_q = S + Row0(q);
      row_q[s] = (row_q[s] - VecDot(row_q, row_s, s)) * r;
    }
  }
  if (log_det) *log_det = ld;
  return rank;
}

// L^-1 in place, row by row; a zero diagonal inverts to a zero row.
void InvertLowerFactor(double* L, int32_t n) {
  for (int32_t s = 0; s < n; ++s) {
    double* row_s = L + Row0(s);
    const double r = row_s[s] == 0.0 ? 0.0 : 1.0 / row_s[s];
    row_s[s] = r;
    // By now the earlier steps have gathered the sums for row s, and scaling by r completes it.
    // For rows (2) and (1, 4), step 0 leaves -0.5 in row 1 and step 1 scales it by 0.25 to -0.125.
    for (int32_t k = 0; k < s; ++k) row_s[k] *= r;
    // Skipping the update leaves column s below the diagonal as it is, so a zero diagonal must
    // come with a zero column, as CholeskyFactor leaves it.
    if (r == 0.0) continue;
    for (int32_t q = s + 1; q < n; ++q) {
      double* row_q = L + Row0(q);
      const double lqs = row_q[s];
      for (int32_t k = 0; k < s; ++k) row_q[k] = row_q[k] - lqs * row_s[k];
      row_q[s] = -r * lqs;
    }
  }
}

// M' M over M = L^-1, in place: row s of the result needs only rows c >= s of
// M, so it is formed whole (each element summing over c in ascending order)
// and then written over row s.
void FormInverseFromFactor(double* M, int32_t n) {
  // The buffer is needed because row s is itself an operand: the pass c = s reads all of it, so
  // writing sums straight into M would corrupt that pass.
  std::vector<double> row(n);
  for (int32_t s = 0; s < n; ++s) {
    for (int32_t u = 0; u <= s; ++u) row[u] = 0.0;
    for (int32_t c = s; c < n; ++c) {
      const double* mc = M + Row0(c);
      const double mcs = mc[s];
      for (int32_t u = 0; u <= s; ++u) row[u] += mcs * mc[u];
    }
    for (int32_t u = 0; u <= s; ++u) M[Row0(s) + u] = row[u];
  }
}

inline double& At(double* A, int32_t i, int32_t j, int32_t ld) { return A[i + static_cast<int64_t>(j) * ld]; }
inline double At(const double* A, int32_t i, int32_t j, int32_t ld) {
  return A[i + static_cast<int64_t>(j) * ld];
}

inline double Sign(double a, double b) { return b >= 0.0 ? std::fabs(a) : -std::fabs(a); }

// Golub-Reinsch on a (m x n, m >= n, column-major); rv1 has n doubles.
// Returns 0 or the 1-based index of the first value that did not converge.
int32_t SvdGolubReinsch(double* A, int32_t m, int32_t n, double* w, double* V, double* rv1) {
  // Three phases: Householder reflections bring a to bidiagonal form (diagonal in w, superdiagonal
  // in rv1), the reflections are accumulated into V and a, and shifted QR steps then drive rv1 to
  // zero. On return a holds the left vectors and w the values, sorted and non-negative.
  auto a = [&](int32_t i, int32_t j) -> double& { return At(A, i, j, m); };
  auto v = [&](int32_t i, int32_t j) -> double& { return At(V, i, j, n); };
  double g = 0.0, scale = 0.0, anorm = 0.0, s, f, h;
  int32_t l = 0;
  for (int32_t i = 0; i < n; ++i) {
    l = i + 1;
    // Stores the superdiagonal element produced by the previous pass. On the first pass both
    // factors are 0, which fixes rv1[0] at 0.
    rv1[i] = scale * g;
    g = s = scale = 0.0;
    if (i < m) {
      for (int32_t k = i; k < m; ++k) scale += std::fabs(a(k, i));
      if (scale != 0.0) {
        for (int32_t k = i; k < m; ++k) {
          a(k, i) /= scale;
          s += a(k, i) * a(k, i);
        }
        f = a(i, i);
        // g takes the sign opposite to f so that f - g adds magnitudes and cannot cancel. With f =
        // 3 and s = 25, g = -5, the stored element becomes 8 and h = -15 - 25 = -40.
        g = -Sign(std::sqrt(s), f);
        h = f * g - s;
        a(i, i) = f - g;
        for (int32_t j = l; j < n; ++j) {
          s = 0.0;
          for (int32_t k = i; k < m; ++k) s += a(k, i) * a(k, j);
          f = s / h;
          for (int32_t k = i; k < m; ++k) a(k, j) += f * a(k, i);
        }
        // The column was divided by scale only to keep the squares in range; the accumulation
        // phase expects the reflection vector at its original size.
        for (int32_t k = i; k < m; ++k) a(k, i) *= scale;
      }
    }
    w[i] = scale * g;
    g = s = scale = 0.0;
    if (i < m && i != n - 1) {
      for (int32_t k = l; k < n; ++k) scale += std::fabs(a(i, k));
      if (scale != 0.0) {
        for (int32_t k = l; k < n; ++k) {
          a(i, k) /= scale;
          s += a(i, k) * a(i, k);
        }
        f = a(i, l);
        g = -Sign(std::sqrt(s), f);
        h = f * g - s;
        a(i, l) = f - g;
        for (int32_t k = l; k < n; ++k) rv1[k] = a(i, k) / h;
        for (int32_t j = l; j < m; ++j) {
          s = 0.0;
          for (int32_t k = l; k < n; ++k) s += a(j, k) * a(i, k);
          for (int32_t k = l; k < n; ++k) a(j, k) += s * rv1[k];
        }
        for (int32_t k = l; k < n; ++k) a(i, k) *= scale;
      }
    }
    // The largest |w| + |rv1| is the yardstick for negligible elements in the QR phase, where x +
    // anorm == anorm means that x is lost in rounding.
    anorm = std::fmax(anorm, std::fabs(w[i]) + std::fabs(rv1[i]));
  }
  // Right-hand transformations.
  for (int32_t i = n - 1; i >= 0; --i) {
    if (i < n - 1) {
      if (g != 0.0) {
        // Double division avoids a possible underflow.
        for (int32_t j = l; j < n; ++j) v(j, i) = (a(i, j) / a(i, l)) / g;
        for (int32_t j = l; j < n; ++j) {
          s = 0.0;
          for (int32_t k = l; k < n; ++k) s += a(i, k) * v(k, j);
          for (int32_t k = l; k < n; ++k) v(k, j) += s * v(k, i);
        }
      }
      for (int32_t j = l; j < n; ++j) v(i, j) = v(j, i) = 0.0;
    }
    v(i, i) = 1.0;
    g = rv1[i];
    l = i;
  }
  // Left-hand transformations.
  for (int32_t i = n - 1; i >= 0; --i) {
    // The left vectors are built over the reflection vectors in a itself, going from the last
    // column to the first so that each vector is still intact when it is needed.
    l = i + 1;
    g = w[i];
    for (int32_t j = l; j < n; ++j) a(i, j) = 0.0;
    if (g != 0.0) {
      g = 1.0 / g;
      for (int32_t j = l; j < n; ++j) {
        s = 0.0;
        for (int32_t k = l; k < m; ++k) s += a(k, i) * a(k, j);
        f = (s / a(i, i)) * g;
        for (int32_t k = i; k < m; ++k) a(k, j) += f * a(k, i);
      }
      for (int32_t j = i; j < m; ++j) a(j, i) *= g;
    } else {
      for (int32_t j = i; j < m; ++j) a(j, i) = 0.0;
    }
    a(i, i) += 1.0;
  }
  // Diagonalisation of the bidiagonal form.
  int32_t failed = 0;
  for (int32_t k = n - 1; k >= 0; --k) {
    for (int32_t its = 1; its <= 30; ++its) {
      bool flag = true;
      int32_t nm = 0;
      // Looks upwards for the start l of the block that ends at k. A negligible rv1[l] splits the
      // matrix there; because rv1[0] is 0 the scan stops at l = 0 at the latest, before w[nm]
      // would be read with nm = -1.
      for (l = k; l >= 0; --l) {
        nm = l - 1;
        if (std::fabs(rv1[l]) + anorm == anorm) {  // rv1[0] is always 0
          flag = false;
          break;
        }
        if (std::fabs(w[nm]) + anorm == anorm) break;
      }
      if (flag) {
        // Reached when w[l - 1] is negligible but rv1[l] is not: rotations of column nm against
        // columns l to k chase rv1[l] out, so the block separates.
        double c = 0.0;
        s = 1.0;
        for (int32_t i = l; i <= k; ++i) {
          f = s * rv1[i];
          rv1[i] = c * rv1[i];
          if (std::fabs(f) + anorm == anorm) break;
          g = w[i];
          h = SvdPythag(f, g);
          w[i] = h;
          h = 1.0 / h;
          c = g * h;
          s = -f * h;
          for (int32_t j = 0; j < m; ++j) {
            const double y = a(j, nm), z = a(j, i);
            a(j, nm) = y * c + z * s;
            a(j, i) = z * c - y * s;
          }
        }
      }
      double z = w[k];
      if (l == k) {
        // A block of one element has converged. Singular values are kept non-negative by moving
        // the sign into the matching column of V.
        if (z < 0.0) {
          w[k] = -z;
          for (int32_t j = 0; j < n; ++j) v(j, k) = -v(j, k);
        }
        break;
      }
      // The last iteration takes no QR step, so a value gets at most 29. A failure is recorded
      // once, as the index before the final sort, and the loop goes on with the remaining values.
      if (its == 30) {
        if (failed == 0) failed = k + 1;
        if (w[k] < 0.0) {
          w[k] = -w[k];
          for (int32_t j = 0; j < n; ++j) v(j, k) = -v(j, k);
        }
        break;
      }
      double x = w[l];
      nm = k - 1;
      double y = w[nm];
      g = rv1[nm];
      h = rv1[k];
      // The shift comes from the trailing 2 x 2 minor of the block. The following loop carries it
      // down from l to k, each rotation of V being paired with one of a.
      f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0 * h * y);
      g = SvdPythag(f, 1.0);
      f = ((x - z) * (x + z) + h * ((y / (f + Sign(g, f))) - h)) / x;
      double c = 1.0;
      s = 1.0;
      for (int32_t j = l; j <= nm; ++j) {
        const int32_t i = j + 1;
        g = rv1[i];
        y = w[i];
        h = s * g;
        g = c * g;
        z = SvdPythag(f, h);
        rv1[j] = z;
        c = f / z;
        s = h / z;
        f = x * c + g * s;
        g = g * c - x * s;
        h = y * s;
        y *= c;
        for (int32_t jj = 0; jj < n; ++jj) {
          const double xx = v(jj, j), zz = v(jj, i);
          v(jj, j) = xx * c + zz * s;
          v(jj, i) = zz * c - xx * s;
        }
        z = SvdPythag(f, h);
        w[j] = z;
        // With z = 0 the rotation is arbitrary, so the previous c and s are kept instead of
        // dividing by zero.
        if (z != 0.0) {
          z = 1.0 / z;
          c = f * z;
          s = h * z;
        }
        f = c * g + s * y;
        x = c * y - s * g;
        for (int32_t jj = 0; jj < m; ++jj) {
          const double yy = a(jj, j), zz = a(jj, i);
          a(jj, j) = yy * c + zz * s;
          a(jj, i) = zz * c - yy * s;
        }
      }
      rv1[l] = 0.0;
      rv1[k] = f;
      w[k] = x;
    }
  }
  // Exchange sort into decreasing order; only a strictly larger later value moves.
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = i + 1; j < n; ++j)
      if (w[j] > w[i]) {
        // The columns of both vector matrices move with their value, so that w[i], column i of a
        // and column i of v stay together.
        std::swap(w[i], w[j]);
        for (int32_t r = 0; r < m; ++r) std::swap(a(r, i), a(r, j));
        for (int32_t r = 0; r < n; ++r) std::swap(v(r, i), v(r, j));
      }
  return failed;
}

}  // namespace

// Read this right after the factorisation of interest: a later PackedCholeskyInvert call with n >
// 0 clears it, even in mode 3.
int32_t GetFirstZeroPivot() { return g_first_zero_pivot; }

// Modes 0 and 5 stop at the factor, 2 and 4 go on to the full inverse, 3 takes S as a factor
// already made and only inverts it, and any other mode factors and then inverts the factor. Modes
// 4 and 5 use the strict pivot test. The result is the rank, or 0 for an empty matrix or a missing
// diagonal element; mode 3 returns n and leaves log_det alone.
int32_t PackedCholeskyInvert(double* S, int32_t n, int32_t mode, double* log_det, const double* reference) {
  if (n <= 0) {
    if (log_det) *log_det = MissingValue;
    return 0;
  }
  g_first_zero_pivot = 0;
  int32_t rank = n;
  if (mode != 3) {
    rank = CholeskyFactor(S, n, mode == 4 || mode == 5, log_det, reference);
    if (rank < 0) return 0;  // a missing diagonal element
    if (mode == 0 || mode == 5) return rank;
  }
  InvertLowerFactor(S, n);
  if (mode == 2 || mode == 4) FormInverseFromFactor(S, n);
  return rank;
}

// Crout's method with scaled partial pivoting: A receives U on and above the diagonal and the
// unit-diagonal L below it. perm[i] is the original row now in place i, and parity flips with each
// interchange. The factorisation runs to the end even when it returns false.
bool LuDecompose(double* A, int32_t n, int32_t* perm, double* scale, int32_t* parity) {
  bool ok = true;
  for (int32_t i = 0; i < n; ++i) {
    double big = 0.0;
    for (int32_t j = 0; j < n; ++j) big = std::fmax(big, std::fabs(At(A, i, j, n)));
    if (big == 0.0) ok = false;
    // Rows are compared relative to their own largest element, so multiplying one equation by a
    // constant does not make it a better pivot. A zero row gets scale 0.
    scale[i] = big == 0.0 ? 0.0 : 1.0 / big;
    perm[i] = i;
  }
  *parity = 1;
  for (int32_t j = 0; j < n; ++j) {
    for (int32_t i = 0; i < j; ++i) {
      double sum = At(A, i, j, n);
      for (int32_t k = 0; k < i; ++k) sum -= At(A, i, k, n) * At(A, k, j, n);
      At(A, i, j, n) = sum;
    }
    double big = -1.0;
    int32_t imax = j;
    for (int32_t i = j; i < n; ++i) {
      double sum = At(A, i, j, n);
      for (int32_t k = 0; k < j; ++k) sum -= At(A, i, k, n) * At(A, k, j, n);
      At(A, i, j, n) = sum;
      const double dum = scale[i] * std::fabs(sum);
      if (dum >= big) {  // on equal products the later row wins
        big = dum;
        imax = i;
      }
    }
    if (imax != j) {
      for (int32_t k = 0; k < n; ++k) std::swap(At(A, imax, k, n), At(A, j, k, n));
      std::swap(perm[imax], perm[j]);
      // The scale has to travel with its row, as later columns look it up by current position.
      std::swap(scale[imax], scale[j]);
      *parity = -*parity;
    }
    const double pivot = At(A, j, j, n);
    // The comparison is against 1.0, not against the size of A, so the result depends on how the
    // matrix is scaled.
    if (IsNegligibleRelative(pivot, 1.0)) ok = false;
    if (j < n - 1) {
      const double r = pivot == 0.0 ? 0.0 : 1.0 / pivot;
      for (int32_t i = j + 1; i < n; ++i) At(A, i, j, n) *= r;
    }
  }
  return ok;
}

// Takes LU and perm from LuDecompose and overwrites b with the solution; work needs n doubles.
// Where U has a zero diagonal the solution component is set to 0 rather than divided.
void LuSolve(const double* LU, double* b, int32_t n, const int32_t* perm, double* work, bool transposed) {
  auto lu = [&](int32_t i, int32_t j) { return At(LU, i, j, n); };
  if (!transposed) {
    // Puts the right-hand side in the row order of the factorisation: with perm = {2, 0, 1}, work
    // starts as b[2], b[0], b[1].
    for (int32_t i = 0; i < n; ++i) work[i] = b[perm[i]];
    int32_t first = -1;  // first nonzero component; leading zeros skip the sums
    for (int32_t i = 0; i < n; ++i) {
      double sum = work[i];
      if (first >= 0) {
        for (int32_t j = first; j < i; ++j) sum -= lu(i, j) * work[j];
      } else if (sum != 0.0) {
        first = i;
      }
      work[i] = sum;
    }
    for (int32_t i = n - 1; i >= 0; --i) {
      double sum = work[i];
      for (int32_t j = i + 1; j < n; ++j) sum -= lu(i, j) * work[j];
      const double d = lu(i, i);
      work[i] = d == 0.0 ? 0.0 : sum / d;
    }
    for (int32_t i = 0; i < n; ++i) b[i] = work[i];
    return;
  }
  // A' = U' L' P: forward with U', back with the unit L', then undo P.
  for (int32_t i = 0; i < n; ++i) work[i] = b[i];
  int32_t first = -1;
  for (int32_t i = 0; i < n; ++i) {
    double sum = work[i];
    if (first >= 0) {
      for (int32_t j = first; j < i; ++j) sum -= lu(j, i) * work[j];
    } else if (sum != 0.0) {
      first = i;
    }
    const double d = lu(i, i);
    work[i] = d == 0.0 ? 0.0 : sum / d;
  }
  for (int32_t i = n - 1; i >= 0; --i) {
    double sum = work[i];
    for (int32_t j = i + 1; j < n; ++j) sum -= lu(j, i) * work[j];
    work[i] = sum;
  }
  for (int32_t j = 0; j < n; ++j) b[perm[j]] = work[j];
}

// Inverts A in its own storage, choosing each pivot within row k by interchanging columns. Returns
// 0, or the 1-based step whose pivot was below 1e-11 in magnitude; in that case A is left partly
// reduced. perm_work needs n entries.
int32_t GaussJordanInvert(double* A, int32_t n, int32_t* perm_work, double* /*work*/, double* det) {
  double d = 1.0;
  for (int32_t k = 0; k < n; ++k) {
    int32_t pc = k;
    double big = std::fabs(At(A, k, k, n));
    for (int32_t j = k + 1; j < n; ++j)
      if (std::fabs(At(A, k, j, n)) > big) {  // leftmost on equal magnitudes
        big = std::fabs(At(A, k, j, n));
        pc = j;
      }
    const double pivot = At(A, k, pc, n);
    d *= pivot;
    if (std::fabs(pivot) < 1e-11) {
      if (det) *det = d;
      return k + 1;
    }
    perm_work[k] = pc;
    if (pc != k)
      for (int32_t i = 0; i < n; ++i) std::swap(At(A, i, k, n), At(A, i, pc, n));
    const double r = 1.0 / pivot;
    // Column k now holds the negated multipliers. The next loop uses them for the other columns,
    // so row k may be scaled only afterwards.
    for (int32_t i = 0; i < n; ++i)
      if (i != k) At(A, i, k, n) = -At(A, i, k, n) * r;
    for (int32_t j = 0; j < n; ++j) {
      if (j == k) continue;
      const double akj = At(A, k, j, n);
      if (akj == 0.0) continue;
      for (int32_t i = 0; i < n; ++i)
        if (i != k) At(A, i, j, n) += At(A, i, k, n) * akj;
    }
    for (int32_t j = 0; j < n; ++j)
      if (j != k) At(A, k, j, n) *= r;
    At(A, k, k, n) = r;
  }
  // The column interchanges of A become row interchanges of its inverse.
  for (int32_t k = n - 1; k >= 0; --k) {
    const int32_t pc = perm_work[k];
    if (pc == k) continue;
    for (int32_t j = 0; j < n; ++j) std::swap(At(A, k, j, n), At(A, pc, j, n));
    d = -d;
  }
  if (det) *det = d;
  return 0;
}

void GaussSolveNoPivot(double* A, double* b, double* x, int32_t n) {
  // A tolerance of 0 rejects only pivots that are exactly zero.
  if (!GaussSolveNoPivotChecked(A, b, x, n, 0.0)) RaiseError(614);
}

// Gaussian elimination in the given row order. A and b are overwritten, and on a false return x
// may be partly filled.
bool GaussSolveNoPivotChecked(double* A, double* b, double* x, int32_t n, double tolerance) {
  double largest = 0.0;
  if (tolerance > 0.0)
    for (int64_t i = 0; i < static_cast<int64_t>(n) * n; ++i) largest = std::fmax(largest, std::fabs(A[i]));
  // The threshold follows the largest element of the original A: a tolerance of 1e-12 and a
  // largest element of 500 reject pivots up to 5e-10.
  const double zero = tolerance * largest;
  for (int32_t i = 0; i < n - 1; ++i) {
    const double p = At(A, i, i, n);
    if (std::fabs(p) <= zero) return false;
    for (int32_t j = i + 1; j < n; ++j) {
      const double factor = At(A, j, i, n) / p;
      b[j] -= factor * b[i];
      for (int32_t k = i; k < n; ++k) At(A, j, k, n) -= factor * At(A, i, k, n);
    }
  }
  for (int32_t j = n - 1; j >= 0; --j) {
    const double p = At(A, j, j, n);
    // Elimination stops at row n - 2, so the last pivot is tested for the first time here.
    if (std::fabs(p) <= zero) return false;
    double sum = b[j];
    for (int32_t k = j + 1; k < n; ++k) sum -= At(A, j, k, n) * x[k];
    x[j] = sum / p;
  }
  return true;
}

// Sweeps A on element k in place; an index outside the matrix does nothing. Sweeping rows (2, 4)
// and (4, 10) on k = 0 gives 0.5 and 2 in the first row, -2 and 10 + 2 * (-2) * 2 = 2 in the
// second.
void SweepPivot(double* A, int32_t n, int32_t k) {
  if (k < 0 || k >= n) return;
  const double c = At(A, k, k, n);
  // A pivot of 1e-20 or less, negative ones included, gives d = 0, which clears row and column k.
  const double d = c > 1e-20 ? 1.0 / c : 0.0;
  At(A, k, k, n) = d;
  for (int32_t i = 0; i < n; ++i) {
    if (i == k) continue;
    At(A, i, k, n) = -At(A, i, k, n) * d;
    At(A, k, i, n) = At(A, k, i, n) * d;
  }
  for (int32_t j = 0; j < n; ++j) {
    if (j == k) continue;
    // Row and column k have both been multiplied by d already, so the factor c is needed to leave
    // a single division by the pivot.
    const double akj = At(A, k, j, n);
    for (int32_t i = 0; i < n; ++i)
      if (i != k) At(A, i, j, n) = At(A, i, j, n) + c * At(A, i, k, n) * akj;
  }
}

// Square root of a*a + b*b with the larger magnitude factored out, so the squares cannot overflow
// on their own: 3 and 4 give 4 * sqrt(1 + 0.5625) = 5.
double SvdPythag(double a, double b) {
  const double fa = std::fabs(a), fb = std::fabs(b);
  const double mx = fa > fb ? fa : fb, mn = fa > fb ? fb : fa;
  if (mx == 0.0) return 0.0;
  const double q = mn / mx;
  return mx * std::sqrt(1.0 + q * q);
}

// Values come out in w in decreasing order, right vectors in V (n x n), left vectors over A. An
// empty matrix gives zero values and an identity V. When m < n, A must have room for n * n
// doubles, not just m * n.
int32_t SvdDecompose(double* A, int32_t m, int32_t n, double* w, double* V, double* work) {
  if (n <= 0 || m <= 0) {
    for (int32_t i = 0; i < n; ++i) w[i] = 0.0;
    DenseIdentity(V, n);
    return 0;
  }
  int32_t failed;
  if (m >= n) {
    failed = SvdGolubReinsch(A, m, n, w, V, work);
  } else {
    // The iteration needs at least as many rows as columns, so a wide matrix is extended with zero
    // rows to n x n.
    std::vector<double> padded(static_cast<size_t>(n) * n, 0.0);
    for (int32_t j = 0; j < n; ++j)
      for (int32_t i = 0; i < m; ++i) padded[i + static_cast<size_t>(j) * n] = At(A, i, j, m);
    failed = SvdGolubReinsch(padded.data(), n, n, w, V, work);
    // The left vectors come back with column length n instead of m, so the caller must index A
    // accordingly.
    VecCopy(padded.data(), A, n * n);
  }
  if (failed) ReportWarning(1520, failed);
  return failed;
}

// Factors S in the coordinates given by Q: forms c = Q^-1 S Q^-1', takes its Cholesky factor and
// multiplies the unpacked factor by Q from the left.
void SqrtCongruenceFactor(const double* S, const double* Q, double* R, int32_t n) {
  if (n <= 0) return;
  const size_t nn = static_cast<size_t>(n) * n;
  // The inversion works on a copy because the original Q is needed again for the final product.
  std::vector<double> qinv(Q, Q + nn), dense_l(nn);
  std::vector<double> c(PackedSize(n)), work(n);
  std::vector<int32_t> perm(n);
  GaussJordanInvert(qinv.data(), n, perm.data(), nullptr, nullptr);
  // Column-major Q^-1 read row-major is its transpose, so this is Q^-1 S Q^-1'.
  PackedCongruenceStrided(S, qinv.data(), c.data(), work.data(), n, n);
  PackedCholeskyInvert(c.data(), n, 0, nullptr, nullptr);
  UnpackUpperTriangle(c.data(), dense_l.data(), n);
  DenseMatMul(Q, dense_l.data(), R, n, n, n);
}

// Factors S with the strict test, inverts the factor and spreads its rows over the n x n out. S is
// overwritten, kept[i] tells whether pivot i survived, and the result is the number kept.
int32_t PackedGeneralisedInverse(double* S, int32_t n, double* out, const double* reference, int32_t* kept) {
  if (n <= 0) return 0;
  PackedCholeskyInvert(S, n, 5, nullptr, reference);
  int32_t nkept = 0;
  for (int32_t i = 0; i < n; ++i) {
    double& diag = S[Row0(i) + i];
    if (diag == 0.0) {
      kept[i] = 0;
      // A unit diagonal makes the factor invertible, so a dropped variable still gets a row in out
      // instead of a zero row.
      diag = 1.0;
    } else {
      kept[i] = 1;
      ++nkept;
    }
  }
  PackedCholeskyInvert(S, n, 3, nullptr, nullptr);
  VecZero(out, n * n);
  int32_t top = 0, bottom = n - 1;
  for (int32_t i = 0; i < n; ++i) {
    // Kept rows fill out from the top in order, dropped ones from the bottom up: kept = {1, 0, 1,
    // 0} sends rows 0, 1, 2, 3 to 0, 3, 1, 2.
    const int32_t r = kept[i] ? top++ : bottom--;
    for (int32_t j = 0; j <= i; ++j) out[r + static_cast<int64_t>(j) * n] = S[Row0(i) + j];
  }
  return nkept;
}

// Cholesky factor of the rows and columns of S named by the 1-based index, written into a zeroed k
// x k out. With scatter the index values also address out, so they must lie in 1 to k.
void PackedSubmatrixFactor(const double* S, int32_t k, double* out, const int32_t* index, bool scatter) {
  if (k <= 0) return;
  std::vector<double> sub(PackedSize(k));
  // The index need not be ascending, because PackedIndex reads either triangle.
  for (int32_t i = 0; i < k; ++i)
    for (int32_t j = 0; j <= i; ++j) sub[Row0(i) + j] = S[PackedIndex(index[i] - 1, index[j] - 1)];
  PackedCholeskyInvert(sub.data(), k, 0, nullptr, nullptr);
  VecZero(out, k * k);
  for (int32_t i = 0; i < k; ++i)
    for (int32_t j = 0; j <= i; ++j) {
      // With scatter and index = {2, 1}, factor element (1, 0) lands in row 0, column 1, so the
      // result need not be lower triangular.
      const int32_t r = scatter ? index[i] - 1 : i;
      const int32_t c = scatter ? index[j] - 1 : j;
      out[r + static_cast<int64_t>(c) * k] = sub[Row0(i) + j];
    }
}

// Each value is formatted with the common picture first and then printed with
// its separator: the same text as passing the picture through "%Y".
void PrintVectorValues(const double* values, int32_t n) {
  const std::string picture = PickCommonNumberFormat(values, nullptr, true, n, 12);
  // A line break follows each fifth value and a space the others, so seven values print as rows of
  // five and two.
  for (int32_t i = 0; i < n; ++i)
    OutputPrintf("%s%s", FormatToString(picture.c_str(), values[i]), i % 5 == 4 ? "\n" : " ");
  OutputPrintf("\n\n");
}
