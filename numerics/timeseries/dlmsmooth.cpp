// The fixed-interval smoother (with the exact diffuse recursions), the
// unconditional and conditional simulations and the linear-quadratic control
// solution on the state-space model of statespace.cpp.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/workspace/ranges.h"
#include "numerics/linalg/dense.h"
#include "numerics/linalg/factor.h"
#include "numerics/random/random.h"
#include "numerics/timeseries/statespace.h"
#include "numerics/timeseries/statespace_detail.h"

using namespace dlm_detail;

namespace {

// N (packed n) = inc + Lt N Lt' where Lt (n x n) holds L'.
void PropagateN(const double* Lt, double* N, const double* inc, double* full, double* tmp, int32_t n) {
  // The old N is unpacked first because PackedRowCrossProducts then overwrites N with tmp Lt'.
  // Both full and tmp are scratch, so the caller must keep nothing there that it still needs. With
  // n = 1, L = 0.5, N = 0.4 and inc = 0.2 the result is 0.2 + 0.5 * 0.4 * 0.5 = 0.3.
  Unpack(N, full, n);
  DenseMatMul(Lt, full, tmp, n, n, n);
  PackedRowCrossProducts(tmp, Lt, N, n, n);
  VecAxpy(N, inc, static_cast<int32_t>(PackedSize(n)), 1.0);
}

// The measurement disturbances of entry t from r and N as they stand after
// the later entries.
void MeasurementDisturbances(DlmModel* m, int32_t t, bool carry_n) {
  const int32_t n = m->n, p = m->p;
  if (!m->stores.residuals || p == 0) return;
  const double* rt = StoreAt(m->stores.residual_transition, t);
  if (double* d = m->out.vhat.At(t)) {
    DenseRowsDotVector(rt, m->sr, d, n, p);
    const double* ri = StoreAt(m->stores.residual_increment, t);
    for (int32_t i = 0; i < p; ++i) d[i] = ri[i] - d[i];
  }
  if (double* d = m->out.svhat.At(t)) {
    // svhat = SV - variance increment - rt'N rt; an entry without SV counts as zero variance.
    const double* sv = m->src.SV.At(t);
    const double* rvi = StoreAt(m->stores.residual_variance_increment, t);
    for (int32_t i = 0; i < m->pp; ++i) d[i] = (sv ? sv[i] : 0.0) - rvi[i];
    if (carry_n) {
      std::vector<double> work(n), q(m->pp);
      PackedCongruence(m->sN, rt, q.data(), work.data(), n, p);
      VecAxpy(d, q.data(), m->pp, -1.0);
    }
  }
}

// The state disturbances of entry t from r and N after its update.
void StateDisturbances(DlmModel* m, int32_t t, bool carry_n) {
  if (!m->out.what.Present() && !m->out.swhat.Present()) return;
  const double* sw = m->src.SW.At(t);
  // Without a shock variance at t the outputs are left unwritten, not set to zero.
  if (!sw) return;
  const int32_t n = m->n;
  const double* F = nullptr;
  int32_t sd = n;
  if (m->src.F.Present()) {
    F = m->src.F.At(t);
    if (!F) return;  // shocks of the shock space cannot be formed at t
    sd = m->r;
  }
  const int32_t psd = static_cast<int32_t>(PackedSize(sd));
  if (double* d = m->out.what.At(t)) {
    // what = SW F'r, or SW r when no loadings are in use and the shocks have the dimension of the
    // state. F'r goes to sz so that r stays intact for the next entry of the backward pass.
    const double* fr = m->sr;
    if (F) {
      DenseRowsDotVector(F, m->sr, m->sz, n, sd);  // F'r
      fr = m->sz;
    }
    PackedSymTimesVector(sw, fr, d, sd);
  }
  if (double* d = m->out.swhat.At(t)) {
    VecCopy(sw, d, psd);
    if (carry_n) {
      std::vector<double> fnf(psd), sand(psd), work(n);
      const double* mid = m->sN;
      if (F) {
        PackedCongruence(m->sN, F, fnf.data(), work.data(), n, sd);  // F'NF
        mid = fnf.data();
      }
      PackedSandwich(mid, sw, sand.data(), sd);
      VecAxpy(d, sand.data(), psd, -1.0);
    }
  }
}

// Carries in r and N (with r-inf, N1 and N2 for diffuse entries) what the later entries say about
// the current state. The filter must have filled the stores for this range. Measurement
// disturbances are taken before r and N are updated at t, states, variances and state disturbances
// after; moving either call would use the sums of the wrong entry.
void BackwardPass(DlmModel* m, const EntryRange* range) {
  const int32_t n = m->n, t0 = range->first, t1 = range->last;
  const int64_t sq = int64_t(n) * n;
  const bool carry_n = m->stores.carry_n;
  const bool diffuse_stores = m->stores.diffuse;
  // Nothing follows the last entry, so the sums start at zero whatever an earlier run left in
  // them.
  VecZero(m->sr, n);
  VecZero(m->srinf, n);
  VecZero(m->sN, m->nn);
  VecZero(m->sN2, m->nn);
  VecZero(m->sN1, static_cast<int32_t>(sq));
  double *a = m->sq[0], *b = m->sq[1], *c = m->sq[2], *d = m->sq[3];
  for (int32_t t = t1; t >= t0; --t) {
    MeasurementDisturbances(m, t, carry_n);
    const double* xp = StoreAt(m->stores.predicted_state, t);
    const double* P = StoreAt(m->stores.predicted_variance, t);
    const double* Lt = StoreAt(m->stores.transition, t);
    const double* rinc = StoreAt(m->stores.r_increment, t);
    const double* ninc = carry_n ? StoreAt(m->stores.n_increment, t) : nullptr;
    double* xs = m->sv1;
    double* var = m->pack_n2;
    // The loop runs backward and only this branch updates r-inf, N1 and N2, so they are still zero
    // when it is first entered.
    if (diffuse_stores && t <= m->last_diffuse) {
      const double* L1t = StoreAt(m->stores.diffuse_transition, t);
      const double* Pinf = StoreAt(m->stores.diffuse_predicted_variance, t);
      // r-inf = C F1 v + L' r-inf + L1' r; r = r increment + L' r (old r on the right).
      DenseTimesVector(Lt, m->srinf, m->sv2, n, n);
      VecAxpy(m->sv2, StoreAt(m->stores.diffuse_r_increment, t), n, 1.0);
      DenseTimesVector(L1t, m->sr, xs, n, n);
      VecAdd(m->sv2, xs, m->srinf, n);
      // Only now may r be replaced: r-inf needed its old value, while the state below needs both
      // new ones.
      DenseTimesVector(Lt, m->sr, m->sv2, n, n);
      VecAdd(rinc, m->sv2, m->sr, n);
      // x = x_pred + P r + P-inf r-inf
      PackedSymTimesVector(P, m->sr, xs, n);
      PackedSymTimesVector(Pinf, m->srinf, m->sv2, n);
      for (int32_t i = 0; i < n; ++i) xs[i] = xp[i] + xs[i] + m->sv2[i];
      if (carry_n) {
        // New N, N1, N2 from the old ones (L' is Lt, L1' is L1t).
        double* n1 = m->nsq3;
        // Scratch lifetimes are tight here: b holds L' N1 until L1' N replaces it, c keeps X until
        // N2 is formed, and d holds L' N1 L until it is added into n1.
        Unpack(m->sN, a, n);                               // N
        DenseMatMul(Lt, m->sN1, b, n, n, n);               // L' N1
        DenseMatMulTransB(b, L1t, c, n, n, n);             // X = L' N1 L1
        DenseMatMulTransB(b, Lt, d, n, n, n);              // L' N1 L
        DenseMatMul(L1t, a, b, n, n, n);                   // L1' N
        DenseMatMulTransB(b, Lt, n1, n, n, n);             // L1' N L
        const double* dn1 = StoreAt(m->stores.diffuse_n_increment1, t);
        for (int32_t i = 0; i < n; ++i)
          for (int32_t j = 0; j < n; ++j) n1[i + int64_t(j) * n] += d[i + int64_t(j) * n] + dn1[PackedIndex(i, j)];
        // N2 = inc2 + L' N2 L + X + X' + L1' N L1
        Unpack(m->sN2, d, n);
        DenseMatMul(Lt, d, m->nsq1, n, n, n);
        DenseMatMulTransB(m->nsq1, Lt, d, n, n, n);        // L' N2 L
        DenseMatMulTransB(b, L1t, m->nsq1, n, n, n);       // L1' N L1
        const double* dn2 = StoreAt(m->stores.diffuse_n_increment2, t);
        for (int32_t i = 0; i < n; ++i)
          for (int32_t j = 0; j <= i; ++j) {
            // N2 is symmetric, so the lower triangle is enough; c[ij] + c[ji] is the element of X
            // + X'.
            const int64_t ij = i + int64_t(j) * n, ji = j + int64_t(i) * n;
            m->sN2[PackedIndex(i, j)] = dn2[PackedIndex(i, j)] + d[ij] + c[ij] + c[ji] + m->nsq1[ij];
          }
        // N is updated last, since N1 and N2 are built from its old value and PropagateN
        // overwrites a and b.
        PropagateN(Lt, m->sN, ninc, a, b, n);
        VecCopy(n1, m->sN1, static_cast<int32_t>(sq));
        // V = P - P N P - P-inf N2 P-inf - (P-inf N1 P + P N1' P-inf)
        Unpack(P, a, n);
        Unpack(Pinf, b, n);
        Unpack(m->sN, c, n);
        DenseMatMul(a, c, d, n, n, n);
        DenseMatMul(d, a, c, n, n, n);                     // P N P
        Unpack(m->sN2, d, n);
        DenseMatMul(b, d, m->nsq1, n, n, n);
        DenseMatMul(m->nsq1, b, d, n, n, n);               // P-inf N2 P-inf
        DenseMatMul(b, m->sN1, m->nsq1, n, n, n);
        DenseMatMul(m->nsq1, a, m->nsq2, n, n, n);         // P-inf N1 P
        for (int32_t i = 0; i < n; ++i)
          for (int32_t j = 0; j <= i; ++j) {
            // P N1' P-inf is the transpose of P-inf N1 P, so it is read as nsq2[ji] instead of
            // being multiplied out.
            const int64_t ij = i + int64_t(j) * n, ji = j + int64_t(i) * n;
            var[PackedIndex(i, j)] = a[ij] - c[ij] - d[ij] - (m->nsq2[ij] + m->nsq2[ji]);
          }
      }
    } else if (n == 1) {  // the same recursion with scalars
      // With xp = 1, P = 2, L = 0.5, r = 0.2, N = 0.4 and increments 0.3 and 0.2, r becomes 0.4
      // and N 0.3; the state is 1 + 2 * 0.4 = 1.8 and its variance 2 - 2 * 0.3 * 2 = 0.8.
      const double L = Lt[0], Pv = P[0];
      m->sr[0] = rinc[0] + L * m->sr[0];
      xs[0] = xp[0] + Pv * m->sr[0];
      if (carry_n) {
        m->sN[0] = ninc[0] + L * m->sN[0] * L;
        var[0] = Pv - Pv * m->sN[0] * Pv;
      }
    } else {
      DenseTimesVector(Lt, m->sr, m->sv2, n, n);
      VecAdd(rinc, m->sv2, m->sr, n);
      PackedSymTimesVector(P, m->sr, xs, n);
      VecAdd(xp, xs, xs, n);
      if (carry_n) {
        PropagateN(Lt, m->sN, ninc, a, b, n);
        Unpack(P, a, n);
        Unpack(m->sN, c, n);
        DenseMatMul(a, c, d, n, n, n);
        DenseMatMul(d, a, c, n, n, n);
        for (int32_t i = 0; i < n; ++i)
          for (int32_t j = 0; j <= i; ++j) var[PackedIndex(i, j)] = P[PackedIndex(i, j)] - c[i + int64_t(j) * n];
      }
    }
    WriteOutput(m->out.states, t, xs, n);
    // var is filled only when N is carried, which DlmSmootherStoresInit ensures whenever state
    // variances are wanted.
    if (m->out.state_variances.Present()) WriteOutput(m->out.state_variances, t, var, m->nn);
    StateDisturbances(m, t, carry_n);
  }
}

}  // namespace

