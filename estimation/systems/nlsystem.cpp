/*
 * Estimates the parameters of several formulas jointly, by nonlinear least squares across
 * equations or, with instruments, by the generalised method of moments. The handler settles one
 * common sample, then loops: it rebuilds the weights, forms the Gauss-Newton terms from residuals
 * and numerical derivatives, and takes a hill-climbing or restricted step. The helpers share one
 * work record. Formulas read their parameters from the workspace, so code that evaluates another
 * point must put the wanted values back. Covariance, test statistics and output follow from the
 * final estimates.
 */
#include "estimation/systems/nlsystem.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "core/base/errors.h"
#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/base/output.h"
#include "core/base/typecodes.h"
#include "core/lang/evaluator.h"
#include "core/lang/formulas.h"
#include "core/lang/models.h"
#include "core/lang/parmsets.h"
#include "core/program/progcodes.h"
#include "core/workspace/arrays.h"
#include "core/workspace/ranges.h"
#include "core/workspace/reserved.h"
#include "core/workspace/series.h"
#include "estimation/linear/support.h"
#include "estimation/nonlinear/constrained.h"
#include "estimation/nonlinear/formulaeval.h"
#include "estimation/results/adaptors.h"
#include "estimation/results/handlerargs.h"
#include "estimation/results/stdoutput.h"
#include "estimation/systems/systemsupport.h"
#include "instructions/equations/instruments.h"
#include "numerics/regression/robustcov.h"
#include "numerics/linalg/dense.h"
#include "numerics/linalg/factor.h"
#include "numerics/optim/optim.h"
#include "numerics/optim/optim_hill.h"
#include "numerics/regression/momentrows.h"

namespace {

OptionList g_options;
// Positions in the option list. The stretch from kIns to kSwo must match what
// SystemInstrumentOptions returns, because BuildNlsystemOptions appends that block between its own
// two.
enum {
  kMod, kFrm, kJac, kSv, kCv, kSta, kRej, kSmp, kIte, kTra, kCvc, kSub, kPar, kIns, kMas, kWma, kRob, kLag, kLwi,
  kLwf, kDam, kClu, kZud, kCen, kSec, kSw, kSwo, kPri, kVcv, kTit, kSig, kCvo, kRes, kDer, kDfc, kZum, kUpd, kJro,
};

// A residual beyond this size makes the trial fail.
constexpr double kLargestValue = 1e100;

// One equation of the system. When a single vector formula (FRM) gives all the residuals, each
// record points to that formula and values stays unset.
struct NlsEquation {
  FormulaRecord* formula = nullptr;
  FormulaValues values;
  EntryValues dependent;  // empty: the formula is the residual
};

// State shared by the residual, derivative, criterion and moment helpers. It borrows the parameter
// expansion and the temporary weight storage, and serves only while the instruction runs.
struct NlsystemWork {
  std::vector<NlsEquation> eqs;
  int32_t neq = 0, n = 0;
  ParmsetExpansion* expansion = nullptr;
  FormulaValues startup, reject, jacobian;
  EntryRange range;
  std::vector<EntryValues> residuals;           // neq
  // Objective writes its trial points here as well, which leaves the residuals of the base point
  // intact during a line search.
  std::vector<EntryValues> trial;               // neq: residuals of a difference step
  // Equation i and parameter j meet at j * neq + i: with 3 equations, parameter 2 of equation 1 is
  // element 7, counting from zero.
  std::vector<EntryValues> derivatives;         // neq x n, equation fastest
  EntryValues scratch;
  double* W = nullptr;                          // packed neq: Σ^-1
  std::vector<double> x;                        // n: a difference step's parameters
  // True only for the first evaluation, which finds the entries to drop; later a missing residual
  // rejects the point.
  bool allowMissing = false;
  // System GMM: m instruments, the d moments u_i,t z_l,t kept (equation
  // outer; all neq m of them without MASK), their weight matrix and
  // derivatives; the assumed means of the products (ZUM) and, while the
  // robust weights are taken with CEN, the mean moment row.
  int32_t m = 0, d = 0;
  int64_t* vectorCode = nullptr;  // FRM: one formula giving every residual
  RowAccessor instruments;
  std::vector<double> z;       // m
  std::vector<double> Wg;      // packed d
  std::vector<double> g, D;    // d, and d x n by parameter
  // Without MASK moment r is equation r / m with instrument r % m. With it that arithmetic fails,
  // so code that must serve both cases looks the pair up here.
  std::vector<std::pair<int32_t, int32_t>> rows;  // (equation, instrument) of each moment
  std::vector<double> means;   // m, or empty
  std::vector<double> centre;  // d, or empty
};

// The moments g = sum u_t (x) z_t of the residuals, less the count times
// the assumed means; entries without an instrument row are skipped.
void Moments(const std::vector<EntryValues>& u, NlsystemWork* w, std::vector<double>& g) {
  g.assign(size_t(w->d), 0.0);
  int32_t count = 0;
  for (int32_t t = w->range.first; t <= w->range.last; ++t) {
    // The fetch also fills z with the entry's instruments, so it must precede the products.
    if (!RangeUsesEntry(&w->range, t) || !RowAccessorFetch(&w->instruments, t, w->z.data())) continue;
    for (int32_t r = 0; r < w->d; ++r) {
      const auto [i, a] = w->rows[size_t(r)];
      g[size_t(r)] += u[size_t(i)][t] * w->z[size_t(a)];
    }
    ++count;
  }
  // The means are per entry and per instrument: an assumed mean of 0.2 over 50 counted entries
  // takes 10 off the sum.
  if (!w->means.empty())
    for (int32_t r = 0; r < w->d; ++r) g[size_t(r)] -= count * w->means[size_t(w->rows[size_t(r)].second)];
}

// v'Sv for a symmetric S in packed storage. For S with diagonal 2 and 3, off-diagonal 1, and v =
// (1, 2), it gives 2 + 4 + 12 = 18. An empty v gives 0.
double PackedQuadratic(const std::vector<double>& S, const std::vector<double>& v) {
  double f = 0;
  const int32_t n = static_cast<int32_t>(v.size());
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j) f += v[size_t(i)] * S[PackedIndex(i, j)] * v[size_t(j)];
  return f;
}

