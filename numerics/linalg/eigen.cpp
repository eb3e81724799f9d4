#include "numerics/linalg/eigen.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "numerics/linalg/dense.h"
#include "numerics/linalg/factor.h"

namespace {
inline int64_t Row0(int32_t i) { return static_cast<int64_t>(i) * (i + 1) / 2; }
inline double Sign(double a, double b) { return b >= 0.0 ? std::fabs(a) : -std::fabs(a); }
}  // namespace

double SafeHypot(double a, double b) {
  const double fa = std::fabs(a), fb = std::fabs(b);
  if (std::isnan(fa) || std::isnan(fb)) return fa + fb;  // a missing value stays missing
  double p = fa > fb ? fa : fb;
  double q = fa > fb ? fb : fa;
  if (q == 0.0) return p;
  for (;;) {
    const double r = (q / p) * (q / p);
    const double t = 4.0 + r;
    // A NaN (or inf/inf) never reaches 4: stop rather than loop for ever.
    if (t == 4.0 || std::isnan(t)) break;
    const double s = r / t;
    const double u = 1.0 + 2.0 * s;
    p = u * p;
    q = s * q;
  }
  return p;
}

void ComplexDivide(double ar, double ai, double br, double bi, double* cr, double* ci) {
  double s = std::fabs(br) + std::fabs(bi);
  if (s == 0.0) return;
  const double ars = ar / s, ais = ai / s, brs = br / s, bis = bi / s;
  s = brs * brs + bis * bis;
  *cr = (ars * brs + ais * bis) / s;
  *ci = (ais * brs - ars * bis) / s;
}

void ComplexSqrt(double xr, double xi, double* yr, double* yi) {
  double tr = xr, ti = xi;
  double t = std::sqrt(0.5 * (SafeHypot(tr, ti) + std::fabs(tr)));
  double outr = 0.0, outi = 0.0;
  if (tr >= 0.0) outr = t;
  if (ti < 0.0) t = -t;
  if (tr <= 0.0) outi = t;
  if (tr < 0.0) outr = 0.5 * (ti / outi);
  if (tr > 0.0) outi = 0.5 * (ti / outr);
  *yr = outr;
  *yi = outi;
}

// ---------------------------------------------------------------- symmetric
//
// The classical loops (tred2, tql2) step down columns of a row-major array.
// Here the same operations, each on the same operands and every sum taken in
// the same order, walk the packed lower triangle row by row, and the
// transformations are accumulated a panel of columns at a time: the results
// are those of the classical loops bit for bit, at a fraction of the memory
// traffic. Eigenvectors cost the accumulation and the rotations of Z; without
// them only the reduction and the QL arithmetic on d and e remain.

