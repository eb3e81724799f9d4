// The state-space model record, its initial state and the Kalman filter pass
// with the exact diffuse update; the Hodrick-Prescott trend built on them.
#include "numerics/timeseries/statespace.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/base/errors.h"
#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/workspace/ranges.h"
#include "numerics/linalg/dense.h"
#include "numerics/linalg/factor.h"
#include "numerics/signal/poly.h"
#include "numerics/special/special.h"
#include "numerics/timeseries/statespace_detail.h"

using namespace dlm_detail;

// ---------------------------------------------------------------- sources

double* ConstantMatrixFetch(int32_t, void* context) { return static_cast<double*>(context); }

double* SeriesValueFetch(int32_t t, void* context) {
  double* d = static_cast<const EntryValues*>(context)->At(t);
  return d && IsValidValue(d) ? d : nullptr;
}

double* SeriesElementFetch(int32_t t, void* context) { return static_cast<const EntryValues*>(context)->At(t); }

double* TimeVaryingMatrixFetch(int32_t t, void* context) {
  const auto* s = static_cast<const TimeVaryingMatrix*>(context);
  if (s->data == nullptr || t < s->first || t > s->last) return nullptr;
  return StoreAt(*s, t);
}

TimeVaryingMatrix AllocTimeVaryingMatrix(int32_t first, int32_t last, int32_t per_entry, bool zeroed) {
  TimeVaryingMatrix s;
  s.first = first;
  s.last = last;
  s.per_entry = per_entry;
  if (last >= first && per_entry > 0) {
    const int64_t count = (int64_t(last) - first + 1) * per_entry;
    s.data = zeroed ? AllocZeroed(count) : static_cast<double*>(MemAllocTemp(count, sizeof(double)));
  }
  return s;
}

// ---------------------------------------------------------------- helpers

namespace dlm_detail {

double* AllocZeroed(int64_t count) {
  if (count <= 0) return nullptr;
  auto* d = static_cast<double*>(MemAllocTemp(count, sizeof(double)));
  std::memset(d, 0, static_cast<size_t>(count) * sizeof(double));
  return d;
}

const double* FetchTransition(const DlmModel* m, int32_t t) {
  if (!m->src.A.Present()) return nullptr;
  const double* a = m->src.A.At(t);
  if (!a) RaiseError(1532, t);
  return a;
}

void WriteOutput(const DlmSource& out, int32_t t, const double* values, int32_t count) {
  if (!out.Present()) return;
  if (double* d = out.At(t)) std::copy(values, values + count, d);
}

void Identity(double* out, int32_t n) { DenseIdentity(out, n); }

void Unpack(const double* S, double* out, int32_t n) { PackedToFullSymmetric(S, out, n); }

void PackLower(const double* A, double* out, int32_t n) {
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j <= i; ++j) out[PackedIndex(i, j)] = A[i + static_cast<int64_t>(j) * n];
}

}  // namespace dlm_detail

namespace {

inline double& El(double* A, int32_t i, int32_t j, int32_t rows) { return A[i + static_cast<int64_t>(j) * rows]; }
inline double El(const double* A, int32_t i, int32_t j, int32_t rows) {
  return A[i + static_cast<int64_t>(j) * rows];
}

// out (packed q) = X' Y over the columns of X, Y (rows x q): out(i, j) = x_i . y_j.
void ColumnProducts(const double* X, const double* Y, double* out, int32_t rows, int32_t q) {
  for (int32_t i = 0; i < q; ++i)
    for (int32_t j = 0; j <= i; ++j) out[PackedIndex(i, j)] = VecDot(X + int64_t(i) * rows, Y + int64_t(j) * rows, rows);
}

// P (packed n) -= X Y' (X, Y n x q); X Y' is known to be symmetric.
void PackedSubtractProduct(double* P, const double* X, const double* Y, int32_t n, int32_t q) {
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j <= i; ++j) {
      double s = 0.0;
      for (int32_t l = 0; l < q; ++l) s += El(X, i, l, n) * El(Y, j, l, n);
      P[PackedIndex(i, j)] -= s;
    }
}

// G (n x n) -= sign X Y' (X, Y n x q).
void SubtractProduct(double* G, const double* X, const double* Y, int32_t n, int32_t q, double sign = 1.0) {
  for (int32_t l = 0; l < q; ++l) {
    const double* x = X + int64_t(l) * n;
    const double* y = Y + int64_t(l) * n;
    for (int32_t j = 0; j < n; ++j) {
      const double yj = sign * y[j];
      double* g = G + int64_t(j) * n;
      for (int32_t i = 0; i < n; ++i) g[i] -= x[i] * yj;
    }
  }
}

// Dense q x q from packed.
void DenseFromPacked(const double* S, double* out, int32_t q) { PackedToFullSymmetric(S, out, q); }

// The likelihood terms of one ordinary update at a counted entry.
void AccumulateLikelihood(DlmModel* m, int32_t t, int32_t q, double log_det, double e) {
  ++m->usable;
  ++m->caller_usable;
  double term;
  if (m->variance_kind == kDlmVarianceChiSquared) {
    if (m->src.variance_discount.Present())
      if (const double* d = m->src.variance_discount.At(t)) {
        m->prior_sum_squares *= *d;
        m->prior_df_running *= *d;
      }
    const double nu = m->prior_df_running;
    if (nu > 0) {
      const double s2 = m->prior_sum_squares / nu;
      term = -(q / 2.0) * (std::log(nu) + std::log(M_PI)) + LogGamma((q + nu) / 2) - LogGamma(nu / 2) -
             0.5 * (q * std::log(s2) + log_det) - 0.5 * (q + nu) * std::log(1 + e / (s2 * nu));
    } else {
      term = 0.0;
    }
    m->prior_df_running += q;
    m->prior_sum_squares += e;
  } else {
    term = -q * kHalfLog2Pi - 0.5 * log_det - 0.5 * e;
  }
  m->sum_log_det += log_det;
  m->sum_log2pi += -q * kHalfLog2Pi;
  m->sum_squares += e;
  m->observations += q;
  m->running_loglik += term;
}

// ---------------------------------------------------------------- initial state

