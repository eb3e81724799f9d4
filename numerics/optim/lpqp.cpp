// Two-phase revised simplex and the primal active-set QP.
#include "numerics/optim/lpqp.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/base/mem.h"
#include "core/base/output.h"
#include "numerics/linalg/factor.h"

namespace {

constexpr double kDefaultTolerance = 1e-8;

template <class T>
T* TempArray(int64_t count) {
  return static_cast<T*>(MemAllocTemp(std::max<int64_t>(count, 1), sizeof(T)));
}

double Dot(const double* a, const double* b, int32_t n) {
  double s = 0;
  for (int32_t i = 0; i < n; ++i) s += a[i] * b[i];
  return s;
}

// The simplex working set. Column identifiers: 0 .. n-1 structural,
// n .. n + (m - e) - 1 slack, from n + (m - e) on artificial.
struct SimplexWork {
  int32_t n = 0, m = 0, e = 0, ge = 0, nn = 0, cols = 0;  // cols: nonbasic columns
  double tol = kDefaultTolerance;
  double* B = nullptr;  // m x m, one column per basic variable
  double* N = nullptr;  // m x cols
  double* cB = nullptr;
  double* cN = nullptr;
  int32_t* basic = nullptr;
  int32_t* nonbasic = nullptr;
  uint8_t* flip = nullptr;  // the nonbasic column enters decreasing
  double* rhs = nullptr;
  // factor and solves
  double* LU = nullptr;
  double* scale = nullptr;
  double* work = nullptr;
  int32_t* perm = nullptr;
  double* xB = nullptr;
  double* y = nullptr;
  double* w = nullptr;
  double* reduced = nullptr;

  bool IsArtificial(int32_t id) const { return id >= n + (m - e); }
  bool IsFree(int32_t id) const { return id >= nn && id < n; }
  double* NCol(int32_t j) const { return N + static_cast<int64_t>(j) * m; }
  double* BCol(int32_t i) const { return B + static_cast<int64_t>(i) * m; }

