/*
 * Computes minus the log-likelihood of conditional-variance models for one or several series,
 * together with its derivatives per entry. GarchSetData stores the series and its covariance S,
 * GarchModelInit lays out the coefficient vector and sizes the buffers from n and T, and
 * GarchMinusLogLik then copies in a trial vector, fills the presample and picks a recursion. Each
 * recursion walks t upwards: variance from earlier entries, residual, log density, then the values
 * that later entries read. Everything is kept in the GarchModel, so one model serves one
 * evaluation at a time, and the general analytic derivatives read the arrays the evaluation before
 * them left.
 */
#include "timeseries/garch/garchlik.h"

#include <algorithm>
#include <cmath>

#include "core/base/missing.h"
#include "numerics/linalg/dense.h"
#include "numerics/linalg/factor.h"
#include "numerics/special/distributions.h"
#include "numerics/special/special.h"

namespace {

constexpr double kHalfLogTwoPi = 0.9189385332046728;

// With one series GarchModelInit turns these kinds into kGarchStandard, so after it they occur
// only with two or more series.
bool DiagonalFamily(const GarchModel& m) {
  return m.mv == kGarchDiagonal || m.mv == kGarchCc || m.mv == kGarchDcc || m.mv == kGarchAdc;
}

// Coefficients of the asymmetry terms per lag: the VARMA form of the diagonal
// family reads one per series, as its simple form does.
int32_t AsymmetryPerLag(const GarchModel& m) { return DiagonalFamily(m) ? m.n : m.perLag; }

// The variance elements the integrated restriction works on: every packed
// element, or every series of the diagonal family.
int32_t IntegratedElements(const GarchModel& m) { return DiagonalFamily(m) ? m.n : m.m; }

// Picks the coefficient of element e at the last ARCH lag, or at the last GARCH lag when Q is 0.
// With one series, a constant mean and P = Q = 1, posA is 2 and posB is 3, so position 2 is the
// dependent one.
int32_t ConstrainedPosition(const GarchModel& m, int32_t e) {
  return m.Q > 0 ? m.posA + (m.Q - 1) * m.perLag + e : m.posB + (m.P - 1) * m.perLag + e;
}

// The last ARCH (or GARCH) coefficient of each element is 1 minus the others.
void Integrate(GarchModel& m) {
  // Without any lag there is no coefficient to solve for, and the position computed for it would
  // lie outside the lag blocks.
  if (m.integ == kIntegNone || m.P + m.Q == 0) return;
  for (int32_t e = 0; e < IntegratedElements(m); ++e) {
    const int32_t c = ConstrainedPosition(m, e);
    // With ARCH terms 0.1 and c, and a GARCH term of 0.8, the sum skips c and gives 0.9, so c
    // becomes 0.1.
    double sum = 0;
    for (int32_t h = 0; h < m.Q; ++h)
      if (m.posA + h * m.perLag + e != c) sum += m.coef[m.posA + h * m.perLag + e];
    for (int32_t h = 0; h < m.P; ++h)
      if (m.posB + h * m.perLag + e != c) sum += m.coef[m.posB + h * m.perLag + e];
    // Only the model's copy changes. Whatever the trial vector held at this position is ignored,
    // so moving it does not move the likelihood.
    m.coef[c] = 1 - sum;
  }
}

// Fills the rows before entry 0 that the recursions read as lags. They hold the sample covariance
// instead of a coefficient, which is why the derivative recursions can start from zeros. E-GARCH
// keeps logs of variances in H, so its presample is a log too.
void Presample(GarchModel& m) {
  const int32_t k = m.m;
  for (int32_t h = 0; h < m.P; ++h)
    for (int32_t e = 0; e < k; ++e) m.H[h * k + e] = m.egarch ? std::log(m.S[0]) : m.S[e];
  for (int32_t h = 0; h < m.Q; ++h) {
    for (int32_t e = 0; e < k; ++e) {
      m.X[h * k + e] = m.S[e];
      // Half the variance is what the product of negative residuals averages for a symmetric
      // distribution, since the other half comes from the positive side.
      if (m.asymmetric) m.N[h * k + e] = 0.5 * m.S[e];
    }
    if (m.egarch) {
      // The mean of |z| and of z for a standard normal z, so the presample terms are neutral.
      m.absZ[h] = std::sqrt(2 / M_PI);
      m.z[h] = 0;
    }
  }
}

// Row t of H behind its P presample rows, so t may go down to -P. Xat and Nat do the same with Q
// rows in front.
double* Hat(GarchModel& m, int32_t t) { return &m.H[static_cast<size_t>(m.P + t) * m.m]; }
const double* Xat(const GarchModel& m, int32_t t) { return &m.X[static_cast<size_t>(m.Q + t) * m.m]; }
const double* Nat(const GarchModel& m, int32_t t) { return &m.N[static_cast<size_t>(m.Q + t) * m.m]; }

// The variance of the first series at entry t (its presample value before).
double FirstVariance(GarchModel& m, int32_t t) {
  // A variance in the mean equation may reach further back than the P presample rows. S[0]
  // continues the presample there instead of reading in front of the buffer.
  if (t < -m.P) return m.S[0];
  const double h = Hat(m, t)[0];
  return m.egarch ? std::exp(h) : h;
}

// Computes u_t from the mean equation and keeps it in U, where moving-average terms of later
// entries find it. H_t has to be stored before the call, because a variance regressor with lag 0
// reads the variance of this same entry.
const double* Residuals(GarchModel& m, int32_t t) {
  double* u = &m.U[static_cast<size_t>(t) * m.n];
  if (m.regressors.empty()) {
    // A constant mean uses one coefficient per series, the first n of the vector; without mean
    // terms the residual is the observation itself.
    for (int32_t j = 0; j < m.n; ++j) u[j] = m.y[static_cast<size_t>(t) * m.n + j] - (m.nMean > 0 ? m.coef[j] : 0.0);
  } else {
    for (int32_t j = 0; j < m.n; ++j) u[j] = m.y[static_cast<size_t>(t) * m.n + j];
    const int32_t r = static_cast<int32_t>(m.regressors.size());
    // Each regressor has one coefficient and belongs to one series, and several may subtract from
    // the same one. The moving-average and variance kinds read the first series whatever series
    // they act on.
    for (int32_t i = 0; i < r; ++i) {
      const GarchModel::MeanRegressor& g = m.regressors[i];
      double x;
      if (g.kind == GarchModel::kRegMvgAvge)  // residuals before the range are 0
        x = t - g.lag >= 0 ? m.U[static_cast<size_t>(t - g.lag) * m.n] : 0.0;
      else if (g.kind == GarchModel::kRegVariance)
        x = FirstVariance(m, t - g.lag);
      else
        x = m.xr[static_cast<size_t>(t) * r + i];
      u[g.series] -= m.coef[i] * x;
    }
  }
  if (!m.uOut.empty()) std::copy(u, u + m.n, &m.uOut[static_cast<size_t>(t) * m.n]);
  return u;
}

// H is written out as passed, so a caller that works in logs has to hand over the variance itself.
void StoreOutputs(GarchModel& m, const double* H, int32_t t) {
  if (!m.hOut.empty()) std::copy(H, H + m.m, &m.hOut[static_cast<size_t>(t) * m.m]);
}

// Keeps the products of the residuals for the lags of later entries. With u = (-1, 2), X holds 1
// at (0,0), -2 at (1,0) and 4 at (1,1), while N holds 1 at (0,0) and zeros elsewhere, because both
// residuals must be negative to count.
void StoreProducts(GarchModel& m, const double* u, int32_t t) {
  double* X = &m.X[static_cast<size_t>(m.Q + t) * m.m];
  for (int32_t i = 0; i < m.n; ++i)
    for (int32_t j = 0; j <= i; ++j) X[PackedIndex(i, j)] = u[i] * u[j];
  if (!m.asymmetric) return;
  double* N = &m.N[static_cast<size_t>(m.Q + t) * m.m];
  for (int32_t i = 0; i < m.n; ++i)
    for (int32_t j = 0; j <= i; ++j) N[PackedIndex(i, j)] = u[i] < 0 && u[j] < 0 ? u[i] * u[j] : 0.0;
}

// sum over r of G_r[e] x_(r,t) for element e of the constants.
double VarianceRegressors(const GarchModel& m, int32_t t, int32_t e) {
  // The coefficients of one regressor lie together, k0 of them, so regressor r starts r * k0 after
  // posG. Without regressors the sum is 0.
  double s = 0;
  for (int32_t r = 0; r < m.nVarReg; ++r)
    s += m.coef[m.posG + r * m.k0 + e] * m.xv[static_cast<size_t>(t) * m.nVarReg + r];
  return s;
}

// The shape parameter is either estimated, as the last coefficient, or held at its fixed value.
double Shape(const GarchModel& m) { return m.nShape > 0 ? m.coef[m.posShape] : m.fixedShape; }

// Adds l to the sum; false when it is missing.
// Entries left out of the sum (CON) are missing in lt, so no derivative
// counts them.
bool Accumulate(double l, int32_t t, bool use, double* lt, double* sum) {
  // An entry that is left out must still have a valid density: use only decides whether it counts,
  // and an invalid l stops the caller either way.
  if (lt != nullptr) lt[t] = use ? l : MissingValue;
  if (!IsValidValue(l)) return false;
  if (use) *sum += l;
  return true;
}

// Runs one scalar recursion per packed element, with no term linking two elements; the
// exponentially weighted kind shares one weight among all of them. A matrix that fails to be
// positive definite shows up only in the density, whose missing value ends the pass.
double Standard(double* lt, GarchModel& m) {
  const int32_t k = m.m;
  const double* c = m.coef.data();
  double sum = 0;
  for (int32_t t = 0; t < m.T; ++t) {
    double* H = Hat(m, t);
    // The weighted kind has k0 = 0 and so no constant to read; the driftless integrated form has a
    // slot for it but does not use it.
    for (int32_t e = 0; e < k; ++e) H[e] = m.integ == kIntegNoDrift || m.k0 == 0 ? 0.0 : c[m.posC + e];
    if (m.lagType != kLayoutNone) {
      for (int32_t e = 0; e < k; ++e) {
        for (int32_t h = 1; h <= m.P; ++h) H[e] += c[m.posB + (h - 1) * m.perLag + e] * Hat(m, t - h)[e];
        for (int32_t h = 1; h <= m.Q; ++h) {
          H[e] += c[m.posA + (h - 1) * m.perLag + e] * Xat(m, t - h)[e];
          if (m.asymmetric) H[e] += c[m.posD + (h - 1) * m.perLag + e] * Nat(m, t - h)[e];
        }
      }
    } else {
      // The two weights sum to 1. With alpha = 0.06, a last variance of 2 and a last squared
      // residual of 5, the new variance is 0.94 * 2 + 0.06 * 5 = 2.18. GarchModelInit sets P = Q =
      // 1 for this kind, so the lag exists at t = 0.
      const double alpha = c[m.posExtra];
      for (int32_t e = 0; e < k; ++e) H[e] += (1 - alpha) * Hat(m, t - 1)[e] + alpha * Xat(m, t - 1)[e];
    }
    for (int32_t e = 0; e < m.k0 && m.nVarReg > 0; ++e) H[e] += VarianceRegressors(m, t, e);
    StoreOutputs(m, H, t);
    const double* u = Residuals(m, t);
    // Conditioning drops the first Q entries, whose ARCH lags reach into the presample, from the
    // sum. The recursion itself still runs through them.
    if (!Accumulate(GarchLogDensity(H, u, m, c, m.work), t, !(m.condition && t < m.Q), lt, &sum))
      return MissingValue;
    StoreProducts(m, u, t);
  }
  // The sum is negated because the result is a quantity to minimise.
  return -sum;
}

// The recursion runs on the log of the variance, so no sign restriction on the coefficients is
// needed. The shocks are the standardised residual z and its size, held in arrays with Q presample
// entries in front; the products X and N are not used here.
double EGarch(double* lt, GarchModel& m) {
  const double* c = m.coef.data();
  double sum = 0;
  for (int32_t t = 0; t < m.T; ++t) {
    double g = c[m.posC];
    for (int32_t h = 1; h <= m.P; ++h) g += c[m.posB + h - 1] * Hat(m, t - h)[0];
    for (int32_t h = 1; h <= m.Q; ++h) {
      g += c[m.posA + h - 1] * m.absZ[m.Q + t - h];
      if (m.asymmetric) g += c[m.posD + h - 1] * m.z[m.Q + t - h];
    }
    g += VarianceRegressors(m, t, 0);
    // Written as a negated comparison so that NaN fails too. The bound keeps the exponential
    // finite and away from zero.
    if (!(std::fabs(g) < 100)) return MissingValue;
    // The log is stored, as the lag terms and FirstVariance expect, while the output and the
    // density get h itself. This has to precede Residuals, which may read this entry.
    Hat(m, t)[0] = g;
    double h = std::exp(g);
    StoreOutputs(m, &h, t);
    const double* u = Residuals(m, t);
    const double z = u[0] / std::sqrt(h);
    m.absZ[m.Q + t] = std::fabs(z);
    m.z[m.Q + t] = z;
    if (!Accumulate(GarchLogDensity(&h, u, m, c, m.work), t, !(m.condition && t < m.Q), lt, &sum))
      return MissingValue;
  }
  return -sum;
}

// The variances of the diagonal family on the diagonal of H; false when the
// exponential form overflows.
bool DiagonalVariances(GarchModel& m, int32_t t, double* H) {
  const double* c = m.coef.data();
  const int32_t n = m.n;
  // The stride of the asymmetry block can differ from that of the lag blocks. With two series in
  // the VARMA form, an ARCH lag takes 4 coefficients but an asymmetry lag only 2.
  const int32_t da = AsymmetryPerLag(m);
  for (int32_t j = 0; j < n; ++j) {
    const int32_t jj = static_cast<int32_t>(PackedIndex(j, j));
    double v = m.integ == kIntegNoDrift ? 0.0 : c[m.posC + j];
    for (int32_t h = 1; h <= m.P; ++h) {
      const double* Hl = Hat(m, t - h);
      if (m.variances == kVarVarma) {
        for (int32_t k = 0; k < n; ++k) v += c[m.posB + (h - 1) * m.perLag + j * n + k] * Hl[PackedIndex(j, k)];
      } else {
        // Here H holds variances even in the exponential form, unlike E-GARCH, so the log is taken
        // when the lag is read.
        v += c[m.posB + (h - 1) * m.perLag + j] * (m.variances == kVarExp ? std::log(Hl[jj]) : Hl[jj]);
      }
    }
    for (int32_t h = 1; h <= m.Q; ++h) {
      const double* Xl = Xat(m, t - h);
      if (m.variances == kVarVarma) {
        for (int32_t k = 0; k < n; ++k) v += c[m.posA + (h - 1) * m.perLag + j * n + k] * Xl[PackedIndex(j, k)];
      } else if (m.variances == kVarExp) {
        v += c[m.posA + (h - 1) * m.perLag + j] * std::sqrt(Xl[jj] / Hat(m, t - h)[jj]);
      } else {
        v += c[m.posA + (h - 1) * m.perLag + j] * Xl[jj];
      }
      if (m.asymmetric) v += c[m.posD + (h - 1) * da + j] * Nat(m, t - h)[jj];
    }
    v += VarianceRegressors(m, t, j);
    if (m.variances == kVarExp) {
      // Rejects NaN along with large values. There is no lower bound: an exponential that
      // underflows to 0 is caught by the positivity test in Diagonal.
      if (!(v <= 100)) return false;
      v = std::exp(v);
    }
    H[jj] = v;
  }
  return true;
}

// Builds H_t in two steps: the variances of the series first, then the covariances from those
// variances and a correlation. The second step needs every diagonal element of the entry to be
// final.
double Diagonal(double* lt, GarchModel& m) {
  const int32_t n = m.n;
  const double* c = m.coef.data();
  double a = 0, b = 0;
  double* Qm = m.dccQ.data();
  if (m.mv == kGarchDcc) {
    a = c[m.posExtra];
    b = c[m.posExtra + 1];
    // With these limits the three weights of the correlation recursion are non-negative and sum to
    // 1, so Q_t is a weighted average of S, its own past and the last products.
    if (a < 0 || b < 0 || a + b > 1) return MissingValue;
    // dccQ still holds the last state of the previous evaluation, so it has to be reset or the
    // result would depend on the calls before.
    std::copy(m.S.begin(), m.S.end(), Qm);
  }
  double sum = 0;
  for (int32_t t = 0; t < m.T; ++t) {
    double* H = Hat(m, t);
    if (!DiagonalVariances(m, t, H)) return MissingValue;
    // Checked before the square roots and divisions below. NaN fails the test as well.
    for (int32_t j = 0; j < n; ++j)
      if (!(H[PackedIndex(j, j)] > 0)) return MissingValue;
    if (m.mv == kGarchDcc) {
      const double* Xl = Xat(m, t - 1);
      // All elements are updated in place, each from its own old value only, so the order of e
      // does not matter.
      for (int32_t e = 0; e < m.m; ++e) Qm[e] = b * Qm[e] + (1 - a - b) * m.S[e] + a * Xl[e];
    }
    for (int32_t j = 1; j < n; ++j)
      for (int32_t k = 0; k < j; ++k) {
        const double hj = H[PackedIndex(j, j)], hk = H[PackedIndex(k, k)];
        // Stays 0 for kGarchDiagonal, whose series are linked by no covariance.
        double v = 0;
        if (m.mv == kGarchCc) {
          // The correlations lie row by row below the diagonal: (1,0) at 0, (2,0) at 1, (2,1) at
          // 2. Variances 4 and 9 with correlation 0.5 give 2 * 0.5 * 3 = 3.
          v = std::sqrt(hj) * c[m.posExtra + j * (j - 1) / 2 + k] * std::sqrt(hk);
        } else if (m.mv == kGarchDcc) {
          // Dividing by the diagonal of Q turns it into a correlation. Diagonal values 2 and 8
          // with 2 between them give 2 / sqrt(16) = 0.5, which the square roots of the variances
          // then scale.
          v = std::sqrt(hj / Qm[PackedIndex(j, j)]) * Qm[PackedIndex(j, k)] * std::sqrt(hk / Qm[PackedIndex(k, k)]);
        }
        H[PackedIndex(j, k)] = v;
      }
    StoreOutputs(m, H, t);
    const double* u = Residuals(m, t);
    // The condition flag is not consulted in this recursion or in BekkOrVech, so their sums take
    // in the first Q entries too.
    if (!Accumulate(GarchLogDensity(H, u, m, c, m.work), t, true, lt, &sum)) return MissingValue;
    StoreProducts(m, u, t);
  }
  return -sum;
}

// F += M' G M for n x n M (row by row) and packed G, into full F.
void AddCongruence(const double* M, const double* G, int32_t n, double* F, double* tmp) {
  // tmp = G M
  for (int32_t j = 0; j < n; ++j)
    for (int32_t k = 0; k < n; ++k) {
      double s = 0;
      // G stores one triangle only, so the larger index goes first to reach an element from either
      // side.
      for (int32_t l = 0; l < n; ++l) s += G[PackedIndex(std::max(j, l), std::min(j, l))] * M[l * n + k];
      tmp[j * n + k] = s;
    }
  // The result is symmetric, so only k <= i is computed, and F is indexed as packed like G. tmp
  // needs n * n values and must not overlap F, G or M. For n = 1, M = 0.9 and G = 2 add 0.81 * 2 =
  // 1.62.
  for (int32_t i = 0; i < n; ++i)
    for (int32_t k = 0; k <= i; ++k) {
      double s = 0;
      for (int32_t j = 0; j < n; ++j) s += M[j * n + i] * tmp[j * n + k];
      F[PackedIndex(i, k)] += s;
    }
}

// BEKK and VECH: a missing l_t makes the sum missing, after every entry.
double BekkOrVech(double* lt, GarchModel& m) {
  const int32_t n = m.n, k = m.m;
  const double* c = m.coef.data();
  double* tmp = m.work2.data();
  double sum = 0;
  // A failing entry does not end the loop, so lt still receives the densities of the later entries
  // that can be evaluated.
  bool valid = true;
  for (int32_t t = 0; t < m.T; ++t) {
    double* H = Hat(m, t);
    if (m.mv == kGarchBekk) {
      // W = C + the variance-regressor terms, lower triangular.
      double* W = m.bekkW.data();
      // The regressors enter the triangular factor and not H itself, so the constant part stays a
      // product W W' and cannot make H indefinite.
      for (int32_t e = 0; e < k; ++e) W[e] = c[m.posC + e] + VarianceRegressors(m, t, e);
      for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j <= i; ++j) {
          double s = 0;
          // W is zero above its diagonal, so with j <= i no term beyond l = j exists. W(0,0) = 1,
          // W(1,0) = 0.5 and W(1,1) = 2 give 0.5 at (1,0) and 0.25 + 4 = 4.25 at (1,1).
          for (int32_t l = 0; l <= j; ++l) s += W[PackedIndex(i, l)] * W[PackedIndex(j, l)];
          H[PackedIndex(i, j)] = s;
        }
      for (int32_t h = 1; h <= m.P; ++h) AddCongruence(c + m.posB + (h - 1) * m.perLag, Hat(m, t - h), n, H, tmp);
      for (int32_t h = 1; h <= m.Q; ++h) {
        AddCongruence(c + m.posA + (h - 1) * m.perLag, Xat(m, t - h), n, H, tmp);
        if (m.asymmetric) AddCongruence(c + m.posD + (h - 1) * m.perLag, Nat(m, t - h), n, H, tmp);
      }
    } else {
      // Each packed element reads every packed element of the lags through row r of a k x k
      // matrix. Two series have k = 3 and so 9 coefficients per lag. Nothing in this form keeps H
      // positive definite; the density decides that.
      for (int32_t r = 0; r < k; ++r) {
        double s = c[m.posC + r] + VarianceRegressors(m, t, r);
        for (int32_t h = 1; h <= m.P; ++h) {
          const double* B = c + m.posB + (h - 1) * m.perLag + r * k;
          const double* Hl = Hat(m, t - h);
          for (int32_t q = 0; q < k; ++q) s += B[q] * Hl[q];
        }
        for (int32_t h = 1; h <= m.Q; ++h) {
          const double* A = c + m.posA + (h - 1) * m.perLag + r * k;
          const double* Xl = Xat(m, t - h);
          for (int32_t q = 0; q < k; ++q) s += A[q] * Xl[q];
          if (m.asymmetric) {
            const double* D = c + m.posD + (h - 1) * m.perLag + r * k;
            const double* Nl = Nat(m, t - h);
            for (int32_t q = 0; q < k; ++q) s += D[q] * Nl[q];
          }
        }
        H[r] = s;
      }
    }
    StoreOutputs(m, H, t);
    const double* u = Residuals(m, t);
    if (!Accumulate(GarchLogDensity(H, u, m, c, m.work), t, true, lt, &sum)) valid = false;
    StoreProducts(m, u, t);
  }
  return valid ? -sum : MissingValue;
}

