/*
 * Turns a model with lags and expected leads into a first-order system and solves it for s_t = G
 * s_{t-1} + H e_t + c. DsgInstruction hooks a callback into the model's series, runs the equations
 * once to learn which shifts they read, and then gives those shifts memory slots to differentiate
 * by. Newton steps may move the expansion point to a steady state before the gradients fill the
 * system matrices. SolveRationalExpectations splits the roots into stable and unstable ones and
 * returns the solution, or false when there is none or it is not unique. Recording must come
 * before the slots are taken, because it sets the window sizes they point into.
 */
#include "estimation/systems/dsg.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/lang/evaluator.h"
#include "core/lang/formulas.h"
#include "core/lang/models.h"
#include "core/program/progcodes.h"
#include "core/workspace/arrays.h"
#include "core/workspace/reserved.h"
#include "core/workspace/series.h"
#include "estimation/results/handlerargs.h"
#include "instructions/functions/derivative.h"
#include "numerics/linalg/factor.h"
#include "numerics/linalg/qz.h"

namespace {

OptionList g_options;
// Positions in g_options, so the order here and in BuildDsgOptions must stay the same.
enum { kMod, kIni, kIte, kCvc, kExp, kA, kF, kZ, kCut, kSte };
// Starts at 1, and kNone also stands in when the option is not given. kNone skips the Newton
// search and expands around the starting values.
enum Expansion { kNone = 1, kLinear = 2, kLog = 3 };

// Shifts beyond this many periods are refused: each one is a state.
constexpr int32_t kLargestShift = 200;
// Formulas run at this entry; a reference x{k} reads entry kBase - k.
constexpr int32_t kBase = 0;

// The values each model variable shows at its lags (> 0) and leads (< 0).
struct Variable {
  // Windows run from the furthest lead to the largest lag. With lag 2 and lead 1 there are four
  // cells: At(-1) is cell 0, At(0) cell 1 and At(2) cell 3. The window is empty while recording,
  // so At may be used only afterwards.
  SeriesRecord* series = nullptr;
  int32_t lag = 0, lead = 0;   // largest of each (at least 0)
  std::set<int32_t> seen;      // shifts read while recording
  std::vector<double> window;  // shifts -lead .. lag
  double level = 0;            // the value every shift reads while recording
  bool recording = true;
  double* At(int32_t shift) { return &window[size_t(shift + lead)]; }
};

// Returns an address, not a number, because the gradient is taken with respect to addresses. While
// recording, every shift shares the one level cell; later each shift has its own window cell,
// which lets x and x{1} get separate derivatives.
const void* ReadVariable(SeriesRecord* rec, int32_t t) {
  auto* v = static_cast<Variable*>(rec->valueContext);
  const int32_t shift = kBase - t;
  if (v->recording) {
    // x{k} arrives here as shift k, so lags are positive and leads negative; both directions have
    // the same limit.
    if (shift > kLargestShift || shift < -kLargestShift) RaiseError(1319, SeriesGetName(rec), shift, kLargestShift);
    v->seen.insert(shift);
    return &v->level;
  }
  // Only the range found while recording has cells; a read outside it gets a null pointer rather
  // than a neighbour's memory.
  if (shift > v->lag || shift < -v->lead) return nullptr;
  return v->At(shift);
}

// The variables read through the solver while the instruction runs; the
// callbacks go on every way out.
struct CallbackScope {
  std::vector<Variable>& vars;
  // Stores the address of each element as its context, so the vector must not be resized or moved
  // while this scope lives.
  explicit CallbackScope(std::vector<Variable>& v) : vars(v) {
    for (Variable& x : vars) {
      x.series->valueCallback = ReadVariable;
      x.series->valueContext = &x;
    }
  }
  ~CallbackScope() {
    for (Variable& x : vars) {
      x.series->valueCallback = nullptr;
      x.series->valueContext = nullptr;
    }
  }
  CallbackScope(const CallbackScope&) = delete;
  CallbackScope& operator=(const CallbackScope&) = delete;
};

// A dependent of -1 means the formula's own value is the residual, with nothing subtracted from
// it.
struct Equation {
  FormulaRecord* formula = nullptr;
  int64_t* code = nullptr;
  int32_t dependent = -1;  // the model variable on the left, or -1
};

// f = dependent - value (the value without a dependent) and its gradient
// with respect to the slots; false when the value is missing.
bool Residual(Equation& e, std::vector<Variable>& vars, const std::vector<const double*>& slots, double* f,
              std::vector<double>& gradient) {
  // Shifts are worked out from kBase, so the entry has to be set before the formula runs.
  CurrentEntry = kBase;
  const int type = RunExpressionWithGradient(e.code, slots.data(), static_cast<int>(slots.size()));
  // Integer results are widened to double; a result of another type counts as missing and makes
  // the function return false.
  const double value = (type & 0xFFF) == kTypeReal ? EvalResultCell()->d
                       : (type & 0xFFF) == kTypeInteger ? EvalResultCell()->i
                                                        : MissingValue;
  const double* g = GradientResult();
  gradient.assign(g, g + slots.size());
  // On this path the gradient is already filled but *f is left untouched, so callers must test the
  // result before using it.
  if (!IsValidValue(value) || !std::isfinite(value)) return false;
  if (e.dependent < 0) {
    *f = value;
    return true;
  }
  Variable& y = vars[size_t(e.dependent)];
  *f = (y.recording ? y.level : *y.At(0)) - value;
  // The residual subtracts the value, which flips the sign. For y = 0.5*y{1} the formula's
  // derivatives for (y, y{1}) are (0, 0.5) and the residual's become (1, -0.5). Adding 1 rather
  // than assigning it keeps the term of a formula that also reads its own current value.
  for (double& d : gradient) d = -d;
  // The dependent's own slot.
  for (size_t k = 0; k < slots.size(); ++k)
    if (slots[k] == y.At(0)) gradient[k] += 1;
  return true;
}

// Column-major n x n helpers.
using Matrix = std::vector<double>;
// a is r x m, b is m x c and the result r x c. With m = 0 the result is all zeros, which lets the
// solver run its general formulas when there are no unstable roots.
Matrix Multiply(const Matrix& a, const Matrix& b, int32_t r, int32_t m, int32_t c) {
  Matrix out(static_cast<size_t>(r) * c, 0.0);
  for (int32_t j = 0; j < c; ++j)
    for (int32_t l = 0; l < m; ++l) {
      const double v = b[size_t(j) * m + l];
      if (v == 0) continue;
      for (int32_t i = 0; i < r; ++i) out[size_t(j) * r + i] += a[size_t(l) * r + i] * v;
    }
  return out;
}
// Rows r0..r0+nr-1, columns c0..c0+nc-1 of an n-row matrix.
Matrix Block(const Matrix& a, int32_t rows, int32_t r0, int32_t nr, int32_t c0, int32_t nc) {
  Matrix out(static_cast<size_t>(nr) * nc);
  for (int32_t j = 0; j < nc; ++j)
    for (int32_t i = 0; i < nr; ++i) out[size_t(j) * nr + i] = a[size_t(c0 + j) * rows + r0 + i];
  return out;
}
// Overwrites a with its inverse. An empty matrix counts as inverted, as happens when all the roots
// fall on one side of the cutoff.
bool Invert(Matrix& a, int32_t n) {
  if (n == 0) return true;
  std::vector<int32_t> perm(static_cast<size_t>(n));
  double det = 0;
  return GaussJordanInvert(a.data(), n, perm.data(), nullptr, &det) == 0;
}

// Coefficients of s_t = G s_{t-1} + H e_t + c, with G n x n, H n x s and c of length n. They stay
// empty when the solver returns false.
struct Solution {
  Matrix G, H, c;
};

// A s_t = B s_{t-1} + c0 + Psi e_t + Pi eta_t solved by QZ with the roots
// below the cutoff first. False (with a warning) when no stable solution
// exists or it is not unique.
bool SolveRationalExpectations(int32_t n, const Matrix& A, const Matrix& B, const Matrix& c0, const Matrix& Psi,
                               int32_t s, const Matrix& Pi, int32_t w, double cut, Solution* out) {
  Matrix S(static_cast<size_t>(n) * n), T(S.size()), Q(S.size()), Z(S.size());
  std::vector<double> ar(static_cast<size_t>(n)), ai(ar.size()), beta(ar.size());
  // B goes in first, so S comes from B and T from A, and the roots ar/beta are those that carry
  // s_{t-1} into s_t.
  LapackStatus status = GeneralizedSchur(n, B.data(), A.data(), S.data(), T.data(), Q.data(), Z.data(), ar.data(),
                                         ai.data(), beta.data());
  if (!status.ok()) RaiseError(1316, status.routine, status.info);
  std::vector<int32_t> select(static_cast<size_t>(n));
  // Comparing products avoids dividing by beta, which is zero for an infinite root; such a root is
  // then never selected. The test is strict: with cut = 1 a root of 0.9 is stable, while a root of
  // exactly 1 goes to the unstable block. Conjugate pairs share a modulus and so stay together.
  for (int32_t i = 0; i < n; ++i) select[size_t(i)] = cut * beta[size_t(i)] > std::hypot(ar[size_t(i)], ai[size_t(i)]);
  int32_t k = 0;
  status = ReorderGeneralizedSchur(n, select.data(), S.data(), T.data(), Q.data(), Z.data(), ar.data(), ai.data(),
                                   beta.data(), &k);
  if (!status.ok()) RaiseError(1316, status.routine, status.info);
  // k roots are stable and u unstable. Either may be zero, and the blocks below are then empty.
  const int32_t u = n - k;
  // Q' by rows: Q1 its first k rows, Q2 the rest.
  Matrix Qt(Q.size());
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j) Qt[size_t(j) * n + i] = Q[size_t(i) * n + j];
  const Matrix Q1 = Block(Qt, n, 0, k, 0, n), Q2 = Block(Qt, n, k, u, 0, n);
  const Matrix Q1Pi = Multiply(Q1, Pi, k, n, w), Q2Pi = Multiply(Q2, Pi, u, n, w);