// Partly diffuse start with the rows of G (rows x n): P-infinity = I - G'(GG')^-1 G,
// the stationary part P0 = G'VG with V = A~ V A~' + W~ for the induced dynamics.
void PartlyDiffuseStart(DlmModel* m, const double* G, int32_t rows, const double* A, const double* W) {
  const int32_t n = m->n;
  VecZero(m->x, n);
  VecZero(m->P, m->nn);
  if (rows <= 0) {
    PackedIdentity(m->Pinf, n);
    return;
  }
  auto g = [&](int32_t i, int32_t j) { return G[i + static_cast<int64_t>(j) * rows]; };
  std::vector<double> ggt(PackedSize(rows)), H(static_cast<size_t>(rows) * n), work(n);
  for (int32_t i = 0; i < rows; ++i)
    for (int32_t j = 0; j <= i; ++j) {
      double s = 0.0;
      for (int32_t l = 0; l < n; ++l) s += g(i, l) * g(j, l);
      ggt[PackedIndex(i, j)] = s;
    }
  PackedCholeskyInvert(ggt.data(), rows, 2, nullptr, nullptr);
  // H = (GG')^-1 G
  for (int32_t j = 0; j < n; ++j)
    for (int32_t i = 0; i < rows; ++i) {
      double s = 0.0;
      for (int32_t l = 0; l < rows; ++l) s += ggt[PackedIndex(i, l)] * g(l, j);
      H[i + static_cast<size_t>(j) * rows] = s;
    }
  auto h = [&](int32_t i, int32_t j) { return H[i + static_cast<size_t>(j) * rows]; };
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j <= i; ++j) {
      double s = i == j ? 1.0 : 0.0;
      for (int32_t l = 0; l < rows; ++l) s -= g(l, i) * h(l, j);
      m->Pinf[PackedIndex(i, j)] = s;
    }
  // A~ = H A G' (rows x rows), W~ = H W H' (packed rows).
  std::vector<double> AG(static_cast<size_t>(n) * rows), At(static_cast<size_t>(rows) * rows);
  for (int32_t j = 0; j < rows; ++j)
    for (int32_t i = 0; i < n; ++i) {
      double s = 0.0;
      if (A) {
        for (int32_t l = 0; l < n; ++l) s += El(A, i, l, n) * g(j, l);
      } else {
        s = g(j, i);
      }
      AG[i + static_cast<size_t>(j) * n] = s;
    }
  for (int32_t j = 0; j < rows; ++j)
    for (int32_t i = 0; i < rows; ++i) {
      double s = 0.0;
      for (int32_t l = 0; l < n; ++l) s += h(i, l) * AG[l + static_cast<size_t>(j) * n];
      At[i + static_cast<size_t>(j) * rows] = s;
    }
  std::vector<double> Wt(PackedSize(rows), 0.0), V(PackedSize(rows));
  if (W) {
    std::vector<double> Ht(static_cast<size_t>(n) * rows);
    TransposeCopy(H.data(), Ht.data(), rows, n);  // n x rows: columns are the rows of H
    PackedCongruence(W, Ht.data(), Wt.data(), work.data(), n, rows);
  }
  SolveDiscreteLyapunov(At.data(), Wt.data(), V.data(), rows);
  // P0 = G' V G
  std::vector<double> Gt(static_cast<size_t>(rows) * n);
  for (int32_t i = 0; i < rows; ++i)
    for (int32_t j = 0; j < n; ++j) Gt[i + static_cast<size_t>(j) * rows] = g(i, j);
  PackedCongruence(V.data(), Gt.data(), m->P, work.data(), rows, n);
}

// ---------------------------------------------------------------- filter steps

// The prediction of entry t; returns A_t (null when absent or not used).
const double* Predict(DlmModel* m, int32_t t, bool at_start) {
  const int32_t n = m->n;
  if (at_start && m->presample == kDlmPresampleX1) {
    VecCopy(m->x, m->xp, n);
    VecCopy(m->P, m->Pp, m->nn);
    if (m->diffuse_remaining > 0) {
      m->last_diffuse = t;
      VecCopy(m->Pinf, m->Pinfp, m->nn);
    }
    return nullptr;
  }
  const double* A = FetchTransition(m, t);
  if (A) {
    TransposeCopy(A, m->At, n, n);
    DenseTimesVector(A, m->x, m->xp, n, n);
    PackedCongruence(m->P, m->At, m->Pp, m->vec_n1, n, n);
  } else {
    VecCopy(m->x, m->xp, n);
    VecCopy(m->P, m->Pp, m->nn);
  }
  if (const double* z = m->src.Z.At(t)) VecAxpy(m->xp, z, n, 1.0);
  if (const double* d = m->src.discount.At(t)) {
    if (m->discount_size <= 1 || n == 1)
      VecScale(m->Pp, m->nn, 1.0 / d[0]);
    else
      DlmDiscountVariance(m->Pp, d, n);
  }
  if (const double* w = DlmStateShockVariance(m, t)) VecAxpy(m->Pp, w, m->nn, 1.0);
  if (m->kind == kDlmControlFeedback && m->k > 0) {
    const double* gain = m->out.gains.At(t);
    const double* B = m->src.B.At(t);
    if (gain && B) {
      DenseRowsDotVector(gain, m->x, m->u, n, m->k);  // u = Gain' x
      for (int32_t j = 0; j < m->k; ++j) VecAxpy(m->xp, B + int64_t(j) * n, n, m->u[j]);
    }
  }
  if (m->diffuse_remaining > 0) {
    m->last_diffuse = t;
    if (A)
      PackedCongruence(m->Pinf, m->At, m->Pinfp, m->vec_n1, n, n);
    else
      VecCopy(m->Pinf, m->Pinfp, m->nn);
  }
  return A;
}

// Completes the stores of the previous entry with A_t (null: the identity).
void FinishPreviousTerms(DlmModel* m, int32_t t, const double* A) {
  if (!m->have_prev) return;
  const int32_t n = m->n, p = m->p;
  DlmSmootherStores& s = m->stores;
  double* trans = StoreAt(s.transition, t - 1);
  if (A)
    DenseMatMul(m->Gprev, m->At, trans, n, n, n);
  else
    VecCopy(m->Gprev, trans, n * n);
  if (s.diffuse && m->prev_diffuse) {
    double* dtrans = StoreAt(s.diffuse_transition, t - 1);
    if (A)
      DenseMatMul(m->G1prev, m->At, dtrans, n, n, n);
    else
      VecCopy(m->G1prev, dtrans, n * n);
  }
  if (s.residuals && p > 0) {
    double* rt = StoreAt(s.residual_transition, t - 1);
    if (A)
      DenseMatMul(A, m->KSVprev, rt, n, n, p);
    else
      VecCopy(m->KSVprev, rt, n * p);
  }
}