// One Normal series: l_t of the variance h and the residual u, or missing,
// as GarchLogDensity has it.
inline double UnivariateDensity(double h, double u) {
  // The negated comparisons also turn away NaN. For h = 4 and u = 2 the density is -0.9189 -
  // (1.3863 + 1) / 2 = -2.1121.
  if (!(h <= 1e20) || !(h > 0)) return MissingValue;
  const double l = -kHalfLogTwoPi - (std::log(h) + u * u / h) / 2;
  return std::isfinite(l) ? l : MissingValue;
}

// The arrays a pass of the single-series loops writes: h_t, u_t and u_t^2
// (presample in front of H and X), the output series when asked.
struct UnivariateArrays {
  // H and X point behind the presample, so index -1 is the newest presample value. The pointers
  // hold only as long as the model's vectors are not resized.
  double* H;
  double* X;
  double* U;
  const double* y;
  double* hOut;
  double* uOut;
  explicit UnivariateArrays(GarchModel& m)
      : H(m.H.data() + m.P), X(m.X.data() + m.Q), U(m.U.data()), y(m.y.data()),
        hOut(m.hOut.empty() ? nullptr : m.hOut.data()), uOut(m.uOut.empty() ? nullptr : m.uOut.data()) {}
  // Keeps h_t; the residual u_t, kept too.
  double Residual(int32_t t, double h, double mean) const {
    H[t] = h;
    if (hOut != nullptr) hOut[t] = h;
    const double u = y[t] - mean;
    U[t] = u;
    if (uOut != nullptr) uOut[t] = u;
    return u;
  }
};