  // Q2 Pi = U D V' with the singular values below 1e-12 of the largest dropped.
  Matrix phi(static_cast<size_t>(k) * u, 0.0);
  int32_t rank = 0;
  // The expectational errors eta must cancel the unstable rows whatever the shocks are. That needs
  // Q2 Pi to have full row rank u, which its singular values show.
  if (u > 0 && w > 0) {
    const int32_t lead = std::max(u, w);
    Matrix U(static_cast<size_t>(lead) * w, 0.0), V(static_cast<size_t>(w) * w), d(static_cast<size_t>(w));
    std::copy(Q2Pi.begin(), Q2Pi.end(), U.begin());
    std::vector<double> work(static_cast<size_t>(std::max(lead, w)) * 2);
    SvdDecompose(U.data(), u, w, d.data(), V.data(), work.data());
    const int32_t ldu = u >= w ? u : w;
    const double largest = *std::max_element(d.begin(), d.end());
    std::vector<int32_t> kept;
    for (int32_t j = 0; j < w; ++j)
      if (d[size_t(j)] > 1e-12 * largest && d[size_t(j)] > 0) kept.push_back(j);
    rank = static_cast<int32_t>(kept.size());
    // Uniqueness: Q1 Pi lies in the row space of Q2 Pi.
    double biggest = 1, gap = 0;
    // Starting from 1 makes the tolerance absolute for small entries and relative to the largest
    // entry for big ones.
    for (double v : Q1Pi) biggest = std::max(biggest, std::fabs(v));
    for (int32_t i = 0; i < k; ++i)
      for (int32_t j = 0; j < w; ++j) {
        // Projects row i of Q1 Pi on the kept columns of V. What remains is a part of the errors
        // that the unstable rows do not determine, so a sizeable remainder means many solutions.
        double proj = 0;
        for (int32_t l = 0; l < w; ++l) {
          double p = 0;
          for (int32_t r : kept) p += V[size_t(r) * w + l] * V[size_t(r) * w + j];
          proj += Q1Pi[size_t(l) * k + i] * p;
        }
        gap = std::max(gap, std::fabs(Q1Pi[size_t(j) * k + i] - proj));
      }
    // Existence is tested before uniqueness, so a model failing both reports only warning 1317.
    if (rank < u) {
      ReportWarning(1317, u, rank);
      return false;
    }
    if (gap >= 1e-12 * biggest) {
      ReportWarning(1318);
      return false;
    }
    // Phi = Q1 Pi V D^-1 U'.
    for (int32_t i = 0; i < k; ++i)
      for (int32_t j = 0; j < u; ++j) {
        // With this Phi, Q1 Pi - Phi Q2 Pi is zero: subtracting Phi times the unstable rows from
        // the stable ones removes eta from the system. The products with Phi below carry out that
        // subtraction.
        double sum = 0;
        for (int32_t r : kept) {
          double a = 0;
          for (int32_t l = 0; l < w; ++l) a += Q1Pi[size_t(l) * k + i] * V[size_t(r) * w + l];
          sum += a / d[size_t(r)] * U[size_t(r) * ldu + j];
        }
        phi[size_t(j) * k + i] = sum;
      }
  } else if (u > 0) {
    // Unstable roots with no expectational error to absorb them.
    ReportWarning(1317, u, 0);
    return false;
  } else if (w > 0) {
    // Every root stable: the expectational errors are not pinned down.
    double biggest = 1, gap = 0;
    for (double v : Q1Pi) {
      biggest = std::max(biggest, std::fabs(v));
      gap = std::max(gap, std::fabs(v));
    }
    if (gap >= 1e-12 * biggest) {
      ReportWarning(1318);
      return false;
    }
  }