// The smoother's terms of entry t from the update's inverse pieces: F2 (q x q)
// is F^-1 for an ordinary update and the non-diffuse part at a diffuse one;
// F1 (q x q) is the diffuse part (null for an ordinary update), with Fs the
// finite prediction variance (packed q). M holds P* C and Minf P-infinity C, the
// innovations are in v; called before the variances are updated.
void KeepSmootherTerms(DlmModel* m, int32_t t, const double* F1, const double* F2, const double* Fs) {
  const int32_t n = m->n, q = m->q, p = m->p;
  const int64_t sq = int64_t(n) * n;
  DlmSmootherStores& s = m->stores;
  double* ninc = s.carry_n ? StoreAt(s.n_increment, t) : nullptr;
  double* rinc = StoreAt(s.r_increment, t);
  const bool diffuse = F1 != nullptr && s.diffuse && m->diffuse_remaining > 0;
  double *dn1 = nullptr, *dn2 = nullptr, *drinc = nullptr, *resinc = nullptr, *resvar = nullptr;
  // Entries of the diffuse period carry the diffuse terms (0 unless a diffuse
  // update ran); the stores are not zeroed beforehand.
  const bool period = s.diffuse && m->diffuse_remaining > 0;
  m->have_prev = true;
  m->prev_diffuse = period;
  Identity(m->Gprev, n);
  if (ninc) VecZero(ninc, m->nn);
  VecZero(rinc, n);
  if (period) {
    dn1 = StoreAt(s.diffuse_n_increment1, t);
    dn2 = StoreAt(s.diffuse_n_increment2, t);
    drinc = StoreAt(s.diffuse_r_increment, t);
    VecZero(m->G1prev, static_cast<int32_t>(sq));
    VecZero(dn1, m->nn);
    VecZero(dn2, m->nn);
    VecZero(drinc, n);
  }
  if (s.residuals) {
    resinc = StoreAt(s.residual_increment, t);
    resvar = StoreAt(s.residual_variance_increment, t);
    VecZero(m->KSVprev, n * p);
    VecZero(resinc, p);
    VecZero(resvar, m->pp);
  }
  if (q == 0) return;
  double* CF = m->keep_a;  // n x q
  double* K0 = m->keep_b;  // n x q
  // N increment C F2 C', r increment C F2 v, transition I - C F2 C' P*
  // (C F2 C' P* = (C F2) M' with M = P* C).
  DenseMatMul(m->Cc, F2, CF, n, q, q);
  if (ninc) PackedRowCrossProducts(CF, m->Cc, ninc, n, q);
  DenseTimesVector(CF, m->v, rinc, n, q);
  SubtractProduct(m->Gprev, CF, m->M, n, q);
  // K0 = M* F2 (+ M-infinity F1): the gain of the state update.
  DenseMatMul(m->M, F2, K0, n, q, q);
  if (diffuse) {
    // C F1 C', C F1 v, and C F1 F* F1 C' (stored negated).
    double* CFF = m->npk;
    DenseMatMul(m->Cc, F1, CF, n, q, q);
    PackedRowCrossProducts(CF, m->Cc, dn1, n, q);
    DenseTimesVector(CF, m->v, drinc, n, q);
    DenseTimesPacked(CF, Fs, CFF, n, q);
    PackedRowCrossProducts(CFF, CF, dn2, n, q);
    for (int32_t i = 0; i < m->nn; ++i) dn2[i] = -dn2[i];
    // The transition also loses C F1 C' P-inf = (C F1) M-inf'; the diffuse
    // transition is -(C F1 C' P* - C F1 F* F1 C' P-inf).
    SubtractProduct(m->Gprev, CF, m->Minf, n, q);
    DenseMatMul(CFF, F1, m->keep_c, n, q, q);  // C F1 F* F1
    SubtractProduct(m->G1prev, CF, m->M, n, q);
    SubtractProduct(m->G1prev, m->keep_c, m->Minf, n, q, -1.0);
    DenseMatMul(m->Minf, F1, CF, n, q, q);
    for (int32_t i = 0; i < n * q; ++i) K0[i] += CF[i];
  }
  if (!s.residuals || m->cur_SV == nullptr) return;  // no measurement noise: nothing to smooth
  // K0 SV at the valid columns; SV F2 v; SV F2 SV.
  DenseTimesPacked(K0, m->SVc, CF, n, q);
  DlmExpandColumns(m, CF, m->KSVprev, n);
  double* f2sv = m->keep_qq;
  DenseTimesPacked(F2, m->SVc, f2sv, q, q);
  DenseRowsDotVector(f2sv, m->v, m->vec_p, q, q);  // (F2 SV)' v = SV F2 v
  DlmExpandVector(m, m->vec_p, resinc, 0.0);
  for (int32_t i = 0; i < q; ++i)
    for (int32_t j = 0; j <= i; ++j) {
      double acc = 0.0;
      for (int32_t l = 0; l < q; ++l) acc += m->SVc[PackedIndex(i, l)] * El(f2sv, l, j, q);
      m->keep_pp[PackedIndex(i, j)] = acc;
    }
  DlmExpandPacked(m, m->keep_pp, resvar);
}

// Writes the prediction of the observables and the innovations (q values) to
// their outputs.
// The standardised errors and log L_ii of an ordinary update (F = Fv).
void WriteStandardised(DlmModel* m, int32_t t) {
  if (!m->out.standardised.Present()) return;
  double* d = m->out.standardised.At(t);
  if (d == nullptr) return;
  const int32_t q = m->q;
  std::vector<double> L(m->Fv, m->Fv + PackedSize(q)), w(static_cast<size_t>(q)), r(static_cast<size_t>(q));
  PackedCholeskyInvert(L.data(), q, 0, nullptr, nullptr);
  for (int32_t i = 0; i < q; ++i) {
    double s = m->v[i];
    for (int32_t j = 0; j < i; ++j) s -= L[size_t(PackedIndex(i, j))] * w[size_t(j)];
    const double lii = L[size_t(PackedIndex(i, i))];
    w[size_t(i)] = lii > 0 ? s / lii : MissingValue;
    r[size_t(i)] = lii > 0 ? std::log(lii) : MissingValue;
  }
  DlmExpandVector(m, w.data(), d, MissingValue);
  DlmExpandVector(m, r.data(), d + m->p, MissingValue);
}

void WritePredictionOutputs(DlmModel* m, int32_t t) {
  if (m->out.yhat.Present())
    if (double* d = m->out.yhat.At(t)) DlmExpandVector(m, m->yfit, d, MissingValue);
  if (m->out.vhat.Present())
    if (double* d = m->out.vhat.At(t)) DlmExpandVector(m, m->v, d, MissingValue);
}