// Standard() for one Normal series with a constant mean or none: the same
// operations in the same order, without the general layouts' indirections;
// GARCH(1, 1) keeps its lags in registers.
template <bool kOneOne>
double UnivariateLoop(double* lt, GarchModel& m) {
  // Reads the coefficients straight from the vector, which is possible because
  // GarchUnivariateApplies has ruled out asymmetry, regressors, integration and shape. Any change
  // to Standard has to be repeated here, or the same model would give different values in the two
  // loops.
  const double* c = m.coef.data();
  const double* A = c + m.posA;
  const double* B = c + m.posB;
  const double c0 = c[m.posC], mean = m.nMean > 0 ? c[0] : 0.0;
  const int32_t P = kOneOne ? 1 : m.P, Q = kOneOne ? 1 : m.Q, T = m.T;
  const UnivariateArrays w(m);
  const double* H = w.H;
  double* X = w.X;
  const bool condition = m.condition;
  double hPrev = H[-1], xPrev = X[-1];
  double sum = 0;
  for (int32_t t = 0; t < T; ++t) {
    double h = c0;
    if (kOneOne) {
      // The GARCH term is added before the ARCH term, as in Standard; swapping them could change
      // the last bits of the sum.
      h += B[0] * hPrev;
      h += A[0] * xPrev;
    } else {
      for (int32_t j = 1; j <= P; ++j) h += B[j - 1] * H[t - j];
      for (int32_t j = 1; j <= Q; ++j) h += A[j - 1] * X[t - j];
    }
    const double u = w.Residual(t, h, mean);
    if (!Accumulate(UnivariateDensity(h, u), t, !(condition && t < Q), lt, &sum)) return MissingValue;
    // Written only after the density, and read from the next entry on.
    X[t] = u * u;
    hPrev = h;
    xPrev = X[t];
  }
  return -sum;
}

