/*
 * Runs the DLM instruction on a state-space model: filtering, smoothing, control or simulation,
 * with optional estimation of free parameters. DlmInstruction works out the dimensions from the
 * options, hands the matrix expressions to the engine as sources that FetchSource evaluates entry
 * by entry, and attaches output stores. DlmEvaluate then serves both as the optimisers' objective
 * and as the final pass, with DlmWork carrying the shared state. A last evaluation at the
 * estimates must precede the storing of results, because trial points overwrite the same model and
 * stores.
 */
#include "timeseries/statespace/dlm.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/errors.h"
#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/base/output.h"
#include "core/base/typecodes.h"
#include "core/lang/evaluator.h"
#include "core/lang/parmsets.h"
#include "core/program/progcodes.h"
#include "core/workspace/arrays.h"
#include "core/workspace/ranges.h"
#include "core/workspace/reserved.h"
#include "core/workspace/series.h"
#include "core/workspace/symbols.h"
#include "estimation/nonlinear/constrained.h"
#include "estimation/results/adaptors.h"
#include "estimation/results/handlerargs.h"
#include "estimation/results/resultsblock.h"
#include "estimation/results/stdoutput.h"
#include "estimation/linear/support.h"
#include "instructions/shared/eqfilter.h"
#include "numerics/linalg/dense.h"
#include "numerics/linalg/factor.h"
#include "numerics/optim/optim.h"
#include "numerics/optim/optim_hill.h"
#include "numerics/timeseries/statespace.h"
#include "timeseries/statespace/arrayseries.h"

namespace {

// Empty until BuildDlmOptions fills it; RegisterDlmInstruction hands over its address together
// with that function.
OptionList g_options;
// Positions in g_options, so the order must match the list in BuildDlmOptions entry for entry; an
// option added in one place alone shifts those after it.
enum {
  kPri, kVcv, kTit, kTyp, kA, kB, kC, kY, kSw, kSv, kF, kSx0, kX0, kQ, kR, kZ, kDis, kSh0, kPre, kExa, kFre, kG,
  kSmp, kVha, kSvh, kWha, kSwh, kYha, kLik, kSig, kDfh, kCon, kSca, kVar, kPdf, kPsc, kVdi, kPar, kIte, kCvc, kTra,
  kSub, kMet, kPme, kPit, kHes, kSta, kRej,
};
// Numbered from 1 in the order of the TYP choices, since the chosen number is used directly as the
// type.
enum Type { kFilter = 1, kSmooth, kControl, kSimulate, kConditional };
// The first four follow the MET and PME choices and the method names in the report; kSolve, the
// fifth MET choice, means that nothing is estimated.
enum Method { kBfgs = 1, kSimplex, kGenetic, kGauss, kSolve };

// How a source's matrix is handed to the engine.
enum Layout { kFull, kPacked, kColumn };

// One system matrix: an expression evaluated at each entry.
struct MatrixSource {
  // Null marks a free slot, which attach in DlmInstruction looks for.
  const int64_t* code = nullptr;
  const char* name = "";
  int32_t rows = 0, columns = 0;  // expected shape (0: not checked)
  // FetchSource treats kFull and kColumn alike, passing the numbers on as they come; kPacked keeps
  // the lower triangle, by rows.
  Layout layout = kFull;
  // Backs the pointer that FetchSource returns, so that pointer lasts until the same source is
  // fetched again.
  std::vector<double> values;
};

// The value of the expression at entry t as rows x columns numbers,
// column-major; false when an element is missing. A series that has no
// value at t gives nothing at all: 0 x 0 and false.
bool Evaluate(const int64_t* code, int32_t t, int32_t* rows, int32_t* columns, std::vector<double>* out) {
  // The entry goes into the global CurrentEntry before the expression runs, and is left at t
  // afterwards.
  CurrentEntry = t;
  const int type = RunExpression(const_cast<int64_t*>(code)) & 0xFFF;
  const EvalCell* r = EvalResultCell();
  out->clear();
  if (type == 0) {
    *rows = *columns = 0;
    return false;
  }
  if (type == kTypeReal || type == kTypeInteger) {
    *rows = *columns = 1;
    out->push_back(type == kTypeReal ? r->d : r->i);
    return IsValidValue((*out)[0]);
  }
  const auto* array = static_cast<const ArrayDescriptor*>(r->p);
  if (TypeAggregate(static_cast<TypeCode>(type)) == 0 || array == nullptr) RaiseError(603, 0, 0, "DLM", "a matrix");
  int32_t rr = 0, cc = 0;
  ArrayGetData(array, &rr, &cc);
  *rows = rr, *columns = cc;
  out->resize(size_t(rr) * size_t(cc));
  // Integer elements have to be read through an int32_t pointer and then converted; other arrays
  // are read as doubles.
  const bool integer = TypeBase(array->elementType) == kTypeInteger;
  bool ok = true;
  for (int32_t j = 0; j < cc; ++j)
    for (int32_t i = 0; i < rr; ++i) {
      const void* p = GetArrayElement(array, i + 1, j + 1);
      const double v = integer ? *static_cast<const int32_t*>(p) : *static_cast<const double*>(p);
      (*out)[size_t(i) + size_t(j) * size_t(rr)] = v;
      // A missing element does not stop the copy: the shape is still delivered and just the return
      // value turns false. Shape relies on this to size a matrix that is partly missing.
      ok = ok && IsValidValue(v);
    }
  return ok;
}

[[noreturn]] void ShapeError(int32_t rows, int32_t columns, const std::string& what, const std::string& needs) {
  RaiseError(603, rows, columns, what.c_str(), needs.c_str());
}

std::string Text(const char* format, long a, long b = 0) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, format, a, b);
  return buffer;
}