// yfit = C' xp and v = y - yfit over the valid observables.
void Innovations(DlmModel* m) {
  DenseRowsDotVector(m->Cc, m->xp, m->yfit, m->n, m->q);
  for (int32_t i = 0; i < m->q; ++i) m->v[i] = m->Yc[i] - m->yfit[i];
}

// Returns false when the entry is rejected.
bool OrdinaryUpdate(DlmModel* m, int32_t t) {
  const int32_t n = m->n, q = m->q;
  PackedSymTimesDense(m->Pp, m->Cc, m->M, n, q);  // M = P C
  ColumnProducts(m->Cc, m->M, m->Fv, n, q);        // F = C'M
  if (m->cur_SV) VecAxpy(m->Fv, m->SVc, static_cast<int32_t>(PackedSize(q)), 1.0);
  if (m->out.svhat.Present())
    if (double* d = m->out.svhat.At(t)) DlmExpandPacked(m, m->Fv, d);
  Innovations(m);
  WritePredictionOutputs(m, t);
  const bool keep = m->kind == kDlmSmootherTerms;
  double log_det, e;
  if (q == 1) {
    const double f = m->Fv[0];
    if (!(f > 0)) return false;
    log_det = std::log(f);
    m->Finv[0] = 1.0 / f;
    if (keep) KeepSmootherTerms(m, t, nullptr, m->Finv, nullptr);
    PackedAddScaledOuterProduct(m->Pp, m->M, n, -1.0 / f);
    for (int32_t i = 0; i < n; ++i) m->K[i] = m->M[i] / f;
    e = m->v[0] * m->v[0] / f;
  } else {
    VecCopy(m->Fv, m->Finv, static_cast<int32_t>(PackedSize(q)));
    if (PackedCholeskyInvert(m->Finv, q, 2, &log_det, nullptr) < q) return false;
    DenseTimesPacked(m->M, m->Finv, m->K, n, q);
    if (keep) {
      DenseFromPacked(m->Finv, m->F2, q);
      KeepSmootherTerms(m, t, nullptr, m->F2, nullptr);
    }
    PackedSubtractProduct(m->Pp, m->K, m->M, n, q);
    e = PackedQuadForm(m->Finv, m->v, q);
  }
  DenseTimesVector(m->K, m->v, m->vec_n2, n, q);
  VecAxpy(m->xp, m->vec_n2, n, 1.0);
  if (t >= m->first_counted) {
    AccumulateLikelihood(m, t, q, log_det, e);
    WriteStandardised(m, t);
  }
  return true;
}