double Univariate(double* lt, GarchModel& m) {
  return m.P == 1 && m.Q == 1 ? UnivariateLoop<true>(lt, m) : UnivariateLoop<false>(lt, m);
}

}  // namespace

// Settles the model kind, the position of every coefficient block and the buffer sizes. The vector
// runs means, constants, ARCH, GARCH, asymmetry, variance regressors, extra, shape. One series
// with a mean and P = Q = 1 has posC = 1, posA = 2, posB = 3 and total = 4. It may change mv,
// integ, P, Q, asymmetric and nMean, and it clears the coefficients.
void GarchModelInit(GarchModel* model) {
  GarchModel& m = *model;
  const int32_t n = m.n;
  m.m = n * (n + 1) / 2;
  // The integrated restriction needs coefficients that add up element by element. These forms do
  // not offer that to Integrate, so the setting is dropped before anything depends on it.
  if (m.mv == kGarchBekk || m.mv == kGarchVech || m.mv == kGarchEwma || m.variances != kVarSimple)
    m.integ = kIntegNone;
  m.nExtra = 0;
  // A single series has no correlations, so the multivariate kinds reduce to the standard one.
  // BEKK and VECH keep their own recursion and layout.
  if (n == 1 && m.mv != kGarchEwma) m.mv = m.mv == kGarchBekk || m.mv == kGarchVech ? m.mv : kGarchStandard;
  switch (m.mv) {
    case kGarchStandard:
      m.k0 = m.m;
      m.perLag = m.m;
      m.constType = m.lagType = n == 1 ? kLayoutPerSeries : kLayoutPacked;
      break;
    case kGarchBekk:
      m.k0 = m.m;
      m.constType = kLayoutFactor;
      m.perLag = n * n;
      m.lagType = kLayoutSquare;
      break;
    case kGarchVech:
      m.k0 = m.m;
      m.constType = kLayoutPacked;
      m.perLag = m.m * m.m;
      m.lagType = kLayoutVech;
      break;
    case kGarchEwma:
      m.k0 = 0;
      m.perLag = 0;
      m.constType = m.lagType = kLayoutNone;
      m.nExtra = 1;
      m.P = m.Q = 1;  // the recursion reads one lag of each
      m.asymmetric = false;
      break;
    default:  // the diagonal family
      m.k0 = n;
      m.constType = kLayoutPerSeries;
      m.perLag = m.variances == kVarVarma ? n * n : n;
      m.lagType = m.variances == kVarVarma ? kLayoutSquare : kLayoutPerSeries;
      // Constant correlation needs one coefficient per pair, 3 for three series; the dynamic form
      // needs its two weights.
      m.nExtra = m.mv == kGarchCc ? n * (n - 1) / 2 : m.mv == kGarchDcc ? 2 : 0;
      break;
  }
  const int32_t lagCoefs = m.mv == kGarchEwma ? 0 : (m.P + m.Q) * m.perLag;
  // Explicit regressors replace the constant means, with one coefficient each. This must precede
  // the positions, which all start from nMean.
  if (!m.regressors.empty()) m.nMean = static_cast<int32_t>(m.regressors.size());
  m.posC = m.nMean;
  m.posA = m.posC + m.k0;
  m.posB = m.posA + (m.mv == kGarchEwma ? 0 : m.Q * m.perLag);
  // lagCoefs covers both the ARCH and the GARCH block, so the asymmetry terms follow the latter.
  m.posD = m.posA + lagCoefs;
  m.posG = m.posD + (m.asymmetric ? m.Q * AsymmetryPerLag(m) : 0);
  m.posExtra = m.posG + m.nVarReg * m.k0;
  m.posShape = m.posExtra + m.nExtra;
  m.total = m.posShape + m.nShape;
  const size_t k = static_cast<size_t>(m.m);
  // P more rows than entries, the first ones for the presample; X and N have Q more.
  m.H.assign((m.P + m.T) * k, 0.0);
  m.X.assign((m.Q + m.T) * k, 0.0);
  // The negative products only for the asymmetry terms, |z| and z only for
  // E-GARCH.
  m.N.assign(m.asymmetric ? (m.Q + m.T) * k : 0, 0.0);
  m.U.assign(static_cast<size_t>(m.T) * n, 0.0);
  m.absZ.assign(m.egarch ? m.Q + m.T : 0, 0.0);
  m.z.assign(m.egarch ? m.Q + m.T : 0, 0.0);
  m.coef.assign(m.total, 0.0);
  m.work.assign(k + 2 * n + 4, 0.0);
  m.work2.assign(static_cast<size_t>(n) * n, 0.0);
  m.dccQ.assign(k, 0.0);
  m.bekkW.assign(k, 0.0);
}

// Copies the data, entry by entry with n values each, and sets the n and T that GarchModelInit
// sizes its buffers from, so it has to come first. T must be positive, as the moments divide by
// it.
void GarchSetData(GarchModel* model, const double* y, int32_t T, int32_t n) {
  GarchModel& m = *model;
  m.n = n;
  m.T = T;
  m.y.assign(y, y + static_cast<size_t>(T) * n);
  m.means.assign(n, 0.0);
  for (int32_t t = 0; t < T; ++t)
    for (int32_t j = 0; j < n; ++j) m.means[j] += y[static_cast<size_t>(t) * n + j];
  for (double& v : m.means) v /= T;
  m.S.assign(static_cast<size_t>(n) * (n + 1) / 2, 0.0);
  for (int32_t t = 0; t < T; ++t)
    for (int32_t i = 0; i < n; ++i)
      for (int32_t j = 0; j <= i; ++j)
        m.S[PackedIndex(i, j)] +=
            (y[static_cast<size_t>(t) * n + i] - m.means[i]) * (y[static_cast<size_t>(t) * n + j] - m.means[j]);
  // Divides by T, not T - 1. The products are taken about the sample means even when the model has
  // no mean term, and S then serves as presample and as the target of the dynamic correlations.
  for (double& v : m.S) v /= T;
}

