// The state-space engine: Kalman filter with an exact diffuse start, the
// fixed-interval smoother, unconditional and conditional simulation, and the
// linear-quadratic control solution.
//
//   state:        x_t = A_t x_(t-1) + Z_t + B_t u_t + F_t w_t,  w_t ~ N(0, SW_t)
//   measurement:  y_t = C_t' x_t + v_t,                          v_t ~ N(0, SV_t)
//
// n states, p observables, k controls, r state shocks (F is n x r; without F
// the shock is n-dimensional). The engine never holds the system matrices: it
// asks a source for the matrix of entry t, and writes per-entry results into
// the arrays that output sources hand it. Matrices are column-major;
// symmetric ones (SW, SV, SX0, SH0, Q, R and every variance) are packed lower
// triangles. Absent matrices mean: A the identity, C or Y no observation, SW
// no state shock, SV no measurement noise, Z, B, F and the discount not
// applied. An A source that is present but gives no matrix at an entry (a
// missing element) is error 1532 naming the entry.
//
// Every work array and store lives in the temporary level that is current
// when the model is initialised (or the smoother's stores are set up).
#pragma once
#include <cstdint>

#include "core/base/entryvec.h"

struct EntryRange;

// A per-entry store: the block of entry t starts at data + (t - first) *
// per_entry, for first <= t <= last.
struct TimeVaryingMatrix {
  int32_t first = 0;
  int32_t per_entry = 0;
  double* data = nullptr;
  int32_t last = -1;
};

// fetch(t, context): the matrix of entry t, or null when it is absent at t. A
// source without fetch is absent throughout. Output sources hand out the
// array to write entry t's result into (null: nothing is written at t).
using DlmFetch = double* (*)(int32_t t, void* context);
struct DlmSource {
  DlmFetch fetch = nullptr;
  void* context = nullptr;
  bool Present() const { return fetch != nullptr; }
  double* At(int32_t t) const { return fetch ? fetch(t, context) : nullptr; }
};

// The context itself at every entry.
double* ConstantMatrixFetch(int32_t t, void* context);
// context: an EntryValues. The address of entry t; null when the value is
// missing (SeriesValueFetch) or the entry is not held.
double* SeriesValueFetch(int32_t t, void* context);
double* SeriesElementFetch(int32_t t, void* context);
// context: a TimeVaryingMatrix; null outside its entries.
double* TimeVaryingMatrixFetch(int32_t t, void* context);

inline DlmSource ConstantSource(const double* m) { return DlmSource{ConstantMatrixFetch, const_cast<double*>(m)}; }
inline DlmSource StoreSource(TimeVaryingMatrix* s) { return DlmSource{TimeVaryingMatrixFetch, s}; }

// A store over first..last with per_entry doubles an entry from the current
// temporary level, zeroed unless asked not to be (a store the caller fills
// whole then touches its pages only once).
TimeVaryingMatrix AllocTimeVaryingMatrix(int32_t first, int32_t last, int32_t per_entry, bool zeroed = true);

enum : uint8_t { kDlmPlainFilter = 0, kDlmSmootherTerms = 1, kDlmControlFeedback = 2 };
enum : uint8_t { kDlmVarianceKnown = 1, kDlmVarianceConcentrated = 2, kDlmVarianceChiSquared = 3 };
enum : uint8_t { kDlmPresampleErgodic = 1, kDlmPresampleX0 = 2, kDlmPresampleX1 = 3 };
enum : int32_t { kDlmComputed = 0, kDlmNotComputable = 1, kDlmEveryEntryRejected = 2 };

struct DlmSources {
  DlmSource A, B, Q, R, F, SW;  // n x n, n x k, packed n, packed k, n x r, packed r (n without F)
  DlmSource SV, C, Y;           // packed p, n x p, p
  DlmSource X0, SX0, SH0;       // n, packed n, packed n
  DlmSource G;                  // rows x n (DlmModel::g_rows rows): the stationary directions
  DlmSource Z, discount;        // n; 1 or n values (DlmModel::discount_size)
  DlmSource variance_discount;  // one value
};