// The exact diffuse update. Returns the rank of the diffuse information (0:
// none, the ordinary update follows), or -1 when the entry is rejected.
int32_t DiffuseUpdate(DlmModel* m, int32_t t) {
  const int32_t n = m->n, q = m->q;
  const int32_t pq = static_cast<int32_t>(PackedSize(q));
  const bool keep = m->kind == kDlmSmootherTerms;
  double* Fs = m->Fstar;
  double log_det, e;
  int32_t rank;
  std::vector<double> standardised;  // w with e = w'w
  PackedSymTimesDense(m->Pinfp, m->Cc, m->Minf, n, q);  // M-inf = P-inf C
  if (q == 1) {
    const double* c = m->Cc;
    const double finf = VecDot(c, m->Minf, n);
    if (finf < 1e-12 * VecDot(c, c, n)) return 0;
    PackedSymTimesDense(m->Pp, c, m->M, n, 1);  // M* = P* c
    Fs[0] = VecDot(c, m->M, n) + (m->cur_SV ? m->SVc[0] : 0.0);
    Innovations(m);
    if (keep) {
      m->F1[0] = 1.0 / finf;
      m->F2[0] = 0.0;
      KeepSmootherTerms(m, t, m->F1, m->F2, Fs);
    }
    const double vv = m->v[0];
    VecAxpy(m->xp, m->Minf, n, vv / finf);
    PackedAddScaledOuterProduct(m->Pinfp, m->Minf, n, -1.0 / finf);
    PackedSymmetrisedRowProducts(m->Minf, m->M, m->pack_n1, n, 1);
    VecAxpy(m->Pp, m->pack_n1, m->nn, -1.0 / finf);
    PackedAddScaledOuterProduct(m->Pp, m->Minf, n, Fs[0] / (finf * finf));
    log_det = std::log(finf);
    e = 0.0;
    rank = 1;
    standardised.assign(0, 0.0);
  } else {
    // F-infinity and the reference C'C; T from the generalised inverse.
    double* finf = m->Fv;
    double* ref = m->Finv;
    ColumnProducts(m->Cc, m->Minf, finf, n, q);
    ColumnProducts(m->Cc, m->Cc, ref, n, q);
    VecCopy(finf, m->Fwork, pq);
    std::vector<int32_t> kept(q);
    rank = PackedGeneralisedInverse(m->Fwork, q, m->T, ref, kept.data());
    if (rank == 0) return 0;
    double ld_inf = 0.0;
    PackedCholeskyInvert(finf, q, 5, &ld_inf, ref);
    PackedSymTimesDense(m->Pp, m->Cc, m->M, n, q);  // M* = P* C
    ColumnProducts(m->Cc, m->M, Fs, n, q);
    if (m->cur_SV) VecAxpy(Fs, m->SVc, pq, 1.0);
    // J = T F* T', split into the first rank (diffuse) and the other directions.
    const int32_t d = rank, nd = q - rank;
    std::vector<double> TF(static_cast<size_t>(q) * q), J(static_cast<size_t>(q) * q);
    DenseTimesPacked(m->T, Fs, TF.data(), q, q);
    DenseMatMulTransB(TF.data(), m->T, J.data(), q, q, q);
    std::vector<double> Upre(static_cast<size_t>(q) * q, 0.0);
    for (int32_t i = 0; i < d; ++i) Upre[i + static_cast<size_t>(i) * q] = 1.0;
    double ld_n = 0.0;
    if (nd > 0) {
      std::vector<double> jnn(PackedSize(nd));
      for (int32_t i = 0; i < nd; ++i)
        for (int32_t j = 0; j <= i; ++j) jnn[PackedIndex(i, j)] = J[(d + i) + static_cast<size_t>(d + j) * q];
      if (PackedCholeskyInvert(jnn.data(), nd, 1, &ld_n, nullptr) < nd) return -1;  // L_N^-1
      // B = J_DN J_NN^-1 = J_DN L_N^-T L_N^-1; Upre = [[I, -B], [0, L_N^-1]].
      std::vector<double> jl(static_cast<size_t>(d) * nd, 0.0);  // J_DN L_N^-T
      for (int32_t i = 0; i < d; ++i)
        for (int32_t j = 0; j < nd; ++j) {
          double s = 0.0;
          for (int32_t l = 0; l <= j; ++l) s += J[i + static_cast<size_t>(d + l) * q] * jnn[PackedIndex(j, l)];
          jl[i + static_cast<size_t>(j) * d] = s;
        }
      for (int32_t i = 0; i < d; ++i)
        for (int32_t j = 0; j < nd; ++j) {
          double s = 0.0;
          for (int32_t l = j; l < nd; ++l) s += jl[i + static_cast<size_t>(l) * d] * jnn[PackedIndex(l, j)];
          Upre[i + static_cast<size_t>(d + j) * q] = -s;
        }
      for (int32_t i = 0; i < nd; ++i)
        for (int32_t j = 0; j <= i; ++j) Upre[(d + i) + static_cast<size_t>(d + j) * q] = jnn[PackedIndex(i, j)];
    }
    DenseMatMul(Upre.data(), m->T, m->U, q, q, q);  // U = Upre T
    for (int32_t i = 0; i < q; ++i)
      for (int32_t j = 0; j < q; ++j) {
        double s1 = 0.0, s2 = 0.0;
        for (int32_t r = 0; r < d; ++r) s1 += El(m->U, r, i, q) * El(m->U, r, j, q);
        for (int32_t r = d; r < q; ++r) s2 += El(m->U, r, i, q) * El(m->U, r, j, q);
        El(m->F1, i, j, q) = s1;
        El(m->F2, i, j, q) = s2;
      }
    Innovations(m);
    if (keep) KeepSmootherTerms(m, t, m->F1, m->F2, Fs);
    // K-inf = M-inf F1, K* = M* F2.
    DenseMatMul(m->Minf, m->F1, m->Kinf, n, q, q);
    DenseMatMul(m->M, m->F2, m->K, n, q, q);
    DenseTimesVector(m->Kinf, m->v, m->vec_n2, n, q);
    VecAxpy(m->xp, m->vec_n2, n, 1.0);
    DenseTimesVector(m->K, m->v, m->vec_n2, n, q);
    VecAxpy(m->xp, m->vec_n2, n, 1.0);
    PackedSubtractProduct(m->Pinfp, m->Kinf, m->Minf, n, q);
    PackedSubtractProduct(m->Pp, m->K, m->M, n, q);
    DenseTimesPacked(m->Kinf, Fs, m->npk, n, q);
    PackedRowCrossProducts(m->npk, m->Kinf, m->pack_n1, n, q);
    VecAxpy(m->Pp, m->pack_n1, m->nn, 1.0);
    PackedSymmetrisedRowProducts(m->Kinf, m->M, m->pack_n1, n, q);
    VecAxpy(m->Pp, m->pack_n1, m->nn, -1.0);
    DenseTimesVector(m->F2, m->v, m->vec_p, q, q);
    e = VecDot(m->v, m->vec_p, q);
    log_det = ld_inf + ld_n;
    // e = w'w for w the rows d.. of U times v.
    standardised.assign(static_cast<size_t>(nd), 0.0);
    for (int32_t r = d; r < q; ++r)
      for (int32_t i = 0; i < q; ++i) standardised[size_t(r - d)] += El(m->U, r, i, q) * m->v[i];
  }
  WritePredictionOutputs(m, t);
  if (m->out.svhat.Present())
    if (double* d = m->out.svhat.At(t)) {
      std::vector<double> zero(pq, 0.0);
      DlmExpandPacked(m, zero.data(), d);
    }
  m->diffuse_remaining = std::max(0, m->diffuse_remaining - rank);
  if (t >= m->first_counted) {
    ++m->usable;
    ++m->caller_usable;
    const int32_t counted = q - rank;
    m->sum_log_det += log_det;
    m->sum_squares += e;
    m->observations += counted;
    m->sum_log2pi += -counted * kHalfLog2Pi;
    if (m->out.standardised.Present())
      if (double* out = m->out.standardised.At(t)) {
        for (size_t i = 0; i < standardised.size(); ++i) out[i] = standardised[i];
        out[m->p] = log_det / 2;
      }
  }
  return rank;
}

void WriteEntryOutputs(DlmModel* m, int32_t t) {
  WriteOutput(m->out.states, t, m->x, m->n);
  WriteOutput(m->out.state_variances, t, m->P, m->nn);
  const bool chi = m->variance_kind == kDlmVarianceChiSquared;
  if (double* d = m->loglik_series.At(t)) *d = m->running_loglik;
  if (double* d = m->variance_series.At(t)) {
    if (chi)
      *d = m->prior_df_running > 0 ? m->prior_sum_squares / m->prior_df_running : MissingValue;
    else
      *d = m->observations > 0 ? m->sum_squares / m->observations : MissingValue;
  }
  if (double* d = m->df_series.At(t)) *d = chi ? m->prior_df_running : m->observations;
}

void FinishResults(DlmModel* m) {
  m->status = kDlmComputed;
  m->free_log_det = 0;
  if (m->rejected > 0 || m->usable == 0) {
    m->loglik = MissingValue;
    m->variance = MissingValue;
    m->mean_log_det = MissingValue;
    m->status = (m->usable == 0 && m->rejected > 0) ? kDlmEveryEntryRejected : kDlmNotComputable;
    return;
  }
  const double N = std::trunc(m->observations);
  switch (m->variance_kind) {
    case kDlmVarianceConcentrated:
      if (m->sum_squares <= 0 || N < 1) {
        m->variance = MissingValue;
        m->loglik = MissingValue;
      } else {
        m->variance = m->sum_squares / N;
        m->loglik = m->sum_log2pi - 0.5 * (N + N * std::log(m->variance) + m->sum_log_det);
      }
      break;
    case kDlmVarianceChiSquared:
      m->loglik = m->running_loglik;
      m->variance = (m->sum_squares + m->prior_scale * m->prior_df) / (m->observations + m->prior_df);
      break;
    default:
      m->loglik = m->sum_log2pi - 0.5 * (m->sum_log_det + m->sum_squares);
      m->variance = N >= 1 ? m->sum_squares / N : MissingValue;
      break;
  }
  const int32_t f = std::min(m->free_components, m->n);
  if (f > 0) {
    std::vector<double> block(PackedSize(f));
    const int32_t off = m->n - f;
    for (int32_t i = 0; i < f; ++i)
      for (int32_t j = 0; j <= i; ++j) block[PackedIndex(i, j)] = m->P[PackedIndex(off + i, off + j)];
    double df = 0.0;
    PackedCholeskyInvert(block.data(), f, 0, &df, nullptr);
    m->free_log_det = df;
    m->sum_log_det += df;
    if (IsValidValue(m->loglik)) m->loglik -= 0.5 * df + f * kHalfLog2Pi;
  }
  m->mean_log_det = N >= 1 ? m->sum_log_det / N : MissingValue;
}

}  // namespace