// The engine's callback for one matrix at entry t. It evaluates the expression, checks the shape
// against the one DlmInstruction expects, and returns the numbers in the source's layout, or null
// when there is no value or an element is missing.
double* FetchSource(int32_t t, void* context) {
  auto* s = static_cast<MatrixSource*>(context);
  int32_t r = 0, c = 0;
  std::vector<double> v;
  const bool ok = Evaluate(s->code, t, &r, &c, &v);
  // This test must precede the shape check, or a series without a value here would be reported as
  // a 0 x 0 shape error.
  if (r == 0 && c == 0 && !ok) return nullptr;  // no value at this entry
  if (s->rows > 0) {
    // A 1 x n result passes where n x 1 is expected, for example a 1 x 3 C with one observable and
    // three states; the numbers lie in the same order either way.
    const bool transposedVector = s->columns == 1 && r == 1 && c == s->rows;
    if (!(r == s->rows && c == s->columns) && !transposedVector)
      ShapeError(r, c, std::string("DLM-") + s->name + Text(" at time=%ld", t), Text("%ld x %ld", s->rows, s->columns));
  }
  if (!ok) return nullptr;
  const int32_t n = s->rows > 0 ? s->rows : r * c;
  if (s->layout == kPacked) {
    s->values.assign(size_t(n) * size_t(n + 1) / 2, 0.0);
    // Element (i, j) moves from i + j*n to i(i+1)/2 + j: for n = 3, element (2, 1) goes from 5 to
    // 4. The upper triangle is not read, so an asymmetric matrix raises no error here.
    for (int32_t i = 0; i < n; ++i)
      for (int32_t j = 0; j <= i; ++j) s->values[size_t(i) * size_t(i + 1) / 2 + size_t(j)] = v[size_t(i) + size_t(j) * size_t(n)];
  } else {
    s->values = v;
  }
  return s->values.data();
}

// The shape of an option's expression at the first entry of the range
// where it has a value (its series may start later). With complete, the
// first entry where every element is a number: the observables' first
// usable entry. None at all leaves nothing to run the model on: error 510,
// as for every estimator over a range without usable entries.
bool Shape(int option, const EntryRange& range, int32_t* rows, int32_t* columns, bool complete = false) {
  // Without the option the outputs keep their old values, so callers test the result before they
  // use rows and columns.
  if (!OptionGiven(option)) return false;
  std::vector<double> v;
  for (int32_t t = range.first; t <= range.last; ++t) {
    if (!RangeUsesEntry(&range, t)) continue;
    const bool ok = Evaluate(ArgCode(option), t, rows, columns, &v);
    // For a 2 x 1 vector with one missing element, the plain search accepts the 2 x 1 shape at
    // once, while complete moves on to the next entry.
    if (complete ? ok : *rows > 0 || *columns > 0) return true;
  }
  RaiseError(510);
}

// HES: the first inverse Hessian of the BFGS stage.
const ArrayDescriptor* g_start_hessian = nullptr;
// Installed as the context's initial_hessian. It reads g_start_hessian, which therefore has to be
// set before the climb starts, and copies packed numbers because H is packed.
void GivenStartHessian(NonlinOptContext* context, void*) {
  const auto* packed = static_cast<const double*>(ArrayGetDataOfSize(g_start_hessian, context->n, context->n));
  VecCopy(packed, context->H, static_cast<int32_t>(PackedSize(context->n)));
}

// Shared by DlmInstruction and the objective, which receives it through a void pointer. The
// instruction fills it before the first evaluation; evaluations leave the model, x0 and
// functionValue behind for storing and reporting.
struct DlmWork {
  DlmModel model;
  int type = kFilter;
  EntryRange range;
  ParmsetExpansion expansion;
  const int64_t* startup = nullptr;
  const int64_t* reject = nullptr;
  // Makes DlmEvaluate run the smoother instead of the filter pass alone; set once estimation is
  // over.
  bool finalEvaluation = false;
  int32_t n = 0;
  std::vector<double> x0;  // the control type's start state
  // Keeps the natural sign, a log likelihood or minus a cost, while DlmEvaluate returns the
  // negative for minimising.
  double functionValue = 0;
  const double* context_scale = nullptr;  // the parameters' scales (SetParameterScales)
};