struct DlmOutputs {
  DlmSource states;           // n
  DlmSource state_variances;  // packed n
  DlmSource gains;            // n x k
  DlmSource vhat, svhat;      // p, packed p: innovations and their variances (smoother: measurement disturbances)
  DlmSource what, swhat;      // state disturbances, their variances (r and packed r with F, else n)
  DlmSource yhat;             // p: predictions of the observables
  // 2p per entry whose observations enter the likelihood, the rest missing:
  // the standardised prediction errors (L^-1 v for F = LL', by observable;
  // a diffuse entry's e = w'w in its first places) and the log L_ii (a
  // diffuse entry: half its log determinant in the first place), so that
  // the filter's log likelihood is -sum (w'w/2 + log L_ii) up to its
  // constants (a Gauss-Newton method differentiates them).
  DlmSource standardised;
};

// The smoother's per-entry stores (see DlmSmootherStoresInit).
struct DlmSmootherStores {
  TimeVaryingMatrix predicted_state, predicted_variance, n_increment, transition, r_increment;
  TimeVaryingMatrix residual_transition, residual_increment, residual_variance_increment;
  TimeVaryingMatrix diffuse_predicted_variance, diffuse_n_increment1, diffuse_n_increment2, diffuse_transition,
      diffuse_r_increment;
  bool carry_n = false;    // the N increment exists: variances are asked for
  bool residuals = false;  // the three residual stores exist
  bool diffuse = false;    // the five diffuse stores exist
};

struct DlmModel {
  uint8_t kind = kDlmPlainFilter;
  int32_t n = 0, k = 0, p = 0, r = 0;
  int32_t q = 0;                    // observables valid at the current entry
  int32_t diffuse_order = 0;        // initial components treated as diffuse (0: none)
  int32_t first_counted = 0;        // observations from this entry on enter the likelihood
  int32_t last_diffuse = 0;
  int32_t diffuse_remaining = 0;
  int32_t usable = 0, rejected = 0;
  // Accumulators.
  double running_loglik = 0, sum_log_det = 0, sum_log2pi = 0, observations = 0, sum_squares = 0;
  double prior_sum_squares = 0, prior_df_running = 0;
  int32_t nn = 0, pp = 0, kk = 0;  // packed sizes

  // Work arrays (sizes fixed by n, k, p, r at initialisation).
  double *x = nullptr, *xp = nullptr;              // filtered and predicted state
  double *P = nullptr, *Pp = nullptr;              // filtered and predicted variance (packed n)
  double *Pinf = nullptr, *Pinfp = nullptr;        // their diffuse parts
  double *Fv = nullptr, *Finv = nullptr;           // prediction variance and its inverse (packed p)
  double *Fstar = nullptr, *Fwork = nullptr;       // packed p
  double *v = nullptr, *yfit = nullptr;            // innovation, prediction of y (p)
  double *M = nullptr, *K = nullptr, *Minf = nullptr, *Kinf = nullptr;  // n x p
  double *T = nullptr, *U = nullptr, *F1 = nullptr, *F2 = nullptr;      // p x p
  double *nsq1 = nullptr, *nsq2 = nullptr, *nsq3 = nullptr;             // n x n
  double *npk = nullptr;                                                // n x p
  double *keep_a = nullptr, *keep_b = nullptr, *keep_c = nullptr;  // n x p, for the smoother's terms
  double *keep_qq = nullptr, *keep_pp = nullptr;   // p x p and packed p, likewise
  double *At = nullptr;                            // transposed A
  double *Cc = nullptr, *Yc = nullptr, *SVc = nullptr;  // compacted C (n x q), Y, SV
  double *W = nullptr;                             // shock variance F SW F' (packed n)
  double *vec_n1 = nullptr, *vec_n2 = nullptr, *vec_p = nullptr;
  double *pack_n1 = nullptr, *pack_n2 = nullptr;
  int32_t* obs_index = nullptr;                    // full index of compacted observable i
  uint8_t* valid = nullptr;                        // valid-observable flags (p)
  // Gain products kept from one entry for the stores of the previous one.
  double *Gprev = nullptr, *G1prev = nullptr, *KSVprev = nullptr;
  bool have_prev = false, prev_diffuse = false;
  // Controls (k > 0).
  double *u = nullptr, *Hk = nullptr, *kvec = nullptr, *Mk = nullptr, *MHk = nullptr;
  // Smoother work: r, r-infinity (n), N and N2 (packed n), N1 (n x n), and
  // scratch (four n x n, two n, one of max(n, r, p)).
  double *sr = nullptr, *srinf = nullptr, *sN = nullptr, *sN2 = nullptr, *sN1 = nullptr;
  double *sq[4] = {nullptr, nullptr, nullptr, nullptr};
  double *sv1 = nullptr, *sv2 = nullptr, *sz = nullptr;