namespace {

constexpr int32_t kReductionRows = 4;  // rows whose products are summed side by side
constexpr int32_t kPanelColumns = 16;  // columns of Z accumulated together

// Rows [0, rows) of the packed lower triangle a in one pass: the update of the
// previous step, a_jk -= uP_j eP_k + eP_j uP_k (k <= j), when uP is given;
// then, when u is given, this step's product p = A u with each p_j summed as
// the classical loop sums it: a_jk u_k for k = 0..j, then a_kj u_k for
// k = j+1, j+2, ... (the later rows' a_kj u_k are added as those rows pass).
void ReductionPass(double* a, int32_t rows, const double* uP, const double* eP, const double* u, double* p) {
  constexpr int32_t R = kReductionRows;
  auto update = [&](double* row, int32_t j) {
    const double uj = uP[j], ej = eP[j];
    for (int32_t k = 0; k <= j; ++k) row[k] -= uj * eP[k] + ej * uP[k];
  };
  int32_t j = 0;
  for (; j + R <= rows; j += R) {
    double* r[R];
    for (int32_t q = 0; q < R; ++q) r[q] = a + Row0(j + q);
    if (uP)
      for (int32_t q = 0; q < R; ++q) update(r[q], j + q);
    if (!u) continue;
    // Columns k < j: the R rows' sums side by side; their terms into p_k in row order.
    double s[R] = {};
    for (int32_t k = 0; k < j; ++k) {
      const double uk = u[k];
      for (int32_t q = 0; q < R; ++q) s[q] += r[q][k] * uk;
    }
    double ur[R];
    for (int32_t q = 0; q < R; ++q) ur[q] = u[j + q];
    for (int32_t k = 0; k < j; ++k) {
      double t = p[k];
      for (int32_t q = 0; q < R; ++q) t += r[q][k] * ur[q];
      p[k] = t;
    }
    // The corner: each row ends its own sum, then adds to the block's earlier p_k.
    for (int32_t q = 0; q < R; ++q) {
      for (int32_t k = j; k <= j + q; ++k) s[q] += r[q][k] * u[k];
      p[j + q] = s[q];
      for (int32_t k = j; k < j + q; ++k) p[k] += r[q][k] * ur[q];
    }
  }
  for (; j < rows; ++j) {
    double* row = a + Row0(j);
    if (uP) update(row, j);
    if (!u) continue;
    double s = 0.0;
    for (int32_t k = 0; k <= j; ++k) s += row[k] * u[k];
    const double uj = u[j];
    for (int32_t k = 0; k < j; ++k) p[k] += row[k] * uj;
    p[j] = s;
  }
}

// Householder reduction of the packed lower triangle a (n) to tridiagonal
// form: e as tred2 gives it, h[i] the step's h (0 for a step skipped); row i
// of a keeps the step's vector u in its first i places and the final diagonal
// at i. p is n of work.
void ReduceToTridiagonal(double* a, int32_t n, double* h, double* e, double* p) {
  const double* uP = nullptr;  // the pending update: u of the previous step, and e[0..i]
  for (int32_t i = n - 1; i > 0; --i) {
    double* ai = a + Row0(i);
    if (uP) {
      const double uj = uP[i], ej = e[i];
      for (int32_t k = 0; k <= i; ++k) ai[k] -= uj * e[k] + ej * uP[k];
    }
    const int32_t l = i - 1;
    double hi = 0.0;
    const double* u = nullptr;
    if (l > 0) {
      double scale = 0.0;
      for (int32_t k = 0; k < i; ++k) scale += std::fabs(ai[k]);
      if (scale == 0.0) {
        e[i] = ai[l];
      } else {
        for (int32_t k = 0; k < i; ++k) {
          ai[k] /= scale;
          hi += ai[k] * ai[k];
        }
        const double f = ai[l];
        const double g = f >= 0.0 ? -std::sqrt(hi) : std::sqrt(hi);
        e[i] = scale * g;
        hi -= f * g;
        ai[l] = f - g;
        u = ai;
      }
    } else {
      e[i] = ai[l];
    }
    // e[0..i-1] still hold the pending eP while the pass reads them.
    ReductionPass(a, i, uP, e, u, p);
    if (u) {
      double f = 0.0;
      for (int32_t j = 0; j < i; ++j) {
        e[j] = p[j] / hi;
        f += e[j] * u[j];
      }
      const double hh = f / (hi + hi);
      for (int32_t j = 0; j < i; ++j) e[j] = e[j] - hh * u[j];
    }
    uP = u;
    h[i] = hi;
  }
  if (n > 0) {
    h[0] = 0.0;
    e[0] = 0.0;
  }
}

// Two doubles side by side: the panel's columns are worked in pairs.
typedef double Pair __attribute__((vector_size(16)));

// Z (column-major) = the product of the reduction's transformations, as the
// classical accumulation builds it: at step i (ascending) each column j < i
// takes g = sum_k u_k Q(k,j) (k = 0..i-1, in order), then Q(k,j) -= g w_k with
// w_k = u_k / h_i; column i starts as the unit vector after step i. Columns
// never meet, so a panel of them is carried through every step at once, row
// by row (panel holds n rows of kPanelColumns / 2 pairs).
void AccumulateTransformations(const double* a, int32_t n, const double* h, double* Z, Pair* panel) {
  constexpr int32_t W = kPanelColumns, P = W / 2;
  for (int32_t j0 = 0; j0 < n; j0 += W) {
    const int32_t width = std::min(W, n - j0);
    std::fill(panel, panel + static_cast<int64_t>(n) * P, Pair{0.0, 0.0});
    for (int32_t i = j0; i < n; ++i) {
      const int32_t active = std::min(width, i - j0);
      if (active > 0 && h[i] != 0.0) {
        const double* u = a + Row0(i);
        const double hi = h[i];
        Pair g[P];
#pragma GCC unroll 8
        for (int32_t c = 0; c < P; ++c) g[c] = Pair{0.0, 0.0};
        for (int32_t k = 0; k < i; ++k) {
          const Pair uk = Pair{u[k], u[k]};
          const Pair* row = panel + static_cast<int64_t>(k) * P;
#pragma GCC unroll 8
          for (int32_t c = 0; c < P; ++c) g[c] += uk * row[c];
        }
        for (int32_t k = 0; k < i; ++k) {
          const double w = u[k] / hi;
          const Pair wk = Pair{w, w};
          Pair* row = panel + static_cast<int64_t>(k) * P;
#pragma GCC unroll 8
          for (int32_t c = 0; c < P; ++c) row[c] -= g[c] * wk;
        }
        // Columns not yet begun were carried along: they start from zeros.
        if (active < width)
          for (int32_t k = 0; k < i; ++k) {
            double* row = reinterpret_cast<double*>(panel + static_cast<int64_t>(k) * P);
            std::fill(row + active, row + W, 0.0);
          }
      }
      if (i < j0 + width) reinterpret_cast<double*>(panel + static_cast<int64_t>(i) * P)[i - j0] = 1.0;
    }
    const double* rows = reinterpret_cast<const double*>(panel);
    for (int32_t c = 0; c < width; ++c) {
      double* col = Z + static_cast<int64_t>(j0 + c) * n;
      for (int32_t k = 0; k < n; ++k) col[k] = rows[static_cast<int64_t>(k) * W + c];
    }
  }
}
}  // namespace