// Minus the function value at the parameters (or the current ones), the
// missing value when the model cannot be evaluated or the vector is rejected.
double DlmEvaluate(const double* x, void* user) {
  auto* w = static_cast<DlmWork*>(user);
  // A null x leaves the parameters as they stand, which the final evaluation uses when nothing is
  // estimated.
  if (x != nullptr && w->expansion.n > 0) SetParameterValues(x, &w->expansion);
  // Runs after the parameters are set and before the matrices are fetched, so that it can prepare
  // values which the matrix expressions read.
  if (w->startup != nullptr) {
    CurrentEntry = w->range.first;
    RunExpression(const_cast<int64_t*>(w->startup));
  }
  if (w->reject != nullptr) {
    int32_t r = 0, c = 0;
    std::vector<double> v;
    // A missing, empty or non-zero result rejects the vector. The return comes before the model
    // runs, so functionValue keeps its earlier value.
    const bool ok = Evaluate(w->reject, w->range.first, &r, &c, &v);
    if (!ok || v.empty() || v[0] != 0) return MissingValue;
  }
  DlmModel& m = w->model;
  double value = 0;
  switch (w->type) {
    case kSmooth:
      // Trial points need just the log likelihood, which the filter pass leaves in the model;
      // smoothed output waits for the final evaluation.
      if (w->finalEvaluation) {
        DlmSmootherStoresInit(&m, &w->range);
        DlmSmoother(&m, &w->range);
      } else {
        DlmKalmanFilterPass(&m, &w->range);
      }
      value = m.loglik;
      break;
    case kControl: {
      DlmControlGains(&m, &w->range);
      // Sums x0'P x0 over the full matrix from the packed lower triangle, swapping indices above
      // the diagonal: (0, 2) is read at 2*3/2 + 0 = 3. Without an X0 value at the first entry q
      // stays 0.
      double q = 0;
      if (const double* x0 = m.src.X0.At(w->range.first)) {
        // Copied because DlmControlledPath needs the start state later, when the source's own
        // buffer may have been refilled.
        w->x0.assign(x0, x0 + m.n);
        for (int32_t i = 0; i < m.n; ++i)
          for (int32_t j = 0; j < m.n; ++j)
            q += x0[i] * m.P[i >= j ? size_t(i) * size_t(i + 1) / 2 + size_t(j) : size_t(j) * size_t(j + 1) / 2 + size_t(i)] * x0[j];
      }
      value = -q;
      break;
    }
    case kSimulate: DlmSimulate(&m, &w->range); value = m.loglik; break;
    case kConditional: DlmConditionalSimulate(&m, &w->range); value = m.loglik; break;
    default: DlmKalmanFilterPass(&m, &w->range); value = m.loglik; break;
  }
  w->functionValue = value;
  // A failed status and a non-finite value both become the missing value, the one signal that
  // callers test with IsValidValue.
  if (m.status != kDlmComputed || !std::isfinite(value)) return MissingValue;
  return -value;
}

// Gauss-Newton on the filter's prediction errors. The engine leaves per
// entry the standardised errors w (L^-1 v for F = LL') and the r = log L_ii,
// and minus the log likelihood is sum w'w/2 + sum r (+ half the free
// block's log determinant) with the variance known, or (N/2) log sum w'w +
// sum r with it concentrated out (N observations). Their derivatives by
// forward differences give the gradient exactly and the Gauss-Newton matrix
// sum dw dw' + sum dr dr', which is the information (in expectation dw dw'
// carries half the variance terms, dr dr' the other half); with the
// variance concentrated out its scale block is taken out (Schur
// complement). Each step is the hill climber's line search along G^-1 g.
struct GaussTerms {
  // Each entry holds 2m numbers, the m errors w and then the m values r: with m = 2, offsets 0 and
  // 1 are w, 2 and 3 are r.
  TimeVaryingMatrix store;
  std::vector<double> base;  // the store at x
  double freeBase = 0, observations = 0, value = 0;
};

bool GaussEvaluate(const double* x, DlmWork* work, GaussTerms* terms, std::vector<double>* rows, double* freeLogDet) {
  const double v = DlmEvaluate(x, work);
  if (!IsValidValue(v)) return false;
  const size_t size = size_t(terms->store.last - terms->store.first + 1) * size_t(terms->store.per_entry);
  // Copied out, since the next evaluation writes into the same store.
  rows->assign(terms->store.data, terms->store.data + size);
  *freeLogDet = work->model.free_log_det;
  terms->value = v;
  return true;
}

// g and G (packed) of minus the log likelihood at x; false when the model
// cannot be evaluated there or at a difference step.
bool GaussNewtonTerms(const double* x, int32_t p, DlmWork* work, GaussTerms* terms, double* g, double* G) {
  std::vector<double> at(x, x + p), rows;
  double freeShift = 0;
  if (!GaussEvaluate(x, work, terms, &terms->base, &terms->freeBase)) return false;
  terms->observations = work->model.observations;
  // Saved because the difference steps overwrite terms->value; it is put back before the
  // successful return.
  const double value = terms->value;
  const int32_t per = terms->store.per_entry, m = per / 2;
  const size_t size = terms->base.size();
  double S = 0;
  for (size_t k = 0; k < size; ++k)
    if (int32_t(k % size_t(per)) < m && IsValidValue(terms->base[k])) S += terms->base[k] * terms->base[k];
  const bool concentrated = work->model.variance_kind == kDlmVarianceConcentrated;
  // The derivative of (N/2) log S is (N/S) sum w dw, hence the factor: N = 100 and S = 50 give 2.
  // It is 0 when S is not positive, and 1 when the variance is not concentrated out.
  const double N = terms->observations, scale = concentrated ? (S > 0 ? N / S : 0.0) : 1.0;
  std::vector<std::vector<double>> dw(static_cast<size_t>(p)), dr(static_cast<size_t>(p));
  std::vector<double> dfree(static_cast<size_t>(p)), rsum(static_cast<size_t>(p), 0.0);
  for (int32_t j = 0; j < p; ++j) {
    // 1e-6 of the parameter's own scale below 1 (SetParameterScales): a
    // variance of 1e-10 is not stepped by ten thousand times itself, and the
    // forward difference's bias of order h stays in proportion to it.
    double h = 1e-6 * (work->context_scale != nullptr ? work->context_scale[j] : 1.0);
    at[size_t(j)] = x[j] + h;
    if (!GaussEvaluate(at.data(), work, terms, &rows, &freeShift)) {
      // If the forward step cannot be evaluated, the same distance backwards is tried. h carries
      // the sign, so the quotient below still holds; failure on both sides ends the attempt.
      h = -h;
      at[size_t(j)] = x[j] + h;
      if (!GaussEvaluate(at.data(), work, terms, &rows, &freeShift)) return false;
    }
    // Back to x, so that the next parameter's step changes one coordinate alone.
    at[size_t(j)] = x[j];
    dw[size_t(j)].assign(size, 0.0);
    dr[size_t(j)].assign(size, 0.0);
    for (size_t k = 0; k < size; ++k) {
      // A number missing at either point keeps the zero derivative set above and adds nothing to
      // the sums.
      if (!IsValidValue(terms->base[k]) || !IsValidValue(rows[k])) continue;
      // The place within the entry picks the half: with per = 4 and m = 2, k = 5 is place 1 and
      // goes to dw, while k = 6 is place 2 and goes to dr.
      const double d = (rows[k] - terms->base[k]) / h;
      (int32_t(k % size_t(per)) < m ? dw : dr)[size_t(j)][k] = d;
    }
    dfree[size_t(j)] = (freeShift - terms->freeBase) / h;
    for (double d : dr[size_t(j)]) rsum[size_t(j)] += d;
  }
  for (int32_t a = 0; a < p; ++a) {
    // The r enter the objective with weight 1 and the free block's log determinant with one half,
    // so their derivatives do too.
    double ga = rsum[size_t(a)] + dfree[size_t(a)] / 2;
    for (size_t k = 0; k < size; ++k)
      if (int32_t(k % size_t(per)) < m && IsValidValue(terms->base[k])) ga += scale * terms->base[k] * dw[size_t(a)][k];
    g[a] = ga;
    for (int32_t b = 0; b <= a; ++b) {
      double s = 0;
      for (size_t k = 0; k < size; ++k)
        s += scale * dw[size_t(a)][k] * dw[size_t(b)][k] + dr[size_t(a)][k] * dr[size_t(b)][k];
      // Takes out the scale block: with N = 100 and both sums of dr equal to 10, this subtracts
      // 2/100 * 10 * 10 = 2.
      if (concentrated && N > 0) s -= 2 / N * rsum[size_t(a)] * rsum[size_t(b)];
      G[PackedIndex(a, b)] = s;
    }
  }
  // The model as at x.
  DlmEvaluate(x, work);
  terms->value = value;
  return true;
}

