// MAXIMIZE: the sum over the sample of a formula's values (a log likelihood
// per entry) maximised over a parameter set.
#include "estimation/nonlinear/maximize.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/base/output.h"
#include "core/lang/formulas.h"
#include "core/lang/parmsets.h"
#include "core/program/instable.h"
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
#include "numerics/linalg/dense.h"
#include "numerics/linalg/factor.h"
#include "numerics/optim/optim.h"
#include "numerics/optim/optim_hill.h"
#include "numerics/regression/momentrows.h"
#include "numerics/regression/regwork.h"
#include "numerics/regression/robustcov.h"

namespace {

// Filled by BuildMaximizeOptions. The enum below indexes it by position, so an option added or
// moved in one must be added or moved in the other.
OptionList g_options;
enum {
  kPri, kVcv, kIte, kTra, kSmp, kRob, kLag, kLwi, kLwf, kDam, kClu, kMet, kPme, kPit, kRec, kSta, kPar, kCvc, kSub,
  kDer, kHes, kTit, kRej,
};
// One-based positions in the MET choice list. PME lists the first five in the same order, so these
// values serve both options.
enum Method { kBhhh = 1, kBfgs = 2, kSimplex = 3, kGenetic = 4, kConjugate = 5, kEvaluate = 6 };

// What the callbacks of one estimation share through their user pointer. The objective and the
// difference steps both write shifted, so nothing in it outlasts the next evaluation, while values
// keeps f at the base point of the derivatives.
struct MaximizeWork {
  FormulaValues formula, startup, reject;
  ParmsetExpansion* expansion = nullptr;
  EntryRange range;
  EntryValues values, shifted;
  // One series per parameter. After MaximizeDerivatives, entry t of series i is the derivative of
  // f_t by parameter i, missing where it could not be taken.
  std::vector<EntryValues> derivatives;
  double* trial = nullptr;
  const ArrayDescriptor* hessian = nullptr;  // HES
  bool bhhh = false;
  NonlinOptContext* context = nullptr;
};

// f_t over the range (missing outside the mask); false when the reject test fires.
bool MaximizeEvaluate(const double* x, EntryValues out, MaximizeWork* w) {
  // The order matters: the start-up code, the reject test and the formula may each read the
  // parameters, and the formula may read what the start-up code set. A rejected point leaves out
  // untouched.
  SetParameterValues(x, w->expansion);
  if (w->startup) w->startup.ValueAt(w->range.first);
  if (w->reject && w->reject.ValueAt(w->range.first) != 0) return false;
  w->formula.Values(w->range, out);
  for (int32_t t = w->range.first; t <= w->range.last; ++t)
    if (!RangeUsesEntry(&w->range, t)) out[t] = MissingValue;
  return true;
}

// Minus the sum; missing when any admitted value is.
double MaximizeObjective(const double* x, void* user) {
  auto* w = static_cast<MaximizeWork*>(user);
  // Evaluating into shifted leaves the base values in w->values alone.
  if (!MaximizeEvaluate(x, w->shifted, w)) return MissingValue;
  double sum = 0;
  for (int32_t t = w->range.first; t <= w->range.last; ++t) {
    if (!RangeUsesEntry(&w->range, t)) continue;
    // Skipping the entry instead would compare sums over different samples, and a trial could look
    // better just by losing a bad term.
    if (!IsValidValue(w->shifted[t])) return MissingValue;
    sum += w->shifted[t];
  }
  // Entry values of -1.5 and -2.5 sum to -4 and return 4. A sum that overflowed counts as missing,
  // like a point that cannot be evaluated.
  return std::isfinite(sum) ? -sum : MissingValue;
}

// The gradient by forward differences per entry; with BHHH, or at the first
// iteration of a pass, the inverse metric too (the outer products of the
// per-entry derivatives, or the inverse of their squares' diagonal).
void MaximizeDerivatives(NonlinOptContext* c, void* user) {
  auto* w = static_cast<MaximizeWork*>(user);
  const int32_t n = c->n;
  // An iteration count of zero marks the start of a pass, when there is no metric yet to size the
  // steps or to update.
  bool reset = c->iterations == 0;
  // A HES matrix is copied as the inverse metric itself, without inversion. Only its lower
  // triangle is read: from packed storage when symmetric, else by columns, so that with n = 3
  // element (2,1) is data[5].
  if (reset && w->hessian != nullptr && !w->bhhh) {
    const auto* data = static_cast<const double*>(ArrayGetDataOfSize(w->hessian, n, n));
    for (int32_t i = 0; i < n; ++i)
      for (int32_t j = 0; j <= i; ++j)
        c->H[PackedIndex(i, j)] = w->hessian->shape == kShapeSymmetric ? data[PackedIndex(i, j)]
                                                                       : data[i + static_cast<int64_t>(j) * n];
    reset = false;
  }
  // Central differences once forward ones are too coarse to go on (see
  // CheckedHillClimbRun).
  if (c->retries > 0 && !c->central_differences) {
    // The metric built on forward differences starts afresh with central ones.
    c->central_differences = 1;
    reset = true;
  }
  // Only BHHH ever uses forward differences, one extra evaluation per parameter instead of two.
  const bool central = c->central_differences != 0 || !w->bhhh;
  std::vector<double> steps(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    const double hii = c->H[PackedIndex(i, i)];
    // The root of the inverse metric's diagonal gives the parameter's scale. With a diagonal of
    // 0.04 the step is 2e-6, but at x = 5 the relative floor on the next line raises it to 5e-6.
    // After a reset the old diagonal is not used.
    const double s = !reset && hii > 0 ? 1e-5 * std::sqrt(hii) : 1e-6;
    steps[static_cast<size_t>(i)] = std::max(1e-6 * std::fabs(c->x[i]), s);
  }
  VecFill(c->gradient, n, 0.0);
  const bool metric = w->bhhh || reset;
  // Cleared only now, because the step sizes above were read from its diagonal. For BFGS past its
  // first iteration the metric is left as it stands.
  if (metric) VecFill(c->H, static_cast<int32_t>(PackedSize(n)), 0.0);
  const EntryRange& range = w->range;
  // If the base point fails, no trial is evaluated and each derivative becomes missing.
  const bool ok = MaximizeEvaluate(c->x, w->values, w);
  for (int32_t i = 0; i < n; ++i) {
    VecCopy(c->x, w->trial, n);
    const double h = steps[static_cast<size_t>(i)];
    w->trial[i] += h;
    bool shifted = ok && MaximizeEvaluate(w->trial, w->shifted, w);
    EntryValues& d = w->derivatives[static_cast<size_t>(i)];
    const EntryValues base = central ? d : w->values;
    if (central && shifted) {
      // f at x + h into d, f at x - h into shifted.
      for (int32_t t = range.first; t <= range.last; ++t) d[t] = w->shifted[t];
      w->trial[i] = c->x[i] - h;
      // This overwrites shifted, which is why f at x + h had to be saved in d first.
      shifted = MaximizeEvaluate(w->trial, w->shifted, w);
    }
    for (int32_t t = range.first; t <= range.last; ++t) {
      // a is the lower point and b the upper one. Both are read before d[t] is overwritten, since
      // in the central case d still holds f at x + h.
      const double a = central ? w->shifted[t] : base[t], b = central ? d[t] : w->shifted[t];
      d[t] = MissingValue;
      if (!RangeUsesEntry(&range, t) || !shifted) continue;
      if (!IsValidValue(a) || !IsValidValue(b)) continue;
      // With h = 1e-6, central values of 1.999998 and 2.000002 give 4e-6 / 2e-6 = 2.
      const double dt = (b - a) / (central ? 2 * h : h);
      d[t] = dt;
      // Subtracted because the objective is minus the sum.
      c->gradient[i] -= dt;
      if (reset && !w->bhhh) c->H[PackedIndex(i, i)] += dt * dt;
    }
  }
  // The last trial left one parameter shifted; put the base point back for whatever reads the
  // parameters next.
  SetParameterValues(c->x, w->expansion);
  if (w->bhhh) {
    std::vector<double> row(static_cast<size_t>(n));
    for (int32_t t = range.first; t <= range.last; ++t) {
      if (!RangeUsesEntry(&range, t)) continue;
      bool valid = true;
      for (int32_t i = 0; i < n && valid; ++i) {
        row[static_cast<size_t>(i)] = w->derivatives[static_cast<size_t>(i)][t];
        valid = IsValidValue(row[static_cast<size_t>(i)]);
      }
      // An entry enters the outer products only with all n derivatives, as a partial row would
      // distort the cross terms.
      if (valid) PackedAddOuterProduct(c->H, row.data(), n);
    }
  }
  // The sums become the inverse metric the optimiser steps with: a lone diagonal sum of 4 turns
  // into 0.25.
  if (metric) InvertPacked(c->H, n);
}

const char* MethodName(int method) {
  switch (method) {
    case kBhhh: return "BHHH";
    case kSimplex: return "Simplex";
    case kGenetic: return "Genetic";
    case kConjugate: return "Conjugate Gradient";
    case kEvaluate: return "Evaluation";
    default: return "BFGS";
  }
}

// Works in a fixed order: arguments, the sample at the start values, an optional preliminary pass
// and the main one, the covariance at the estimates, then output. The parameters travel from one
// stage to the next in block.coefficients.
void MaximizeInstruction() {
  const ParameterSlot& first = Slot(1);
  auto* frml = first.type != 0 ? static_cast<FormulaRecord*>(first.value.p) : nullptr;
  if (frml == nullptr) RaiseError(403, "MAXIMIZE", "frml");

  MaximizeWork work;
  NonlinOptContext context;
  work.context = &context;
  work.formula = FormulaValues(FormulaGetCode(frml));

  ResultsBlock block;
  ParmsetExpansion expansion;
  const int32_t n = ReadParmsetIntoBlock(&block, ArgObject<Parmset>(kPar), &expansion);
  work.expansion = &expansion;
  work.trial = TempZeroedDoubles(std::max(n, 1));
  const bool constrained = expansion.m > 0;

  EntryRange& range = work.range;
  RangeInitUnset(&range);
  range.first = EntryParamOrUnset(Slot(2).value.i, Slot(2).type != 0);
  range.last = EntryParamOrUnset(Slot(3).value.i, Slot(3).type != 0);
  ApplyDefaultRange(&range);
  BuildMaskFromExpression(&range, ArgCode(kSmp));
  RangeRequireEntries(&range);
  // The start check below clears mask entries, so a mask must exist even when SMP gave none.
  if (!range.mask) RangeAllocMask(&range);
  work.values = AllocEntryValues(range.first, range.last);
  work.shifted = AllocEntryValues(range.first, range.last);
  work.startup = FormulaValues(ArgCode(kSta));
  work.reject = FormulaValues(ArgCode(kRej));
  work.hessian = ArgObject<const ArrayDescriptor>(kHes);
  if (work.hessian != nullptr) {
    int32_t rows = 0, columns = 0;
    ArrayGetData(work.hessian, &rows, &columns);
    // For a symmetric matrix the row count alone decides.
    if (rows != n || (columns != n && work.hessian->shape != kShapeSymmetric)) RaiseError(605, n, n, rows, columns);
  }

  PanelLagScope panel_lags;

  // The start: entries without a value leave the sample; when none has one,
  // the first entry from which the formula can be evaluated starts it.
  auto any_valid = [&] {
    for (int32_t t = range.first; t <= range.last; ++t)
      if (RangeUsesEntry(&range, t) && IsValidValue(work.values[t])) return true;
    return false;
  };
  if (!MaximizeEvaluate(block.coefficients, work.values, &work)) RaiseError(510);
  if (!any_valid()) {
    const int32_t last = range.last;
    bool found = false;
    // The full range was already tried from its first entry, so the search begins one later.
    for (int32_t l = range.first + 1; l <= last && !found; ++l) {
      EntryRange single = range;
      single.first = single.last = l;
      // range refers to work.range, so the swap makes the evaluation see the single entry l, with
      // the start-up code run there too. The second swap restores the full range whether or not l
      // worked.
      std::swap(range, single);
      found = MaximizeEvaluate(block.coefficients, work.values, &work) && any_valid();
      std::swap(range, single);
      if (found) {
        // If entries 1 to 4 fail and 5 gives a value, the sample now starts at 5. The values are
        // then recomputed over all of it, because the search filled only entry 5.
        range.first = l;
        if (!MaximizeEvaluate(block.coefficients, work.values, &work)) RaiseError(510);
      }
    }
    if (!found) RaiseError(510);
  }
  for (int32_t t = range.first; t <= range.last; ++t)
    if (RangeUsesEntry(&range, t) && !IsValidValue(work.values[t])) *range.mask.At(t) = 0;
  // From here on the sample is fixed: a later missing value at an admitted entry fails the trial
  // instead of shrinking the sample.
  RangeRequireEntries(&range);
  block.range = range;
  work.derivatives.resize(static_cast<size_t>(n));
  // Allocated after the start has settled, so these series cover the final range.
  for (EntryValues& d : work.derivatives) d = AllocEntryValues(range.first, range.last);

  InitOptimiserFromOptions(&context, n, kTra, kSub, kCvc);
  context.settings.maximise = 1;
  // BFGS and BHHH steps come from central differences (once BHHH's forward
  // ones stall), true to well below f's rounding.
  context.flat_relative = kSummedObjectiveRounding;
  context.objective = MaximizeObjective;
  context.user = &work;
  HillClimbWorkInit(&context, n, false);
  context.gradient_fn = MaximizeDerivatives;
  ConstraintWork constraints;
  if (constrained) ConstraintWorkInit(&constraints, ParmsetConstraintSource(&expansion), n, true);

  const int method = OptionInt(kMet);
  // With PIT = 10 and ITE = 100, the PME method runs up to 10 iterations and MET then continues
  // from its result for up to 100. With PIT = 0 the loop starts at the main pass.
  for (int32_t pass = OptionInt(kPit) > 0 ? 0 : 1; pass <= 1; ++pass) {
    const int how = pass == 0 ? OptionInt(kPme) : method;
    StartOptimiserPass(&context, block.coefficients, pass == 0 ? OptionInt(kPit) : OptionInt(kIte), constrained,
                       how == kSimplex ? "Simplex" : (how == kGenetic ? "Genetic" : nullptr));
    switch (how) {
      case kSimplex: RunSimplexOnResults(&block, &context, &work); break;
      case kGenetic: RunGeneticOnResults(&block, &context, &work); break;
      case kConjugate:
        // The derivative callback reads this flag, and a preliminary BHHH pass may have left it
        // set.
        work.bhhh = false;
        RunConjugateGradientOnResults(&block, &context, &work);
        break;
      case kBhhh:
      case kBfgs:
        work.bhhh = how == kBhhh;
        // The first metric comes from MaximizeDerivatives, either from HES or from the diagonal of
        // squares.
        context.initial_hessian = nullptr;
        // BHHH needs no update rule because the derivative callback rebuilds its metric at each
        // call.
        context.update_hessian = how == kBfgs ? BfgsUpdateInverseHessian : nullptr;
        if (n > 0) {
          if (constrained)
            RunRestrictedHillClimb(&context, &constraints, &work);
          else
            CheckedHillClimbRun(&context, &work);
        }
        // The hill climbers leave their point in context.x; the next pass and the covariance read
        // it from the block.
        VecCopy(context.x, block.coefficients, n);
        break;
      // Evaluation only: the start values stand as the estimates.
      default: break;
    }
    // The last point an optimiser tried need not be the one it kept, so the parameters are set
    // again.
    SetParameterValues(block.coefficients, &expansion);
  }

  // The covariance at the estimates: BHHH's outer products there, else
  // the inverse of the Hessian by central differences (BFGS's metric only
  // sizes their steps).
  const bool newton = method == kBhhh || method == kBfgs;
  // The sandwich needs the per-entry derivatives, which are computed only for BHHH and BFGS.
  const bool robust = newton && RobustCovarianceAsked(kRob, kLag, kLwi, kClu);
  if (newton && n > 0) {
    VecCopy(block.coefficients, context.x, n);
    // The true iteration count is kept aside, since the lines below borrow the field and the
    // convergence report needs it back.
    const int32_t done = context.iterations;
    context.iterations = 1;  // not a reset: the metric stays unless BHHH
    context.central_differences = 1;
    const ArrayDescriptor* hes = work.hessian;
    work.hessian = nullptr;
    // For BHHH the call rebuilds context.H as the inverse outer products at the estimates. For
    // BFGS it leaves the metric alone and refreshes just the derivatives and the gradient.
    work.bhhh = method == kBhhh;
    // The per-entry derivatives at the estimates (the sandwich's scores, DER).
    MaximizeDerivatives(&context, &work);
    work.hessian = hes;
    context.iterations = done;
    if (method == kBfgs && constrained) {
      RestrictedHessianCovarianceOnResults(&block, MaximizeObjective, &work, &constraints, &context);
    } else if (method == kBfgs) {
      HessianCovarianceOnResults(&block, MaximizeObjective, &work, block.coefficients, &context);
    } else {
      // context.H is already inverted here, so it serves as the covariance directly, or after the
      // restrictions are imposed.
      block.covarianceSource = kCovarianceOuterProduct;
      if (constrained)
        RestrictedCovariance(block.covariance, context.H, &constraints, block.coefficients);
      else
        VecCopy(context.H, block.covariance, static_cast<int32_t>(PackedSize(n)));
    }
    if (robust) {
      const EntryValues cluster =
          ArgCode(kClu) != nullptr ? EvaluateExpressionOverRange(&range, ArgCode(kClu), 1) : EntryValues{};
      SetupLagWindowFromOptions(&block.covarianceSettings, kLag, kLwi, kLwf, kDam, cluster, &range);
      // Must follow the plain covariance, which it takes from block.covariance and replaces there,
      // with the derivative series as the rows of scores.
      SandwichFromRows(block.covariance, work.derivatives.data(), n, &range, &block.covarianceSettings);
    }
    if (auto* der = ArgObject<ArrayDescriptor>(kDer)) {
      DimensionArray(der, n, 1, nullptr);
      for (int32_t i = 0; i < n; ++i) {
        // Vector elements count from 1, the derivative series from 0.
        auto* series = static_cast<SeriesRecord*>(GetVectorElement(der, i + 1));
        EntryRange where = range;
        SeriesStoreRange(series, &where, work.derivatives[static_cast<size_t>(i)]);
      }
    }
  }

  // F at the estimates.
  const double objective = MaximizeObjective(block.coefficients, &work);
  if (!IsValidValue(objective)) RaiseError(510);
  const double F = -objective;
  EntryValues values = AllocEntryValues(range.first, range.last);
  // The objective left its entry values in the shared shifted array; the output gets an array of
  // its own.
  MaximizeEvaluate(block.coefficients, values, &work);
  SetParameterValues(block.coefficients, &expansion);

  block.kind = kRegKindCoefficients | kRegKindCovariance;
  block.statisticForm = kFormAsymptotic;
  block.hasFitStatistics = 0;
  // Simplex, genetic, conjugate gradient and evaluation runs compute no covariance.
  block.hasCovariance = newton ? 1 : 0;
  block.robust = robust ? 1 : 0;
  block.dfCorrection = block.rankAdjustment = 0;
  block.dependent = nullptr;
  block.nfree = n;
  block.functionValue = block.logLikelihood = F;

  const char* title = ArgObject<const char>(kTit);
  PrintMethodHeader(&block, ArgSwitch(kPri) && method != kEvaluate, title != nullptr ? title : "MAXIMIZE",
                    MethodName(method));
  if (method != kSimplex && method != kEvaluate) PrintConvergenceStatus(&block, &context);
  if (block.robust && !block.noOutput) PrintCovarianceKind(&block);
  PrintRegressionStatistics(&block, values, EntryValues{}, kStatObservations | kStatCompact);
  if (!block.noOutput) OutputPrintf("Function Value%32t%15.8lg\n", F);
  PrintTableAndPublish(&block, ArgSwitch(kVcv), kPublishArrays | kPublishCounts | kPublishStdErrors | kPublishSave);
  // The constraint work is initialised only under constraints, so its multipliers must not be read
  // otherwise.
  SetConvergenceVariables(&context, constrained ? constraints.multipliers : nullptr, expansion.m);
  SetReservedValue("%FUNCVAL", F);
  SetReservedValue("%LOGL", F);
  // The fourth slot receives the formula's values f_t at the estimates, not residuals from a
  // dependent variable.
  if (SeriesRecord* out = ArgSeries(4)) StoreResidualSeries(&block, out, values, &range);
}

}  // namespace