  Matrix T11 = Block(T, n, 0, k, 0, k), T12 = Block(T, n, 0, k, k, u), T22 = Block(T, n, k, u, k, u);
  const Matrix S11 = Block(S, n, 0, k, 0, k), S12 = Block(S, n, 0, k, k, u), S22 = Block(S, n, k, u, k, u);
  // From here on T11 holds its own inverse, and after the next inversion TS holds the inverse of
  // T22 - S22.
  if (!Invert(T11, k)) RaiseError(1315, "T11");
  Matrix TS(static_cast<size_t>(u) * u);
  for (size_t e = 0; e < TS.size(); ++e) TS[e] = T22[e] - S22[e];
  // The constant part of the unstable block solves (T22 - S22) w = Q2 c0. A root of 1 in that
  // block makes the difference singular, and no such constant exists.
  if (!Invert(TS, u)) {
    ReportWarning(1317, u, rank);
    return false;
  }
  // G = Z1 T11^-1 [S11, S12 - Phi S22] Z'.
  Matrix top(static_cast<size_t>(k) * n);
  const Matrix PhiS22 = Multiply(phi, S22, k, u, u);
  for (int32_t j = 0; j < n; ++j)
    for (int32_t i = 0; i < k; ++i)
      top[size_t(j) * k + i] = j < k ? S11[size_t(j) * k + i] : S12[size_t(j - k) * k + i] - PhiS22[size_t(j - k) * k + i];
  Matrix Zt(Z.size());
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j) Zt[size_t(j) * n + i] = Z[size_t(i) * n + j];
  const Matrix Z1 = Block(Z, n, 0, n, 0, k);
  out->G = Multiply(Multiply(Z1, Multiply(T11, top, k, k, n), n, k, n), Zt, n, n, n);
  // M = [T11^-1, T11^-1 (Phi T22 - T12); 0, I].
  Matrix M(static_cast<size_t>(n) * n, 0.0);
  // PT becomes Phi T22 - T12, which carries the unstable block's current value over into the
  // stable rows.
  Matrix PT = Multiply(phi, T22, k, u, u);
  for (size_t e = 0; e < PT.size(); ++e) PT[e] -= T12[e];
  const Matrix upper = Multiply(T11, PT, k, k, u);
  for (int32_t j = 0; j < k; ++j)
    for (int32_t i = 0; i < k; ++i) M[size_t(j) * n + i] = T11[size_t(j) * k + i];
  for (int32_t j = 0; j < u; ++j) {
    for (int32_t i = 0; i < k; ++i) M[size_t(k + j) * n + i] = upper[size_t(j) * k + i];
    M[size_t(k + j) * n + k + j] = 1;
  }
  // [Q1 - Phi Q2; rows] with the lower rows zero (H) or (T22 - S22)^-1 Q2 (c).
  const Matrix PQ2 = Multiply(phi, Q2, k, u, n);
  const Matrix lower = Multiply(TS, Q2, u, u, n);
  Matrix LH(static_cast<size_t>(n) * n, 0.0), LC(LH.size(), 0.0);
  for (int32_t j = 0; j < n; ++j) {
    // LH and LC share their upper rows and differ only below. Shocks leave the unstable part at
    // zero, while the constant shifts it to its fixed value.
    for (int32_t i = 0; i < k; ++i) LH[size_t(j) * n + i] = LC[size_t(j) * n + i] = Q1[size_t(j) * k + i] - PQ2[size_t(j) * k + i];
    for (int32_t i = 0; i < u; ++i) LC[size_t(j) * n + k + i] = lower[size_t(j) * u + i];
  }
  const Matrix ZM = Multiply(Z, M, n, n, n);
  out->H = Multiply(Multiply(ZM, LH, n, n, n), Psi, n, n, s);
  out->c = Multiply(Multiply(ZM, LC, n, n, n), c0, n, n, 1);
  return true;
}

