#include "numerics/signal/poly.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/base/errors.h"
#include "core/base/mem.h"
#include "core/base/missing.h"
#include "numerics/signal/complexmath.h"
#include "numerics/linalg/dense.h"
#include "numerics/linalg/eigen.h"
#include "numerics/linalg/factor.h"

extern "C" {
void dgeqr2_(const int* m, const int* n, double* a, const int* lda, double* tau, double* work, int* info);
void dorg2r_(const int* m, const int* n, const int* k, double* a, const int* lda, const double* tau, double* work,
             int* info);
void dgeev_(const char* jobvl, const char* jobvr, const int* n, double* a, const int* lda, double* wr, double* wi,
            double* vl, const int* ldvl, double* vr, const int* ldvr, double* work, const int* lwork, int* info,
            size_t jobvl_length, size_t jobvr_length);
}

namespace {

bool g_alternative_method = false;

inline Complex Mul(Complex a, Complex b) { return ComplexMultiply(a.re, a.im, b.re, b.im); }
inline Complex Div(Complex a, Complex b) { return ComplexDivide(a.re, a.im, b.re, b.im); }
inline Complex Add(Complex a, Complex b) { return Complex{a.re + b.re, a.im + b.im}; }
inline Complex Sub(Complex a, Complex b) { return Complex{a.re - b.re, a.im - b.im}; }
inline double Abs(Complex a) { return ComplexAbs(a.re, a.im); }

// The result record: reuse's array, or a fresh one from the current temporary level.
DensePolynomial ResultPolynomial(DensePolynomial* reuse, int32_t degree) {
  DensePolynomial out;
  out.degree = degree;
  if (reuse) {
    reuse->degree = degree;
    out.coefficients = reuse->coefficients;
  } else {
    out.coefficients = static_cast<double*>(MemAllocTemp(int64_t(degree) + 1, sizeof(double)));
  }
  return out;
}

inline double CoefficientOr0(const double* c, int32_t n, int32_t i) { return i <= n ? c[i] : 0.0; }

// Coefficients are computed apart and copied last, so reuse may be an operand.
DensePolynomial Finish(const std::vector<double>& values, DensePolynomial* reuse) {
  DensePolynomial out = ResultPolynomial(reuse, static_cast<int32_t>(values.size()) - 1);
  std::copy(values.begin(), values.end(), out.coefficients);
  return out;
}

DensePolynomial AddScaled(const double* a, int32_t na, const double* b, int32_t nb, double sign,
                          DensePolynomial* reuse) {
  const int32_t degree = std::max({na, nb, int32_t{0}});
  std::vector<double> c(degree + 1);
  for (int32_t i = 0; i <= degree; ++i) c[i] = CoefficientOr0(a, na, i) + sign * CoefficientOr0(b, nb, i);
  return Finish(c, reuse);
}

}  // namespace

DensePolynomial PolyAdd(const double* a, int32_t na, const double* b, int32_t nb, DensePolynomial* reuse) {
  return AddScaled(a, na, b, nb, 1.0, reuse);
}

DensePolynomial PolySubtract(const double* a, int32_t na, const double* b, int32_t nb, DensePolynomial* reuse) {
  return AddScaled(a, na, b, nb, -1.0, reuse);
}

DensePolynomial PolyMultiply(const double* a, int32_t na, const double* b, int32_t nb, DensePolynomial* reuse) {
  na = std::max(na, int32_t{0});
  nb = std::max(nb, int32_t{0});
  std::vector<double> c(static_cast<size_t>(na) + nb + 1, 0.0);
  for (int32_t i = 0; i <= na; ++i)
    for (int32_t j = 0; j <= nb; ++j) c[i + j] += a[i] * b[j];
  return Finish(c, reuse);
}

DensePolynomial PolySeriesDivide(const double* a, int32_t na, const double* b, int32_t nb, DensePolynomial* reuse,
                                 int32_t k) {
  if (k <= 0) k = std::max(nb - na, int32_t{0});
  std::vector<double> q(k + 1);
  if (nb < 0 || b[0] == 0.0) {
    std::fill(q.begin(), q.end(), MissingValue);
    return Finish(q, reuse);
  }
  for (int32_t i = 0; i <= k; ++i) {
    double s = i <= na ? a[i] : 0.0;
    for (int32_t j = i - 1; j >= std::max(0, i - nb); --j) s -= q[j] * b[i - j];
    q[i] = s / b[0];
  }
  return Finish(q, reuse);
}