  bool Factor() {
    if (m == 0) return true;
    std::memcpy(LU, B, sizeof(double) * m * m);
    int32_t parity;
    return LuDecompose(LU, m, perm, scale, &parity);
  }
  // x_B = B^-1 b and y = B^-T c_B.
  void SolveBasics() {
    if (m == 0) return;
    std::memcpy(xB, rhs, sizeof(double) * m);
    LuSolve(LU, xB, m, perm, work, false);
    std::memcpy(y, cB, sizeof(double) * m);
    LuSolve(LU, y, m, perm, work, true);
  }
  // w = B^-1 N_j.
  void SolveColumn(int32_t j) {
    if (m == 0) return;
    std::memcpy(w, NCol(j), sizeof(double) * m);
    LuSolve(LU, w, m, perm, work, false);
  }
  // Reduced costs; a free column with a positive one is flipped (it enters
  // decreasing). Negative ones are divided by |B^-1 N_j| + 1.
  void Price() {
    for (int32_t j = 0; j < cols; ++j) {
      // An artificial variable that has left the basis stays out: bringing
      // it back can only undo the pivot that drove it out, and the two
      // alternate for ever on a degenerate vertex.
      if (IsArtificial(nonbasic[j])) {
        flip[j] = 0;
        reduced[j] = HUGE_VAL;
        continue;
      }
      double r = cN[j] - Dot(NCol(j), y, m);
      flip[j] = 0;
      if (IsFree(nonbasic[j]) && r > 0) {
        flip[j] = 1;
        r = -r;
      }
      if (r < 0) {
        SolveColumn(j);
        r /= std::sqrt(Dot(w, w, m)) + 1;
      }
      reduced[j] = r;
    }
  }
  // The leaving row for entering column q, or -1 when nothing limits it. A
  // free basic variable has no bound to reach and never leaves. By Bland's
  // rule the smallest ratio decides exactly, ties to the smallest identifier.
  int32_t RatioTest(int32_t q) {
    SolveColumn(q);
    if (flip[q])
      for (int32_t i = 0; i < m; ++i) w[i] = -w[i];
    int32_t p = -1;
    double best = 0;
    // An element at rounding level limits nothing: as a pivot it would make
    // the basis singular (and hide an unbounded direction).
    auto limits = [&](int32_t i) { return w[i] > tol && !IsFree(basic[i]); };
    if (bland) {
      auto ratio = [&](int32_t i) { return std::max(xB[i], 0.0) / w[i]; };
      for (int32_t i = 0; i < m; ++i)
        if (limits(i) && (p < 0 || ratio(i) < best)) p = i, best = ratio(i);
      for (int32_t i = 0; i < m; ++i)
        if (limits(i) && ratio(i) <= best + tol && basic[i] < basic[p]) p = i;
      return p;
    }
    for (int32_t i = 0; i < m; ++i) {
      if (!limits(i)) continue;
      const double ratio = (std::fabs(xB[i]) + tol) / w[i];
      if (p < 0 || ratio < best) {
        p = i;
        best = ratio;
      }
    }
    return p;
  }
  // Bland's entering column: the smallest identifier with a negative reduced
  // cost (-1: none).
  int32_t BlandEntering() const {
    int32_t q = -1;
    for (int32_t j = 0; j < cols; ++j) {
      if (!(reduced[j] < -tol)) continue;
      if (q < 0 || nonbasic[j] < nonbasic[q]) q = j;
    }
    return q;
  }
  // Pivots that move nothing can cycle among the bases of one vertex: after
  // a run of them Bland's rule takes over, which cannot cycle, until a pivot
  // moves again.
  void NoteStep(int32_t p) {
    degenerate = std::fabs(xB[p]) <= tol ? degenerate + 1 : 0;
    bland = degenerate >= kDegenerateRun;
  }
  static constexpr int32_t kDegenerateRun = 2;
  int32_t degenerate = 0;
  bool bland = false;
  void Pivot(int32_t p, int32_t q) {
    std::swap_ranges(BCol(p), BCol(p) + m, NCol(q));
    std::swap(cB[p], cN[q]);
    std::swap(basic[p], nonbasic[q]);
    flip[q] = 0;
  }
};

void AllocateSimplex(SimplexWork& s, const double* A, const double* b, int32_t n, int32_t m, int32_t e, int32_t ge,
                     int32_t nn, double tol) {
  s.n = n;
  s.m = m;
  s.e = e;
  s.ge = ge;
  s.nn = nn;
  s.tol = tol;
  s.cols = n + (m - e);
  const int64_t mm = static_cast<int64_t>(m) * m;
  s.B = TempArray<double>(mm);
  s.N = TempArray<double>(static_cast<int64_t>(m) * s.cols);
  s.cB = TempArray<double>(m);
  s.cN = TempArray<double>(s.cols);
  s.basic = TempArray<int32_t>(m);
  s.nonbasic = TempArray<int32_t>(s.cols);
  s.flip = TempArray<uint8_t>(s.cols);
  s.rhs = TempArray<double>(m);
  s.LU = TempArray<double>(mm);
  s.scale = TempArray<double>(m);
  s.work = TempArray<double>(m);
  s.perm = TempArray<int32_t>(m);
  s.xB = TempArray<double>(m);
  s.y = TempArray<double>(m);
  s.w = TempArray<double>(m);
  s.reduced = TempArray<double>(s.cols);

  // A row with a negative right-hand side is negated, so that the artificial
  // start x_B = b is non-negative; its multiplier changes sign back at the end.
  std::memset(s.N, 0, sizeof(double) * m * s.cols);
  std::memset(s.B, 0, sizeof(double) * mm);
  for (int32_t i = 0; i < m; ++i) {
    const double sign = b[i] < 0 ? -1.0 : 1.0;
    s.rhs[i] = sign * b[i];
    for (int32_t j = 0; j < n; ++j) s.NCol(j)[i] = sign * A[i + static_cast<int64_t>(j) * m];
    if (i >= e) s.NCol(n + i - e)[i] = sign * (i < m - ge ? 1.0 : -1.0);
    s.BCol(i)[i] = 1;
    s.basic[i] = n + (m - e) + i;
    s.cB[i] = 1;
  }
  for (int32_t j = 0; j < s.cols; ++j) {
    s.nonbasic[j] = j;
    s.cN[j] = 0;
    s.flip[j] = 0;
  }
}

// A basic feasible solution from the all-artificial basis. x gets the phase-1
// point; on success the artificial columns have left N.
int32_t LpPhaseOne(SimplexWork& s, double* x, int32_t limit) {
  for (int32_t it = 0; it < limit; ++it) {
    if (!s.Factor()) return kLpPhaseOneFailed;
    s.SolveBasics();
    s.Price();
    int32_t q = 0;
    double best = s.cols > 0 ? s.reduced[0] : 0;
    for (int32_t j = 1; j < s.cols; ++j) {
      const double r = s.reduced[j];
      if (r < best - s.tol || (std::fabs(r - best) < s.tol && !s.IsArtificial(s.nonbasic[j]))) {
        q = j;
        best = r;
      }
    }
    if (s.bland && best < -s.tol) q = s.BlandEntering();
    if (best >= -s.tol) {
      // An artificial variable left basic at zero makes way for a structural
      // column (a slack when none fits) whose pivot in its row is not zero; a
      // row where none is non-zero is redundant and its artificial stays at 0.
      int32_t enter = -1, row = -1;
      for (int32_t i = 0; i < s.m && enter < 0; ++i) {
        if (!s.IsArtificial(s.basic[i]) || !(std::fabs(s.xB[i]) < s.tol)) continue;
        for (int pass = 0; pass < 2 && enter < 0; ++pass) {
          for (int32_t j = 0; j < s.cols; ++j) {
            const int32_t id = s.nonbasic[j];
            if (s.IsArtificial(id) || (pass == 0) != (id < s.n)) continue;
            s.SolveColumn(j);
            if (std::fabs(s.w[i]) > s.tol) {
              enter = j;
              row = i;
              break;
            }
          }
        }
      }
      if (enter >= 0) {
        s.Pivot(row, enter);
        continue;
      }
      for (int32_t j = 0; j < s.n; ++j) x[j] = 0;
      for (int32_t i = 0; i < s.m; ++i) {
        const int32_t id = s.basic[i];
        if (s.IsArtificial(id) && std::fabs(s.xB[i]) > s.tol) return kLpPhaseOneFailed;
        if (id < s.n) x[id] = s.xB[i];
      }
      // The non-artificial columns, in order, start phase 2.
      int32_t kept = 0;
      for (int32_t j = 0; j < s.cols; ++j) {
        if (s.IsArtificial(s.nonbasic[j])) continue;
        if (kept != j) {
          std::memcpy(s.NCol(kept), s.NCol(j), sizeof(double) * s.m);
          s.nonbasic[kept] = s.nonbasic[j];
        }
        ++kept;
      }
      s.cols = kept;
      return kLqSolved;
    }
    const int32_t p = s.RatioTest(q);
    if (p < 0) return kLpUnbounded;
    s.NoteStep(p);
    s.Pivot(p, q);
  }
  return kLpIterationLimit;
}

int32_t LpPhaseTwo(SimplexWork& s, const double* c, double* x, int32_t limit, double* objective, double* multipliers,
                   const double* b) {
  auto cost = [&](int32_t id) { return id < s.n ? c[id] : 0.0; };
  for (int32_t i = 0; i < s.m; ++i) s.cB[i] = cost(s.basic[i]);
  for (int32_t j = 0; j < s.cols; ++j) s.cN[j] = cost(s.nonbasic[j]);
  for (int32_t it = 0; it < std::max(limit, 1); ++it) {
    if (!s.Factor()) return kLqStepFailed;
    s.SolveBasics();
    s.Price();
    int32_t q = -1;
    double best = 0;
    for (int32_t j = 0; j < s.cols; ++j) {
      if (s.reduced[j] < best) {
        best = s.reduced[j];
        q = j;
      }
    }
    if (!(best < -s.tol)) {
      for (int32_t j = 0; j < s.n; ++j) x[j] = 0;
      for (int32_t i = 0; i < s.m; ++i)
        if (s.basic[i] < s.n) x[s.basic[i]] = s.xB[i];
      if (objective) *objective = Dot(c, x, s.n);
      if (multipliers)
        for (int32_t i = 0; i < s.m; ++i) multipliers[i] = b[i] < 0 ? -s.y[i] : s.y[i];
      return kLqSolved;
    }
    if (s.bland) q = s.BlandEntering();
    const int32_t p = s.RatioTest(q);
    if (p < 0) return kLpUnbounded;
    s.NoteStep(p);
    s.Pivot(p, q);
  }
  return kLpIterationLimit;
}

double EffectiveTolerance(double tol) { return tol > 0 ? tol : kDefaultTolerance; }
int32_t EffectiveLimit(int32_t limit, int32_t m, int32_t nn) { return limit >= 1 ? limit : std::max(20, m + nn); }

// 1/2 z'Qz + c'z.
double QuadraticObjective(const double* Q, const double* c, const double* z, int32_t n) {
  double f = 0;
  for (int32_t j = 0; j < n; ++j) {
    double qz = 0;
    for (int32_t i = 0; i < n; ++i) qz += Q[i + static_cast<int64_t>(j) * n] * z[i];
    f += 0.5 * qz * z[j] + c[j] * z[j];
  }
  return f;
}

// Restores the caller's temporary level also when output raises.
struct TempLevelScope {
  int level;
  TempLevelScope() : level(MemPushTemp()) {}
  ~TempLevelScope() {
    while (MemCurrentLevel() > level) MemPopTemp();
  }
};

}  // namespace