// ---------------------------------------------------------------- model record

void DlmModelInit(DlmModel* m, int32_t n, int32_t k, int32_t p, int32_t r) {
  *m = DlmModel{};
  m->n = std::max(n, int32_t{0});
  m->k = std::max(k, int32_t{0});
  m->p = std::max(p, int32_t{0});
  m->r = std::max(r, int32_t{0});
  n = m->n;
  k = m->k;
  p = m->p;
  m->nn = static_cast<int32_t>(PackedSize(n));
  m->pp = static_cast<int32_t>(PackedSize(p));
  m->kk = static_cast<int32_t>(PackedSize(k));
  const int64_t nn = m->nn, pp = m->pp, sq = int64_t(n) * n, np = int64_t(n) * p, p2 = int64_t(p) * p;
  m->x = AllocZeroed(n);
  m->xp = AllocZeroed(n);
  m->P = AllocZeroed(nn);
  m->Pp = AllocZeroed(nn);
  m->Pinf = AllocZeroed(nn);
  m->Pinfp = AllocZeroed(nn);
  m->At = AllocZeroed(sq);
  m->W = AllocZeroed(nn);
  m->vec_n1 = AllocZeroed(std::max(n, m->r));
  m->vec_n2 = AllocZeroed(std::max(n, m->r));
  m->pack_n1 = AllocZeroed(nn);
  m->pack_n2 = AllocZeroed(nn);
  m->nsq1 = AllocZeroed(sq);
  m->nsq2 = AllocZeroed(sq);
  m->nsq3 = AllocZeroed(sq);
  m->Gprev = AllocZeroed(sq);
  m->G1prev = AllocZeroed(sq);
  if (p > 0) {
    m->Fv = AllocZeroed(pp);
    m->Finv = AllocZeroed(pp);
    m->Fstar = AllocZeroed(pp);
    m->Fwork = AllocZeroed(pp);
    m->v = AllocZeroed(p);
    m->yfit = AllocZeroed(p);
    m->vec_p = AllocZeroed(p);
    m->M = AllocZeroed(np);
    m->K = AllocZeroed(np);
    m->Minf = AllocZeroed(np);
    m->Kinf = AllocZeroed(np);
    m->npk = AllocZeroed(np);
    m->KSVprev = AllocZeroed(np);
    m->keep_a = AllocZeroed(np);
    m->keep_b = AllocZeroed(np);
    m->keep_c = AllocZeroed(np);
    m->keep_qq = AllocZeroed(p2);
    m->keep_pp = AllocZeroed(pp);
    m->T = AllocZeroed(p2);
    m->U = AllocZeroed(p2);
    m->F1 = AllocZeroed(p2);
    m->F2 = AllocZeroed(p2);
    m->Cc = AllocZeroed(np);
    m->Yc = AllocZeroed(p);
    m->SVc = AllocZeroed(pp);
    m->obs_index = static_cast<int32_t*>(MemAllocTemp(p, sizeof(int32_t)));
    m->valid = static_cast<uint8_t*>(MemAllocTemp(p, 1));
    std::memset(m->valid, 0, static_cast<size_t>(p));
  }
  if (k > 0) {
    m->u = AllocZeroed(k);
    m->kvec = AllocZeroed(k);
    m->Hk = AllocZeroed(m->kk);
    m->Mk = AllocZeroed(int64_t(n) * k);
    m->MHk = AllocZeroed(int64_t(n) * k);
  }
}

const double* DlmStateShockVariance(DlmModel* m, int32_t t) {
  const double* sw = m->src.SW.At(t);
  if (!sw || !m->src.F.Present()) return sw;
  const double* F = m->src.F.At(t);
  if (!F) return sw;  // F absent at t: not applied
  // F SW F' (packed n): PackedCongruence with F' (r x n) as the columns.
  std::vector<double> Ft(static_cast<size_t>(m->r) * m->n), work(m->r);
  TransposeCopy(F, Ft.data(), m->n, m->r);
  PackedCongruence(sw, Ft.data(), m->W, work.data(), m->r, m->n);
  return m->W;
}

void DlmDiscountVariance(double* P, const double* d, int32_t n) {
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j <= i; ++j) P[PackedIndex(i, j)] /= std::sqrt(d[i] * d[j]);
}

void DlmCompactMissing(DlmModel* m) {
  const int32_t n = m->n, p = m->p;
  m->q = 0;
  if (p == 0) return;
  std::memset(m->valid, 0, static_cast<size_t>(p));
  if (!m->cur_Y || !m->cur_C) return;
  int32_t q = 0;
  for (int32_t i = 0; i < p; ++i)
    if (IsValidValue(m->cur_Y[i])) {
      m->valid[i] = 1;
      m->obs_index[q] = i;
      m->Yc[q] = m->cur_Y[i];
      VecCopy(m->cur_C + int64_t(i) * n, m->Cc + int64_t(q) * n, n);
      ++q;
    }
  m->q = q;
  if (m->cur_SV)
    for (int32_t a = 0; a < q; ++a)
      for (int32_t b = 0; b <= a; ++b)
        m->SVc[PackedIndex(a, b)] = m->cur_SV[PackedIndex(m->obs_index[a], m->obs_index[b])];
}

void DlmExpandVector(const DlmModel* m, const double* source, double* target, double fill) {
  for (int32_t i = 0; i < m->p; ++i) target[i] = fill;
  for (int32_t j = 0; j < m->q; ++j) target[m->obs_index[j]] = source[j];
}

void DlmExpandPacked(const DlmModel* m, const double* source, double* target) {
  for (int32_t a = 0; a < m->q; ++a)
    for (int32_t b = 0; b <= a; ++b)
      target[PackedIndex(m->obs_index[a], m->obs_index[b])] = source[PackedIndex(a, b)];
}