void DlmSmootherStoresInit(DlmModel* m, const EntryRange* range) {
  const int32_t n = m->n, p = m->p, t0 = range->first, t1 = range->last;
  const int32_t sq = n * n;
  DlmSmootherStores& s = m->stores;
  s = DlmSmootherStores{};
  // The filter writes every block the backward pass reads: not zeroed, so the
  // pages of a long range are touched once.
  auto Store = [&](int32_t per_entry) { return AllocTimeVaryingMatrix(t0, t1, per_entry, false); };
  // N enters variances only, so a run that wants just states and mean disturbances skips its store
  // and its matrix products.
  s.carry_n = m->out.state_variances.Present() || m->out.svhat.Present() || m->out.swhat.Present();
  s.predicted_state = Store(n);
  s.predicted_variance = Store(m->nn);
  if (s.carry_n) s.n_increment = Store(m->nn);
  s.transition = Store(sq);
  s.r_increment = Store(n);
  s.residuals = p > 0 && (m->out.vhat.Present() || m->out.svhat.Present());
  if (s.residuals) {
    s.residual_transition = Store(n * p);
    s.residual_increment = Store(p);
    s.residual_variance_increment = Store(m->pp);
  }
  // An ergodic presample gets the diffuse stores even when diffuse_order is 0.
  s.diffuse = m->presample == kDlmPresampleErgodic || m->diffuse_order > 0;
  if (s.diffuse) {
    s.diffuse_predicted_variance = Store(m->nn);
    s.diffuse_n_increment1 = Store(m->nn);
    s.diffuse_n_increment2 = Store(m->nn);
    s.diffuse_transition = Store(sq);
    s.diffuse_r_increment = Store(n);
  }
  m->sr = AllocZeroed(n);
  m->srinf = AllocZeroed(n);
  m->sN = AllocZeroed(m->nn);
  m->sN2 = AllocZeroed(m->nn);
  m->sN1 = AllocZeroed(sq);
  for (double*& w : m->sq) w = AllocZeroed(sq);
  m->sv1 = AllocZeroed(n);
  m->sv2 = AllocZeroed(n);
  // sz takes F'r in the smoother and F w in DlmSimulate, so it has the largest dimension; the 1
  // keeps it from being empty.
  m->sz = AllocZeroed(std::max({n, m->r, p, int32_t{1}}));
}