// The moment row u_t (x) z_t of an entry, less the assumed means and the
// centre when set.
bool MomentRow(int32_t t, double* row, int32_t, void* user) {
  // Reads w->residuals, not the trial set, so a caller must have evaluated the residuals at the
  // wanted parameters first.
  auto* w = static_cast<NlsystemWork*>(user);
  if (!RowAccessorFetch(&w->instruments, t, w->z.data())) return false;
  for (int32_t r = 0; r < w->d; ++r) {
    const auto [i, a] = w->rows[size_t(r)];
    row[r] = w->residuals[size_t(i)][t] * w->z[size_t(a)];
    if (!w->means.empty()) row[r] -= w->means[size_t(a)];
    if (!w->centre.empty()) row[r] -= w->centre[size_t(r)];
  }
  return true;
}

// The array a vector formula gives at entry t, or null.
const ArrayDescriptor* VectorFormulaAt(int64_t* code, int32_t t) {
  // The formula finds its entry through this global, which has to be set before the code runs.
  CurrentEntry = t;
  const int type = RunExpression(code) & 0xFFF;
  if (TypeAggregate(static_cast<TypeCode>(type)) != kAggVector && TypeAggregate(static_cast<TypeCode>(type)) != kAggRectangular)
    return nullptr;
  return static_cast<const ArrayDescriptor*>(EvalResultCell()->p);
}

// u_i,t = y_i,t - f_i,t (f_i,t without a dependent variable) at the admitted
// entries; false when the start-up or reject code refuses x or a residual is
// missing or huge (unless allowed).
bool Residuals(const double* x, std::vector<EntryValues>& out, NlsystemWork* w) {
  const EntryRange& range = w->range;
  // The parameters go in first, because the start-up code, the reject test and the formulas all
  // read them. The start-up code runs once per evaluation, before the reject test, so the test can
  // use what it sets.
  SetParameterValues(x, w->expansion);
  if (w->startup) w->startup.ValueAt(range.first);
  if (w->reject && w->reject.ValueAt(range.first) != 0) return false;
  if (w->vectorCode != nullptr)
    for (int32_t t = range.first; t <= range.last; ++t) {
      if (!RangeUsesEntry(&range, t)) continue;
      const ArrayDescriptor* values = VectorFormulaAt(w->vectorCode, t);
      const int32_t rows = values != nullptr ? values->rows * values->columns : 0;
      int32_t r = 0, c = 0;
      const auto* data = rows > 0 ? static_cast<const double*>(ArrayGetData(values, &r, &c)) : nullptr;
      // The array is read element by element whatever its shape. One shorter than neq leaves the
      // remaining equations missing, which rejects the point outside the first pass.
      for (int32_t i = 0; i < w->neq; ++i) out[size_t(i)][t] = i < rows ? data[i] : MissingValue;
    }
  for (int32_t i = 0; i < w->neq; ++i) {
    NlsEquation& e = w->eqs[size_t(i)];
    // A copy of the view, not of the data: writing to u fills the caller's series.
    EntryValues u = out[size_t(i)];
    if (w->vectorCode == nullptr) e.values.Values(range, u);
    for (int32_t t = range.first; t <= range.last; ++t) {
      // Entries outside the sample are marked missing, so stale values of an earlier evaluation
      // cannot linger.
      if (!RangeUsesEntry(&range, t)) {
        u[t] = MissingValue;
        continue;
      }
      const double v = u[t];
      double r = MissingValue;
      // With a dependent variable the formula is the fitted value and is subtracted from it;
      // otherwise its value is the residual itself.
      if (IsValidValue(v)) r = e.dependent ? ViewValueAt(e.dependent, t) - v : v;
      if (!IsValidValue(r) || std::fabs(r) > kLargestValue) {
        if (!w->allowMissing) return false;
        r = MissingValue;
      }
      u[t] = r;
    }
  }
  if (w->jacobian) {
    // Every residual scaled by exp(-L / (neq c)) so that the determinant
    // of the transformation enters the criterion.
    double L = 0;
    int32_t c = 0;
    for (int32_t t = range.first; t <= range.last; ++t) {
      if (!RangeUsesEntry(&range, t)) continue;
      const double j = w->jacobian.ValueAt(t);
      // A zero Jacobian has no logarithm, so the whole point is refused even during the first
      // pass.
      if (!IsValidValue(j) || j == 0) return false;
      L += std::log(std::fabs(j));
      ++c;
    }
    // One equation with a Jacobian of 4 at both of two entries gives L = 2 log 4 and a scale of
    // 1/4, so a residual of 8 becomes 2.
    const double scale = c > 0 ? std::exp(-L / (static_cast<double>(w->neq) * c)) : 1.0;
    if (!std::isfinite(scale)) return false;
    for (EntryValues& u : out)
      for (int32_t t = range.first; t <= range.last; ++t)
        if (RangeUsesEntry(&range, t) && IsValidValue(u[t])) u[t] *= scale;
  }
  return true;
}

// The residuals' derivatives by NLLS's rule: a forward step sqrt(eps)|x_j|
// (sqrt(eps) at 0), backward where the forward point cannot be evaluated.
bool Derivatives(const double* x, NlsystemWork* w) {
  // About 1.5e-8, so a parameter of 100 moves by about 1.5e-6. The residuals at x must already be
  // in w->residuals; only the displaced point is evaluated here.
  static const double kRoot = std::sqrt(DBL_EPSILON);
  const EntryRange& range = w->range;
  for (int32_t j = 0; j < w->n; ++j) {
    std::copy(x, x + w->n, w->x.begin());
    const double h = x[j] != 0 ? kRoot * std::fabs(x[j]) : kRoot;
    w->x[size_t(j)] = x[j] + h;
    bool ok = Residuals(w->x.data(), w->trial, w);
    if (!ok) {
      w->x[size_t(j)] = x[j] - h;
      ok = Residuals(w->x.data(), w->trial, w);
    }
    if (!ok) return false;
    // Taken from the stored parameter, so it is the distance really moved after rounding, and it
    // is negative for a backward step. The quotient then has the right sign in both cases.
    const double step = w->x[size_t(j)] - x[j];
    for (int32_t i = 0; i < w->neq; ++i) {
      EntryValues d = w->derivatives[size_t(j) * w->neq + i];
      for (int32_t t = range.first; t <= range.last; ++t)
        d[t] = RangeUsesEntry(&range, t) ? (w->trial[size_t(i)][t] - w->residuals[size_t(i)][t]) / step : MissingValue;
    }
  }
  // The last difference step left a displaced parameter in the workspace.
  SetParameterValues(x, w->expansion);
  return true;
}