void DsgInstruction() {
  auto* model = ArgObject<ModelRecord>(kMod);
  if (model == nullptr) RaiseError(403, "DSG", "MODEL");
  const int32_t m = GetModelSize(model);
  int32_t listed = 0;
  for (int32_t p = 1; p <= ParameterCount(); ++p)
    if (Slot(p).type != 0) ++listed;
  // There must be exactly as many listed series as equations, and at least one. A series listed
  // twice raises the same error below, since it would leave the system short of an unknown.
  if (listed != m || m == 0) RaiseError(1312, m, listed);
  std::vector<Variable> vars(static_cast<size_t>(m));
  for (int32_t i = 0; i < m; ++i) {
    vars[size_t(i)].series = static_cast<SeriesRecord*>(Slot(i + 1).value.p);
    for (int32_t j = 0; j < i; ++j)
      if (vars[size_t(j)].series == vars[size_t(i)].series) RaiseError(1312, m, listed);
  }
  std::vector<Equation> eqs(static_cast<size_t>(m));
  int32_t shocks = 0;
  for (int32_t i = 0; i < m; ++i) {
    if (!model->entries[i].formula) RaiseError(908, i + 1);
    Equation& e = eqs[size_t(i)];
    e.formula = static_cast<FormulaRecord*>(model->entries[i].object);
    e.code = FormulaGetCode(e.formula);
    for (int32_t j = 0; j < m; ++j)
      if (e.formula->dependent == vars[size_t(j)].series) e.dependent = j;
    if (e.formula->dependent != nullptr && e.dependent < 0) RaiseError(1320, SeriesGetName(e.formula->dependent));
    // Only equations that are not identities carry a shock, so this count is the number of columns
    // of H.
    if (!e.formula->identity) ++shocks;
  }
  const int expansion = OptionGiven(kExp) ? OptionInt(kExp) : kNone;
  const double cut = OptionReal(kCut, 1.0);
  double criterion = OptionReal(kCvc, 1e-5);
  // The negated test also catches a NaN, which would fail a plain "less than" comparison.
  if (!(criterion >= 1e-10)) criterion = 1e-10;

  // Starting values.
  std::vector<double> x(static_cast<size_t>(m), expansion == kLog ? 1.0 : 0.0);
  if (const auto* ini = ArgObject<const ArrayDescriptor>(kIni)) {
    int32_t r = 0, c = 0;
    const auto* data = static_cast<const double*>(ArrayGetData(ini, &r, &c));
    for (int32_t i = 0; i < std::min<int32_t>(r * c, m); ++i) x[size_t(i)] = data[i];
  }
  for (int32_t i = 0; i < m; ++i) vars[size_t(i)].level = x[size_t(i)];

  // The levels are set before the callbacks go in, since the recording run reads them at once.
  CallbackScope callbacks(vars);
  // Every shift each equation reads, found by running it once.
  {
    std::vector<const double*> none;
    std::vector<double> gradient;
    double f = 0;
    // The result is ignored: a missing value at the starting point does no harm here, as only the
    // shifts noted in seen matter.
    for (Equation& e : eqs) Residual(e, vars, none, &f, gradient);
  }
  std::vector<const double*> slots;
  std::vector<std::pair<int32_t, int32_t>> slotOf;  // (variable, shift)
  for (int32_t i = 0; i < m; ++i) {
    Variable& v = vars[size_t(i)];
    // Shift 0 is added even if no formula reads it, so each variable has a current-period slot for
    // the dependent's derivative.
    v.seen.insert(0);
    v.lag = std::max(0, *v.seen.rbegin());
    v.lead = std::max(0, -*v.seen.begin());
    v.window.assign(size_t(v.lag + v.lead + 1), v.level);
    v.recording = false;
    for (int32_t shift : v.seen) {
      slots.push_back(v.At(shift));
      slotOf.emplace_back(i, shift);
    }
  }
  // Refills the windows in place. The slots hold addresses inside them, so the windows must not be
  // reassigned or resized after this point.
  auto set_levels = [&] {
    for (int32_t i = 0; i < m; ++i) std::fill(vars[size_t(i)].window.begin(), vars[size_t(i)].window.end(), x[size_t(i)]);
  };

  // The steady state by Newton steps.
  std::vector<double> f(static_cast<size_t>(m)), gradient;
  if (expansion != kNone) {
    const int32_t limit = OptionInt(kIte);
    double largest = 0;
    Matrix J(static_cast<size_t>(m) * m);
    std::vector<int32_t> perm(static_cast<size_t>(m));
    std::vector<double> scale(static_cast<size_t>(m)), work(static_cast<size_t>(m));
    // Takes at most limit - 1 steps, 49 with the default of 50.
    for (int32_t j = 1; j <= limit - 1; ++j) {
      set_levels();
      std::fill(J.begin(), J.end(), 0.0);
      bool missing = false;
      for (int32_t i = 0; i < m; ++i) {
        if (!Residual(eqs[size_t(i)], vars, slots, &f[size_t(i)], gradient)) missing = true;
        for (size_t s = 0; s < slots.size(); ++s) {
          const int32_t k = slotOf[s].first;
          // In a steady state all shifts of a variable have the same value, so their derivatives
          // add up in one column. For y = 0.5*y{1} + 1 from 0, f = -1 and the slope is 1 - 0.5 =
          // 0.5, so the step is -2 and y becomes 2. In logs the slope is multiplied by x, by the
          // chain rule.
          J[size_t(k) * m + i] += gradient[s] * (expansion == kLog ? x[size_t(k)] : 1.0);
        }
      }
      if (missing) RaiseError(1313, j);
      int32_t parity = 0;
      if (!LuDecompose(J.data(), m, perm.data(), scale.data(), &parity)) RaiseError(1315, "Jacobian");
      std::vector<double> delta = f;
      LuSolve(J.data(), delta.data(), m, perm.data(), work.data(), false);
      largest = 0;
      for (int32_t k = 0; k < m; ++k) {
        largest = std::max(largest, std::fabs(delta[size_t(k)]));
        // In logs delta is a change in log x, so the update multiplies and a positive value stays
        // positive.
        x[size_t(k)] = expansion == kLog ? x[size_t(k)] * std::exp(-delta[size_t(k)]) : x[size_t(k)] - delta[size_t(k)];
      }
      if (!(largest >= criterion)) break;
    }
    if (!(largest <= criterion)) ReportWarning(1314, limit, largest);
    SetReservedValue("%CVCRIT", largest);
    SetReservedValue("%CONVERGED", largest <= criterion ? 1 : 0);
    // Inside the expansion branch, so STE is set only when a steady state was searched for.
    if (auto* ste = ArgObject<ArrayDescriptor>(kSte))
      std::copy(x.begin(), x.end(), static_cast<double*>(DimensionArray(ste, m, 1, nullptr)));
  }
  // The last Newton step changed x after the windows were filled, so they are filled again before
  // the final derivatives.
  set_levels();

  // The expanded state: each variable's column, its extra lags, its leads.
  int32_t n = m, w = 0;
  std::map<std::pair<int32_t, int32_t>, int32_t> column;  // (variable, shift) -> current-period column
  for (int32_t i = 0; i < m; ++i) {
    column[{i, 0}] = i;
    for (int32_t l = 1; l < vars[size_t(i)].lag; ++l) column[{i, l}] = n++;
    for (int32_t q = 1; q <= vars[size_t(i)].lead; ++q) {
      column[{i, -q}] = n++;
      ++w;
    }
  }
  // Psi and Pi keep at least one column of storage even when there are no shocks or leads; the
  // true counts are passed to the solver.
  Matrix A(static_cast<size_t>(n) * n, 0.0), B(A.size(), 0.0), c0(static_cast<size_t>(n), 0.0),
      Psi(static_cast<size_t>(n) * std::max(shocks, 1), 0.0), Pi(static_cast<size_t>(n) * std::max(w, 1), 0.0);
  int32_t error = 0;
  for (int32_t i = 0; i < m; ++i) {
    const Variable& v = vars[size_t(i)];
    for (int32_t l = 1; l < v.lag; ++l) {
      const int32_t e = column[{i, l}];
      // This row says that the column for lag l now equals last period's column for lag l - 1.
      A[size_t(e) * n + e] = 1;
      B[size_t(column[{i, l - 1}]) * n + e] = 1;
    }
    for (int32_t q = 1; q <= v.lead; ++q) {
      const int32_t e = column[{i, -q}];
      // This row says that the value for lead q - 1 equals last period's expectation for lead q
      // plus a forecast error. For q = 1 that is x_t = E_{t-1} x_t + eta_t.
      B[size_t(e) * n + e] = 1;
      A[size_t(column[{i, -(q - 1)}]) * n + e] = 1;
      Pi[size_t(error++) * n + e] = 1;
    }
  }
  int32_t shock = 0;
  for (int32_t i = 0; i < m; ++i) {
    double value = 0;
    if (!Residual(eqs[size_t(i)], vars, slots, &value, gradient)) RaiseError(1313, 0);
    // To first order f + gradient * deviation = shock, so -f goes to the right-hand side. The
    // states are therefore deviations from the expansion point, or log deviations under LOG.
    c0[size_t(i)] = -value;
    for (size_t s = 0; s < slots.size(); ++s) {
      const auto [k, shift] = slotOf[s];
      const double d = gradient[s] * (expansion == kLog ? *slots[s] : 1.0);
      if (d == 0) continue;
      const Variable& v = vars[size_t(k)];
      // The largest lag is a past state and moves to the right-hand side, which changes its sign.
      // Current values, shorter lags and leads are columns of s_t and stay in A.
      if (shift > 0 && shift == v.lag)
        B[size_t(column[{k, shift - 1}]) * n + i] -= d;  // the previous period of the last lag column
      else
        A[size_t(column[{k, shift}]) * n + i] += d;
    }
    // Shock columns follow the order of the non-identity equations. The residual is dependent
    // minus value, so a positive shock raises the dependent in its own equation.
    if (!eqs[size_t(i)].formula->identity) Psi[size_t(shock++) * n + i] = 1;
  }

  // The outputs, dimensioned first; missing unless a unique stable solution exists.
  auto output = [](int kind, int32_t rows, int32_t cols) -> double* {
    auto* array = ArgObject<ArrayDescriptor>(kind);
    return array != nullptr ? static_cast<double*>(DimensionArray(array, rows, cols, nullptr)) : nullptr;
  };
  double* outA = output(kA, n, n);
  double* outF = output(kF, n, shocks);
  double* outZ = output(kZ, n, 1);
  Solution solution;
  const bool solved = SolveRationalExpectations(n, A, B, c0, Psi, shocks, Pi, w, cut, &solution);
  // An output that was not requested is skipped. Without a solution the matrices are empty, so
  // values must not be indexed unless solved is true.
  auto fill = [&](double* target, const Matrix& values, size_t count) {
    if (target == nullptr) return;
    for (size_t e = 0; e < count; ++e) target[e] = solved ? values[e] : MissingValue;
  };
  fill(outA, solution.G, static_cast<size_t>(n) * n);
  fill(outF, solution.H, static_cast<size_t>(n) * shocks);
  fill(outZ, solution.c, static_cast<size_t>(n));
}

}  // namespace

static void BuildDsgOptions() {
  const int32_t rect = TemplateWord(kParamSetVariable, tc::RectangularReal);
  // ITE carries its default of 50 here, while the defaults for CVC, CUT and EXP are supplied where
  // DsgInstruction reads them.
  g_options = {
      OptTyped("MOD", TemplateWord(kParamValue, kTypeModel)),
      OptTyped("INI", tc::VectorReal),
      OptTyped("ITE", kTypeInteger, 50),
      OptTyped("CVC", kTypeReal),
      OptChoice("EXP", {"NON", "LIN", "LOG"}, 0),
      OptTyped("A", rect),
      OptTyped("F", rect),
      OptTyped("Z", TemplateWord(kParamSetVariable, tc::VectorReal)),
      OptTyped("CUT", kTypeReal),
      OptTyped("STE", TemplateWord(kParamSetVariable, tc::VectorReal)),
  };
}

void RegisterDsgInstruction() {
  static const ParamTemplateWord kTemplate[] = {TemplateWord(kParamRepeat, 0), TemplateWord(kParamSeries, tc::SeriesReal),
                                                0};
  RegisterInstruction(ins::DSG, kTemplate, &g_options, DsgInstruction, BuildDsgOptions);
}