void DlmSmoother(DlmModel* m, const EntryRange* range) {
  if (range->last < range->first) return;
  // The stores live in the current temporary level: a later filter pass goes
  // back to the caller's kind instead of writing into them.
  const uint8_t kind = m->kind;
  m->kind = kDlmSmootherTerms;
  // The stores must exist before the filter writes them, and the backward pass starts from the
  // last entry, so it has to wait for the whole filter pass.
  DlmSmootherStoresInit(m, range);
  DlmKalmanFilterPass(m, range);
  BackwardPass(m, range);
  m->kind = kind;
}

// Draws a path forward: x(t) = A x(t-1) + Z + F w, then y = C'x + v where yhat is wanted. Each
// shock is a lower Cholesky factor times standard normals, so reordering the draws changes the
// path obtained from a given random stream.
void DlmSimulate(DlmModel* m, const EntryRange* range) {
  const int32_t n = m->n, t0 = range->first, t1 = range->last;
  if (t1 < t0) return;
  // DlmConditionalSimulate arrives here after a smoother run that has allocated sz; a direct call
  // may not have it.
  if (!m->sz) m->sz = AllocZeroed(std::max({n, m->r, m->p, int32_t{1}}));
  DlmInitialState(m, t0);
  // With all n directions diffuse the draw is skipped and the path starts at x as DlmInitialState
  // left it. Otherwise a copy of P is factored, so P itself is kept.
  if (m->diffuse_remaining != n) {
    std::vector<double> L(m->P, m->P + m->nn), z(n), lz(n);
    PackedCholeskyInvert(L.data(), n, 0, nullptr, nullptr);
    DrawStandardNormals(z.data(), n);
    PackedLowerTimesVector(L.data(), z.data(), lz.data(), n);
    VecAxpy(m->x, lz.data(), n, 1.0);
  }
  double sum_squares = 0.0, count = 0.0;
  std::vector<double> w(std::max({n, m->r, int32_t{1}})), z(w.size()), lsw;
  for (int32_t t = t0; t <= t1; ++t) {
    // With this presample the initial state already belongs to entry t0, so that entry gets no
    // transition, shift or shock.
    const bool given = t == t0 && m->presample == kDlmPresampleX1;
    if (given) {
      VecCopy(m->x, m->xp, n);
    } else {
      if (const double* A = FetchTransition(m, t))
        DenseTimesVector(A, m->x, m->xp, n, n);
      else
        VecCopy(m->x, m->xp, n);
      if (const double* zt = m->src.Z.At(t)) VecAxpy(m->xp, zt, n, 1.0);
      const double* sw = m->src.SW.At(t);
      const double* F = m->src.F.Present() ? m->src.F.At(t) : nullptr;
      // When loadings are in use but absent at t, no shock is drawn, because it could not be
      // carried into the state.
      if (sw && (!m->src.F.Present() || F)) {
        const int32_t sd = F ? m->r : n;
        lsw.assign(sw, sw + PackedSize(sd));
        count += PackedCholeskyInvert(lsw.data(), sd, 0, nullptr, nullptr);
        DrawStandardNormals(z.data(), sd);
        sum_squares += VecDot(z.data(), z.data(), sd);
        PackedLowerTimesVector(lsw.data(), z.data(), w.data(), sd);
        WriteOutput(m->out.what, t, w.data(), sd);
        if (F) {
          DenseTimesVector(F, w.data(), m->sz, n, sd);
          VecAxpy(m->xp, m->sz, n, 1.0);
        } else {
          VecAxpy(m->xp, w.data(), n, 1.0);
        }
      }
    }
    if (m->p > 0 && m->out.yhat.Present() && RangeUsesEntry(range, t)) {
      // Each lookup depends on the one before: no C means no Y, and no Y means no SV. yhat is
      // therefore simulated only where the model has data, and DlmExpandVector fills the
      // components that were compacted away with missing values, so the simulated series keeps the
      // pattern of the real one.
      m->cur_C = m->src.C.At(t);
      m->cur_Y = m->cur_C ? m->src.Y.At(t) : nullptr;
      m->cur_SV = m->cur_Y ? m->src.SV.At(t) : nullptr;
      DlmCompactMissing(m);
      if (m->cur_Y) {
        const int32_t q = m->q;
        DenseRowsDotVector(m->Cc, m->xp, m->yfit, n, q);
        VecZero(m->v, q);
        if (m->cur_SV && q > 0) {
          std::vector<double> lsv(m->SVc, m->SVc + PackedSize(q)), zq(q);
          PackedCholeskyInvert(lsv.data(), q, 0, nullptr, nullptr);
          DrawStandardNormals(zq.data(), q);
          PackedLowerTimesVector(lsv.data(), zq.data(), m->v, q);
        }
        if (double* d = m->out.vhat.At(t)) DlmExpandVector(m, m->v, d, MissingValue);
        for (int32_t i = 0; i < q; ++i) m->yfit[i] += m->v[i];
        if (double* d = m->out.yhat.At(t)) DlmExpandVector(m, m->yfit, d, MissingValue);
      }
    }
    VecCopy(m->xp, m->x, n);
    WriteOutput(m->out.states, t, m->x, n);
  }
  // Log density of the standard normals behind the state shocks; the initial draw and the
  // measurement noise are not counted. With count 2 and draws 1 and -2 it is -2 kHalfLog2Pi - 2.5.
  m->loglik = -kHalfLog2Pi * count - 0.5 * sum_squares;
}