int32_t LinearProgram(double* x, const double* c, const double* A, const double* b, int32_t n, int32_t m, int32_t e,
                      int32_t ge, int32_t nn, int32_t limit, bool feasible_only, double tol, double* objective,
                      double* multipliers) {
  tol = EffectiveTolerance(tol);
  limit = EffectiveLimit(limit, m, nn);
  SimplexWork s;
  AllocateSimplex(s, A, b, n, m, e, ge, nn, tol);
  const int32_t code = LpPhaseOne(s, x, limit);
  if (code != kLqSolved || feasible_only) return code;
  return LpPhaseTwo(s, c, x, limit, objective, multipliers, b);
}

bool KktConjugateGradient(const double* Q, const double* G, const uint8_t* active, const double* g, double* solution,
                          int32_t n, int32_t rows, int32_t e, int32_t active_count, int32_t limit, double tol) {
  const int32_t N = n + e + active_count;
  // The rows of C: the equalities, then the active inequalities in order.
  const double** C = TempArray<const double*>(e + active_count);
  int32_t k = 0;
  for (int32_t i = 0; i < rows; ++i)
    if (i < e || active[i]) C[k++] = G + static_cast<int64_t>(i) * n;
  double* D = TempArray<double>(N);
  double* z = TempArray<double>(N);
  double* r = TempArray<double>(N);
  double* d = TempArray<double>(N);
  double* v = TempArray<double>(N);
  double* q = TempArray<double>(N);
  double gd = 0;
  for (int32_t i = 0; i < N; ++i) {
    D[i] = 1;
    if (i < n) {
      const double qii = std::fabs(Q[i + static_cast<int64_t>(i) * n]);
      if (!(qii < 1e-12)) D[i] = 1 / std::sqrt(qii);
      gd += (g[i] * D[i]) * (g[i] * D[i]);
    }
    z[i] = 0;
    r[i] = i < n ? D[i] * g[i] : 0;
  }
  const double eps2 = N * (0.001 * tol) * (0.001 * tol) * gd;
  limit = std::max(limit, 10 * N);
  auto finish = [&] {
    for (int32_t i = 0; i < N; ++i) solution[i] = D[i] * z[i];
  };
  if (Dot(r, r, N) <= eps2) {
    finish();
    return true;
  }
  for (int32_t i = 0; i < N; ++i) d[i] = -r[i];
  for (int32_t it = 0; it < limit; ++it) {
    for (int32_t i = 0; i < N; ++i) v[i] = D[i] * d[i];
    // q = D M v: Q v1 + C'v2 on the first n places, C v1 on the rest.
    for (int32_t i = 0; i < n; ++i) {
      double s = 0;
      for (int32_t j = 0; j < n; ++j) s += Q[i + static_cast<int64_t>(j) * n] * v[j];
      for (int32_t l = 0; l < e + active_count; ++l) s += C[l][i] * v[n + l];
      q[i] = D[i] * s;
    }
    for (int32_t l = 0; l < e + active_count; ++l) q[n + l] = D[n + l] * Dot(C[l], v, n);
    const double dq = Dot(d, q, N);
    double alpha = -Dot(d, r, N) / dq;
    if (!(std::fabs(alpha) < 1e8)) alpha = 0;  // also a breakdown (0/0)
    for (int32_t i = 0; i < N; ++i) {
      z[i] += alpha * d[i];
      r[i] += alpha * q[i];
    }
    if (Dot(r, r, N) <= eps2) {
      finish();
      return true;
    }
    const double beta = alpha == 0 ? 0 : Dot(q, r, N) / dq;
    for (int32_t i = 0; i < N; ++i) d[i] = beta * d[i] - r[i];
  }
  OutputPrintf("## Warning : The conjugate gradient method did not converge in %d iterations\n", limit);
  finish();
  return Dot(r, r, N) < 100 * eps2;
}