// sum u_t'W u_t over the admitted entries; with instruments g'W g.
double Criterion(const std::vector<EntryValues>& u, NlsystemWork* w) {
  // Both forms are plain sums, not divided by the number of entries, and match the scale of the
  // terms GaussNewtonTerms builds.
  if (w->m > 0) {
    std::vector<double> g;
    Moments(u, w, g);
    return PackedQuadratic(w->Wg, g);
  }
  double f = 0;
  for (int32_t t = w->range.first; t <= w->range.last; ++t) {
    if (!RangeUsesEntry(&w->range, t)) continue;
    for (int32_t i = 0; i < w->neq; ++i)
      for (int32_t l = 0; l < w->neq; ++l) f += u[size_t(i)][t] * w->W[PackedIndex(i, l)] * u[size_t(l)][t];
  }
  return f;
}

// The criterion as the optimisers call it. It changes the workspace parameters and the trial
// residuals but not the base residuals. A refused point or a non-finite sum comes back as missing.
double Objective(const double* x, void* user) {
  auto* w = static_cast<NlsystemWork*>(user);
  if (!Residuals(x, w->trial, w)) return MissingValue;
  const double f = Criterion(w->trial, w);
  return std::isfinite(f) ? f : MissingValue;
}

// G = sum J_t'W J_t, g = sum J_t'W u_t at x.
bool GaussNewtonTerms(const double* x, NlsystemWork* w, double* G, double* g) {
  // The order matters: Derivatives subtracts the residuals that the first call stores. Since f is
  // u'Wu, g is half its gradient and G half its approximate Hessian, which the callers allow for.
  if (!Residuals(x, w->residuals, w) || !Derivatives(x, w)) return false;
  const int32_t n = w->n, neq = w->neq;
  VecZero(G, static_cast<int32_t>(PackedSize(n)));
  VecZero(g, n);
  if (w->m > 0) {
    // D = sum J_t (x) z_t; G = D'W D, g = D'W g.
    const int32_t d = w->d;
    // Fills w->g and, below, w->D; both stay behind for the sandwich covariance and the J
    // statistic.
    Moments(w->residuals, w, w->g);
    w->D.assign(size_t(d) * n, 0.0);
    for (int32_t t = w->range.first; t <= w->range.last; ++t) {
      if (!RangeUsesEntry(&w->range, t) || !RowAccessorFetch(&w->instruments, t, w->z.data())) continue;
      for (int32_t j = 0; j < n; ++j)
        for (int32_t r = 0; r < d; ++r) {
          const auto [i, a] = w->rows[size_t(r)];
          w->D[size_t(j) * d + r] += w->derivatives[size_t(j) * neq + i][t] * w->z[size_t(a)];
        }
    }
    // W D is formed once and serves both G and g. D is laid out by parameter: moment r of
    // parameter j is at j * d + r.
    std::vector<double> WD(size_t(d) * n, 0.0);
    for (int32_t j = 0; j < n; ++j)
      for (int32_t r = 0; r < d; ++r) {
        double s = 0;
        for (int32_t c = 0; c < d; ++c) s += w->Wg[PackedIndex(r, c)] * w->D[size_t(j) * d + c];
        WD[size_t(j) * d + r] = s;
      }
    for (int32_t a = 0; a < n; ++a) {
      for (int32_t r = 0; r < d; ++r) g[a] += WD[size_t(a) * d + r] * w->g[size_t(r)];
      // Packed storage holds one triangle, so b stops at a.
      for (int32_t b = 0; b <= a; ++b) {
        double s = 0;
        for (int32_t r = 0; r < d; ++r) s += w->D[size_t(b) * d + r] * WD[size_t(a) * d + r];
        G[PackedIndex(a, b)] = s;
      }
    }
    return true;
  }
  // Holds W J_t for one entry and is overwritten at the next; G and g add up over the entries.
  std::vector<double> wj(static_cast<size_t>(neq) * n);
  for (int32_t t = w->range.first; t <= w->range.last; ++t) {
    if (!RangeUsesEntry(&w->range, t)) continue;
    // (W J_t) column by column.
    for (int32_t j = 0; j < n; ++j)
      for (int32_t i = 0; i < neq; ++i) {
        double s = 0;
        for (int32_t l = 0; l < neq; ++l) s += w->W[PackedIndex(i, l)] * w->derivatives[size_t(j) * neq + l][t];
        wj[size_t(j) * neq + i] = s;
      }
    for (int32_t a = 0; a < n; ++a) {
      double ga = 0;
      for (int32_t i = 0; i < neq; ++i) ga += wj[size_t(a) * neq + i] * w->residuals[size_t(i)][t];
      g[a] += ga;
      for (int32_t b = 0; b <= a; ++b) {
        double s = 0;
        for (int32_t i = 0; i < neq; ++i) s += w->derivatives[size_t(b) * neq + i][t] * wj[size_t(a) * neq + i];
        G[PackedIndex(a, b)] += s;
      }
    }
  }
  return true;
}

// The score J_t'W u_t of an entry.
bool ScoreRow(int32_t t, double* row, int32_t count, void* user) {
  // Needs the derivatives and residuals at the estimates, so GaussNewtonTerms has to run before
  // the cross product that calls this.
  auto* w = static_cast<NlsystemWork*>(user);
  for (int32_t a = 0; a < count; ++a) {
    double s = 0;
    for (int32_t i = 0; i < w->neq; ++i)
      for (int32_t l = 0; l < w->neq; ++l)
        s += w->derivatives[size_t(a) * w->neq + i][t] * w->W[PackedIndex(i, l)] * w->residuals[size_t(l)][t];
    row[a] = s;
  }
  return true;
}


