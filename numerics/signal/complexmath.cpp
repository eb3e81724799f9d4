/*
 * Arithmetic on complex numbers, from single values up to dense row-major matrices and packed
 * Hermitian ones. Scalar functions take the parts as separate doubles and return a Complex, with
 * the exponential, logarithm and square root branching on a zero imaginary part so that real input
 * takes a real path. The array and matrix loops are built on the same scalar products, and the
 * quadratic forms chain a packed matrix-vector product into a conjugated dot product. Callers own
 * every buffer, scratch space included, except in the singular value decomposition, which
 * allocates its own. No state is kept between calls.
 */
#include "numerics/signal/complexmath.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "core/base/missing.h"
#include "numerics/linalg/factor.h"
#include "numerics/special/special_util.h"

using molv_special::CleanResult;

namespace {

Complex Mul(Complex x, Complex y) { return ComplexMultiply(x.re, x.im, y.re, y.im); }
Complex Conj(Complex x) { return Complex{x.re, -x.im}; }

}  // namespace

Complex ComplexMake(double a, double b) { return Complex{a, b}; }
Complex ComplexMakeConj(double a, double b) { return Complex{a, -b}; }
Complex ComplexAdd(double a, double b, double c, double d) { return Complex{a + c, b + d}; }
Complex ComplexSubtract(double a, double b, double c, double d) { return Complex{a - c, b - d}; }
Complex ComplexMultiply(double a, double b, double c, double d) {
  return Complex{a * c - b * d, a * d + c * b};
}
Complex ComplexMultiplyConj(double a, double b, double c, double d) {
  return Complex{a * c + b * d, c * b - a * d};
}

Complex ComplexDivide(double a, double b, double c, double d) {
  // Dividing top and bottom by d avoids forming c * c + d * d. For (1 + 2i) / (3 + 4i), r = 0.75
  // and den = 6.25, giving 2.75 / 6.25 = 0.44 and 0.5 / 6.25 = 0.08.
  if (d != 0.0) {
    const double r = c / d, den = r * c + d;
    return Complex{(a * r + b) / den, (b * r - a) / den};
  }
  if (c != 0.0) return Complex{a / c, b / c};
  return Complex{0.0, 0.0};
}

Complex ComplexReciprocal(double a, double b) {
  // Zero has no branch of its own here, unlike in ComplexDivide: 1.0 / a is then infinite and
  // CleanResult settles the real part.
  if (b == 0.0) return Complex{CleanResult(1.0 / a), 0.0};
  const double r = a / b, den = r * a + b;
  return Complex{r / den, -1.0 / den};
}

Complex ComplexScale(double t, double a, double b) { return Complex{t * a, t * b}; }

// The elementary functions go through the C library's complex functions:
// scaled so that nothing overflows or underflows on the way to a result that
// fits, and with the standard branch cut of the square root and the
// logarithm along the negative real axis (the sign of the imaginary part
// picks the side).
namespace {
std::complex<double> Std(double a, double b) { return {a, b}; }
Complex Clean(const std::complex<double>& z) { return Complex{CleanResult(z.real()), CleanResult(z.imag())}; }
}  // namespace

double ComplexAbs(double a, double b) {
  if (b == 0.0) return std::fabs(a);
  return CleanResult(std::hypot(a, b));
}

double ComplexArg(double a, double b) {
  // atan2 would return pi or -pi for a negative zero in a, so the origin is pinned to 0.
  if (a == 0.0 && b == 0.0) return 0.0;
  return std::atan2(b, a);
}

Complex ComplexExp(double a, double b) {
  if (b == 0.0) {
    const double e = CleanResult(std::exp(a));
    // An invalid real exponential makes both parts missing, rather than pairing a missing real
    // part with a valid 0.
    if (!IsValidValue(e)) return Complex{MissingValue, MissingValue};
    return Complex{e, 0.0};
  }
  return Clean(std::exp(Std(a, b)));
}

Complex ComplexLog(double a, double b) {
  if (b != 0.0) return Clean(std::log(Std(a, b)));
  if (a > 0.0) return Complex{std::log(a), 0.0};
  return Complex{0.0, 0.0};
}

Complex ComplexSquareRoot(double a, double b) {
  // On the real axis the sign of a zero b is ignored: -4 gives 0 + 2i even when b is -0.0, where
  // the library root would give -2i.
  if (b == 0.0) {
    if (a >= 0.0) return Complex{std::sqrt(a), 0.0};
    return Complex{0.0, std::sqrt(-a)};
  }
  return Clean(std::sqrt(Std(a, b)));
}

Complex ComplexPower(Complex z, Complex w) {
  if (z.im == 0.0 && w.im == 0.0) {
    const double p = std::pow(z.re, w.re);
    // Real powers without a finite real value become 0, for instance 0 to the power -1 or -8 to
    // the power 1/3.
    if (!std::isfinite(p)) return Complex{0.0, 0.0};
    return Complex{p, 0.0};
  }
  // ComplexLog returns 0 for these bases, so without this test the result would be exp(0) = 1.
  if (z.im == 0.0 && z.re <= 0.0) return Complex{0.0, 0.0};
  const Complex l = ComplexLog(z.re, z.im);
  const Complex e = Mul(w, l);
  return ComplexExp(e.re, e.im);
}