double PolyValue(const double* c, int32_t n, double x) {
  if (n < 0) return 0.0;
  double v = c[n];
  for (int32_t i = n - 1; i >= 0; --i) v = v * x + c[i];
  return v;
}

bool LaguerreRoot(const Complex* p, int32_t m, Complex* x) {
  if (m <= 0) return true;
  if (m == 1) {
    *x = ComplexDivide(-p[0].re, -p[0].im, p[1].re, p[1].im);
    return true;
  }
  if (p[0].re == 0.0 && p[0].im == 0.0) {
    *x = Complex{0.0, 0.0};
    return true;
  }
  // Steps are cut back until they land inside this bound on the roots' moduli.
  const double lead = Abs(p[m]);
  double bound = 0.0;
  for (int32_t i = 0; i < m; ++i) bound = std::fmax(bound, Abs(p[i]) / lead);
  bound += 1.0;
  Complex cur = *x;
  for (int32_t iter = 0; iter < 100; ++iter) {
    Complex b = p[m], d{0.0, 0.0}, f{0.0, 0.0};
    double err = Abs(b);
    const double abx = Abs(cur);
    for (int32_t j = m - 1; j >= 0; --j) {
      f = Add(Mul(f, cur), d);
      d = Add(Mul(d, cur), b);
      b = Add(Mul(b, cur), p[j]);
      err = Abs(b) + err * abx;
    }
    if (Abs(b) <= 1e-12 * err) {
      *x = cur;
      return true;
    }
    // f holds half the second derivative; H = G^2 - f/b (not 2f/b) is kept:
    // it converges as well on the polynomials this serves.
    const Complex G = Div(d, b);
    const Complex G2 = Mul(G, G);
    const Complex H = Sub(G2, Div(f, b));
    const Complex inner = Sub(Complex{m * H.re, m * H.im}, G2);
    const Complex s = ComplexSquareRoot((m - 1) * inner.re, (m - 1) * inner.im);
    const Complex gp = Add(G, s), gm = Sub(G, s);
    const Complex g = Abs(gp) >= Abs(gm) ? gp : gm;
    const Complex step =
        (g.re == 0.0 && g.im == 0.0) ? Complex{1.0 / m, 0.0} : ComplexDivide(double(m), 0.0, g.re, g.im);
    double t = 1.0;
    Complex next = Sub(cur, step);
    // t reaching 0 ends the halving even when the bound is not a number.
    while (!(Abs(next) < bound) && t > 0.0) {
      t /= 2.0;
      next = Sub(cur, Complex{t * step.re, t * step.im});
    }
    if (next.re == cur.re && next.im == cur.im) {
      *x = cur;
      return true;
    }
    cur = next;
  }
  *x = cur;
  return false;
}

namespace {

// Inserts x before the first stored root of strictly smaller modulus.
void InsertByModulus(Complex* out, int32_t found, Complex x) {
  const double mod = Abs(x);
  int32_t at = found;
  for (int32_t i = 0; i < found; ++i)
    if (Abs(out[i]) < mod) {
      at = i;
      break;
    }
  for (int32_t i = found; i > at; --i) out[i] = out[i - 1];
  out[at] = x;
}

// Synthetic division of p (degree r) by (z - x); the remainder is dropped.
void Deflate(Complex* p, int32_t r, Complex x) {
  Complex b = p[r];
  for (int32_t j = r - 1; j >= 0; --j) {
    const Complex t = p[j];
    p[j] = b;
    b = Add(t, Mul(b, x));
  }
}

}  // namespace

void PolyComplexRoots(const double* c, int32_t n, Complex* out) {
  if (n <= 0) return;
  for (int32_t i = 0; i <= n; ++i)
    if (!IsValidValue(c[i])) {
      for (int32_t j = 0; j < n; ++j) out[j] = Complex{MissingValue, MissingValue};
      return;
    }
  std::vector<Complex> p(n + 1);
  for (int32_t i = 0; i <= n; ++i) p[i] = Complex{c[i], 0.0};
  int32_t found = 0;
  for (int32_t r = n; r > 0;) {
    Complex x{0.0, 0.0};
    if (!LaguerreRoot(p.data(), r, &x)) ReportWarning(1531, n);
    if (IsNegligibleRelative(x.im, Abs(x))) x.im = 0.0;
    InsertByModulus(out, found++, x);
    Deflate(p.data(), r--, x);
    if (x.im == 0.0 || r == 0) continue;
    // The coefficients are real, so the conjugate is the next root; removing
    // both keeps the work polynomial real, and later real roots come out real
    // instead of carrying the imaginary noise of a complex deflation.
    const Complex xc{x.re, -x.im};
    InsertByModulus(out, found++, xc);
    Deflate(p.data(), r--, xc);
    for (int32_t j = 0; j <= r; ++j) p[j].im = 0.0;
  }
}