// Iterations of the Gauss-Newton method from the block's coefficients; the
// covariance, the inverse of G at the estimates (restricted under
// constraints), in the block.
void RunDlmGaussNewton(ResultsBlock* block, NonlinOptContext* context, DlmWork* work, ConstraintWork* constraints) {
  const int32_t p = block->nreg;
  GaussTerms terms;
  // Room for w and r per observable; the width stays at least 2 even when the model has no
  // observables.
  terms.store = AllocTimeVaryingMatrix(work->range.first, work->range.last, 2 * std::max(work->model.p, 1));
  // From here on filter passes write their standardised errors into terms.store, line search
  // trials included, which is why GaussEvaluate takes copies.
  work->model.out.standardised = StoreSource(&terms.store);
  HillClimbWorkInit(context, p, false);
  VecCopy(block->coefficients, context->x, p);
  // The gradient comes from the prediction errors' own derivatives, true to
  // well below the rounding of the likelihood they sum to: where that
  // rounding hides what a step gains, the step is taken on its word.
  context->flat_relative = kSummedObjectiveRounding;
  for (int32_t i = 1; i <= context->settings.iteration_limit; ++i) {
    // A point whose difference steps leave the model's domain ends the run.
    if (!GaussNewtonTerms(context->x, p, work, &terms, context->gradient, context->H)) {
      context->status = kOptStalled;
      break;
    }
    // H arrives holding G and is inverted in place, giving the G^-1 that the step along G^-1 g
    // needs.
    PackedCholeskyInvert(context->H, p, 2, nullptr, nullptr);
    double f = terms.value;
    const double before = f;
    if (constraints != nullptr) {
      // The point and gradient from before the step are placed in s and y ahead of the restricted
      // step.
      VecCopy(context->x, context->s, p);
      VecCopy(context->gradient, context->y, p);
      RestrictedOptimizeStep(DlmEvaluate, context, constraints, work);
      if (context->settings.trace) PrintRestrictedIteration(constraints, context, i);
    } else {
      HillClimbIterate(&f, DlmEvaluate, context, work);
      if (context->settings.trace) PrintIterationTrace(context, i, before, f);
    }
    context->iterations = i;
    if (context->status != kOptRunning) break;
  }
  VecCopy(context->x, block->coefficients, p);
  std::vector<double> g(static_cast<size_t>(p)), G(PackedSize(p));
  // G is formed afresh at the estimates, because the loop's last one belongs to the point before
  // its step. If the evaluation fails or the inversion finds a rank below p, the whole covariance
  // is set missing.
  if (!GaussNewtonTerms(block->coefficients, p, work, &terms, g.data(), G.data()) ||
      PackedCholeskyInvert(G.data(), p, 2, nullptr, nullptr) < p)
    VecFill(G.data(), static_cast<int32_t>(G.size()), MissingValue);
  // A missing first element marks the failed case, which is copied through without applying the
  // constraints.
  if (constraints != nullptr && IsValidValue(G[0]))
    RestrictedCovariance(block->covariance, G.data(), constraints, block->coefficients);
  else
    VecCopy(G.data(), block->covariance, static_cast<int32_t>(G.size()));
  block->hasCovariance = 1;
  block->covarianceSource = kCovarianceUnnamed;
  // terms ends with this function, so the source made from its store is detached; otherwise a
  // later stage or the final evaluation would write to memory that is gone.
  work->model.out.standardised = DlmSource{};
}