void SymTridiagonalize(const double* S, int32_t n, double* Z, double* d, double* e) {
  if (n <= 0) return;
  std::vector<double> a(S, S + Row0(n));
  std::vector<double> h(static_cast<size_t>(n)), p(static_cast<size_t>(n));
  ReduceToTridiagonal(a.data(), n, h.data(), e, p.data());
  if (Z) {
    std::vector<Pair> panel(static_cast<size_t>(n) * (kPanelColumns / 2));
    AccumulateTransformations(a.data(), n, h.data(), Z, panel.data());
  }
  for (int32_t i = 0; i < n; ++i) d[i] = a[static_cast<size_t>(Row0(i) + i)];
}

int32_t SymTridiagQlEigen(int32_t n, double* Z, double* d, double* e) {
  if (n <= 0) return 0;
  for (int32_t i = 1; i < n; ++i) e[i - 1] = e[i];
  e[n - 1] = 0.0;
  auto z = [&](int32_t r, int32_t c) -> double& { return Z[r + static_cast<int64_t>(c) * n]; };
  for (int32_t l = 0; l < n; ++l) {
    int32_t iter = 0;
    for (;;) {
      int32_t m = l;
      for (; m < n - 1; ++m)
        if (IsNegligibleRelative(e[m], std::fabs(d[m]) + std::fabs(d[m + 1]))) break;
      if (m == l) break;
      if (++iter >= 30 * n) return l + 1;
      const double t = (d[l + 1] - d[l]) / (2.0 * e[l]);
      double r = std::sqrt(t * t + 1.0);
      double g = d[m] - d[l] + e[l] / (t + Sign(r, t));
      double s = 1.0, c = 1.0, p = 0.0;
      bool deflated = false;
      for (int32_t i = m - 1; i >= l; --i) {
        const double f = s * e[i];
        const double b = c * e[i];
        if (f == 0.0 && g == 0.0) {
          // Both zero: the rotation is undefined; split the matrix here.
          d[i + 1] -= p;
          e[m] = 0.0;
          deflated = true;
          break;
        }
        if (std::fabs(f) >= std::fabs(g)) {
          c = g / f;
          r = std::sqrt(c * c + 1.0);
          e[i + 1] = f * r;
          s = 1.0 / r;
          c *= s;
        } else {
          s = f / g;
          r = std::sqrt(s * s + 1.0);
          e[i + 1] = g * r;
          c = 1.0 / r;
          s *= c;
        }
        g = d[i + 1] - p;
        r = (d[i] - g) * s + 2.0 * c * b;
        p = s * r;
        d[i + 1] = g + p;
        g = c * r - b;
        if (Z) {
          double* zi = &z(0, i);
          double* zi1 = &z(0, i + 1);
          for (int32_t k = 0; k < n; ++k) {
            const double fz = zi1[k];
            zi1[k] = s * zi[k] + c * fz;
            zi[k] = c * zi[k] - s * fz;
          }
        }
      }
      if (deflated) continue;
      d[l] -= p;
      e[l] = g;
      e[m] = 0.0;
    }
  }
  // Selection into decreasing order; ties keep their order.
  for (int32_t k = 0; k < n; ++k) {
    int32_t best = k;
    for (int32_t j = k + 1; j < n; ++j)
      if (d[j] > d[best]) best = j;
    if (best != k) {
      std::swap(d[k], d[best]);
      if (Z) std::swap_ranges(&z(0, k), &z(0, k) + n, &z(0, best));
    }
  }
  return 0;
}

