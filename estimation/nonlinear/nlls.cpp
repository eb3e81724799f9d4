#include "estimation/nonlinear/nlls.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "core/base/errors.h"
#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/lang/evaluator.h"
#include "core/lang/formulas.h"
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
#include "instructions/equations/instruments.h"
#include "numerics/linalg/dense.h"
#include "numerics/optim/optim.h"
#include "numerics/optim/optim_gauss.h"
#include "numerics/optim/optim_hill.h"
#include "numerics/regression/momentrows.h"
#include "numerics/regression/regwork.h"
#include "numerics/regression/robustcov.h"
#include "numerics/regression/rows.h"

namespace {

OptionList g_options;
enum {
  kFrm, kJac, kSv, kSta, kRej, kSmp, kSpr, kMet, kPme, kIte, kPit, kSub, kTra, kCvc, kPar, kIns, kWma, kRob, kLag,
  kLwi, kLwf, kDam, kClu, kOpt, kSec, kZum, kCen, kPri, kVcv, kTit, kDer, kDfc, kZud, kUpd, kJro,
};
enum Method { kGauss = 1, kSimplex = 2, kGenetic = 3, kEvaluate = 4 };

// A formula value or residual beyond this size makes the trial fail.
constexpr double kLargestValue = 1e100;

// What every callback of one estimation reads.
struct NllsWork {
  FormulaValues formula;
  FormulaValues startup, reject, jacobian, variance;
  EntryValues dependent;      // empty: the formula is the residual
  EntryValues fixedVariance;  // SPR values; empty without
  EntryValues weights;        // w_t, kept by a raw evaluation
  ParmsetExpansion* expansion = nullptr;
  RegressionWork* regression = nullptr;  // the instruments' work, or null
  NonlinOptContext* context = nullptr;
  bool raw = false;           // residuals as y - f, not scaled
  bool allowMissing = false;  // a missing residual stays missing
  double logJacobian = 0;     // L and N of the last evaluation
  int32_t count = 0;
  double* trial = nullptr;    // n: the parameters of a difference step
  EntryValues scratch;        // the values of a per-entry code
  EntryValues scratchResiduals;  // the backward point of a central difference
};

bool Weighted(const NllsWork* w) { return w->jacobian || w->variance || w->fixedVariance; }

// e_t at every admitted entry: y_t - f_t (f_t without a dependent variable),
// unless raw divided by sqrt(w_t) and scaled by exp(-L/N), so that the plain
// sum of squares is the concentrated criterion. False when the trial fails.
bool NllsResiduals(const double* x, EntryValues residuals, const EntryRange& range, void* user) {
  auto* w = static_cast<NllsWork*>(user);
  SetParameterValues(x, w->expansion);
  if (w->startup) w->startup.ValueAt(range.first);
  if (w->reject && w->reject.ValueAt(range.first) != 0) return false;  // a missing test rejects too
  w->formula.Values(range, residuals);
  const bool jacobian = static_cast<bool>(w->jacobian), variance = static_cast<bool>(w->variance);
  if (jacobian) w->jacobian.Values(range, w->scratch);
  double L = 0;
  int32_t N = 0;
  for (int32_t t = range.first; t <= range.last; ++t) {
    if (!RangeUsesEntry(&range, t)) {
      residuals[t] = MissingValue;  // the runs of entries compute these too
      continue;
    }
    const double v = residuals[t];
    double e = MissingValue;
    if (IsValidValue(v)) {
      if (std::fabs(v) > kLargestValue) return false;
      e = w->dependent ? ViewValueAt(w->dependent, t) - v : v;
    }
    if (!IsValidValue(e) || std::fabs(e) > kLargestValue) {
      if (!w->allowMissing) return false;
      residuals[t] = MissingValue;
      continue;
    }
    ++N;
    double weight = 1;
    if (jacobian) {
      const double j = w->scratch[t];
      if (!IsValidValue(j) || j == 0) return false;
      L += std::log(std::fabs(j));
    }
    if (variance) {
      weight = w->variance.ValueAt(t);
      if (!(weight > 0)) return false;
      L -= 0.5 * std::log(weight);
    }
    if (w->fixedVariance) {
      weight = w->fixedVariance[t];
      L -= 0.5 * std::log(weight);
    }
    if (w->raw && w->weights) w->weights[t] = weight;
    residuals[t] = w->raw ? e : e / std::sqrt(weight);
  }
  w->logJacobian = L;
  w->count = N;
  if (Weighted(w) && !w->raw && N > 0) {
    const double scale = std::exp(-L / N);
    if (!std::isfinite(scale)) return false;
    for (int32_t t = range.first; t <= range.last; ++t)
      if (RangeUsesEntry(&range, t)) residuals[t] *= scale;
  }
  return true;
}

// Forward differences with the step sqrt(eps)|b_i| (sqrt(eps) times the
// parameter's scale at 0), a backward one where the forward point cannot be
// evaluated; once the optimiser asks for them (context->central_differences),
// central differences with the step eps^(1/3)|b_i|, whose error is of order
// h^2: the last steps and the covariance then rest on derivatives good to
// some ten digits instead of eight.
void NllsDerivative(const double* x, EntryValues column, int32_t i, EntryValues base, const EntryRange& range,
                    void* user) {
  auto* w = static_cast<NllsWork*>(user);
  static const double kRoot = std::sqrt(DBL_EPSILON);
  static const double kCubeRoot = std::cbrt(DBL_EPSILON);
  const NonlinOptContext* c = w->context;
  const bool central = c->central_differences != 0;
  VecCopy(x, w->trial, w->expansion->n);
  const double xi = x[i];
  const double size = xi != 0 ? std::fabs(xi) : (c->scale != nullptr ? c->scale[i] : 1.0);
  const double h = (central ? kCubeRoot : kRoot) * size;
  w->trial[i] = xi + h;
  const double up = w->trial[i];
  bool ok = NllsResiduals(w->trial, column, range, user);
  if (ok && central) {
    // e(x - h) into the scratch series, then the difference over the span.
    w->trial[i] = xi - h;
    const double down = w->trial[i];
    if (NllsResiduals(w->trial, w->scratchResiduals, range, user)) {
      for (int32_t t = range.first; t <= range.last; ++t)
        column[t] = RangeUsesEntry(&range, t) ? (column[t] - w->scratchResiduals[t]) / (up - down) : MissingValue;
      w->trial[i] = xi;
      return;
    }
    w->trial[i] = xi + h;
    ok = NllsResiduals(w->trial, column, range, user);
  }
  if (!ok) {
    w->trial[i] = xi - h;
    ok = NllsResiduals(w->trial, column, range, user);
  }
  const double step = w->trial[i] - xi;  // the step the parameter really took
  for (int32_t t = range.first; t <= range.last; ++t)
    column[t] = ok && RangeUsesEntry(&range, t) ? (column[t] - base[t]) / step : MissingValue;
}

// Least squares: H = (J'J)^-1, g = J'e, d = H g, w = diag(J'J).
bool LeastSquaresCrossProducts(double* H, double* g, double* d, double* w, RowAccessor* accessor, EntryValues e,
                               int32_t n, double* row, const EntryRange& range, void*) {
  return SolveLeastSquaresFromRows(H, g, d, w, accessor, e, n, row, &range);
}
double SumOfSquares(EntryValues e, const EntryRange& range, void*) { return WeightedSumSquares(e, &range); }

// Instruments: with A = Z'J, H = (A'WA)^-1, g = A'WZ'e, d = H g.
bool InstrumentCrossProducts(double* H, double* g, double* d, double* w, RowAccessor* accessor, EntryValues e,
                             int32_t n, double* row, const EntryRange& range, void* user2) {
  return RegressionCrossProductCallback(H, g, d, w, accessor, e, n, row, &range, static_cast<RegressionWork*>(user2));
}
double GmmCriterion(EntryValues e, const EntryRange& range, void* user2) {
  return RegressionQuadraticCriterion(e, &range, static_cast<RegressionWork*>(user2));
}

// Half the gradient of the criterion, as the cross-product callbacks give it.
void HalfGradient(double* g, RowAccessor* accessor, EntryValues e, int32_t n, double* row, const EntryRange& range,
                  void* user) {
  auto* w = static_cast<NllsWork*>(user);
  if (w->regression != nullptr)
    RegressionGradientCallback(g, accessor, e, n, row, &range, w->regression);
  else
    CrossProductWithSeries(g, accessor, n, row, &range, e);
}

// The criterion at x: the sum of squares or u'ZWZ'u; missing when the
// residuals cannot be computed.
double NllsObjective(const double* x, void* user) {
  auto* w = static_cast<NllsWork*>(user);
  NonlinOptContext* c = w->context;
  if (!NllsResiduals(x, c->residuals, c->range, user)) return MissingValue;
  return c->sum_squares_fn(c->residuals, c->range, c->user2);
}

// The Gauss-Newton pass; under constraints the restricted BFGS steps, whose
// first metric is the Gauss-Newton one on the criterion's scale.
void GaussNewtonPass(NllsWork* w, ConstraintWork* constraints, bool update_weights, EntryValues scratch) {
  NonlinOptContext& c = *w->context;
  const int32_t n = c.n;
  RegressionWork* regression = w->regression;
  for (c.current_iteration = 1; c.current_iteration <= c.settings.iteration_limit; ++c.current_iteration) {
    double f = 0;
    if (constraints == nullptr) {
      if (c.evaluated)
        f = c.line.best_value;  // the convergence check evaluated the point already
      else
        GaussNewtonEvaluate(&f, &c, w);
      c.evaluated = 0;
      if (n == 0) {
        c.status = kOptConverged;  // nothing to move
        break;
      }
      GaussNewtonStep(&f, &c, w);
    } else {
      if (c.current_iteration == 1) {
        GaussNewtonEvaluate(&f, &c, w);
        VecScale(c.H, static_cast<int32_t>(PackedSize(n)), 0.5);
      } else {
        if (!GaussNewtonGradientOnly(&c, w)) VecFill(c.gradient, n, MissingValue);
        SetParameterValues(c.x, w->expansion);
      }
      VecScale(c.gradient, n, 2.0);
      if (c.current_iteration > 1) UpdateRestrictedMetric(&c, constraints);
      VecCopy(c.x, c.s, n);
      VecCopy(c.gradient, c.y, n);
      RestrictedOptimizeStep(NllsObjective, &c, constraints, w);
      SetParameterValues(c.x, w->expansion);
      if (c.settings.trace) PrintRestrictedIteration(constraints, &c, c.current_iteration);
    }
    c.iterations = c.current_iteration;
    if (update_weights && regression != nullptr && NllsResiduals(c.x, scratch, c.range, w)) {
      // The weights from the instruments' robust moments at these residuals.
      const int32_t m = regression->n;
      WeightedCrossProductDispatch(regression->S, &scratch, regression, kRobustCentre, &c.range);
      VecCopy(regression->S, regression->P, static_cast<int32_t>(PackedSize(m)));
      InvertPacked(regression->P, m);
      c.evaluated = 0;  // cross products made with the old weights
    }
    if (c.status != kOptRunning) break;
  }
}

const char* MethodName(int32_t method, bool constrained) {
  if (method == kSimplex) return "Simplex";
  if (method == kGenetic) return "Genetic";
  return constrained && method == kGauss ? "BFGS Restricted" : "Gauss-Newton";
}

// The derivative series of the estimates into the DER vector of series.
void StoreDerivatives(ArrayDescriptor* out, const NonlinOptContext& c, int32_t n) {
  DimensionArray(out, n, 1, nullptr);
  for (int32_t i = 0; i < n; ++i) {
    auto* series = static_cast<SeriesRecord*>(GetVectorElement(out, i + 1));
    EntryRange range = c.range;
    SeriesStoreRange(series, &range, c.derivatives[i]);
  }
}

void NllsInstruction() {
  auto* formula = ArgObject<FormulaRecord>(kFrm);
  if (formula == nullptr) RaiseError(210, "NLLS", "FRML");
  const bool instruments = ArgSwitch(kIns);
  int32_t m = 0;
  const SeriesLagPair* instrument_pairs = CurrentInstruments(&m);
  if (instruments && m == 0) RaiseError(1408);

  NllsWork work;
  NonlinOptContext context;
  work.context = &context;
  work.formula = FormulaValues(FormulaGetCode(formula));

  // The range, trimmed to the dependent variable when there is one.
  ResultsBlock block;
  EntryRange& range = block.range;
  RangeInitUnset(&range);
  range.first = EntryParamOrUnset(Slot(2).value.i, Slot(2).type != 0);
  range.last = EntryParamOrUnset(Slot(3).value.i, Slot(3).type != 0);
  block.dependent = ArgSeries(1) != nullptr ? ArgSeries(1) : formula->dependent;
  if (block.dependent != nullptr)
    TrimRangeToSeries(&range, block.dependent, 0);
  else
    ApplyDefaultRange(&range);

  // The parameters: the block holds their start values and labels.
  ParmsetExpansion expansion;
  const int32_t n = ReadParmsetIntoBlock(&block, ArgObject<Parmset>(kPar), &expansion);
  work.expansion = &expansion;
  work.trial = TempZeroedDoubles(n);
  const bool constrained = expansion.m > 0;

  // Sample, fixed variances, clusters and instruments.
  BuildMaskFromExpression(&range, ArgCode(kSmp));
  if (const int64_t* spr = ArgCode(kSpr)) work.fixedVariance = EvaluateExpressionOverRange(&range, spr, 3);
  const EntryValues cluster =
      ArgCode(kClu) != nullptr ? EvaluateExpressionOverRange(&range, ArgCode(kClu), 1) : EntryValues{};
  if (instruments) {
    TrimRangeToRegressors(&range, instrument_pairs, m);
    MaskMissingForRegressors(&range, instrument_pairs, m);
  }
  RangeRequireEntries(&range);
  block.dependentData = DependentValues(block.dependent, range);
  work.dependent = block.dependentData;
  work.startup = FormulaValues(ArgCode(kSta));
  work.reject = FormulaValues(ArgCode(kRej));
  work.jacobian = FormulaValues(ArgCode(kJac));
  work.variance = FormulaValues(ArgCode(kSv));
  work.scratch = AllocEntryValues(range.first, range.last);
  work.scratchResiduals = AllocEntryValues(range.first, range.last);

  PanelLagScope panel_lags;

  // The start values: entries without a residual there leave the sample.
  {
    EntryValues first = AllocEntryValues(range.first, range.last);
    work.allowMissing = true;
    const bool ok = NllsResiduals(block.coefficients, first, range, &work);
    work.allowMissing = false;
    if (!ok) RaiseError(510);
    GetParameterValues(block.coefficients, &expansion);
    for (int32_t t = range.first; t <= range.last; ++t) {
      if (!RangeUsesEntry(&range, t) || IsValidValue(first[t])) continue;
      if (!range.mask) RangeAllocMask(&range);
      *range.mask.At(t) = 0;
    }
    TrimRangeToMask(&range, true);
    RangeRequireEntries(&range);
  }

  // The instruments' work.
  RegressionWork regression;
  bool update_weights = false;
  const auto* weights = ArgObject<const ArrayDescriptor>(kWma);
  if (instruments) {
    update_weights = ArgSwitch(kOpt);
    InitInstrumentCrossProducts(&regression, n, true);
    regression.settings = &block.covarianceSettings;
    SetInstrumentWeightMatrix(&regression, weights, &range);
    if (const auto* zum = ArgObject<const ArrayDescriptor>(kZum)) {
      regression.offset = TempZeroedDoubles(m);
      VecCopy(VectorValues(zum, m), regression.offset, m);
      update_weights = weights == nullptr;
    }
    if (ArgSwitch(kCen)) regression.centre = TempZeroedDoubles(m);
    work.regression = &regression;
  }

  // The optimisation context with the Gauss-Newton work and callbacks.
  InitOptimiserFromOptions(&context, n, kTra, kSub, kCvc);
  context.objective = NllsObjective;
  context.user = &work;
  HillClimbWorkInit(&context, n, false);
  GaussNewtonWorkInit(&context, n, range, true);
  RowAccessorInitSeries(&context.accessor, n, context.derivatives, &context.range);
  context.residual_fn = NllsResiduals;
  context.derivative_fn = NllsDerivative;
  context.gradient_only_fn = HalfGradient;
  context.cross_product_fn = instruments ? InstrumentCrossProducts : LeastSquaresCrossProducts;
  context.sum_squares_fn = instruments ? GmmCriterion : SumOfSquares;
  context.user2 = instruments ? &regression : nullptr;
  context.refinable_derivatives = 1;
  // Differences are good to some eight digits (ten once central): a
  // derivative within 1e-7 of the span of the others is indistinguishable
  // from a combination of them. (The NIST StRD sets at their minima keep
  // 4e-5 or more.)
  context.collinearity = 1e-7;
  context.plain_least_squares = instruments ? 0 : 1;
  SetupLagWindowFromOptions(&block.covarianceSettings, kLag, kLwi, kLwf, kDam, cluster, &range);
  if (instruments) ResolveCovarianceKind(&regression, ArgSwitch(kZud), false);
  ConstraintWork constraints;
  if (constrained) ConstraintWorkInit(&constraints, ParmsetConstraintSource(&expansion), n, false);
  EntryValues scratch = AllocEntryValues(range.first, range.last);

  // Each parameter converges relative to the size the user started it at
  // where that is below 1.
  SetParameterScales(&context, block.coefficients);

  // The preliminary pass (PIT > 0), then the main one.
  const int32_t method = OptionInt(kMet);
  for (int32_t pass = OptionInt(kPit) > 0 ? 0 : 1; pass <= 1; ++pass) {
    const int32_t how = pass == 0 ? OptionInt(kPme) : method;
    StartOptimiserPass(&context, block.coefficients, pass == 0 ? OptionInt(kPit) : OptionInt(kIte), constrained,
                       how == kSimplex ? "Simplex" : (how == kGenetic ? "Genetic" : nullptr));
    if (how == kSimplex) {
      RunSimplexOnResults(&block, &context, &work);
    } else if (how == kGenetic) {
      RunGeneticOnResults(&block, &context, &work);
    } else if (how == kGauss) {
      GaussNewtonPass(&work, constrained ? &constraints : nullptr, update_weights, scratch);
      VecCopy(context.x, block.coefficients, n);
    }
  }

  // The covariance from the derivatives at the estimates.
  const bool gauss = method == kGauss;
  const bool robust = gauss && RobustCovarianceAsked(kRob, kLag, kLwi, kClu, update_weights);
  double criterion = 0;
  VecCopy(block.coefficients, context.x, n);
  if (gauss) {
    // The covariance on central differences, at the estimates.
    context.central_differences = 1;
    GaussNewtonEvaluate(&criterion, &context, &work);
    if (constrained) {
      RestrictedCovariance(block.covariance, context.H, &constraints, block.coefficients);
    } else {
      VecCopy(context.H, block.covariance, static_cast<int32_t>(PackedSize(n)));
      MarkUnidentifiedCoefficients(&block, context.w, context.collinearity);
    }
  } else {
    criterion = NllsObjective(block.coefficients, &work);
  }
  if (!IsValidValue(criterion)) RaiseError(510);
  RegressionWork sandwich;
  if (robust) {
    if (instruments) {
      CopyWeightMatrixToWork(&regression, block.covariance);
      RegressionWorkStep(block.covariance, &context.residuals, &context.accessor, &range, &regression);
    } else {
      block.regressorAccessor = context.accessor;
      InitRegressorCrossProducts(&sandwich, &block);
      sandwich.settings = &block.covarianceSettings;
      CopyWeightMatrixToWork(&sandwich, block.covariance);
      RobustSandwichCallback(block.covariance, &context.residuals, &range, &sandwich);
    }
  }

  // The final residuals, raw, with the weights behind them.
  EntryValues residuals = AllocEntryValues(range.first, range.last);
  const bool weighted = Weighted(&work);
  if (weighted) work.weights = AllocEntryValues(range.first, range.last);
  work.raw = true;
  if (!NllsResiduals(block.coefficients, residuals, range, &work)) RaiseError(510);
  work.raw = false;
  if (const auto* der = ArgObject<ArrayDescriptor>(kDer); der != nullptr && gauss)
    StoreDerivatives(const_cast<ArrayDescriptor*>(der), context, n);
  SetParameterValues(block.coefficients, &expansion);

  // The block: sums of e^2/w over the range with the weights as variances.
  if (weighted) range.spread = work.weights;
  block.kind = kRegKindCoefficients | kRegKindCovariance;
  block.statisticForm = robust || update_weights ? kFormAsymptotic : kFormSmallSample;
  block.varianceConcentrated = 1;
  block.hasFitStatistics = instruments ? 0 : 1;
  block.hasCovariance = gauss ? 1 : 0;
  block.robust = robust ? 1 : 0;
  block.dfCorrection = OptionInt(kDfc);
  block.rankAdjustment = 0;
  block.nfree = n;
  block.logLikelihood = MissingValue;
  if (weighted) {
    double S = 0;
    for (int32_t t = range.first; t <= range.last; ++t)
      if (RangeUsesEntry(&range, t)) S += residuals[t] * residuals[t] / work.weights[t];
    const double N = work.count;
    block.logLikelihood = -N / 2 * (std::log(S / N) + 1 + 1.8378770664093456) + work.logJacobian;
    // The covariance of the residuals the iterations minimised, Q (J'J)^-1,
    // over the degrees of freedom of S.
    if (gauss && !instruments && S > 0 && !robust)
      VecScale(block.covariance, static_cast<int32_t>(PackedSize(n)), criterion / S);
  }
  if (instruments) {
    const int jro = ArgChoice(kJro);
    if (!robust) CopyWeightMatrixToWork(&regression, block.covariance);
    FinishInstrumentJTest(&block, &regression, context.residuals, m - n, jro, robust);
  }

  // Output.
  const char* title = ArgObject<const char>(kTit);
  if (title == nullptr) title = instruments ? "Nonlinear Instrumental Variables" : "Nonlinear Least Squares";
  PrintMethodHeader(&block, ArgSwitch(kPri), title, MethodName(method, constrained));
  if (!block.noOutput && (gauss || method == kGenetic)) PrintConvergenceStatus(&block, &context);
  if (block.robust) PrintCovarianceKind(&block);
  const int flags = instruments && block.dependent == nullptr
                        ? kStatObservations | kStatSums | kStatJTest
                        : kStatDependent | kStatObservations | kStatSums | kStatFit | kStatDurbinWatson |
                              kStatJTest | kStatLogLikelihood;
  PrintRegressionStatistics(&block, residuals, block.dependentData, flags);
  PrintTableAndPublish(&block, ArgSwitch(kVcv),
                       kPublishArrays | kPublishVariance | kPublishCounts | kPublishStdErrors | kPublishSave);
  SetConvergenceVariables(&context, constrained ? constraints.multipliers : nullptr, expansion.m);
  if (instruments) {
    SetReservedValue("%UZWZU", block.uzwzu);
    SetReservedMatrix("%WMATRIX", m, m, regression.P);
  }
  SetReservedValue("%FUNCVAL", instruments ? block.uzwzu : block.rss);
  StoreResidualSeries(&block, ArgSeries(4), residuals, &range);
  StoreValuesAsSeries(ArgSeries(5), block.coefficients, n);
  StoreFormulaResiduals(formula, residuals, range);
  FormulaSetVariance(formula, block.seesq);
}

}  // namespace