// Draws states and disturbances given the data without factoring their joint variance. The
// smoothing error of a path simulated from the model has the same distribution as that of the real
// one, so it is added to the smoothed values: smoothed 2.0, simulated 1.5 and smoothed simulated
// 1.1 give 2.4.
void DlmConditionalSimulate(DlmModel* m, const EntryRange* range) {
  const int32_t n = m->n, p = m->p, t0 = range->first, t1 = range->last;
  if (t1 < t0) return;
  const int32_t sd = ShockSize(m);
  // The model is pointed at local stores further down, so these members are saved for the restore;
  // a return added in between would leave the model tied to those stores.
  const DlmOutputs caller = m->out;
  const DlmSource caller_y = m->src.Y;
  const EntryValues series[3] = {m->loglik_series, m->variance_series, m->df_series};
  // The smoothed states (and disturbances) of the data.
  DlmSmoother(m, range);
  // The simulation overwrites loglik and the second smoother runs the filter again, so the results
  // for the real data are set aside.
  const double loglik = m->loglik, variance = m->variance, mean_log_det = m->mean_log_det;
  const int32_t status = m->status, usable = m->usable, rejected = m->rejected;
  const bool want_w = caller.what.Present(), want_v = caller.vhat.Present() && p > 0;
  TimeVaryingMatrix s_plus = AllocTimeVaryingMatrix(t0, t1, n), y_plus = AllocTimeVaryingMatrix(t0, t1, p);
  TimeVaryingMatrix w_plus, v_plus, s_hat = AllocTimeVaryingMatrix(t0, t1, n), w_hat, v_hat;
  // DlmSimulate leaves entries without data unwritten, and the second smoother must see those as
  // missing.
  if (y_plus.data) VecFill(y_plus.data, (t1 - t0 + 1) * p, MissingValue);
  if (want_w) {
    w_plus = AllocTimeVaryingMatrix(t0, t1, sd);
    w_hat = AllocTimeVaryingMatrix(t0, t1, sd);
  }
  if (want_v) {
    v_plus = AllocTimeVaryingMatrix(t0, t1, p);
    v_hat = AllocTimeVaryingMatrix(t0, t1, p);
  }
  // A path drawn from the model, then smoothed as if it were the data.
  m->out = DlmOutputs{};
  m->loglik_series = m->variance_series = m->df_series = EntryValues{};
  m->out.states = StoreSource(&s_plus);
  if (p > 0) m->out.yhat = StoreSource(&y_plus);
  if (want_w) m->out.what = StoreSource(&w_plus);
  if (want_v) m->out.vhat = StoreSource(&v_plus);
  DlmSimulate(m, range);
  m->src.Y = StoreSource(&y_plus);
  // No variance output is requested, so this second run does not carry N.
  m->out = DlmOutputs{};
  m->out.states = StoreSource(&s_hat);
  if (want_w) m->out.what = StoreSource(&w_hat);
  if (want_v) m->out.vhat = StoreSource(&v_hat);
  DlmSmoother(m, range);
  m->src.Y = caller_y;
  m->out = caller;
  m->loglik_series = series[0];
  m->variance_series = series[1];
  m->df_series = series[2];
  m->loglik = loglik;
  m->variance = variance;
  m->mean_log_det = mean_log_det;
  m->status = status;
  m->usable = usable;
  m->rejected = rejected;
  // The draw: smoothed + (simulated - smoothed simulated).
  auto add = [](const DlmSource& out, int32_t t, const TimeVaryingMatrix& plus, const TimeVaryingMatrix& hat,
                int32_t count) {
    // d already holds the smoothed value from the first DlmSmoother call, hence the += below.
    if (double* d = out.At(t)) {
      const double* a = StoreAt(plus, t);
      const double* b = StoreAt(hat, t);
      for (int32_t i = 0; i < count; ++i) d[i] += a[i] - b[i];
    }
  };
  for (int32_t t = t0; t <= t1; ++t) {
    add(caller.states, t, s_plus, s_hat, n);
    if (want_w) add(caller.what, t, w_plus, w_hat, sd);
    if (want_v) add(caller.vhat, t, v_plus, v_hat, p);
  }
}