void StoreRealSeries(SeriesRecord* series, const EntryValues& values, const EntryRange& range) {
  if (series == nullptr || !values) return;
  // SeriesStoreRange takes the range by pointer, so it gets a copy and the caller's range stays as
  // it was.
  EntryRange r = range;
  SeriesStoreRange(series, &r, values);
}

void DlmInstruction() {
  DlmWork work;
  EntryRange& range = work.range;
  RangeInitUnset(&range);
  range.first = EntryParamOrUnset(Slot(1).value.i, Slot(1).type != 0);
  range.last = EntryParamOrUnset(Slot(2).value.i, Slot(2).type != 0);
  ApplyDefaultRange(&range);
  BuildMaskFromExpression(&range, ArgCode(kSmp));
  RangeRequireEntries(&range);
  const int32_t t0 = range.first;
  const int32_t method = OptionInt(kMet);
  work.type = OptionInt(kTyp);

  ResultsBlock block;
  Parmset* parmset = ArgObject<Parmset>(kPar);
  // Without PARMSET the set that NONLIN fills is estimated, as by every
  // estimator over a parameter set.
  block.nreg = method != kSolve ? CountParmsetParameters(parmset, &work.expansion) : 0;
  AllocateResultsArrays(&block, 0);
  if (block.nreg > 0) CollectParmsetParameters(&work.expansion, block.coefficients, block.labels);
  const int32_t p = block.nreg;
  work.startup = ArgCode(kSta);
  work.reject = ArgCode(kRej);

  // Dimensions: n states, m observables, k controls, h shocks.
  int32_t n = 0, m = 0, k = 0, h = 0, rows = 0, columns = 0;
  // The order of these blocks matters: an option sets a dimension that is still 0 and has to agree
  // with one already set, so A comes before F, SW, C and B.
  if (Shape(kA, range, &rows, &columns)) {
    if (rows != columns) ShapeError(rows, columns, "DLM-A matrix", "NxN");
    n = rows;
  }
  if (Shape(kF, range, &rows, &columns)) {
    if (n > 0 && rows != n) ShapeError(rows, columns, "DLM-F matrix", Text("%ldx. to match A", n));
    n = rows;
    h = columns;
  }
  if (Shape(kSw, range, &rows, &columns)) {
    const int32_t s = rows;
    // Without F there is one shock per state, so two states need a 2 x 2 SW; with a 2 x 1 F there
    // is one shock and SW must be 1 x 1.
    if (h == 0 && n > 0 && n != s) ShapeError(s, s, "DLM-SW matrix", Text("%ldx%ld to match A", n, n));
    if (h > 0 && h != s) ShapeError(s, s, "DLM-SW matrix", Text("%ldx%ld to match F", h, h));
    if (n == 0) n = s;
    if (h == 0) h = s;
  }
  // Observables may form a row or a column: 1 x 3 and 3 x 1 both give m = 3.
  if (Shape(kY, range, &rows, &columns, true)) m = std::max(rows, columns);
  if (Shape(kC, range, &rows, &columns)) {
    // When no earlier option has set n, C does: with m = 1, a 1 x 3 and a 3 x 1 C both give n = 3.
    if (n == 0) n = rows == m ? columns : columns == m ? rows : rows;
    // Without Y the observables are counted from C: with n = 3, a 3 x 2 C gives m = 2 and a 1 x 3
    // one gives m = 1.
    if (m == 0) m = rows == n ? columns : rows;
    if (!(rows == n && columns == m) && !(m == 1 && rows == 1 && columns == n))
      ShapeError(rows, columns, "DLM-C matrix", Text("%ldx%ld to match A and Y", n, m));
  }
  if (Shape(kB, range, &rows, &columns)) {
    if (rows != n) ShapeError(rows, columns, "DLM-B matrix", Text("%ldx? to match A", n));
    k = columns;
  }
  if (work.type == kControl && !OptionGiven(kB)) RaiseError(1704);
  int32_t discount = 1;
  // A 1 x 1 discount keeps the size at 1; any other shape needs one row per state.
  if (Shape(kDis, range, &rows, &columns) && !(rows == 1 && columns == 1)) {
    if (rows != n) ShapeError(rows, columns, "DLM-Discount matrix", Text("%ld-vector to match A", n));
    discount = n;
  }
  int32_t gRows = 0;
  const auto* G = ArgObject<const ArrayDescriptor>(kG);
  std::vector<double> gValues;
  if (G != nullptr) {
    if (!OptionGiven(kA) || !OptionGiven(kSw)) RaiseError(1703);
    int32_t gr = 0, gc = 0;
    ArrayGetData(G, &gr, &gc);
    if (gc != n) ShapeError(gr, gc, "DLM-G matrix", "rxN");
    gRows = gr;
    // The engine's source for G is built on this buffer further down, so the vector must stay
    // alive and keep its size until the model is finished with.
    gValues.resize(size_t(gr) * size_t(gc));
    for (int32_t j = 0; j < gc; ++j)
      for (int32_t i = 0; i < gr; ++i)
        gValues[size_t(i) + size_t(j) * size_t(gr)] = *static_cast<const double*>(GetArrayElement(G, i + 1, j + 1));
  }
  work.n = n;

  // The engine and its sources.
  DlmModel& model = work.model;
  DlmModelInit(&model, n, k, m, h);
  // One slot for each of the fifteen attach calls below; a further source needs a larger array.
  // The model's sources point into it, so it has to outlive the evaluations.
  MatrixSource sources[15];
  auto attach = [&](int option, DlmSource* target, const char* name, int32_t r, int32_t c, Layout layout) {
    if (!OptionGiven(option)) return;
    static_assert(sizeof(MatrixSource) > 0);
    MatrixSource* s = &sources[option % 15];
    // The first free slot wins over the initial pick of option % 15, which two options could
    // share.
    for (MatrixSource& candidate : sources)
      if (candidate.code == nullptr) {
        s = &candidate;
        break;
      }
    s->code = ArgCode(option);
    s->name = name;
    s->rows = r;
    s->columns = c;
    s->layout = layout;
    *target = DlmSource{FetchSource, s};
  };
  attach(kA, &model.src.A, "A", n, n, kFull);
  attach(kB, &model.src.B, "B", n, k, kFull);
  attach(kQ, &model.src.Q, "Q", n, n, kPacked);
  attach(kR, &model.src.R, "R", k, k, kPacked);
  attach(kF, &model.src.F, "F", n, h, kFull);
  attach(kSw, &model.src.SW, "SW", h, h, kPacked);
  attach(kZ, &model.src.Z, "Z", n, 1, kColumn);
  attach(kC, &model.src.C, "C", n, m, kFull);
  attach(kSv, &model.src.SV, "SV", m, m, kPacked);
  // No shape is given, since Y may be a row or a column; FetchSource then passes its numbers on
  // unchecked.
  attach(kY, &model.src.Y, "Y", 0, 0, kColumn);
  attach(kX0, &model.src.X0, "X0", n, 1, kColumn);
  attach(kSx0, &model.src.SX0, "SX0", n, n, kPacked);
  attach(kSh0, &model.src.SH0, "SH0", n, n, kPacked);
  attach(kDis, &model.src.discount, "Disc", discount, 1, kColumn);
  attach(kVdi, &model.src.variance_discount, "VDI", 1, 1, kColumn);
  if (G != nullptr) model.src.G = ConstantSource(gValues.data());
  model.g_rows = gRows;
  model.discount_size = discount;
  // A 1 x n C is the row form of the n x 1 one.
  model.variance_kind = static_cast<uint8_t>(ArgSwitch(kSca) ? kDlmVarianceConcentrated : OptionInt(kVar));
  model.presample = static_cast<uint8_t>(OptionInt(kPre));
  model.diffuse_order = ArgSwitch(kExa) ? n : 0;
  model.free_components = ArgSwitch(kFre) ? 1 : 0;
  model.prior_df = OptionReal(kPdf, 0.0);
  model.prior_scale = OptionReal(kPsc, 0.0);
  // An entry number, not a count: a range starting at 10 with a CONST size of 4 gives 14.
  model.first_counted = t0 + SizeFromOption(kCon, "CONST");

  // Outputs.
  const int32_t N = range.last - range.first + 1;
  (void)N;
  // The descriptor is allocated because the source made from its address is used after the lambda
  // returns. A width of at least 1 avoids an empty store when a dimension is 0.
  auto store = [&](DlmSource* target, int32_t per) {
    auto* s = static_cast<TimeVaryingMatrix*>(MemAllocTemp(1, sizeof(TimeVaryingMatrix)));
    *s = AllocTimeVaryingMatrix(range.first, range.last, std::max(per, 1));
    *target = StoreSource(s);
    return s;
  };
  auto* statesSeries = ArgSeries(3);
  auto* variancesSeries = ArgSeries(4);
  // Packed sizes: n = 3 takes 6 numbers. If neither F nor SW set the number of shocks, n stands in
  // for it.
  const int32_t nn = n * (n + 1) / 2, mm = m * (m + 1) / 2, hh = (h > 0 ? h : n);
  // Set up even when no states series is named, in which case StoreSeriesOfArrays returns at once
  // on the null series. The stores below are made on request.
  TimeVaryingMatrix* states = store(&model.out.states, n);
  TimeVaryingMatrix* variances = variancesSeries ? store(&model.out.state_variances, nn) : nullptr;
  TimeVaryingMatrix* vhat = ArgObject<SeriesRecord>(kVha) ? store(&model.out.vhat, m) : nullptr;
  TimeVaryingMatrix* svhat = ArgObject<SeriesRecord>(kSvh) ? store(&model.out.svhat, mm) : nullptr;
  TimeVaryingMatrix* what = ArgObject<SeriesRecord>(kWha) ? store(&model.out.what, hh) : nullptr;
  TimeVaryingMatrix* swhat = ArgObject<SeriesRecord>(kSwh) ? store(&model.out.swhat, hh * (hh + 1) / 2) : nullptr;
  TimeVaryingMatrix* yhat = ArgObject<SeriesRecord>(kYha) ? store(&model.out.yhat, m) : nullptr;
  if (ArgObject<SeriesRecord>(kLik)) model.loglik_series = AllocEntryValues(range.first, range.last);
  if (ArgObject<SeriesRecord>(kSig)) model.variance_series = AllocEntryValues(range.first, range.last);
  if (ArgObject<SeriesRecord>(kDfh)) model.df_series = AllocEntryValues(range.first, range.last);

  // Estimation.
  NonlinOptContext context;
  InitOptimiserFromOptions(&context, p, kTra, kSub, kCvc);
  context.objective = DlmEvaluate;
  context.user = &work;
  // Each parameter converges relative to the size the user started it at
  // where that is below 1 (a variance of 1e-10 relative to 1e-10).
  if (p > 0) SetParameterScales(&context, block.coefficients);
  work.context_scale = context.scale;
  ConstraintWork constraints;
  const bool constrained = p > 0 && work.expansion.m > 0;
  if (constrained) ConstraintWorkInit(&constraints, ParmsetConstraintSource(&work.expansion), p, false);
  const auto* hessian = ArgObject<const ArrayDescriptor>(kHes);
  // Gauss-Newton works on the likelihood of the filter's prediction errors.
  if ((method == kGauss || (OptionInt(kPit) > 0 && OptionInt(kPme) == kGauss)) && p > 0 &&
      ((work.type != kFilter && work.type != kSmooth) || model.variance_kind == kDlmVarianceChiSquared))
    RaiseError(1707);
  if (method != kSolve) {
    const int32_t preliminary = OptionInt(kPit);
    // With PIT=20 stage 0 runs the PME method for up to 20 iterations and stage 1 continues with
    // MET; without PIT the loop starts at stage 1. The block's coefficients carry the result
    // across.
    for (int32_t stage = preliminary > 0 ? 0 : 1; stage <= 1; ++stage) {
      const int32_t how = stage == 0 ? OptionInt(kPme) : method;
      context.settings.iteration_limit = stage == 0 ? preliminary : OptionInt(kIte);
      context.status = kOptRunning;
      context.iterations = 0;
      // A stage needs a starting point where the model can be evaluated, so failure is raised here
      // before an optimiser is entered.
      if (!IsValidValue(DlmEvaluate(block.coefficients, &work)))
        RaiseError(model.status == kDlmEveryEntryRejected ? 1701 : 1702);
      // The condition holds for the first stage that runs, so the warning is not repeated for the
      // second.
      if (model.rejected > 0 && stage == (preliminary > 0 ? 0 : 1)) ReportWarning(1705, model.rejected);
      switch (how) {
        case kSimplex: RunSimplexOnResults(&block, &context, &work); break;
        case kGenetic: RunGeneticOnResults(&block, &context, &work); break;
        case kGauss:
          if (p > 0) RunDlmGaussNewton(&block, &context, &work, constrained ? &constraints : nullptr);
          break;
        default: {
          HillClimbWorkInit(&context, p, false);
          context.gradient_fn = DifferenceGradient;
          context.update_hessian = BfgsUpdateInverseHessian;
          context.initial_hessian = DifferenceStartInverseHessian;
          VecCopy(block.coefficients, context.x, p);
          // HES replaces the difference-based start assigned above, in a preliminary BFGS stage
          // too; the pointer is set before the climb calls GivenStartHessian.
          if (hessian != nullptr) {
            ArrayGetDataOfSize(hessian, p, p);
            g_start_hessian = hessian;
            context.initial_hessian = GivenStartHessian;
          }
          if (constrained)
            RunRestrictedHillClimb(&context, &constraints, &work);
          else
            DifferenceHillClimbRun(&context, &work);
          VecCopy(context.x, block.coefficients, p);
          // The covariance is left to the last stage, as a preliminary one merely supplies
          // starting values.
          if (stage == 1 && constrained)
            RestrictedHessianCovarianceOnResults(&block, DlmEvaluate, &work, &constraints, &context);
          else if (stage == 1)
            HessianCovarianceOnResults(&block, DlmEvaluate, &work, block.coefficients, &context);
          break;
        }
      }
      context.x = context.block;
    }
  }

  // The final evaluation at the estimates.
  work.finalEvaluation = true;
  if (!IsValidValue(DlmEvaluate(p > 0 ? block.coefficients : nullptr, &work)) && method == kSolve &&
      model.status != kDlmComputed)
    RaiseError(model.status == kDlmEveryEntryRejected ? 1701 : 1702);
  // Comes after the evaluation, which has computed the control gains and saved the start state in
  // work.x0.
  if (work.type == kControl && model.src.X0.Present() && !work.x0.empty())
    DlmControlledPath(&model, work.x0.data(), &range);
  if ((work.type == kFilter || work.type == kSmooth) && model.diffuse_remaining > 0)
    ReportWarning(1706, model.diffuse_remaining);

  SetReservedValue("%FUNCVAL", work.functionValue);
  // For the control type the value is minus a quadratic cost, so it is published as %FUNCVAL but
  // not as a likelihood.
  if (work.type != kControl) SetReservedValue("%LOGL", work.functionValue);
  if (model.variance_kind != kDlmVarianceKnown) SetReservedValue("%VARIANCE", model.variance);
  SetReservedValue("%NOBS", model.usable);
  StoreSeriesOfArrays(statesSeries, *states, range, n, false);
  if (variances) StoreSeriesOfArrays(variancesSeries, *variances, range, n, true);
  if (vhat) StoreSeriesOfArrays(ArgObject<SeriesRecord>(kVha), *vhat, range, m, false);
  if (svhat) StoreSeriesOfArrays(ArgObject<SeriesRecord>(kSvh), *svhat, range, m, true);
  if (what) StoreSeriesOfArrays(ArgObject<SeriesRecord>(kWha), *what, range, hh, false);
  if (swhat) StoreSeriesOfArrays(ArgObject<SeriesRecord>(kSwh), *swhat, range, hh, true);
  if (yhat) StoreSeriesOfArrays(ArgObject<SeriesRecord>(kYha), *yhat, range, m, false);
  StoreRealSeries(ArgObject<SeriesRecord>(kLik), model.loglik_series, range);
  StoreRealSeries(ArgObject<SeriesRecord>(kSig), model.variance_series, range);
  StoreRealSeries(ArgObject<SeriesRecord>(kDfh), model.df_series, range);
  // Nothing was estimated, so there is no table to print; the series and variables are already
  // set.
  if (method == kSolve) return;

  // The report.
  block.kind = kRegKindCoefficients | kRegKindCovariance;
  block.statisticForm = kFormAsymptotic;
  block.range = range;
  block.nobs = model.usable;
  // One observation per observable and usable entry, less the parameters: 100 entries, m = 2 and p
  // = 5 leave 195.
  block.ndf = model.usable * m - p;
  block.nfree = p;
  block.logLikelihood = work.type == kControl ? MissingValue : work.functionValue;
  block.functionValue = work.functionValue;
  const char* title = ArgObject<const char>(kTit);
  const char* names[] = {"BFGS", "Simplex", "Genetic", "Gauss-Newton"};
  // kSolve has returned above, so method runs from 1 to 4 and kGauss picks names[3].
  PrintMethodHeader(&block, ArgSwitch(kPri), title != nullptr ? title : "DLM", names[std::clamp(method, 1, 4) - 1]);
  if (!block.noOutput) {
    if (method != kSimplex) PrintConvergenceStatus(&block, &context);
    PrintRangeDates(&range);
    OutputPrintf("Usable Observations  %5ld\n", model.usable);
    OutputPrintf("Rank of Observables  %5ld\n", static_cast<int32_t>(model.observations));
    if (work.type == kControl)
      OutputPrintf("Function Value%24t%15.8lg\n", work.functionValue);
    else
      OutputPrintf("Log Likelihood%24t%12.5lg\n", work.functionValue);
    if (model.variance_kind == kDlmVarianceConcentrated)
      OutputPrintf("Concentrated Variance%24t%15.8lg\n", model.variance);
  }
  PrintTableAndPublish(&block, ArgSwitch(kVcv), kPublishArrays | kPublishCounts | kPublishStdErrors | kPublishSave);
  SetConvergenceVariables(&context, constrained ? constraints.multipliers : nullptr, constrained ? work.expansion.m : 0);
  // Set again after the table is published, so it ends up as the count of usable entries whatever
  // that step wrote.
  SetReservedValue("%NOBS", model.usable);
}

}  // namespace