Complex ComplexUnitPolar(double a, double b) {
  // A missing angle gives 0 + 0i, which is not on the unit circle; b is not checked.
  if (!IsValidValue(a)) return Complex{0.0, 0.0};
  const double t = a / b;
  return Complex{CleanResult(std::cos(t)), CleanResult(std::sin(t))};
}

void ComplexArrayCopy(const Complex* src, Complex* dst, int64_t n) {
  for (int64_t i = 0; i < n; ++i) dst[i] = src[i];
}

// Each element is read before the same index is written, so out may be a or b itself.
void ComplexArrayAdd(const Complex* a, const Complex* b, Complex* out, int64_t n) {
  for (int64_t i = 0; i < n; ++i) out[i] = Complex{a[i].re + b[i].re, a[i].im + b[i].im};
}

void ComplexArraySubtract(const Complex* a, const Complex* b, Complex* out, int64_t n) {
  for (int64_t i = 0; i < n; ++i) out[i] = Complex{a[i].re - b[i].re, a[i].im - b[i].im};
}

void ComplexArrayScale(const Complex* x, Complex* out, int64_t n, Complex c) {
  for (int64_t i = 0; i < n; ++i) out[i] = Mul(x[i], c);
}

Complex ComplexDotConj(const Complex* a, const Complex* b, int64_t n) {
  Complex s{0.0, 0.0};
  for (int64_t i = 0; i < n; ++i) {
    const Complex t = ComplexMultiplyConj(a[i].re, a[i].im, b[i].re, b[i].im);
    s.re += t.re;
    s.im += t.im;
  }
  return s;
}

// C must not overlap A or B, whose elements are read again for later entries of C.
void ComplexMatrixMultiply(const Complex* A, const Complex* B, Complex* C, int32_t a, int32_t b, int32_t c) {
  for (int64_t i = 0; i < c; ++i) {
    for (int64_t j = 0; j < a; ++j) {
      Complex s{0.0, 0.0};
      for (int64_t k = 0; k < b; ++k) {
        const Complex t = Mul(B[i * b + k], A[k * a + j]);
        s.re += t.re;
        s.im += t.im;
      }
      C[i * a + j] = s;
    }
  }
}

void ComplexMatrixConjTranspose(const Complex* A, Complex* B, int32_t k, int32_t n) {
  for (int64_t i = 0; i < k; ++i) {
    for (int64_t j = 0; j < n; ++j) B[i * n + j] = Conj(A[j * k + i]);
  }
}

void ComplexFromRealParts(Complex* out, const double* re, const double* im, int32_t r, int32_t c, int mode) {
  if (mode == 0) {
    const int64_t total = static_cast<int64_t>(r) * c;
    for (int64_t k = 0; k < total; ++k) out[k] = Complex{re[k], im ? im[k] : 0.0};
    return;
  }
  // Input element (i, j) moves to row j, column i. With r = 2 and c = 3, element (0, 2) is read at
  // index 2 and written at 2 * 2 + 0 = 4.
  const double sign = mode == 2 ? -1.0 : 1.0;
  for (int64_t i = 0; i < r; ++i) {
    for (int64_t j = 0; j < c; ++j) {
      const double v = im ? im[i * c + j] : 0.0;
      out[j * r + i] = Complex{re[i * c + j], sign * v};
    }
  }
}

namespace {

// Only j <= i is stored, row after row. Element (0, 2) is therefore the conjugate of (2, 0), found
// at 2 * 3 / 2 + 0 = 3.
Complex HermitianAt(const Complex* H, int64_t i, int64_t j) {
  if (j <= i) return H[i * (i + 1) / 2 + j];
  return Conj(H[j * (j + 1) / 2 + i]);
}

}  // namespace

// y must be separate from x, because every row reads the whole of x.
void HermitianPackedTimesVector(const Complex* H, const Complex* x, Complex* y, int32_t n) {
  for (int64_t i = 0; i < n; ++i) {
    Complex s{0.0, 0.0};
    for (int64_t j = 0; j < n; ++j) {
      const Complex t = Mul(HermitianAt(H, i, j), x[j]);
      s.re += t.re;
      s.im += t.im;
    }
    y[i] = s;
  }
}

void HermitianPackedQuadForms(const Complex* H, const Complex* X, Complex* out, Complex* tmp, int32_t n, int32_t m) {
  for (int64_t i = 0; i < m; ++i) {
    // H x_i is computed once and shared by the whole row of out, so tmp must stay intact until the
    // inner loop ends.
    HermitianPackedTimesVector(H, X + i * n, tmp, n);
    for (int64_t j = 0; j <= i; ++j) {
      // x_j^H (H x_i) = sum of (H x_i)_l conj(x_j)_l
      out[i * (i + 1) / 2 + j] = ComplexDotConj(tmp, X + j * n, n);
    }
  }
}