// ---------------------------------------------------------------- general

void ComplexHessenbergReduce(int32_t n, double* ar_, double* ai_, double* ortr, double* orti) {
  auto ar = [&](int32_t i, int32_t j) -> double& { return ar_[i + static_cast<int64_t>(j) * n]; };
  auto ai = [&](int32_t i, int32_t j) -> double& { return ai_[i + static_cast<int64_t>(j) * n]; };
  const int32_t igh = n - 1;
  for (int32_t i = 0; i < n; ++i) ortr[i] = orti[i] = 0.0;
  for (int32_t m = 1; m <= igh - 1; ++m) {
    double h = 0.0;
    ortr[m] = 0.0;
    orti[m] = 0.0;
    double scale = 0.0;
    for (int32_t i = m; i <= igh; ++i) scale += std::fabs(ar(i, m - 1)) + std::fabs(ai(i, m - 1));
    if (scale == 0.0) continue;
    for (int32_t i = igh; i >= m; --i) {
      ortr[i] = ar(i, m - 1) / scale;
      orti[i] = ai(i, m - 1) / scale;
      h += ortr[i] * ortr[i] + orti[i] * orti[i];
    }
    double g = std::sqrt(h);
    const double f = SafeHypot(ortr[m], orti[m]);
    if (f == 0.0) {
      ortr[m] = g;
      ar(m, m - 1) = scale;
    } else {
      h += f * g;
      g /= f;
      ortr[m] *= 1.0 + g;
      orti[m] *= 1.0 + g;
    }
    // (I - u u^H / h) A
    for (int32_t j = m; j < n; ++j) {
      double fr = 0.0, fi = 0.0;
      for (int32_t i = igh; i >= m; --i) {
        fr += ortr[i] * ar(i, j) + orti[i] * ai(i, j);
        fi += ortr[i] * ai(i, j) - orti[i] * ar(i, j);
      }
      fr /= h;
      fi /= h;
      for (int32_t i = m; i <= igh; ++i) {
        ar(i, j) += -fr * ortr[i] + fi * orti[i];
        ai(i, j) += -fr * orti[i] - fi * ortr[i];
      }
    }
    // ... (I - u u^H / h)
    for (int32_t i = 0; i <= igh; ++i) {
      double fr = 0.0, fi = 0.0;
      for (int32_t j = igh; j >= m; --j) {
        fr += ortr[j] * ar(i, j) - orti[j] * ai(i, j);
        fi += ortr[j] * ai(i, j) + orti[j] * ar(i, j);
      }
      fr /= h;
      fi /= h;
      for (int32_t j = m; j <= igh; ++j) {
        ar(i, j) += -fr * ortr[j] - fi * orti[j];
        ai(i, j) += fr * orti[j] - fi * ortr[j];
      }
    }
    ortr[m] *= scale;
    orti[m] *= scale;
    ar(m, m - 1) *= -g;
    ai(m, m - 1) *= -g;
  }
}