static void BuildMaximizeOptions() {
  const int32_t per_entry = TemplateWord(kParamPerEntry, kTypeReal);
  // The order must match the option enum at the top. Choice defaults are one-based, so kBfgs
  // selects the second MET entry and kSimplex the third of PME, while 0 leaves LWI unchosen.
  g_options = {
      OptSwitch("PRI", 1),
      OptSwitch("VCV"),
      OptTyped("ITE", kTypeInteger, 100),
      OptSwitch("TRA"),
      OptTyped("SMP", per_entry),
      OptSwitch("ROB"),
      OptTyped("LAG", kTypeReal),
      OptChoice("LWI", {"NEW", "BAR", "DAM", "PAR", "QUA", "FLA", "PAN", "WHI"}, 0),
      OptTyped("LWF", tc::VectorReal),
      OptTyped("DAM", kTypeReal),
      OptTyped("CLU", per_entry),
      OptChoice("MET", {"BHH", "BFG", "SIM", "GEN", "CG", "EVA"}, kBfgs),
      OptChoice("PME", {"BHH", "BFG", "SIM", "GEN", "CG"}, kSimplex),
      OptTyped("PIT", kTypeInteger, 0),
      OptSwitch("REC"),
      OptTyped("STA", TemplateWord(kParamPerEntry, kTypeAny)),
      OptTyped("PAR", TemplateWord(kParamValue, kTypeParmset)),
      OptTyped("CVC", kTypeReal),
      OptTyped("SUB", kTypeInteger, 30),
      OptTyped("DER", TemplateWord(kParamSetVariable, tc::VectorOfSeries)),
      OptTyped("HES", tc::SymmetricReal),
      OptTyped("TIT", kTypeString),
      OptTyped("REJ", per_entry),
  };
}

void RegisterMaximizeInstruction() {
  // The range parameter fills slots 2 and 3, which puts the first series in slot 4. The zero ends
  // the list.
  static const uint16_t kTemplate[] = {TemplateWord(kParamValue, tc::FrmlReal), TemplateWord(kParamRange, 0),
                                       TemplateWord(kParamSeries, tc::SeriesReal),
                                       TemplateWord(kParamSeries, tc::SeriesReal), 0};
  RegisterInstruction(ins::MAX, kTemplate, &g_options, MaximizeInstruction, BuildMaximizeOptions);
}