void DlmExpandColumns(const DlmModel* m, const double* source, double* target, int32_t rows) {
  for (int32_t j = 0; j < m->q; ++j)
    VecCopy(source + int64_t(j) * rows, target + int64_t(m->obs_index[j]) * rows, rows);
}

void DlmInitialState(DlmModel* m, int32_t first) {
  const int32_t n = m->n;
  VecZero(m->x, n);
  VecZero(m->P, m->nn);
  VecZero(m->Pinf, m->nn);
  m->diffuse_remaining = 0;
  if (n == 0) return;
  if (m->presample == kDlmPresampleErgodic) {
    const double* Z = m->src.Z.At(first);
    const double* W = DlmStateShockVariance(m, first);
    if (!m->src.A.Present()) {  // a random walk: all diffuse
      PackedIdentity(m->Pinf, n);
      m->diffuse_remaining = n;
      return;
    }
    const double* A = FetchTransition(m, first);
    const size_t sq = static_cast<size_t>(n) * n;
    std::vector<double> ima(sq), scale(n), work(n);
    std::vector<int32_t> perm(n);
    for (int32_t j = 0; j < n; ++j)
      for (int32_t i = 0; i < n; ++i) ima[i + static_cast<size_t>(j) * n] = (i == j ? 1.0 : 0.0) - El(A, i, j, n);
    std::vector<double> lu(ima);
    int32_t parity;
    if (LuDecompose(lu.data(), n, perm.data(), scale.data(), &parity)) {
      if (Z) {
        VecCopy(Z, m->x, n);
        LuSolve(lu.data(), m->x, n, perm.data(), work.data(), false);
      }
      std::vector<double> w0(m->nn, 0.0);
      SolveDiscreteLyapunov(A, W ? W : w0.data(), m->P, n);
      return;
    }
    // Unit roots: the left singular vectors of I - A with singular values
    // that are not negligible are the stationary directions.
    std::vector<double> w(n), V(sq);
    SvdDecompose(ima.data(), n, n, w.data(), V.data(), work.data());
    int32_t rows = 0;
    for (int32_t i = 0; i < n; ++i)
      if (!IsNegligibleRelative(w[i], w[0])) ++rows;
    std::vector<double> G(static_cast<size_t>(std::max(rows, 1)) * n);
    for (int32_t i = 0; i < rows; ++i)
      for (int32_t j = 0; j < n; ++j) G[i + static_cast<size_t>(j) * rows] = ima[j + static_cast<size_t>(i) * n];
    PartlyDiffuseStart(m, G.data(), rows, A, W);
    m->diffuse_remaining = n - rows;
    return;
  }
  if (const double* x0 = m->src.X0.At(first)) VecCopy(x0, m->x, n);
  if (const double* sx0 = m->src.SX0.At(first)) VecCopy(sx0, m->P, m->nn);
  if (m->diffuse_order <= 0) return;
  m->diffuse_remaining = std::min(m->diffuse_order, n);
  const double* G = m->g_rows > 0 ? m->src.G.At(first) : nullptr;
  if (G) {
    const int32_t rows = std::min(m->g_rows, n);
    PartlyDiffuseStart(m, G, rows, FetchTransition(m, first), DlmStateShockVariance(m, first));
    m->diffuse_remaining = n - rows;
  } else if (const double* sh0 = m->src.SH0.At(first)) {
    VecCopy(sh0, m->Pinf, m->nn);
  } else {
    VecZero(m->x, n);
    VecZero(m->P, m->nn);
    PackedIdentity(m->Pinf, n);
  }
}

void DlmKalmanFilterPass(DlmModel* m, const EntryRange* range) {
  const int32_t t0 = range->first, t1 = range->last;
  m->running_loglik = m->sum_log_det = m->sum_log2pi = m->observations = m->sum_squares = 0.0;
  m->usable = m->rejected = 0;
  m->prior_sum_squares = m->prior_df_running = 0.0;
  if (m->variance_kind == kDlmVarianceChiSquared) {
    m->prior_sum_squares = m->prior_scale * m->prior_df;
    m->prior_df_running = m->prior_df;
  }
  m->have_prev = false;
  m->q = 0;
  if (t1 < t0) {
    FinishResults(m);
    return;
  }
  DlmInitialState(m, t0);
  if (m->diffuse_remaining == 0) m->last_diffuse = t0 - 1;
  // The smoother's terms need stores over the whole range (DlmSmootherStoresInit).
  const TimeVaryingMatrix& ps = m->stores.predicted_state;
  const bool keep = m->kind == kDlmSmootherTerms && ps.data != nullptr && ps.first <= t0 && ps.last >= t1;
  if (m->kind == kDlmSmootherTerms && !keep) m->kind = kDlmPlainFilter;
  for (int32_t t = t0; t <= t1; ++t) {
    const double* A = Predict(m, t, t == t0);
    if (keep) {
      FinishPreviousTerms(m, t, A);
      VecCopy(m->xp, StoreAt(m->stores.predicted_state, t), m->n);
      VecCopy(m->Pp, StoreAt(m->stores.predicted_variance, t), m->nn);
      if (m->stores.diffuse && m->diffuse_remaining > 0)
        VecCopy(m->Pinfp, StoreAt(m->stores.diffuse_predicted_variance, t), m->nn);
    }
    m->q = 0;
    m->cur_C = m->cur_Y = m->cur_SV = nullptr;
    if (m->p > 0 && RangeUsesEntry(range, t)) {
      m->cur_C = m->src.C.At(t);
      if (m->cur_C) {
        m->cur_Y = m->src.Y.At(t);
        m->cur_SV = m->src.SV.At(t);
      }
    }
    DlmCompactMissing(m);
    if (m->out.standardised.Present())
      if (double* d = m->out.standardised.At(t)) VecFill(d, 2 * m->p, MissingValue);
    bool updated = false;
    if (m->q > 0) {
      int32_t rank = 0;
      if (m->diffuse_remaining > 0) rank = DiffuseUpdate(m, t);
      if (rank > 0) {
        updated = true;
      } else if (rank == 0) {
        updated = OrdinaryUpdate(m, t);
      }
      if (!updated) ++m->rejected;
    } else if (m->p > 0) {
      WritePredictionOutputs(m, t);
    }
    if (keep && !updated) {  // no observation used: prediction only
      const int32_t q = m->q;
      m->q = 0;
      KeepSmootherTerms(m, t, nullptr, nullptr, nullptr);
      m->q = q;
    }
    VecCopy(m->xp, m->x, m->n);
    VecCopy(m->Pp, m->P, m->nn);
    VecCopy(m->Pinfp, m->Pinf, m->nn);
    WriteEntryOutputs(m, t);
  }
  if (keep) {  // no later entry: the last transitions are never applied, but defined
    VecZero(StoreAt(m->stores.transition, t1), m->n * m->n);
    if (m->stores.diffuse) VecZero(StoreAt(m->stores.diffuse_transition, t1), m->n * m->n);
    if (m->stores.residuals) VecZero(StoreAt(m->stores.residual_transition, t1), m->n * m->p);
  }
  FinishResults(m);
}