int32_t ComplexHessenbergQrEigen(int32_t n, double* ortr, double* orti, double* hr_, double* hi_, double* wr,
                                 double* wi, double* zr_, double* zi_) {
  if (n <= 0) return 0;
  auto hr = [&](int32_t i, int32_t j) -> double& { return hr_[i + static_cast<int64_t>(j) * n]; };
  auto hi = [&](int32_t i, int32_t j) -> double& { return hi_[i + static_cast<int64_t>(j) * n]; };
  auto zr = [&](int32_t i, int32_t j) -> double& { return zr_[i + static_cast<int64_t>(j) * n]; };
  auto zi = [&](int32_t i, int32_t j) -> double& { return zi_[i + static_cast<int64_t>(j) * n]; };
  const int32_t low = 0, igh = n - 1;
  for (int32_t j = 0; j < n; ++j) {
    for (int32_t i = 0; i < n; ++i) zr(i, j) = zi(i, j) = 0.0;
    zr(j, j) = 1.0;
  }
  // Accumulate the reflections left by the Hessenberg reduction.
  for (int32_t i = igh - 1; i >= low + 1; --i) {
    if (ortr[i] == 0.0 && orti[i] == 0.0) continue;
    if (hr(i, i - 1) == 0.0 && hi(i, i - 1) == 0.0) continue;
    const double norm = hr(i, i - 1) * ortr[i] + hi(i, i - 1) * orti[i];
    for (int32_t k = i + 1; k <= igh; ++k) {
      ortr[k] = hr(k, i - 1);
      orti[k] = hi(k, i - 1);
    }
    for (int32_t j = i; j <= igh; ++j) {
      double sr = 0.0, si = 0.0;
      for (int32_t k = i; k <= igh; ++k) {
        sr += ortr[k] * zr(k, j) + orti[k] * zi(k, j);
        si += ortr[k] * zi(k, j) - orti[k] * zr(k, j);
      }
      sr /= norm;
      si /= norm;
      for (int32_t k = i; k <= igh; ++k) {
        zr(k, j) += sr * ortr[k] - si * orti[k];
        zi(k, j) += sr * orti[k] + si * ortr[k];
      }
    }
  }
  // Make the subdiagonal real.
  for (int32_t i = low + 1; i <= igh; ++i) {
    const int32_t ll = std::min(i + 1, igh);
    if (hi(i, i - 1) == 0.0) continue;
    const double norm = SafeHypot(hr(i, i - 1), hi(i, i - 1));
    const double yr = hr(i, i - 1) / norm, yi = hi(i, i - 1) / norm;
    hr(i, i - 1) = norm;
    hi(i, i - 1) = 0.0;
    for (int32_t j = i; j < n; ++j) {
      const double si = yr * hi(i, j) - yi * hr(i, j);
      hr(i, j) = yr * hr(i, j) + yi * hi(i, j);
      hi(i, j) = si;
    }
    for (int32_t j = 0; j <= ll; ++j) {
      const double si = yr * hi(j, i) + yi * hr(j, i);
      hr(j, i) = yr * hr(j, i) - yi * hi(j, i);
      hi(j, i) = si;
    }
    for (int32_t j = low; j <= igh; ++j) {
      const double si = yr * zi(j, i) + yi * zr(j, i);
      zr(j, i) = yr * zr(j, i) - yi * zi(j, i);
      zi(j, i) = si;
    }
  }

  double tr = 0.0, ti = 0.0;
  for (int32_t en = igh; en >= low;) {
    int32_t its = 0;
    const int32_t enm1 = en - 1;
    for (;;) {
      int32_t l = en;
      for (; l > low; --l) {
        const double tst1 = std::fabs(hr(l - 1, l - 1)) + std::fabs(hi(l - 1, l - 1)) + std::fabs(hr(l, l)) +
                            std::fabs(hi(l, l));
        // Deflate only where the subdiagonal is below rounding: a looser test
        // moves the eigenvalues of a non-normal matrix by as much.
        if (tst1 + std::fabs(hr(l, l - 1)) == tst1) break;
      }
      if (l == en) break;  // a root found
      if (its == 30 * n) return en + 1;
      double sr, si;
      if (its == 10 || its == 20) {
        // Exceptional shift; the second term does not exist for a 2 x 2 block.
        sr = std::fabs(hr(en, enm1)) + (en >= 2 ? std::fabs(hr(enm1, en - 2)) : 0.0);
        si = 0.0;
      } else {
        sr = hr(en, en);
        si = hi(en, en);
        double xr = hr(enm1, en) * hr(en, enm1);
        double xi = hi(enm1, en) * hr(en, enm1);
        if (xr != 0.0 || xi != 0.0) {
          const double yr = (hr(enm1, enm1) - sr) / 2.0;
          const double yi = (hi(enm1, enm1) - si) / 2.0;
          double zzr, zzi;
          ComplexSqrt(yr * yr - yi * yi + xr, 2.0 * yr * yi + xi, &zzr, &zzi);
          if (yr * zzr + yi * zzi < 0.0) {
            zzr = -zzr;
            zzi = -zzi;
          }
          ComplexDivide(xr, xi, yr + zzr, yi + zzi, &xr, &xi);
          sr -= xr;
          si -= xi;
        }
      }
      for (int32_t i = low; i <= en; ++i) {
        hr(i, i) -= sr;
        hi(i, i) -= si;
      }
      tr += sr;
      ti += si;
      ++its;
      // Reduce to triangle (rows).
      const int32_t lp1 = l + 1;
      for (int32_t i = lp1; i <= en; ++i) {
        const double s = hr(i, i - 1);
        hr(i, i - 1) = 0.0;
        const double norm = SafeHypot(SafeHypot(hr(i - 1, i - 1), hi(i - 1, i - 1)), s);
        const double xr = hr(i - 1, i - 1) / norm;
        const double xi = hi(i - 1, i - 1) / norm;
        wr[i - 1] = xr;
        wi[i - 1] = xi;
        hr(i - 1, i - 1) = norm;
        hi(i - 1, i - 1) = 0.0;
        hi(i, i - 1) = s / norm;
        for (int32_t j = i; j < n; ++j) {
          const double yr = hr(i - 1, j), yi = hi(i - 1, j);
          const double zzr = hr(i, j), zzi = hi(i, j);
          hr(i - 1, j) = xr * yr + xi * yi + hi(i, i - 1) * zzr;
          hi(i - 1, j) = xr * yi - xi * yr + hi(i, i - 1) * zzi;
          hr(i, j) = xr * zzr - xi * zzi - hi(i, i - 1) * yr;
          hi(i, j) = xr * zzi + xi * zzr - hi(i, i - 1) * yi;
        }
      }
      si = hi(en, en);
      if (si != 0.0) {
        const double norm = SafeHypot(hr(en, en), si);
        sr = hr(en, en) / norm;
        si = si / norm;
        hr(en, en) = norm;
        hi(en, en) = 0.0;
        for (int32_t j = en + 1; j < n; ++j) {
          const double yr = hr(en, j), yi = hi(en, j);
          hr(en, j) = sr * yr + si * yi;
          hi(en, j) = sr * yi - si * yr;
        }
      }
      // Inverse operation (columns).
      for (int32_t j = lp1; j <= en; ++j) {
        const double xr = wr[j - 1], xi = wi[j - 1];
        for (int32_t i = 0; i <= j; ++i) {
          const double yr = hr(i, j - 1);
          double yi = 0.0;
          const double zzr = hr(i, j), zzi = hi(i, j);
          if (i != j) {
            yi = hi(i, j - 1);
            hi(i, j - 1) = xr * yi + xi * yr + hi(j, j - 1) * zzi;
          }
          hr(i, j - 1) = xr * yr - xi * yi + hi(j, j - 1) * zzr;
          hr(i, j) = xr * zzr + xi * zzi - hi(j, j - 1) * yr;
          hi(i, j) = xr * zzi - xi * zzr - hi(j, j - 1) * yi;
        }
        for (int32_t i = low; i <= igh; ++i) {
          const double yr = zr(i, j - 1), yi = zi(i, j - 1);
          const double zzr = zr(i, j), zzi = zi(i, j);
          zr(i, j - 1) = xr * yr - xi * yi + hi(j, j - 1) * zzr;
          zi(i, j - 1) = xr * yi + xi * yr + hi(j, j - 1) * zzi;
          zr(i, j) = xr * zzr + xi * zzi - hi(j, j - 1) * yr;
          zi(i, j) = xr * zzi - xi * zzr - hi(j, j - 1) * yi;
        }
      }
      if (si != 0.0) {
        for (int32_t i = 0; i <= en; ++i) {
          const double yr = hr(i, en), yi = hi(i, en);
          hr(i, en) = sr * yr - si * yi;
          hi(i, en) = sr * yi + si * yr;
        }
        for (int32_t i = low; i <= igh; ++i) {
          const double yr = zr(i, en), yi = zi(i, en);
          zr(i, en) = sr * yr - si * yi;
          zi(i, en) = sr * yi + si * yr;
        }
      }
    }
    hr(en, en) += tr;
    wr[en] = hr(en, en);
    hi(en, en) += ti;
    wi[en] = hi(en, en);
    en = enm1;
  }

  // Back substitution for the vectors of the triangular form.
  double norm = 0.0;
  for (int32_t j = 0; j < n; ++j)
    for (int32_t i = 0; i < n; ++i) norm += std::fabs(hr(i, j)) + std::fabs(hi(i, j));
  if (n == 1 || norm == 0.0) return 0;
  for (int32_t en = n - 1; en >= 1; --en) {
    const double xr = wr[en], xi = wi[en];
    hr(en, en) = 1.0;
    hi(en, en) = 0.0;
    for (int32_t i = en - 1; i >= 0; --i) {
      double zzr = 0.0, zzi = 0.0;
      for (int32_t j = i + 1; j <= en; ++j) {
        zzr += hr(i, j) * hr(j, en) - hi(i, j) * hi(j, en);
        zzi += hr(i, j) * hi(j, en) + hi(i, j) * hr(j, en);
      }
      double yr = xr - wr[i], yi = xi - wi[i];
      if (yr == 0.0 && yi == 0.0) yr = norm / 2.0;
      ComplexDivide(zzr, zzi, yr, yi, &hr(i, en), &hi(i, en));
    }
  }
  // Multiply by the transformation matrix.
  for (int32_t j = n - 1; j >= low + 1; --j) {
    const int32_t m = std::min(j, igh);
    for (int32_t i = low; i <= igh; ++i) {
      double zzr = 0.0, zzi = 0.0;
      for (int32_t k = low; k <= m; ++k) {
        zzr += zr(i, k) * hr(k, j) - zi(i, k) * hi(k, j);
        zzi += zr(i, k) * hi(k, j) + zi(i, k) * hr(k, j);
      }
      zr(i, j) = zzr;
      zi(i, j) = zzi;
    }
  }
  return 0;
}