int32_t PolyRealRoots(const double* c, int32_t n, double* out) {
  if (n <= 0) return 0;
  std::vector<Complex> roots(n);
  PolyComplexRoots(c, n, roots.data());
  int32_t count = 0;
  for (const Complex& z : roots)
    if (z.im == 0.0) out[count++] = z.re;
  return count;
}

bool PolyCompanionRoots(const double* c, int32_t n, Complex* out) {
  if (n <= 0) return true;
  for (int32_t i = 0; i <= n; ++i)
    if (!IsValidValue(c[i])) return false;
  if (c[n] == 0.0) return false;
  // Column-major companion of the monic polynomial: the first row holds
  // -c_(n-1)/c_n .. -c_0/c_n, the subdiagonal ones.
  const size_t nn = static_cast<size_t>(n);
  std::vector<double> a(nn * nn, 0.0), wr(nn), wi(nn), work(4 * nn + 4);
  for (int32_t j = 0; j < n; ++j) a[static_cast<size_t>(j) * nn] = -c[n - 1 - j] / c[n];
  for (int32_t i = 1; i < n; ++i) a[static_cast<size_t>(i - 1) * nn + static_cast<size_t>(i)] = 1.0;
  const int dim = n, one = 1, lwork = static_cast<int>(work.size());
  int info = 0;
  double none = 0.0;
  dgeev_("N", "N", &dim, a.data(), &dim, wr.data(), wi.data(), &none, &one, &none, &one, work.data(), &lwork, &info,
         1, 1);
  if (info != 0) return false;
  for (int32_t i = 0; i < n; ++i) InsertByModulus(out, i, Complex{wr[static_cast<size_t>(i)], wi[static_cast<size_t>(i)]});
  return true;
}

// ---------------------------------------------------------------- Lyapunov

void SetAlternativeMethod(bool on) { g_alternative_method = on; }
bool AlternativeMethodOn() { return g_alternative_method; }

namespace {

// The p x p linear system of the packed lower triangle, by LU.
int32_t SolveDiscreteLyapunovDirect(const double* A, const double* Q, double* S, int32_t n) {
  const int32_t p = static_cast<int32_t>(PackedSize(n));
  std::vector<double> M(static_cast<size_t>(p) * p, 0.0), scale(p), work(p);
  std::vector<int32_t> perm(p);
  auto a = [&](int32_t i, int32_t j) { return A[i + static_cast<int64_t>(j) * n]; };
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j <= i; ++j) {
      const int64_t row = PackedIndex(i, j);
      double* m_row = M.data() + row;  // element (row, col) at row + col * p
      m_row[row * p] += 1.0;
      for (int32_t k = 0; k < n; ++k) {
        const double aik = a(i, k);
        if (aik == 0.0) continue;
        for (int32_t l = 0; l < n; ++l) m_row[PackedIndex(k, l) * p] -= aik * a(j, l);
      }
    }
  VecCopy(Q, S, p);
  int32_t parity;
  if (!LuDecompose(M.data(), p, perm.data(), scale.data(), &parity)) return 0;
  LuSolve(M.data(), S, p, perm.data(), work.data(), false);
  return 1;
}

// Whether S solves S = A S A' + Q to rounding: the eigen method loses all
// accuracy when A is defective (or nearly), whose eigenvectors are (nearly)
// parallel.
bool SolvesLyapunov(const double* A, const double* Q, const double* S, int32_t n) {
  const size_t nn = static_cast<size_t>(n) * n;
  std::vector<double> full(nn), as(nn), asa(nn);
  PackedToFullSymmetric(S, full.data(), n);
  DenseMatMul(A, full.data(), as.data(), n, n, n);
  DenseMatMulTransB(as.data(), A, asa.data(), n, n, n);
  double norm_a = 0, max_s = 0, max_q = 0, max_r = 0;
  for (size_t k = 0; k < nn; ++k) norm_a += A[k] * A[k];
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j <= i; ++j) {
      const int64_t at = PackedIndex(i, j);
      max_s = std::max(max_s, std::fabs(S[at]));
      max_q = std::max(max_q, std::fabs(Q[at]));
      max_r = std::max(max_r, std::fabs(S[at] - asa[i + static_cast<size_t>(j) * n] - Q[at]));
    }
  return max_r <= 1e-11 * (max_q + (1 + norm_a) * max_s);
}

}  // namespace