// Gives the log density of u under the covariance H, or missing when H is not usable or the result
// is not finite. Callers rely on that one signal for every kind of numerical failure.
double GarchLogDensity(const double* H, const double* u, const GarchModel& m, const double* x,
                       std::vector<double>& work) {
  const int32_t n = m.n;
  if (!(H[0] <= 1e20)) return MissingValue;
  const double shape = m.nShape > 0 ? x[m.posShape] : m.fixedShape;
  double* W = work.data();
  // Works on a copy because the inversion overwrites its input, while H is still needed as a lag.
  std::copy(H, H + m.m, W);
  if (m.dist == kGarchGed) {
    const double v = MvGedLogDensity(W, u, n, shape);
    return std::isfinite(v) ? v : MissingValue;
  }
  double logDet = 0, q = 0;
  if (n == 1) {
    if (!(H[0] > 0)) return MissingValue;
    logDet = std::log(H[0]);
    q = u[0] * u[0] / H[0];
  } else {
    // A rank below n means H is not positive definite. Otherwise W now holds the inverse, and
    // logDet the log determinant of H.
    if (PackedCholeskyInvert(W, n, 2, &logDet, nullptr) < n) return MissingValue;
    for (int32_t i = 0; i < n; ++i)
      for (int32_t j = 0; j < n; ++j) q += u[i] * W[PackedIndex(std::max(i, j), std::min(i, j))] * u[j];
  }
  double l;
  if (m.dist == kGarchT) {
    // The distribution is scaled so that H is its covariance and not just its scale matrix, which
    // needs nu above 2. With nu = 4 the quadratic form is multiplied by 4 / 2 = 2.
    const double nu = shape;
    l = LogGamma((n + nu) / 2) - LogGamma(nu / 2) - n / 2.0 * std::log(M_PI) - logDet / 2 -
        n / 2.0 * std::log((nu - 2) / nu) + nu / 2 * std::log(nu) - (n + nu) / 2 * std::log(nu + q * nu / (nu - 2));
  } else {
    l = -n * kHalfLogTwoPi - (logDet + q) / 2;
  }
  return std::isfinite(l) ? l : MissingValue;
}

// Evaluates the model at x, which must hold total coefficients. lt may be null; otherwise it
// receives T densities. As a side effect the model keeps the coefficients and the variances and
// residuals of this evaluation, which GarchAnalyticDerivatives reads afterwards.
double GarchMinusLogLik(const double* x, double* lt, GarchModel* model) {
  GarchModel& m = *model;
  std::copy(x, x + m.total, m.coef.begin());
  // A search may step out of the range where the density exists; the missing value tells it so
  // before any recursion runs.
  if (m.nShape > 0 && m.dist == kGarchT && !(Shape(m) > 2)) return MissingValue;
  if (m.nShape > 0 && m.dist == kGarchGed && !(Shape(m) > 0)) return MissingValue;
  // A recursion that stops early leaves the rest of lt as it is, so those entries must already
  // read as missing.
  if (lt != nullptr) std::fill(lt, lt + m.T, MissingValue);
  // Has to come after the copy of x and before any recursion reads the lag coefficients.
  if (m.mv != kGarchBekk && m.mv != kGarchVech) Integrate(m);
  Presample(m);
  double v;
  if (m.egarch)
    v = EGarch(lt, m);
  else if (GarchUnivariateApplies(m))
    v = Univariate(lt, m);
  else if (m.mv == kGarchStandard || m.mv == kGarchEwma)
    v = Standard(lt, m);
  else if (m.mv == kGarchBekk || m.mv == kGarchVech)
    v = BekkOrVech(lt, m);
  else
    v = Diagonal(lt, m);
  return std::isfinite(v) ? v : MissingValue;
}

namespace {

// The shared start of both derivative routines: HES on the first iteration,
// the steps' first-iteration mode, the work sized and the gradient zeroed.
bool BeginDerivatives(int32_t iteration, bool first, bool bhhh, int32_t k, int32_t T, GarchDerivativeWork* work,
                      double* gradient, double* H, bool scores = true) {
  // The first-iteration mode means that H holds no usable inverse Hessian yet, so steps take a
  // fixed size and H is rebuilt from the scores.
  bool firstMode = iteration == 1 || first;
  // A supplied starting inverse, full and row by row, is packed into H. Clearing the mode makes
  // FinishDerivatives leave it alone.
  if (iteration == 1 && !bhhh && work->initialInverse != nullptr) {
    for (int32_t i = 0; i < k; ++i)
      for (int32_t j = 0; j <= i; ++j) H[PackedIndex(i, j)] = work->initialInverse[i * k + j];
    firstMode = false;
  }
  work->l0.resize(T);
  // Each routine writes every entry of g and valid: no zeroing pass.
  if (scores || firstMode || bhhh) {
    // The scores are also needed when the caller did not ask for them, because FinishDerivatives
    // builds H from them in these two modes.
    work->g.resize(static_cast<size_t>(T) * k);
    work->valid.resize(static_cast<size_t>(T) * k);
  }
  std::fill(gradient, gradient + k, 0.0);
  return firstMode;
}

// The inverse Hessian from the per-entry derivatives: BHHH's outer products,
// or their diagonal on the first iteration.
void FinishDerivatives(bool firstMode, bool bhhh, int32_t k, int32_t T, const GarchDerivativeWork& work, double* H) {
  // In all other cases H is left exactly as it came in.
  if (bhhh) {
    GarchOuterProducts(work, T, k, H);
  } else if (firstMode) {
    std::fill(H, H + PackedSize(k), 0.0);
    for (int32_t t = 0; t < T; ++t)
      for (int32_t i = 0; i < k; ++i) {
        const double g = work.g[static_cast<size_t>(t) * k + i];
        // Scores 1, 2 and -1 of one coefficient give 6 on the diagonal, which the inversion below
        // turns into 1/6.
        H[PackedIndex(i, i)] += g * g;
      }
  }
  if (bhhh || firstMode) PackedCholeskyInvert(H, k, 2, nullptr, nullptr);
}

}  // namespace

// Works for every model kind at the price of two evaluations per coefficient plus one. x is
// shifted in place and restored, but the model's arrays are left from the last shifted evaluation,
// not from x.
void GarchNumericalDerivatives(double* x, int32_t iteration, bool first, bool bhhh, GarchModel* model,
                               GarchDerivativeWork* work, double* gradient, double* H) {
  GarchModel& m = *model;
  const int32_t k = m.total, T = m.T;
  const bool firstMode = BeginDerivatives(iteration, first, bhhh, k, T, work, gradient, H);
  work->l1.resize(T);
  work->l2.resize(T);
  std::vector<double> steps(k);
  for (int32_t i = 0; i < k; ++i) {
    const double hii = H[PackedIndex(i, i)];
    // The root of the inverse Hessian's diagonal measures how uncertain a coefficient is. With x =
    // 0.5 and hii = 0.04 the step is 0.2 * 0.00001 = 2e-6, which exceeds the floor of 5e-7 that x
    // sets.
    const double s = firstMode || !(hii > 0) ? 1e-6 : std::sqrt(hii) * 0.00001;
    steps[i] = std::max(std::fabs(x[i]) * 1e-6, s);
  }
  // Central differences: forward ones of these steps carry an error of order
  // the step times the curvature, which the line search feels near the top.
  work->value = GarchMinusLogLik(x, work->l0.data(), model);
  ++work->functionCalls;
  for (int32_t i = 0; i < k; ++i) {
    const double xi = x[i];
    x[i] = xi + steps[i];
    GarchMinusLogLik(x, work->l1.data(), model);
    x[i] = xi - steps[i];
    GarchMinusLogLik(x, work->l2.data(), model);
    work->functionCalls += 2;
    // Puts back the saved value; undoing the shifts by arithmetic could leave a rounding error
    // that builds up over the calls.
    x[i] = xi;
    for (int32_t t = 0; t < T; ++t) {
      const double a = work->l2[t], b = work->l1[t];
      // An entry counts only if all three evaluations reached it. Its score becomes 0 and valid
      // marks that this zero is not a measured slope.
      if (!IsValidValue(work->l0[t]) || !IsValidValue(a) || !IsValidValue(b)) {
        work->g[static_cast<size_t>(t) * k + i] = 0;
        work->valid[static_cast<size_t>(t) * k + i] = 0;
        continue;
      }
      const double g = (b - a) / (2 * steps[i]);
      // g is the slope of the log density, whereas the gradient belongs to minus the likelihood,
      // hence the subtraction.
      gradient[i] -= g;
      work->g[static_cast<size_t>(t) * k + i] = g;
      work->valid[static_cast<size_t>(t) * k + i] = 1;
    }
  }
  FinishDerivatives(firstMode, bhhh, k, T, *work, H);
}