// Collects the formulas in statement order, which becomes the equation order. A model wins over
// the parameter list, and each of its entries must be a formula.
std::vector<FormulaRecord*> ReadFormulas() {
  std::vector<FormulaRecord*> list;
  if (auto* model = ArgObject<ModelRecord>(kMod)) {
    for (int32_t i = 0; i < GetModelSize(model); ++i) {
      if (!model->entries[i].formula) RaiseError(908, i + 1);
      list.push_back(static_cast<FormulaRecord*>(model->entries[i].object));
    }
  } else {
    // Slots 1 and 2 hold the range; empty slots after them are passed over.
    for (int32_t p = 3; p <= ParameterCount(); ++p)
      if (Slot(p).type != 0 && Slot(p).value.p != nullptr) list.push_back(static_cast<FormulaRecord*>(Slot(p).value.p));
  }
  if (list.empty()) RaiseError(403, "NLSYSTEM", "formula list or MODEL option");
  return list;
}

// Carries out one NLSYSTEM statement: reads the formulas, settles the sample, prepares instruments
// and weights, iterates, then computes the covariance, prints and publishes. The order is tied to
// the data: series are allocated once the range is known, and weights need the final sample.
void NlsystemInstruction() {
  const bool instruments = ArgSwitch(kIns);
  int32_t m = 0;
  const SeriesLagPair* instrument_pairs = RequiredInstruments(instruments, &m);
  NlsystemWork work;
  ResultsBlock block;
  EntryRange& range = block.range;
  RangeInitUnset(&range);
  range.first = EntryParamOrUnset(Slot(1).value.i, ArgGiven(1));
  range.last = EntryParamOrUnset(Slot(2).value.i, ArgGiven(2));
  std::vector<FormulaRecord*> formulas;
  if (auto* vector_formula = ArgObject<FormulaRecord>(kFrm)) {
    // One formula for the whole system: its rows at the first entry count the equations.
    work.vectorCode = FormulaGetCode(vector_formula);
    // The vector formula can only be evaluated at an actual entry, so the range must have its
    // start before the equations are counted.
    ApplyDefaultRange(&range);
    const ArrayDescriptor* first = VectorFormulaAt(work.vectorCode, range.first);
    const int32_t rows = first != nullptr ? first->rows * first->columns : 0;
    if (rows < 1) RaiseError(403, "NLSYSTEM", "formula list or MODEL option");
    formulas.assign(static_cast<size_t>(rows), vector_formula);
  } else {
    formulas = ReadFormulas();
  }
  work.neq = static_cast<int32_t>(formulas.size());
  const int32_t neq = work.neq;
  for (FormulaRecord* f : formulas) {
    NlsEquation e;
    e.formula = f;
    if (work.vectorCode == nullptr) e.values = FormulaValues(FormulaGetCode(f));
    // Each dependent variable trims the same range, so the system ends up with the entries common
    // to all equations.
    if (work.vectorCode == nullptr && f->dependent != nullptr)
      TrimRangeToSeries(&range, f->dependent, 0);
    else
      ApplyDefaultRange(&range);
    work.eqs.push_back(std::move(e));
  }
  work.startup = FormulaValues(ArgCode(kSta));
  work.reject = FormulaValues(ArgCode(kRej));
  work.jacobian = FormulaValues(ArgCode(kJac));

  ParmsetExpansion expansion;
  const int32_t n = ReadParmsetIntoBlock(&block, ArgObject<Parmset>(kPar), &expansion);
  work.n = n;
  work.expansion = &expansion;
  work.x.assign(static_cast<size_t>(n), 0.0);
  // The constraints come with the parameter set; their presence switches both the step and the
  // covariance below to the restricted versions.
  const bool constrained = expansion.m > 0;

  BuildMaskFromExpression(&range, ArgCode(kSmp));
  if (instruments) {
    TrimRangeToRegressors(&range, instrument_pairs, m);
    MaskMissingForRegressors(&range, instrument_pairs, m);
  }
  RangeRequireEntries(&range);
  // Waits until sample option and instruments have had their say, because the values are laid out
  // for the range passed here.
  for (NlsEquation& e : work.eqs)
    if (e.formula->dependent != nullptr) e.dependent = DependentValues(e.formula->dependent, range);
  work.range = range;
  PanelLagScope panel_lags;

  auto alloc = [&] { return AllocEntryValues(range.first, range.last); };
  for (int32_t i = 0; i < neq; ++i) {
    work.residuals.push_back(alloc());
    work.trial.push_back(alloc());
  }
  for (int32_t k = 0; k < neq * n; ++k) work.derivatives.push_back(alloc());

  // At the start values an entry where any residual is missing leaves the
  // sample for every equation.
  work.allowMissing = true;
  // Missing values are tolerated in this pass, so failure means that the start-up, reject or
  // Jacobian code refused the start values.
  if (!Residuals(block.coefficients, work.residuals, &work)) RaiseError(510);
  work.allowMissing = false;
  for (int32_t t = range.first; t <= range.last; ++t) {
    if (!RangeUsesEntry(&range, t)) continue;
    for (int32_t i = 0; i < neq; ++i)
      if (!IsValidValue(work.residuals[size_t(i)][t])) {
        // The mask is allocated only when a first entry has to go. One missing equation is enough
        // to drop the entry, hence the break.
        if (!range.mask) RangeAllocMask(&range);
        *range.mask.At(t) = 0;
        break;
      }
  }
  TrimRangeToMask(&range, true);
  RangeRequireEntries(&range);
  // The work record holds its own copy, which must follow the trimmed range. The series allocated
  // earlier still fit, as trimming only shrinks it.
  work.range = range;

  // The instruments: their weight matrix G_z (WMA, else (Z'Z)^-1) and the
  // state of the system weights: 1 fixed, 2 set once, 3 every iteration.
  std::vector<double> Gz;
  int state = 3;
  bool simple = true;
  bool no_zu_dependence = false;  // the residual-autocovariance form with lags
  const auto* fixed_weights = ArgObject<const ArrayDescriptor>(kSw);
  const auto* mask = instruments ? ArgObject<const ArrayDescriptor>(kMas) : nullptr;
  if (instruments) {
    work.m = m;
    // MASK (instruments by rows, equations by columns) keeps the moment
    // conditions of the instruments each equation takes.
    const auto* keep = mask != nullptr ? static_cast<const double*>(ArrayGetDataOfSize(mask, m, neq)) : nullptr;
    // The mask is read column by column: with 4 instruments, instrument 2 of equation 1 is element
    // 6. Unmasked, 2 equations and 4 instruments give 8 moments.
    for (int32_t i = 0; i < neq; ++i)
      for (int32_t a = 0; a < m; ++a)
        if (keep == nullptr || keep[size_t(i) * m + a] != 0) work.rows.emplace_back(i, a);
    work.d = static_cast<int32_t>(work.rows.size());
    // Fewer moment conditions than free parameters cannot identify them; equality is accepted.
    if (work.d < n) RaiseError(1409, n, work.d);
    if (const auto* zum = ArgObject<const ArrayDescriptor>(kZum)) {
      const double* v = VectorValues(zum, m);
      work.means.assign(v, v + m);
    }
    work.z.assign(size_t(m), 0.0);
    EntryValues* views = TempEmptyViews(m);
    GetRegressorDataPointers(instrument_pairs, m, views);
    // Tied to the final sample, which is why the instruments are set up after the start-value
    // pass.
    RowAccessorInitSeries(&work.instruments, m, views, &work.range);
    std::vector<SeriesLagPair> zpairs(instrument_pairs, instrument_pairs + m);
    SystemMoments zz = AccumulateSystemMoments(zpairs, &work.range);
    const double* G0 = InstrumentWeights(zz, m, ArgObject<const ArrayDescriptor>(kWma));
    Gz.assign(G0, G0 + PackedSize(m));
    // Must precede the two tests below, which depend on the kind and lags it stores.
    SetupSystemLagWindow(&block.covarianceSettings, kLag, kLwi, kLwf, kDam, kClu, &range);
    // None of ZUDEP, CENTER, ZUMEAN and MASK, and no clusters: the weights
    // assume the residuals independent of the instruments; without lags
    // that is sigma (x) Z'Z itself.
    const bool independent = !ArgSwitch(kZud) && !ArgSwitch(kCen) && work.means.empty() && mask == nullptr &&
                             block.covarianceSettings.kind != kCovCluster;
    simple = independent && block.covarianceSettings.lags == 0;
    no_zu_dependence = independent && !simple;
    work.Wg.assign(PackedSize(work.d), 0.0);
    // Weights supplied by SW are used as they stand. Otherwise a robust weight matrix needs at
    // least d entries: 10 moment rows cannot give a cross product of order 12 full rank.
    if (fixed_weights != nullptr) {
      const double* v = SymmetricValues(fixed_weights, work.d);
      work.Wg.assign(v, v + PackedSize(work.d));
    }
    else if (!simple && RangeCountEntries(&work.range) < work.d)
      RaiseError(1421, "a weight matrix of order", work.d);
    // UPD overrides the defaults; its choices NON, ONC and CON count from 1 like the states.
    if (OptionGiven(kUpd))
      state = OptionInt(kUpd);
    else if (fixed_weights != nullptr)
      state = 1;
    else if (ArgSwitch(kSec) || (simple && OptionGiven(kCv)))
      state = 2;
  }
  // Wg = W (x) G_z for the equations' weights W = sigma^-1; under a mask
  // the inverse of sigma (x) G_z^-1 restricted to the moments kept.
  auto kronecker_weights = [&](const double* W, const double* sigma) {
    const int32_t d = work.d;
    if (mask == nullptr) {
      // With 3 instruments, moment 5 is equation 1 with instrument 2.
      for (int32_t r = 0; r < d; ++r)
        for (int32_t c = 0; c <= r; ++c)
          work.Wg[PackedIndex(r, c)] = W[PackedIndex(r / m, c / m)] * Gz[PackedIndex(r % m, c % m)];
      return;
    }
    // Under a mask the Kronecker shortcut fails, since a block of an inverse is not the inverse of
    // that block. So G_z is turned back, the kept rows and columns are picked from the product,
    // and that is inverted.
    std::vector<double> inverse(Gz);
    InvertPacked(inverse.data(), m);
    for (int32_t r = 0; r < d; ++r)
      for (int32_t c = 0; c <= r; ++c) {
        const auto [i, a] = work.rows[size_t(r)];
        const auto [j, b] = work.rows[size_t(c)];
        work.Wg[PackedIndex(r, c)] = sigma[PackedIndex(i, j)] * inverse[size_t(PackedIndex(a, b))];
      }
    if (InvertPacked(work.Wg.data(), d) < d) ReportWarning(1410, GetFirstZeroPivot());
  };
  // Wg = the inverse of the robust cross product of the moment rows, about
  // their mean with CEN.
  bool moment_weights = false;  // set once the moments' own cross product weights them
  // Replaces work.Wg by weights estimated at x and records that it did so, which the later
  // decision about a robust covariance takes into account.
  auto robust_weights = [&](const double* x) {
    moment_weights = true;
    // MomentRow reads work.residuals, so they must belong to x before a row is taken.
    if (!Residuals(x, work.residuals, &work)) RaiseError(510);
    // The centre is still empty here, so the mean is that of the uncentred rows; setting it
    // afterwards makes the next pass subtract it.
    if (ArgSwitch(kCen)) {
      std::vector<double> row(size_t(work.d)), sum(size_t(work.d), 0.0);
      int32_t count = 0;
      for (int32_t t = range.first; t <= range.last; ++t) {
        if (!RangeUsesEntry(&range, t) || !MomentRow(t, row.data(), work.d, &work)) continue;
        VecAxpy(sum.data(), row.data(), work.d, 1.0);
        ++count;
      }
      if (count > 0) VecScale(sum.data(), work.d, 1.0 / count);
      work.centre = sum;
    }
    RobustScoreCrossProduct(work.Wg.data(), work.d, MomentRow, &work, &block.covarianceSettings, &range);
    // Cleared at once, or the cross products S taken later for the sandwich and the J statistic
    // would be centred as well.
    work.centre.clear();
    // A rank below d draws a warning and the run goes on with what the inversion returned.
    if (InvertPacked(work.Wg.data(), work.d) < work.d) ReportWarning(1410, GetFirstZeroPivot());
  };

  // Σ: given and fixed, else the start values' residual covariance is
  // not used: the first iteration weights the equations alike.
  double* sigma = TempZeroedDoubles(PackedSize(neq));
  // Holds the inverse of sigma, renewed at the top of each pass; sigma itself is left as it is.
  work.W = TempZeroedDoubles(PackedSize(neq));
  const auto* cv = ArgObject<const ArrayDescriptor>(kCv);
  if (cv != nullptr)
    VecCopy(SymmetricValues(cv, neq), sigma, static_cast<int32_t>(PackedSize(neq)));
  else
    for (int32_t i = 0; i < neq; ++i) sigma[PackedIndex(i, i)] = 1;

  NonlinOptContext context;
  InitOptimiserFromOptions(&context, n, kTra, kSub, kCvc);
  context.settings.iteration_limit = OptionInt(kIte);
  context.objective = Objective;
  context.user = &work;
  HillClimbWorkInit(&context, n, false);
  // GaussNewtonTerms supplies J'Wu, half the gradient of f, and the optimiser is told so.
  context.half_gradient = 1;
  VecCopy(block.coefficients, context.x, n);
  ConstraintWork constraints;
  if (constrained) ConstraintWorkInit(&constraints, ParmsetConstraintSource(&expansion), n, false);

  double* G = TempZeroedDoubles(PackedSize(n));
  double f = 0;
  // The limit is inclusive: ITE 100 allows passes 0 to 100. Pass 0 works with the starting
  // weights, and convergence there does not end the loop.
  for (int32_t l = 0; l <= context.settings.iteration_limit; ++l) {
    VecCopy(sigma, work.W, static_cast<int32_t>(PackedSize(neq)));
    // A singular residual covariance, as from two equations with proportional residuals, stops the
    // run.
    if (PackedCholeskyInvert(work.W, neq, 2, nullptr, nullptr) < neq) RaiseError(1412, GetFirstZeroPivot());
    if (instruments && fixed_weights == nullptr) {
      // Pass 0 uses the Kronecker weights because there are no estimates yet for the robust ones.
      // After that state 3 renews the robust weights in each pass, state 2 only in pass 1, and
      // state 1 leaves the first weights in place.
      if (simple || l == 0)
        kronecker_weights(work.W, sigma);
      else if (state == 3 || (state == 2 && l == 1))
        robust_weights(context.x);
    }
    if (!GaussNewtonTerms(context.x, &work, G, context.gradient)) RaiseError(510);
    // H becomes the inverse of G, the metric of the step and later the conventional covariance; G
    // keeps the uninverted matrix.
    VecCopy(G, context.H, static_cast<int32_t>(PackedSize(n)));
    PackedCholeskyInvert(context.H, n, 2, nullptr, nullptr);
    // Recomputed because the weights may have changed since the last step; the old value would not
    // be comparable with the trials of this one.
    f = Criterion(work.residuals, &work);
    if (n == 0) {
      context.status = kOptConverged;  // nothing to move
      break;
    }
    if (constrained) {
      // The restricted step works on the gradient and metric of f itself.
      VecScale(context.gradient, n, 2.0);
      if (l > 0) {
        UpdateRestrictedMetric(&context, &constraints);
      } else {
        // G is half the Hessian of f, so its inverse is twice the inverse Hessian; halving it
        // matches the doubled gradient.
        VecScale(context.H, static_cast<int32_t>(PackedSize(n)), 0.5);
      }
      // The point and gradient before the step are kept for the metric update of the next pass.
      VecCopy(context.x, context.s, n);
      VecCopy(context.gradient, context.y, n);
      RestrictedOptimizeStep(Objective, &context, &constraints, &work);
      if (context.settings.trace) PrintRestrictedIteration(&constraints, &context, l);
    } else {
      // The step overwrites f, and the trace shows the value on either side.
      const double before = f;
      HillClimbIterate(&f, Objective, &context, &work);
      if (context.settings.trace) PrintIterationTrace(&context, l, before, f);
    }
    // The trials of the step may have left other parameters in the workspace than the point
    // finally accepted.
    SetParameterValues(context.x, &expansion);
    context.iterations = l;
    if ((context.status == kOptConverged && l > 0) || context.status == kOptStalled) break;
    // Sigma is re-estimated only while it determines the weights: in least squares and in the
    // simple instrument case. A covariance given by CV stays fixed throughout.
    const bool update = !instruments || simple;
    if (cv == nullptr && update) {
      if (!Residuals(context.x, work.residuals, &work)) RaiseError(510);
      ResidualCovariance(work.residuals.data(), neq, &range, sigma);
    }
    // Convergence in pass 0 was reached under provisional weights, so the status is reset and the
    // next pass judges afresh.
    context.status = kOptRunning;
  }

  // The covariance: the last inverted G, or the sandwich. Under constraints
  // the steps' metric is BFGS-updated, so the covariance of the constrained
  // estimates comes from the Hessian of f/2 by central differences instead.
  VecCopy(context.x, block.coefficients, n);
  if (constrained)
    RestrictedHessianCovarianceOnResults(&block, Objective, &work, &constraints, &context, 2.0);
  else
    VecCopy(context.H, block.covariance, static_cast<int32_t>(PackedSize(n)));
  const bool robust = RobustCovarianceAsked(kRob, kLag, kLwi, kClu, moment_weights);
  if (robust && instruments) {
    // (D'WD)^-1 D'W S W D (D'WD)^-1 for the moments' robust cross product S.
    double* g = TempZeroedDoubles(n);
    // Brings the residuals, w->g and w->D to the estimates before S is taken from the moment rows.
    if (!GaussNewtonTerms(block.coefficients, &work, G, g)) RaiseError(510);
    const int32_t d = work.d;
    std::vector<double> S(PackedSize(d));
    RobustScoreCrossProduct(S.data(), d, MomentRow, &work, &block.covarianceSettings, &range);
    // C = W D (D'WD)^-1, d x n; cov = C'S C.
    std::vector<double> WD(size_t(d) * n, 0.0), C(size_t(d) * n, 0.0);
    for (int32_t j = 0; j < n; ++j)
      for (int32_t r = 0; r < d; ++r) {
        double sum = 0;
        for (int32_t c = 0; c < d; ++c) sum += work.Wg[PackedIndex(r, c)] * work.D[size_t(j) * d + c];
        WD[size_t(j) * d + r] = sum;
      }
    for (int32_t j = 0; j < n; ++j)
      for (int32_t r = 0; r < d; ++r) {
        double sum = 0;
        for (int32_t q = 0; q < n; ++q) sum += WD[size_t(q) * d + r] * context.H[PackedIndex(q, j)];
        C[size_t(j) * d + r] = sum;
      }
    for (int32_t a = 0; a < n; ++a)
      for (int32_t b = 0; b <= a; ++b) {
        // If S equals W^-1 the product collapses to (D'WD)^-1, the conventional covariance; the
        // two differ as far as the weights depart from that.
        double sum = 0;
        for (int32_t r = 0; r < d; ++r)
          for (int32_t c = 0; c < d; ++c) sum += C[size_t(a) * d + r] * S[PackedIndex(r, c)] * C[size_t(b) * d + c];
        block.covariance[PackedIndex(a, b)] = sum;
      }
  } else if (robust) {
    // The scores J_t'W u_t at the estimates through the lag window.
    double* g = TempZeroedDoubles(n);
    if (!GaussNewtonTerms(block.coefficients, &work, G, g)) RaiseError(510);
    // Without instruments the window settings have not been filled yet; the instrument branch did
    // it before choosing its weights.
    SetupSystemLagWindow(&block.covarianceSettings, kLag, kLwi, kLwf, kDam, kClu, &range);
    double* S = TempZeroedDoubles(PackedSize(n));
    RobustScoreCrossProduct(S, n, ScoreRow, &work, &block.covarianceSettings, &range);
    double* bread = TempZeroedDoubles(PackedSize(n));
    // The conventional covariance is copied aside because the sandwich is written to the same
    // place.
    VecCopy(block.covariance, bread, static_cast<int32_t>(PackedSize(n)));
    PackedSandwich(bread, S, n, block.covariance);
  }
  // The covariance steps may have moved parameters and residuals, and all that is printed or
  // stored below must belong to the estimates.
  if (!Residuals(block.coefficients, work.residuals, &work)) RaiseError(510);
  SetParameterValues(block.coefficients, &expansion);

  block.kind = kRegKindCoefficients | kRegKindCovariance;
  block.hasFitStatistics = 0;
  block.statisticForm = kFormAsymptotic;
  block.hasCovariance = 1;
  block.robust = robust ? 1 : 0;
  block.dfCorrection = 0;
  block.functionValue = f;
  block.jKind = kJNone;
  if (instruments) {
    block.uzwzu = f;
    // The number of overidentifying conditions: 8 moments and 5 parameters leave 3, and an exactly
    // identified system leaves 0.
    block.jDegrees = work.d - n;
    block.jStatistic = f;
    block.jKind = kJChiSquaredAsym;
    if (OptionGiven(kJro)) {
      // At the estimates: the moments, their derivatives D and the cross
      // product S of the moment rows; the covariance (D'WD)^-1 of the
      // weights in use, which is what the J statistic's distribution needs
      // even when ROBUST reports the sandwich.
      const int32_t d = work.d;
      if (!GaussNewtonTerms(block.coefficients, &work, G, TempZeroedDoubles(n))) RaiseError(510);
      // G is inverted in place, so GmmJStatistic receives the covariance under the weights in use,
      // not the cross product.
      PackedCholeskyInvert(G, n, 2, nullptr, nullptr);
      std::vector<double> S(PackedSize(d));
      RobustScoreCrossProduct(S.data(), d, MomentRow, &work, &block.covarianceSettings, &range);
      const int jro = OptionInt(kJro);
      block.jStatistic =
          GmmJStatistic(jro, d, n, work.Wg.data(), work.g.data(), work.D.data(), S.data(), G, f, &block.jSignificance);
      // With the first choice the significance comes from the chi-squared distribution; with the
      // second it is the value GmmJStatistic has stored.
      block.jKind = jro == 1 ? kJChiSquared : kJStored;
    }
  }
  block.nfree = n;
  block.logLikelihood = MissingValue;

  const char* title = ArgObject<const char>(kTit);
  const char* gmm_titles[] = {"GMM-Input Weight Matrix", "GMM-Single Weight Matrix",
                              no_zu_dependence ? "GMM-No ZU Dependence" : "GMM-Continuously Updated Weight Matrix"};
  // A user title wins. Otherwise states 1 to 3 select the title at index state - 1.
  if (title == nullptr) title = instruments ? gmm_titles[state - 1] : "Non-Linear System Estimation";
  PrintMethodHeader(&block, ArgSwitch(kPri), title, nullptr);
  if (!block.noOutput) PrintConvergenceStatus(&block, &context);
  if (block.robust) PrintCovarianceKind(&block);
  PrintRegressionStatistics(&block, EntryValues{}, EntryValues{}, kStatObservations | kStatCompact);
  PrintRegressionStatistics(&block, EntryValues{}, EntryValues{}, kStatFunctionValue | kStatJTest);
  // In force only for the per-equation statistics and set back to zero before the coefficient
  // table.
  block.rankAdjustment = -n;
  for (int32_t i = 0; i < neq; ++i) {
    block.dependent = work.eqs[size_t(i)].formula->dependent;
    // Under instruments an equation without a dependent variable has no fit to report.
    if (instruments && block.dependent == nullptr) continue;
    PrintRegressionStatistics(&block, work.residuals[size_t(i)], work.eqs[size_t(i)].dependent,
                              kStatDependent | kStatSums | kStatFit | kStatDurbinWatson | kStatCompact);
  }
  block.rankAdjustment = 0;
  block.dependent = nullptr;
  CoefficientTableRequest request;
  FillCoefficientTableRequest(&block, &request);
  PrintCoefficientTable(request);
  PublishResultsBlock(&block, ArgSwitch(kVcv), kPublishArrays | kPublishCounts | kPublishStdErrors | kPublishSave);
  SetConvergenceVariables(&context, constrained ? constraints.multipliers : nullptr, expansion.m);

  if (auto* der = ArgObject<ArrayDescriptor>(kDer)) {
    DimensionArray(der, neq, n, nullptr);
    for (int32_t j = 0; j < n; ++j)
      for (int32_t i = 0; i < neq; ++i) {
        // Elements count from one and run down the equations: with 2 equations, equation 0 of
        // parameter 1 is element 3.
        auto* series = static_cast<SeriesRecord*>(GetVectorElement(der, j * neq + i + 1));
        EntryRange stored = range;
        SeriesStoreRange(series, &stored, work.derivatives[size_t(j) * neq + i]);
      }
  }
  if (auto* res = ArgObject<ArrayDescriptor>(kRes)) {
    DimensionArray(res, neq, 1, nullptr);
    for (int32_t i = 0; i < neq; ++i) {
      EntryRange stored = range;
      SeriesStoreRange(static_cast<SeriesRecord*>(GetVectorElement(res, i + 1)), &stored, work.residuals[size_t(i)]);
    }
  }
  SetReservedValue("%UZWZU", f);
  // Only the instrument branch fills Wg, so without instruments there is nothing to return.
  if (auto* swo = ArgObject<ArrayDescriptor>(kSwo); swo != nullptr && instruments)
    VecCopy(work.Wg.data(), static_cast<double*>(DimensionArray(swo, work.d, work.d, nullptr)),
            static_cast<int32_t>(PackedSize(work.d)));
  // From here on sigma is the residual covariance at the estimates, no longer the matrix behind
  // the weights, even if CV supplied that one.
  ResidualCovariance(work.residuals.data(), neq, &range, sigma);
  if (auto* cvo = ArgObject<ArrayDescriptor>(kCvo))
    VecCopy(sigma, static_cast<double*>(DimensionArray(cvo, neq, neq, nullptr)), static_cast<int32_t>(PackedSize(neq)));
  if (ArgSwitch(kSig) && !block.noOutput) {
    OutputPrintf("\n\nCovariance\\Correlation Matrix of Residuals\n");
    char* names = static_cast<char*>(MemAllocTemp(neq, kRegressorLabelSize));
    for (int32_t i = 0; i < neq; ++i) {
      const FormulaRecord* fr = work.eqs[size_t(i)].formula;
      char* out = names + static_cast<int64_t>(i) * kRegressorLabelSize;
      // The label is the dependent variable's name, else the formula's, else a number. A vector
      // formula skips its own name, as all equations would share it.
      if (fr->dependent != nullptr)
        FormatToBuffer(out, kRegressorLabelSize, "%s", SeriesGetName(fr->dependent));
      else if (fr->name[0] != 0 && work.vectorCode == nullptr)
        FormatToBuffer(out, kRegressorLabelSize, "%s", fr->name);
      else
        FormatToBuffer(out, kRegressorLabelSize, "Residual(%d)", i + 1);
    }
    PrintSymmetricMatrix(names, sigma, neq, nullptr, true);
  }
  // Done whatever the print switches say.
  SetSigmaAndLogDet(sigma, neq);
}

}  // namespace