// Backward Riccati recursion for the rule u(t) = gain' x(t-1). S, the value matrix of the entries
// still to come, is built in m->P and so destroys the state variance held there. With Q = R = A =
// B = 1, the last entry has S = 1, M = 1, H = 2, gain -0.5 and leaves S = 0.5; the entry before
// has S = 1.5, H = 2.5, gain -0.6 and leaves 0.6.
void DlmControlGains(DlmModel* m, const EntryRange* range) {
  const int32_t n = m->n, k = m->k, t0 = range->first, t1 = range->last;
  double* S = m->P;
  VecZero(S, m->nn);
  if (k == 0) return;
  std::vector<double> work(std::max(n, k)), gain(static_cast<size_t>(n) * k), tmp(m->nn), At(static_cast<size_t>(n) * n);
  for (int32_t t = t1; t >= t0; --t) {
    if (const double* Q = m->src.Q.At(t)) VecAxpy(S, Q, m->nn, 1.0);
    const double* B = m->src.B.At(t);
    // M = S B; H = B'M + R, inverted.
    if (B)
      PackedSymTimesDense(S, B, m->Mk, n, k);
    else
      VecZero(m->Mk, n * k);
    // Only the lower triangle of the symmetric H is formed. Without B the entry has no control
    // effect and H is R alone.
    for (int32_t i = 0; i < k; ++i)
      for (int32_t j = 0; j <= i; ++j) m->Hk[PackedIndex(i, j)] = B ? VecDot(B + int64_t(i) * n, m->Mk + int64_t(j) * n, n) : 0.0;
    if (const double* R = m->src.R.At(t)) VecAxpy(m->Hk, R, m->kk, 1.0);
    PackedCholeskyInvert(m->Hk, k, 2, nullptr, nullptr);
    DenseTimesPacked(m->Mk, m->Hk, m->MHk, n, k);  // M H^-1
    const double* A = FetchTransition(m, t);
    if (A) {
      // Gain = -A' M H^-1
      for (int32_t j = 0; j < k; ++j)
        DenseRowsDotVector(A, m->MHk + int64_t(j) * n, gain.data() + int64_t(j) * n, n, n);
    } else {
      VecCopy(m->MHk, gain.data(), n * k);
    }
    VecScale(gain.data(), n * k, -1.0);
    WriteOutput(m->out.gains, t, gain.data(), n * k);
    // S -= M H^-1 M'; S = A' S A.
    PackedRowCrossProducts(m->MHk, m->Mk, tmp.data(), n, k);
    VecAxpy(S, tmp.data(), m->nn, -1.0);
    if (A) {
      // The congruence needs the whole of S while it runs, so the result goes to tmp first.
      PackedCongruence(S, A, tmp.data(), work.data(), n, n);
      VecCopy(tmp.data(), S, m->nn);
    }
  }
}

// Follows the state without shocks or shifts from start, the state before the first entry. The
// gains are read from m->out.gains, so they must be there beforehand, as DlmControlGains writes
// them.
void DlmControlledPath(DlmModel* m, const double* start, const EntryRange* range) {
  const int32_t n = m->n, k = m->k;
  std::vector<double> x(start, start + n), next(n), u(std::max(k, 1));
  for (int32_t t = range->first; t <= range->last; ++t) {
    if (const double* A = FetchTransition(m, t))
      DenseTimesVector(A, x.data(), next.data(), n, n);
    else
      next = x;
    const double* gain = m->out.gains.At(t);
    const double* B = m->src.B.At(t);
    if (k > 0 && gain && B) {
      // The control responds to the previous state x, not to next, matching the timing of the
      // gains. With A = B = 1, gain -0.6 and x = 10, u is -6 and the new state 4.
      DenseRowsDotVector(gain, x.data(), u.data(), n, k);
      for (int32_t j = 0; j < k; ++j) VecAxpy(next.data(), B + int64_t(j) * n, n, u[j]);
    }
    WriteOutput(m->out.states, t, next.data(), n);
    x = next;
  }
}