static void BuildNllsOptions() {
  const int32_t per_entry = TemplateWord(kParamPerEntry, kTypeReal);
  g_options = {
      OptTyped("FRM", TemplateWord(kParamValue, tc::FrmlReal)),
      OptTyped("JAC", per_entry),
      OptTyped("SV", per_entry),
      OptTyped("STA", TemplateWord(kParamPerEntry, kTypeAny)),
      OptTyped("REJ", per_entry),
      OptTyped("SMP", per_entry),
      OptTyped("SPR", per_entry),
      OptChoice("MET", {"GAU", "SIM", "GEN", "EVA"}, kGauss),
      OptChoice("PME", {"GAU", "SIM", "GEN"}, kSimplex),
      OptTyped("ITE", kTypeInteger, 100),
      OptTyped("PIT", kTypeInteger, 0),
      OptTyped("SUB", kTypeInteger, 30),
      OptSwitch("TRA"),
      OptTyped("CVC", kTypeReal),
      OptTyped("PAR", TemplateWord(kParamValue, kTypeParmset)),
      OptSwitch("INS"),
      OptTyped("WMA", tc::SymmetricReal),
  };
  g_options += LagWindowOptions();
  g_options += {
      OptSwitch("OPT"),
      OptSwitch("SEC"),
      OptTyped("ZUM", tc::VectorReal),
      OptSwitch("CEN"),
      OptSwitch("PRI", 1),
      OptSwitch("VCV"),
      OptTyped("TIT", kTypeString),
      OptTyped("DER", TemplateWord(kParamSetVariable, tc::VectorOfSeries)),
      OptTyped("DFC", kTypeInteger),
      OptSwitch("ZUD", 1),
      OptChoice("UPD", {"NON", "ONC", "CON"}, 0),
      OptChoice("JRO", {"STA", "DIS"}, 0),
  };
}

void RegisterNllsInstruction() {
  RegisterInstruction(ins::NLL, kFitTemplate, &g_options, NllsInstruction, BuildNllsOptions);
}