int32_t SolveDiscreteLyapunov(const double* A, const double* Q, double* S, int32_t n) {
  if (n <= 0) return 1;
  if (g_alternative_method) return SolveDiscreteLyapunovEigen(A, Q, S, n);
  return SolveDiscreteLyapunovDirect(A, Q, S, n);
}

int32_t SolveDiscreteLyapunovEigen(const double* A, const double* Q, double* S, int32_t n) {
  if (n <= 0) return 1;
  const size_t nn = static_cast<size_t>(n) * n;
  const int32_t p = static_cast<int32_t>(PackedSize(n));
  std::vector<double> ar(A, A + nn), ai(nn, 0.0), ortr(n), orti(n), wr(n), wi(n), zr(nn), zi(nn);
  ComplexHessenbergReduce(n, ar.data(), ai.data(), ortr.data(), orti.data());
  if (ComplexHessenbergQrEigen(n, ortr.data(), orti.data(), ar.data(), ai.data(), wr.data(), wi.data(), zr.data(),
                               zi.data()) != 0)
    return SolveDiscreteLyapunovDirect(A, Q, S, n);
  // V (column j the eigenvector of lambda_j); x_i = column i of V^-H and
  // y_i = conj(row i of V), both stored column after column.
  std::vector<Complex> vh(nn), x(nn), y(nn), work(n), m(p), w(p), tmp(n), h(p);
  std::vector<int32_t> perm(n);
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j) {
      const size_t at = i + static_cast<size_t>(j) * n;  // V(i, j)
      vh[static_cast<size_t>(j) * n + i] = Complex{zr[at], -zi[at]};  // V^H(j, i), row-major
      y[static_cast<size_t>(i) * n + j] = Complex{zr[at], -zi[at]};
    }
  // No basis of eigenvectors: A is defective.
  if (ComplexMatrixInvert(vh.data(), n, perm.data(), work.data()) != 0) return SolveDiscreteLyapunovDirect(A, Q, S, n);
  for (int32_t i = 0; i < n; ++i)
    for (int32_t k = 0; k < n; ++k) x[static_cast<size_t>(i) * n + k] = vh[static_cast<size_t>(k) * n + i];
  for (int32_t i = 0; i < p; ++i) h[i] = Complex{Q[i], 0.0};
  // m(i, j) = x_j^H Q x_i = conj(M_ij) with M = V^-1 Q V^-H.
  HermitianPackedQuadForms(h.data(), x.data(), m.data(), tmp.data(), n, n);
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j <= i; ++j) {
      const Complex mij{m[PackedIndex(i, j)].re, -m[PackedIndex(i, j)].im};
      const Complex lam_conj = ComplexMultiplyConj(wr[i], wi[i], wr[j], wi[j]);
      w[PackedIndex(i, j)] = Div(mij, Complex{1.0 - lam_conj.re, -lam_conj.im});
    }
  // out(i, j) = y_j^H W y_i = S_ji; S is real, so its real part is S_ij.
  HermitianPackedQuadForms(w.data(), y.data(), m.data(), tmp.data(), n, n);
  for (int32_t i = 0; i < p; ++i) S[i] = m[i].re;
  if (!SolvesLyapunov(A, Q, S, n)) return SolveDiscreteLyapunovDirect(A, Q, S, n);
  return 1;
}

// ---------------------------------------------------------------- QR and Gram-Schmidt

void QrDecomposeSquare(const double* A, int32_t n, double* Q, double* R, double* tau, double* work) {
  if (n <= 0) return;
  const size_t nn = static_cast<size_t>(n) * n;
  std::copy(A, A + nn, R);
  int info = 0;
  const int m = n;
  dgeqr2_(&m, &m, R, &m, tau, work, &info);
  std::copy(R, R + nn, Q);
  dorg2r_(&m, &m, &m, Q, &m, tau, work, &info);
  for (int32_t j = 0; j < n; ++j)
    for (int32_t i = j + 1; i < n; ++i) R[i + static_cast<size_t>(j) * n] = 0.0;
}

void GramSchmidtColumns(double* X, int32_t n, int32_t k, double* work) {
  for (int32_t i = 0; i < k; ++i) {
    double* xi = X + static_cast<int64_t>(i) * n;
    VecCopy(xi, work, n);
    for (int32_t j = 0; j < i; ++j) {
      const double* xj = X + static_cast<int64_t>(j) * n;
      VecAxpy(xi, xj, n, -VecDot(work, xj, n));
    }
    const double norm = std::sqrt(VecDot(xi, xi, n));
    if (norm != 0.0) VecScale(xi, n, 1.0 / norm);
  }
}