// Names the one case the short loops cover. generalLoops switches them off, which sends the same
// model through the general routines. A new model feature must be excluded here unless the short
// loops handle it.
bool GarchUnivariateApplies(const GarchModel& m) {
  return !m.generalLoops && m.n == 1 && m.mv == kGarchStandard && !m.egarch && !m.asymmetric &&
         m.regressors.empty() && m.nVarReg == 0 && m.dist == kGarchNormal && m.integ == kIntegNone &&
         m.k0 == 1 && m.perLag == 1 && m.nShape == 0 && m.nMean <= 1;
}

namespace {

// Where the per-entry derivatives go (g and valid null: only the gradient
// is wanted), and how far they count.
struct ScoreSink {
  // l0 takes T values, g and valid T * k each, entry by entry, and gradient k sums that must start
  // at zero.
  double* l0;
  double* g;
  uint8_t* valid;
  double* gradient;
};

// The entries from `from` on cannot count: past an entry that cannot be
// evaluated, as the general routine leaves them.
double CloseScores(const ScoreSink& out, int32_t from, int32_t T, int32_t k, double sum) {
  // from is T after a complete pass and otherwise the entry that failed. That entry's l0 was
  // already written by the loop, but its scores were not, so they are cleared along with those of
  // the later ones.
  for (int32_t r = from; r < T; ++r) {
    if (r > from) out.l0[r] = MissingValue;
    if (out.g == nullptr) continue;
    std::fill_n(out.g + static_cast<size_t>(r) * k, k, 0.0);
    std::fill_n(out.valid + static_cast<size_t>(r) * k, k, uint8_t{0});
  }
  const double value = from < T ? MissingValue : -sum;
  return std::isfinite(value) ? value : MissingValue;
}

// dl_t/dp from dh_t/dp = s: -tr(H^-1 dH)/2 + (H^-1 u)' dH (H^-1 u)/2, plus
// v = u/h for the mean; counted into the gradient where the entry counts.
inline void UnivariateScore(double hinv, double v, double s, bool mean, bool use, double* gradient, double* g,
                            uint8_t* valid) {
  // Adding to a zero, as the general routine does, turns a product of -0 into +0; a plain
  // assignment would not give the same bits.
  double trace = 0, quad = 0;
  trace += hinv * s;
  quad += v * s * v;
  // With h = 4, u = 4 and s = 1 the score is -0.125 + 0.5 = 0.375: a residual larger than its
  // variance predicts pulls h up. At u = 2 the two parts cancel.
  const double gp = -0.5 * trace + 0.5 * quad + (mean ? v : 0.0);
  const bool counts = use && std::isfinite(gp);
  if (counts) *gradient -= gp;
  if (g == nullptr) return;
  *g = counts ? gp : 0.0;
  *valid = counts ? 1 : 0;
}

// GarchAnalyticDerivatives for GARCH(1, 1) of one series with kMean means
// (0 or 1): the likelihood pass and the derivative recursions in one loop,
// the lags and the derivatives of h in registers.
template <int kMean>
double UnivariateOneOne(GarchModel& m, const ScoreSink& out) {
  // The positions are those GarchModelInit assigns for P = Q = 1, here as constants so that the
  // parameter loop has a fixed length.
  constexpr int32_t k = kMean + 3, posC = kMean, posA = kMean + 1, posB = kMean + 2;
  const double* c = m.coef.data();
  const double a = c[posA], b = c[posB], c0 = c[posC], mean = kMean > 0 ? c[0] : 0.0;
  const int32_t T = m.T;
  const UnivariateArrays w(m);
  double hPrev = w.H[-1], xPrev = w.X[-1];
  const bool condition = m.condition;
  double dH[k] = {}, dXPrev = 0, gradient[k];
  // The sums run in a local copy and go back after the loop, also when it ends early, so the
  // entries before a failure stay counted.
  for (int32_t p = 0; p < k; ++p) gradient[p] = out.gradient[p];
  double sum = 0;
  int32_t t = 0;
  for (; t < T; ++t) {
    double h = c0;
    h += b * hPrev;
    h += a * xPrev;
    const double u = w.Residual(t, h, mean);
    const double l = UnivariateDensity(h, u);
    const bool use = !(condition && t < 1);
    out.l0[t] = use ? l : MissingValue;
    // Leaves t at the failing entry, which is how CloseScores learns where the valid part ends.
    if (!IsValidValue(l)) break;
    if (use) sum += l;
    const double x = u * u;
    w.X[t] = x;
    const double hinv = h > 0 ? 1 / h : 0.0;
    double v = 0;
    v += hinv * u;
    double* g = out.g != nullptr ? out.g + static_cast<size_t>(t) * k : nullptr;
    uint8_t* valid = out.valid != nullptr ? out.valid + static_cast<size_t>(t) * k : nullptr;
    for (int32_t p = 0; p < k; ++p) {
      // The chain rule on the recursion: b times the last derivative of h, a times that of the
      // squared residual, plus what the coefficient multiplies directly, which is 1, the last
      // square or the last variance. Only the mean moves the residuals, so only it has the second
      // part.
      double s = 0;
      s += b * dH[p];
      if (p < kMean) s += a * dXPrev;
      if (p == posC)
        s += 1;
      else if (p == posA)
        s += xPrev;
      else if (p == posB)
        s += hPrev;
      dH[p] = s;
      UnivariateScore(hinv, v, s, p < kMean, use, &gradient[p], g != nullptr ? g + p : nullptr,
                      valid != nullptr ? valid + p : nullptr);
    }
    if (kMean > 0) dXPrev = -u - u;
    // The lags move on only after the parameter loop, which still needs the previous h and square.
    hPrev = h;
    xPrev = x;
  }
  for (int32_t p = 0; p < k; ++p) out.gradient[p] = gradient[p];
  return CloseScores(out, t, T, k, sum);
}

// The same for any P and Q: dH holds the k derivatives of h_t entry by
// entry (presample first), dX those of u_t^2 by the mean.
double UnivariateAnyLags(GarchModel& m, GarchDerivativeWork* work, const ScoreSink& out) {
  const int32_t k = m.total, T = m.T, P = m.P, Q = m.Q;
  const int32_t nMean = m.nMean, posC = m.posC, posA = m.posA, posB = m.posB;
  const double* c = m.coef.data();
  const double* A = c + posA;
  const double* B = c + posB;
  const double c0 = c[posC], mean = nMean > 0 ? c[0] : 0.0;
  const UnivariateArrays w(m);
  const double* H = w.H;
  double* X = w.X;
  std::vector<double>& dHv = work->dH;
  std::vector<double>& dXv = work->dX;
  // The vectors are reused between calls and resize does not clear old values. Only the presample
  // part has to be zero, since each later entry is written before a lag reads it.
  dHv.resize(static_cast<size_t>(P + T) * k);
  dXv.resize(static_cast<size_t>(Q + T));
  std::fill_n(dHv.begin(), static_cast<size_t>(P) * k, 0.0);
  std::fill_n(dXv.begin(), Q, 0.0);
  double* dH = dHv.data() + static_cast<size_t>(P) * k;  // dH[t * k + p]
  double* dX = dXv.data() + Q;
  double sum = 0;
  int32_t t = 0;
  for (; t < T; ++t) {
    double h = c0;
    for (int32_t j = 1; j <= P; ++j) h += B[j - 1] * H[t - j];
    for (int32_t j = 1; j <= Q; ++j) h += A[j - 1] * X[t - j];
    const double u = w.Residual(t, h, mean);
    const double l = UnivariateDensity(h, u);
    const bool use = !(m.condition && t < Q);
    out.l0[t] = use ? l : MissingValue;
    if (!IsValidValue(l)) break;
    if (use) sum += l;
    X[t] = u * u;
    const double hinv = h > 0 ? 1 / h : 0.0;
    double v = 0;
    v += hinv * u;
    double* d = dH + static_cast<size_t>(t) * k;
    for (int32_t p = 0; p < k; ++p) {
      double s = 0;
      for (int32_t j = 1; j <= P; ++j) s += B[j - 1] * dH[static_cast<size_t>(t - j) * k + p];
      // With a mean and P = Q = 2, posA is 2 and posB is 4. Parameter 3 is then the second ARCH
      // coefficient, and its direct term below is X[t - 2].
      if (p < nMean)
        for (int32_t j = 1; j <= Q; ++j) s += A[j - 1] * dX[t - j];
      if (p == posC)
        s += 1;
      else if (p >= posA && p < posA + Q)
        s += X[t - (p - posA + 1)];
      else if (p >= posB && p < posB + P)
        s += H[t - (p - posB + 1)];
      d[p] = s;
      const size_t at = static_cast<size_t>(t) * k + p;
      UnivariateScore(hinv, v, s, p < nMean, use, &out.gradient[p], out.g != nullptr ? out.g + at : nullptr,
                      out.valid != nullptr ? out.valid + at : nullptr);
    }
    if (nMean > 0) dX[t] = -u - u;
  }
  return CloseScores(out, t, T, k, sum);
}

// GarchAnalyticDerivatives for one series (GarchUnivariateApplies): each
// quantity by the general routine's operations in its order, so both give
// the same bits.
void UnivariateDerivatives(GarchModel& m, GarchDerivativeWork* work, double* gradient, bool scores) {
  // This path does not pass through GarchMinusLogLik, so it fills the presample itself; the caller
  // must have copied the coefficients already.
  Presample(m);
  const ScoreSink out{work->l0.data(), scores ? work->g.data() : nullptr, scores ? work->valid.data() : nullptr,
                      gradient};
  if (m.P == 1 && m.Q == 1)
    work->value = m.nMean > 0 ? UnivariateOneOne<1>(m, out) : UnivariateOneOne<0>(m, out);
  else
    work->value = UnivariateAnyLags(m, work, out);
}

}  // namespace