static void BuildNlsystemOptions() {
  const int32_t per_entry = TemplateWord(kParamPerEntry, kTypeReal);
  // The order must follow the enum at the top. PAR has to stay last in this part, since the
  // instrument options are appended right behind it.
  g_options = {
      OptTyped("MOD", TemplateWord(kParamValue, kTypeModel)),
      OptTyped("FRM", TemplateWord(kParamValue, 0x512)),
      OptTyped("JAC", per_entry),
      OptTyped("SV", TemplateWord(kParamPerEntry, kTypeAny)),
      OptTyped("CV", tc::SymmetricReal),
      OptTyped("STA", TemplateWord(kParamPerEntry, kTypeAny)),
      OptTyped("REJ", per_entry),
      OptTyped("SMP", per_entry),
      OptTyped("ITE", kTypeInteger, 100),
      OptSwitch("TRA"),
      OptTyped("CVC", kTypeReal),
      OptTyped("SUB", kTypeInteger, 30),
      OptTyped("PAR", TemplateWord(kParamValue, kTypeParmset)),
  };
  g_options += SystemInstrumentOptions();
  g_options += {
      OptSwitch("PRI", 1),
      OptSwitch("VCV"),
      OptTyped("TIT", kTypeString),
      OptSwitch("SIG"),
      OptTyped("CVO", TemplateWord(kParamSetVariable, tc::SymmetricReal)),
      OptTyped("RES", TemplateWord(kParamSetVariable, tc::VectorOfSeries)),
      OptTyped("DER", TemplateWord(kParamSetVariable, 0x242)),
      OptTyped("DFC", kTypeInteger),
      OptTyped("ZUM", tc::VectorReal),
      OptChoice("UPD", {"NON", "ONC", "CON"}, 0),
      OptChoice("JRO", {"STA", "DIS"}, 0),
  };
}

void RegisterNlsystemInstruction() {
  // The range takes slots 1 and 2, and the repeat mark lets any number of formulas follow, which
  // is why ReadFormulas scans from slot 3.
  static const ParamTemplateWord kTemplate[] = {TemplateWord(kParamRange, 0), TemplateWord(kParamRepeat, 0),
                                                TemplateWord(kParamValue, tc::FrmlReal), 0};
  RegisterInstruction(ins::NLS, kTemplate, &g_options, NlsystemInstruction, BuildNlsystemOptions);
}