// ---------------------------------------------------------------- Hodrick-Prescott

void HodrickPrescottTrendBySmoother(const EntryValues& series, const EntryValues& out, const EntryRange* range,
                                    double lambda) {
  if (range->last < range->first) return;
  MemPushTemp();
  static const double kA[4] = {2.0, 1.0, -1.0, 0.0};  // tau_t = 2 tau_(t-1) - tau_(t-2)
  static const double kC[2] = {1.0, 0.0};
  static const double kSW[3] = {1.0, 0.0, 0.0};
  double sv = lambda;
  EntryValues y = series;
  DlmModel m;
  DlmModelInit(&m, 2, 0, 1, 2);
  m.src.A = ConstantSource(kA);
  m.src.C = ConstantSource(kC);
  m.src.SW = ConstantSource(kSW);
  m.src.SV = DlmSource{ConstantMatrixFetch, &sv};
  m.src.Y = DlmSource{SeriesValueFetch, &y};
  m.presample = kDlmPresampleX0;
  m.diffuse_order = 2;
  m.variance_kind = kDlmVarianceConcentrated;
  m.first_counted = range->first;
  TimeVaryingMatrix states = AllocTimeVaryingMatrix(range->first, range->last, 2, false);
  m.out.states = StoreSource(&states);
  DlmSmoother(&m, range);
  for (int32_t t = range->first; t <= range->last; ++t)
    if (double* d = out.At(t)) *d = StoreAt(states, t)[0];
  MemPopTemp();
}

namespace {
// The trend as the least-squares solution of [W; sqrt(lambda) D] tau = [W y; 0],
// D the second differences and W the 0/1 weights of the entries observed:
// the smoother's trend. The rows are rotated (Givens) into the banded
// triangular factor R, two entries above its diagonal, in the order of their
// first column, each until it lands on a row of R still empty; then one back
// substitution. Rotations keep the error near eps sqrt(lambda); the normal
// equations (W + lambda D'D), factored as they stand, would lose about
// eps lambda in the smoothest part of the trend. False when the factor is
// singular (fewer than two observations) or lambda is not a positive number
// whose squares stay in range: out may then hold anything.
bool HodrickPrescottBanded(const EntryValues& series, const EntryValues& out, const EntryRange* range,
                           double lambda) {
  if (!(lambda >= 1e-250 && lambda <= 1e250)) return false;
  const int64_t first = range->first, n = int64_t{range->last} - first + 1;
  if (!out.Covers(first) || !out.Covers(range->last)) return false;
  struct Row {
    double d, e1, e2;  // R(k, k), R(k, k+1), R(k, k+2); d = 0 while the row is empty
  };
  auto* R = static_cast<Row*>(MemAllocTemp(n, sizeof(Row)));
  double* f = out.At(first);  // Q'(W y), then the trend
  for (int64_t k = 0; k < n; ++k) R[k] = Row{0.0, 0.0, 0.0};
  // Away from the ends and from missing values every entry repeats the same
  // rotations, bit for bit: each step of a cascade keeps the last (R(k, k),
  // v0) it saw with its rotation, which is then taken as it was computed.
  struct Rotation {
    double d = 0.0, v0 = 0.0, h = 0.0, c = 0.0, s = 0.0;
  };
  constexpr int kSteps = 6;
  Rotation seen[2][kSteps];
  // A row (kind 0 an observation, 1 a difference) with v0, v1, v2 at columns
  // k, k+1, k+2 and right-hand side b.
  auto rotate_in = [&](int kind, int64_t k, double v0, double v1, double v2, double b) {
    for (int step = 0; k < n; ++k) {
      if (v0 == 0.0) {
        if (v1 == 0.0 && v2 == 0.0) return;
        v0 = v1;
        v1 = v2;
        v2 = 0.0;
        continue;
      }
      Row& r = R[k];
      if (r.d == 0.0) {
        r = Row{v0, v1, v2};
        f[k] = b;
        return;
      }
      Rotation spare, &g = step < kSteps ? seen[kind][step] : spare;
      ++step;
      if (g.d != r.d || g.v0 != v0 || g.h == 0.0) {
        g.d = r.d;
        g.v0 = v0;
        g.h = std::sqrt(r.d * r.d + v0 * v0);
        g.c = r.d / g.h;
        g.s = v0 / g.h;
      }
      const double h = g.h, c = g.c, s = g.s;
      const double e1 = r.e1, e2 = r.e2, fk = f[k];
      r.d = h;
      r.e1 = c * e1 + s * v1;
      r.e2 = c * e2 + s * v2;
      f[k] = c * fk + s * b;
      b = c * b - s * fk;
      v0 = c * v1 - s * e1;
      v1 = c * v2 - s * e2;
      v2 = 0.0;
    }
  };
  const double w = std::sqrt(lambda);
  for (int64_t k = 0; k < n; ++k) {
    const double* y = series.At(first + k);
    if (y && IsValidValue(y) && RangeUsesEntry(range, first + k)) rotate_in(0, k, 1.0, 0.0, 0.0, *y);
    if (k + 2 < n) rotate_in(1, k, w, -2.0 * w, w, 0.0);
  }
  for (int64_t k = n - 1; k >= 0; --k) {
    const Row& r = R[k];
    if (r.d == 0.0) return false;
    double t = f[k];
    if (k + 1 < n) t -= r.e1 * f[k + 1];
    if (k + 2 < n) t -= r.e2 * f[k + 2];
    f[k] = t / r.d;
  }
  return true;
}
}  // namespace

void HodrickPrescottTrend(const EntryValues& series, const EntryValues& out, const EntryRange* range, double lambda) {
  if (range->last < range->first) return;
  MemPushTemp();
  const bool done = HodrickPrescottBanded(series, out, range, lambda);
  MemPopTemp();
  if (!done) HodrickPrescottTrendBySmoother(series, out, range, lambda);
}