// Fills g_options with the types and defaults. Without MET the model is merely evaluated; PME
// defaults to simplex but takes effect when PIT is positive. PIT is declared as a switch, yet its
// number is read as an iteration limit.
static void BuildDlmOptions() {
  const int32_t expr = TemplateWord(kParamPerEntry, kTypeAny);
  const int32_t seriesOut = TemplateWord(kParamSeries, 0x4B);
  g_options = {
      OptSwitch("PRI", 1),
      OptSwitch("VCV"),
      OptTyped("TIT", kTypeString),
      OptChoice("TYP", {"FIL", "SMO", "CON", "SIM", "CSI"}, kFilter),
      OptTyped("A", expr), OptTyped("B", expr), OptTyped("C", expr), OptTyped("Y", expr), OptTyped("SW", expr),
      OptTyped("SV", expr), OptTyped("F", expr), OptTyped("SX0", expr), OptTyped("X0", expr), OptTyped("Q", expr),
      OptTyped("R", expr), OptTyped("Z", expr), OptTyped("DIS", expr), OptTyped("SH0", expr),
      OptChoice("PRE", {"ERG", "X0", "X1"}, kDlmPresampleX0),
      OptSwitch("EXA"),
      OptSwitch("FRE"),
      OptTyped("G", tc::RectangularReal),
      OptTyped("SMP", TemplateWord(kParamPerEntry, kTypeReal)),
      OptTyped("VHA", seriesOut), OptTyped("SVH", seriesOut), OptTyped("WHA", seriesOut),
      OptTyped("SWH", seriesOut), OptTyped("YHA", seriesOut),
      OptTyped("LIK", TemplateWord(kParamSeries, tc::SeriesReal)),
      OptTyped("SIG", TemplateWord(kParamSeries, tc::SeriesReal)),
      OptTyped("DFH", TemplateWord(kParamSeries, tc::SeriesReal)),
      OptTyped("CON", kTypeInteger),
      OptSwitch("SCA"),
      OptChoice("VAR", {"KNO", "CON", "CHI"}, kDlmVarianceKnown),
      OptTyped("PDF", kTypeReal),
      OptTyped("PSC", kTypeReal),
      OptTyped("VDI", expr),
      OptTyped("PAR", TemplateWord(kParamValue, kTypeParmset)),
      OptTyped("ITE", kTypeInteger, 100),
      OptTyped("CVC", kTypeReal),
      OptSwitch("TRA"),
      OptTyped("SUB", kTypeInteger, 30),
      OptChoice("MET", {"BFG", "SIM", "GEN", "GAU", "SOL"}, kSolve),
      OptChoice("PME", {"BFG", "SIM", "GEN", "GAU"}, kSimplex),
      OptSwitch("PIT"),
      OptTyped("HES", tc::SymmetricReal),
      OptTyped("STA", TemplateWord(kParamPerEntry, kTypeAny)),
      OptTyped("REJ", TemplateWord(kParamPerEntry, kTypeReal)),
  };
}

// The range takes slots 1 and 2, which puts the series for the states and their variances in slots
// 3 and 4, where DlmInstruction reads them. The template ends with a zero and is static because
// its address is handed over.
void RegisterDlmInstruction() {
  static const uint16_t kTemplate[] = {TemplateWord(kParamRange, 0), TemplateWord(kParamSeries, 0x4B),
                                       TemplateWord(kParamSeries, 0x4B), 0};
  RegisterInstruction(ins::DLM, kTemplate, &g_options, DlmInstruction, BuildDlmOptions);
}