int32_t QuadraticProgram(double* x, const double* Q, const double* c, const double* A, const double* b, int32_t n,
                         int32_t m, int32_t e, int32_t ge, int32_t nn, int32_t* limit, bool trace, double tol,
                         double* objective, double* multipliers) {
  tol = EffectiveTolerance(tol);
  const int32_t max_it = EffectiveLimit(*limit, m, nn);
  auto at = [n](int32_t i, int32_t j) { return i + static_cast<int64_t>(j) * n; };
  double* Qs = TempArray<double>(static_cast<int64_t>(n) * n);
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j) Qs[at(i, j)] = 0.5 * (Q[at(i, j)] + Q[at(j, i)]);

  // G z <= r: equalities, the sign rows -x_j <= 0, then the inequalities with
  // the >= rows negated.
  const int32_t K = m + nn;
  double* G = TempArray<double>(static_cast<int64_t>(K) * n);
  double* rhs = TempArray<double>(K);
  int32_t* source = TempArray<int32_t>(K);  // constraint index, -1 for a sign row
  std::memset(G, 0, sizeof(double) * K * n);
  for (int32_t k = 0; k < K; ++k) {
    double* row = G + static_cast<int64_t>(k) * n;
    if (k >= e && k < e + nn) {
      row[k - e] = -1;
      rhs[k] = 0;
      source[k] = -1;
      continue;
    }
    const int32_t i = k < e ? k : k - nn;
    const double sign = i >= m - ge && i >= e ? -1.0 : 1.0;
    for (int32_t j = 0; j < n; ++j) row[j] = sign * A[i + static_cast<int64_t>(j) * m];
    rhs[k] = sign * b[i];
    source[k] = i;
  }

  double* z = TempArray<double>(n);
  const int32_t start = LinearProgram(z, c, A, b, n, m, e, ge, nn, max_it, true, tol, nullptr, nullptr);
  if (start != kLqSolved) return start;
  if (trace) {
    OutputPrintf("Initial feasible solution x = \n");
    PrintVectorValues(z, n);
  }
  uint8_t* active = TempArray<uint8_t>(K);
  int32_t active_count = 0;
  for (int32_t k = 0; k < K; ++k) {
    active[k] = k >= e && std::fabs(Dot(G + static_cast<int64_t>(k) * n, z, n) - rhs[k]) <= tol;
    active_count += active[k];
  }
  double f = QuadraticObjective(Qs, c, z, n);
  double* grad = TempArray<double>(n);
  double* solution = TempArray<double>(n + K);
  bool optimal = false;
  int32_t it = 1;
  for (; it <= max_it; ++it) {
    if (trace) {
      OutputPrintf("Number of iterations = %d\n", it);
      OutputPrintf("Objective function = %14.8lf\n", f);
      OutputPrintf("x = \n");
      PrintVectorValues(z, n);
    }
    for (int32_t i = 0; i < n; ++i) {
      double s = c[i];
      for (int32_t j = 0; j < n; ++j) s += Qs[i + static_cast<int64_t>(j) * n] * z[j];
      grad[i] = s;
    }
    {
      TempLevelScope level;
      if (!KktConjugateGradient(Qs, G, active, grad, solution, n, K, e, active_count, max_it, tol))
        return kLqStepFailed;
    }
    const double* p = solution;
    // The most negative multiplier of an active inequality; the first wins ties.
    int32_t drop = -1;
    double lambda_min = 0;
    for (int32_t k = e, l = n + e; k < K; ++k) {
      if (!active[k]) continue;
      if (solution[l] < lambda_min) {
        lambda_min = solution[l];
        drop = k;
      }
      ++l;
    }
    auto drop_or_finish = [&] {
      if (drop < 0) return true;
      active[drop] = 0;
      --active_count;
      return false;
    };
    if (std::sqrt(Dot(p, p, n)) / n <= tol) {
      if (drop_or_finish()) {
        optimal = true;
        break;
      }
      continue;
    }
    double alpha = 1;
    int32_t blocking = -1;
    for (int32_t k = e; k < K; ++k) {
      if (active[k]) continue;
      const double* row = G + static_cast<int64_t>(k) * n;
      const double gp = Dot(row, p, n);
      if (!(gp > tol)) continue;
      const double alpha_k = (rhs[k] - Dot(row, z, n)) / gp;
      if (alpha_k < alpha) {
        alpha = alpha_k;
        blocking = k;
      }
    }
    for (int32_t j = 0; j < n; ++j) z[j] += alpha * p[j];
    for (int32_t j = 0; j < nn; ++j)
      if (active[e + j]) z[j] = 0;
    const double f_new = QuadraticObjective(Qs, c, z, n);
    if (!(f_new > f && f_new - f < tol)) f = f_new;
    if (blocking < 0) {
      if (drop_or_finish()) {
        optimal = true;
        break;
      }
    } else {
      active[blocking] = 1;
      ++active_count;
    }
  }
  if (!optimal) {
    *limit = max_it;
    return kQpIterationLimit;
  }
  *limit = it;
  for (int32_t j = 0; j < n; ++j) x[j] = j < nn && active[e + j] ? 0 : z[j];
  if (objective) *objective = QuadraticObjective(Qs, c, x, n);
  if (multipliers) {
    for (int32_t i = 0; i < m; ++i) multipliers[i] = 0;
    for (int32_t i = 0; i < e; ++i) multipliers[i] = solution[n + i];
    for (int32_t k = e, l = n + e; k < K; ++k) {
      if (!active[k]) continue;
      if (source[k] >= 0) multipliers[source[k]] = solution[l];
      ++l;
    }
  }
  return kLqSolved;
}