// The closed-form recursions cover the element-by-element and the BEKK form with constant means
// and a normal density. Each exclusion stands for a term whose derivative GarchAnalyticDerivatives
// does not compute.
bool GarchAnalyticApplies(const GarchModel& m) {
  const bool standard = (m.mv == kGarchStandard && !m.egarch) || m.mv == kGarchBekk;
  return standard && !m.asymmetric && m.regressors.empty() && m.nVarReg == 0 && m.dist == kGarchNormal &&
         m.integ == kIntegNone;
}

// Needs a single evaluation, where the numerical routine needs two per coefficient plus one, and
// leaves x unchanged. It may be called only when GarchAnalyticApplies holds. For each entry it
// advances the derivatives of H, turns them into scores, then stores the derivatives of the
// residual products.
void GarchAnalyticDerivatives(double* x, int32_t iteration, bool first, bool bhhh, GarchModel* model,
                              GarchDerivativeWork* work, double* gradient, double* H) {
  GarchModel& m = *model;
  const int32_t k = m.total, T = m.T, n = m.n, mm = m.m;
  const bool univariate = GarchUnivariateApplies(m);
  // The general loops write g and valid without asking, so these must be sized whenever the short
  // path is not taken.
  const bool firstMode = BeginDerivatives(iteration, first, bhhh, k, T, work, gradient, H, work->scores || !univariate);
  if (univariate) {
    std::copy(x, x + k, m.coef.begin());
    UnivariateDerivatives(m, work, gradient, work->scores || firstMode || bhhh);
    ++work->functionCalls;
    FinishDerivatives(firstMode, bhhh, k, T, *work, H);
    return;
  }
  // The evaluation leaves H_t, X_t and u_t in the model's arrays.
  work->value = GarchMinusLogLik(x, work->l0.data(), model);
  ++work->functionCalls;
  const double* c = m.coef.data();
  const bool bekk = m.mv == kGarchBekk;
  // dH over P + T entries and dX over Q + T, mm values per entry and
  // parameter; the presample derivatives are 0.
  const size_t hStride = static_cast<size_t>(m.P + T) * mm, xStride = static_cast<size_t>(m.Q + T) * mm;
  // Kept between calls: only the presample entries need zeros, every later
  // one is written before it is read.
  std::vector<double>& dH = work->dH;
  std::vector<double>& dX = work->dX;
  // Grouped by parameter first, so the size grows with the entries, the packed elements and the
  // number of coefficients multiplied together. dX needs a block per mean only, as no other
  // coefficient moves a residual.
  dH.resize(hStride * k);
  dX.resize(xStride * std::max(m.nMean, 1));
  for (int32_t p = 0; p < k; ++p) std::fill_n(&dH[p * hStride], static_cast<size_t>(m.P) * mm, 0.0);
  for (int32_t f = 0; f < std::max(m.nMean, 1); ++f) std::fill_n(&dX[f * xStride], static_cast<size_t>(m.Q) * mm, 0.0);
  auto dHat = [&](int32_t p, int32_t t) { return &dH[p * hStride + static_cast<size_t>(m.P + t) * mm]; };
  auto dXat = [&](int32_t f, int32_t t) { return &dX[f * xStride + static_cast<size_t>(m.Q + t) * mm]; };
  std::vector<double> Hinv(mm), v(n), tmp(static_cast<size_t>(n) * n), G(static_cast<size_t>(n) * n);
  auto full = [](const double* P, int32_t i, int32_t j) { return P[PackedIndex(std::max(i, j), std::min(i, j))]; };
  for (int32_t t = 0; t < T; ++t) {
    const double* Ht = Hat(m, t);
    const double* u = &m.U[static_cast<size_t>(t) * n];
    // Missing marks both the conditioned and the failed entries. The derivative recursion still
    // runs through them, but they add nothing to the gradient.
    const bool use = IsValidValue(work->l0[t]);
    if (n == 1) {
      Hinv[0] = Ht[0] > 0 ? 1 / Ht[0] : 0.0;
    } else {
      std::copy(Ht, Ht + mm, Hinv.begin());
      // A zero inverse keeps the arithmetic finite at an entry whose density is missing anyway.
      if (PackedCholeskyInvert(Hinv.data(), n, 2, nullptr, nullptr) < n) std::fill(Hinv.begin(), Hinv.end(), 0.0);
    }
    for (int32_t i = 0; i < n; ++i) {
      v[i] = 0;
      for (int32_t j = 0; j < n; ++j) v[i] += full(Hinv.data(), i, j) * u[j];
    }
    for (int32_t p = 0; p < k; ++p) {
      double* d = dHat(p, t);
      std::fill(d, d + mm, 0.0);
      if (bekk) {
        // With the coefficient matrices held fixed, the lagged derivative passes through the same
        // congruence as the lagged variance itself.
        for (int32_t h = 1; h <= m.P; ++h) AddCongruence(c + m.posB + (h - 1) * m.perLag, dHat(p, t - h), n, d, tmp.data());
        for (int32_t h = 1; h <= m.Q && p < m.nMean; ++h)
          AddCongruence(c + m.posA + (h - 1) * m.perLag, dXat(p, t - h), n, d, tmp.data());
        auto lagTerm = [&](int32_t pos, int32_t lags, auto lagged) {
          // d(M' G M)/dM(j, q) at (a, b) = [a = q] (G M)(j, b) + [b = q] (G M)(j, a).
          const int32_t r = p - pos;
          if (r < 0 || r >= lags * m.perLag) return;
          // Splits the offset into lag, row and column. With two series perLag is 4, and r = 6
          // gives h = 2, j = 1 and q = 0.
          const int32_t h = r / m.perLag + 1, j = r % m.perLag / n, q = r % n;
          const double* M = c + pos + (h - 1) * m.perLag;
          const double* L = lagged(t - h);
          for (int32_t b = 0; b < n; ++b) {
            double s = 0;
            for (int32_t l = 0; l < n; ++l) s += full(L, j, l) * M[l * n + b];
            G[b] = s;
          }
          for (int32_t a = 0; a < n; ++a)
            for (int32_t b = 0; b <= a; ++b) d[PackedIndex(a, b)] += (a == q ? G[b] : 0.0) + (b == q ? G[a] : 0.0);
        };
        lagTerm(m.posA, m.Q, [&](int32_t s) { return Xat(m, s); });
        lagTerm(m.posB, m.P, [&](int32_t s) { return static_cast<const double*>(Hat(m, s)); });
        const int32_t r = p - m.posC;
        if (r >= 0 && r < m.k0) {
          // d(W W')/dW(i, l) at (a, b) = [a = i] W(b, l) + [b = i] W(a, l).
          int32_t i = 0;
          while (PackedIndex(i + 1, 0) <= r) ++i;
          // i is the row whose packed range contains r, and l the rest. r = 4 lies in row 2, which
          // starts at 3, so it is element (2,1).
          const int32_t l = r - static_cast<int32_t>(PackedIndex(i, 0));
          auto W = [&](int32_t a) { return l <= a ? c[m.posC + PackedIndex(a, l)] : 0.0; };
          for (int32_t a = 0; a < n; ++a)
            for (int32_t b = 0; b <= a; ++b) d[PackedIndex(a, b)] += (a == i ? W(b) : 0.0) + (b == i ? W(a) : 0.0);
        }
      } else {
        // Elements do not mix in this form, so a lag or constant coefficient of element e moves
        // only d[e], by itself and through its own lags.
        for (int32_t e = 0; e < mm; ++e) {
          double s = 0;
          for (int32_t h = 1; h <= m.P; ++h) s += c[m.posB + (h - 1) * m.perLag + e] * dHat(p, t - h)[e];
          for (int32_t h = 1; h <= m.Q && p < m.nMean; ++h) s += c[m.posA + (h - 1) * m.perLag + e] * dXat(p, t - h)[e];
          d[e] = s;
        }
        const int32_t r = p - m.posC;
        if (r >= 0 && r < m.k0) {
          d[r] += 1;
        } else if (p >= m.posA && p < m.posA + m.Q * m.perLag) {
          const int32_t h = (p - m.posA) / m.perLag + 1, e = (p - m.posA) % m.perLag;
          d[e] += Xat(m, t - h)[e];
        } else if (p >= m.posB && p < m.posB + m.P * m.perLag) {
          const int32_t h = (p - m.posB) / m.perLag + 1, e = (p - m.posB) % m.perLag;
          d[e] += Hat(m, t - h)[e];
        }
      }
      // dl_t = -tr(H^-1 dH)/2 + (H^-1 u)' dH (H^-1 u)/2, plus (H^-1 u)_f for mean f.
      double trace = 0, quad = 0;
      // Both sums run over the full matrix, because each off-diagonal element is stored once but
      // occurs twice in the trace and in the quadratic form.
      for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j) {
          const double dij = full(d, i, j);
          trace += full(Hinv.data(), i, j) * dij;
          quad += v[i] * dij * v[j];
        }
      // Coefficient p below nMean is the mean of series p, so its direct effect through the
      // residual is the p-th element of v.
      double g = -0.5 * trace + 0.5 * quad + (p < m.nMean ? v[p] : 0.0);
      const bool counts = use && std::isfinite(g);
      if (counts) gradient[p] -= g;
      work->g[static_cast<size_t>(t) * k + p] = counts ? g : 0.0;
      work->valid[static_cast<size_t>(t) * k + p] = counts ? 1 : 0;
    }
    // dX_t/dmu_f at (i, q) = -u_q [i = f] - u_i [q = f].
    for (int32_t f = 0; f < m.nMean; ++f) {
      // Written last in the entry: the loop above reads only lagged values, and later entries read
      // this one.
      double* d = dXat(f, t);
      for (int32_t i = 0; i < n; ++i)
        for (int32_t q = 0; q <= i; ++q) d[PackedIndex(i, q)] = -(i == f ? u[q] : 0.0) - (q == f ? u[i] : 0.0);
    }
  }
  FinishDerivatives(firstMode, bhhh, k, T, *work, H);
}