  DlmSources src;
  const double *cur_C = nullptr, *cur_Y = nullptr, *cur_SV = nullptr;  // the current entry's, before compaction
  DlmOutputs out;
  DlmSmootherStores stores;
  // Per-entry series (empty: not written).
  EntryValues loglik_series, variance_series, df_series;

  // Results.
  double loglik = 0, variance = 0, mean_log_det = 0;
  double prior_df = 0, prior_scale = 0;
  int32_t status = kDlmComputed;
  uint8_t variance_kind = kDlmVarianceKnown;
  uint8_t presample = kDlmPresampleX0;
  uint8_t caller_flags = 0;
  int32_t caller_usable = 0;
  int32_t free_components = 0;
  double free_log_det = 0;     // log determinant of the free components' block, in the likelihood
  int32_t g_rows = 0;          // rows of the G source
  int32_t discount_size = 1;   // 1: one discount for the whole variance; n: one per state
};

// Stores the counts, sets the diffuse order to 0, clears every source,
// output, series and prior field and allocates the work arrays.
void DlmModelInit(DlmModel* model, int32_t n, int32_t k, int32_t p, int32_t r);
// The filter pass over the range (its mask skips observations); results in the
// record and through the outputs.
void DlmKalmanFilterPass(DlmModel* model, const EntryRange* range);
// x, P and the diffuse part at the start (the state before the first entry;
// with presample X1 the state at it).
void DlmInitialState(DlmModel* model, int32_t first);
// Drops the missing observables of the current entry (cur_C, cur_Y, cur_SV
// into Cc, Yc, SVc); sets q.
void DlmCompactMissing(DlmModel* model);
// Write a q-sized result to its p places: missing observables get the fill
// (vectors) or are left as they are (matrices).
void DlmExpandVector(const DlmModel* model, const double* source, double* target, double fill);
void DlmExpandPacked(const DlmModel* model, const double* source, double* target);
void DlmExpandColumns(const DlmModel* model, const double* source, double* target, int32_t rows);
// SW_t, or F_t SW_t F_t' (packed n) with F; null without SW at t.
const double* DlmStateShockVariance(DlmModel* model, int32_t t);
// P_ij / sqrt(d_i d_j) in place.
void DlmDiscountVariance(double* P, const double* d, int32_t n);

// Trend of the Hodrick-Prescott filter with smoothing weight lambda, over the
// range (missing values of the series are skipped), into out: the solution of
// its pentadiagonal system where that is positive definite, else the
// smoother's.
void HodrickPrescottTrend(const EntryValues& series, const EntryValues& out, const EntryRange* range, double lambda);
// The same trend from the state-space smoother (a local linear trend with
// diffuse start), the reference of the banded solution.
void HodrickPrescottTrendBySmoother(const EntryValues& series, const EntryValues& out, const EntryRange* range,
                                    double lambda);

// Allocates the smoother's stores over the range and its work vectors.
void DlmSmootherStoresInit(DlmModel* model, const EntryRange* range);
// Filter pass keeping the smoother's terms, then the backward pass: smoothed
// states and variances to the states and state-variance outputs,
// disturbances to vhat, svhat, what and swhat. The model's kind is as before
// afterwards (a filter pass that asks for the smoother's terms without stores
// over its range runs as a plain filter).
void DlmSmoother(DlmModel* model, const EntryRange* range);
// One path drawn from the model: states, observations (yhat), state shocks
// (what) and measurement noise (vhat); loglik gets the log density of the
// state-shock draws.
void DlmSimulate(DlmModel* model, const EntryRange* range);
// One draw of the states (and disturbances) given the data.
void DlmConditionalSimulate(DlmModel* model, const EntryRange* range);
// Feedback gains by the backward Riccati recursion into the gains output
// (u_t = Gain_t' x_(t-1)); the Riccati matrix at the range start is left in P.
void DlmControlGains(DlmModel* model, const EntryRange* range);
// The deterministic path under the gains from the start state, to the states output.
void DlmControlledPath(DlmModel* model, const double* start, const EntryRange* range);