int32_t ComplexMatrixInvert(Complex* A, int32_t n, int32_t* perm, Complex* work) {
  auto at = [n](int64_t i, int64_t j) { return i * n + j; };
  for (int32_t i = 0; i < n; ++i) perm[i] = i;
  // Viewing A as y = A x, step k solves equation k for x_k and substitutes it into the others, so
  // x_k and y_k trade places and no second matrix is needed. For rows (2, 1) and (1, 1), step 0
  // leaves (0.5, -0.5) and (0.5, 0.5), and step 1 leaves the inverse (1, -1) and (-1, 2).
  for (int32_t k = 0; k < n; ++k) {
    int32_t r = k;
    double best = ComplexAbs(A[at(k, k)].re, A[at(k, k)].im);
    for (int32_t i = k + 1; i < n; ++i) {
      const double v = ComplexAbs(A[at(i, k)].re, A[at(i, k)].im);
      if (v > best) {
        best = v;
        r = i;
      }
    }
    // The negated comparison also stops on a NaN in best, which a plain best < 1e-11 would let
    // through.
    if (!(best >= 1e-11)) return k + 1;
    const Complex p = ComplexReciprocal(A[at(r, k)].re, A[at(r, k)].im);
    if (r != k) {
      for (int32_t j = 0; j < n; ++j) {
        const Complex t = A[at(r, j)];
        A[at(r, j)] = A[at(k, j)];
        A[at(k, j)] = t;
      }
      const int32_t t = perm[r];
      perm[r] = perm[k];
      perm[k] = t;
    }
    for (int32_t i = 0; i < n; ++i) {
      if (i != k) A[at(i, k)] = Mul(A[at(i, k)], p);
    }
    // This update needs column k already multiplied by p but row k still unscaled, so the row is
    // scaled only afterwards.
    for (int32_t i = 0; i < n; ++i) {
      if (i == k) continue;
      const Complex f = A[at(i, k)];
      for (int32_t j = 0; j < n; ++j) {
        if (j == k) continue;
        const Complex t = Mul(f, A[at(k, j)]);
        A[at(i, j)].re -= t.re;
        A[at(i, j)].im -= t.im;
      }
    }
    for (int32_t j = 0; j < n; ++j) {
      if (j != k) {
        const Complex t = Mul(A[at(k, j)], p);
        A[at(k, j)] = Complex{-t.re, -t.im};
      }
    }
    A[at(k, k)] = p;
  }
  // The row exchanges permuted the right-hand sides: column i of the result
  // belongs in column perm[i].
  for (int32_t i = 0; i < n; ++i) {
    // The row is assembled in work because scattering it within A would overwrite entries not yet
    // read.
    for (int32_t j = 0; j < n; ++j) work[perm[j]] = A[at(i, j)];
    for (int32_t j = 0; j < n; ++j) A[at(i, j)] = work[j];
  }
  return 0;
}

// Complex stands in for Fortran's double complex, so it must remain two adjacent doubles, real
// part first.
extern "C" void zgesvd_(const char* jobu, const char* jobvt, const int* m, const int* n, Complex* a, const int* lda,
                        double* s, Complex* u, const int* ldu, Complex* vt, const int* ldvt, Complex* work,
                        const int* lwork, double* rwork, int* info);

int32_t ComplexThinSvd(Complex* A, int32_t m, int32_t n, double* s, Complex* U, Complex* V) {
  const int k = std::min(m, n);
  if (k <= 0) return 0;
  const int lda = m, ldu = m, ldvt = k;
  std::vector<Complex> vt(static_cast<size_t>(k) * n);
  std::vector<double> rwork(5 * static_cast<size_t>(k));
  int info = 0, lwork = -1;
  Complex size;
  // With lwork = -1 LAPACK only reports the best work size in size.re; A is still intact for the
  // second call.
  zgesvd_("S", "S", &m, &n, A, &lda, s, U, &ldu, vt.data(), &ldvt, &size, &lwork, rwork.data(), &info);
  lwork = std::max(1, static_cast<int>(size.re));
  std::vector<Complex> work(static_cast<size_t>(lwork));
  zgesvd_("S", "S", &m, &n, A, &lda, s, U, &ldu, vt.data(), &ldvt, work.data(), &lwork, rwork.data(), &info);
  for (int j = 0; j < k; ++j)
    for (int i = 0; i < n; ++i) {
      // vt is k x n with leading dimension k, so its element (j, i) becomes V(i, j), conjugated.
      // The copy runs even when info is not 0, so callers must check the return value before using
      // the factors.
      const Complex z = vt[static_cast<size_t>(j) + static_cast<size_t>(i) * k];
      V[static_cast<size_t>(i) + static_cast<size_t>(j) * n] = Complex{z.re, -z.im};
    }
  return info;
}