// Sums g g' over the entries, one triangle only. Entries that do not count have zero scores and so
// add nothing.
void GarchOuterProducts(const GarchDerivativeWork& work, int32_t T, int32_t k, double* B) {
  std::fill(B, B + PackedSize(k), 0.0);
  for (int32_t t = 0; t < T; ++t) {
    const double* g = &work.g[static_cast<size_t>(t) * k];
    for (int32_t i = 0; i < k; ++i)
      for (int32_t j = 0; j <= i; ++j) B[PackedIndex(i, j)] += g[i] * g[j];
  }
}

// Extends a covariance of the free coefficients to the dependent one as V = J V J', with J the
// derivative of the full vector by the free ones. With one ARCH and one GARCH term, a = 1 - b
// gives a the variance of b, and their covariance is minus that variance.
void GarchIntegratedCovariance(const GarchModel& m, double* V) {
  if (m.integ == kIntegNone || m.P + m.Q == 0) return;
  const int32_t k = m.total;
  std::vector<double> J(static_cast<size_t>(k) * k, 0.0), JV(static_cast<size_t>(k) * k, 0.0);
  for (int32_t i = 0; i < k; ++i) J[static_cast<size_t>(i) * k + i] = 1;
  for (int32_t e = 0; e < IntegratedElements(m); ++e) {
    const int32_t c = ConstrainedPosition(m, e);
    double* row = &J[static_cast<size_t>(c) * k];
    row[c] = 0;
    for (int32_t h = 0; h < m.Q; ++h) row[m.posA + h * m.perLag + e] = -1;
    for (int32_t h = 0; h < m.P; ++h) row[m.posB + h * m.perLag + e] = -1;
    // The loops above also set -1 at the dependent coefficient's own place, so it has to be
    // cleared again after them.
    row[c] = 0;
  }
  // V is read only while JV is built and overwritten only afterwards, so no element is used after
  // it has changed.
  auto v = [&](int32_t i, int32_t j) { return V[PackedIndex(std::max(i, j), std::min(i, j))]; };
  for (int32_t i = 0; i < k; ++i)
    for (int32_t j = 0; j < k; ++j) {
      double s = 0;
      for (int32_t l = 0; l < k; ++l) s += J[static_cast<size_t>(i) * k + l] * v(l, j);
      JV[static_cast<size_t>(i) * k + j] = s;
    }
  for (int32_t i = 0; i < k; ++i)
    for (int32_t j = 0; j <= i; ++j) {
      double s = 0;
      for (int32_t l = 0; l < k; ++l) s += JV[static_cast<size_t>(i) * k + l] * J[static_cast<size_t>(j) * k + l];
      V[PackedIndex(i, j)] = s;
    }
}

namespace {
// An absolute step of 1e-4 up to |x| = 1 and a relative one beyond: x = -250 gives 0.025. The
// floor keeps the step above zero for a coefficient at 0.
double CentralStep(double x) { return 1e-4 * std::max(std::fabs(x), 1.0); }
}  // namespace

// Returns the slopes of l_t, T rows of k values, with no sign change. The shifts are made in a
// copy of x, but the model's arrays end up holding the last shifted evaluation.
void GarchCentralScores(const double* x, GarchModel* model, std::vector<double>* scores) {
  GarchModel& m = *model;
  const int32_t k = m.total, T = m.T;
  std::vector<double> p(x, x + k), l0(T), up(T), down(T);
  scores->assign(static_cast<size_t>(T) * k, 0.0);
  GarchMinusLogLik(x, l0.data(), model);
  for (int32_t i = 0; i < k; ++i) {
    const double h = CentralStep(x[i]);
    p[i] = x[i] + h;
    GarchMinusLogLik(p.data(), up.data(), model);
    p[i] = x[i] - h;
    GarchMinusLogLik(p.data(), down.data(), model);
    p[i] = x[i];
    for (int32_t t = 0; t < T; ++t) {
      // Entries outside the sum (CON) score 0; at the edge of the valid
      // region the one valid side serves.
      if (!IsValidValue(l0[t])) continue;
      // The shifted points are tested entry by entry, since a recursion that fails at some t still
      // has usable densities before it. If neither side is valid the score stays 0.
      const bool u = IsValidValue(up[t]), d = IsValidValue(down[t]);
      double g = 0;
      if (u && d)
        g = (up[t] - down[t]) / (2 * h);
      else if (u)
        g = (up[t] - l0[t]) / h;
      else if (d)
        g = (l0[t] - down[t]) / h;
      (*scores)[static_cast<size_t>(t) * k + i] = g;
    }
  }
}
