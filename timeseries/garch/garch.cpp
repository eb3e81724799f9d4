/*
 * Estimates univariate and multivariate GARCH models by maximum likelihood and publishes the
 * results. The instruction reads a mean model, settles on a range without gaps, fills a
 * GarchModel, picks start values, optimises in one or two passes, derives a covariance and then
 * evaluates the likelihood once more to fill the output series. The optimiser reaches the model
 * through two callbacks that share one user record. Labels, start values, scores and the
 * coefficients handed back to equations are matched by position alone, so they must agree on the
 * order of the parameter vector.
 */
#include "timeseries/garch/garch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/base/output.h"
#include "core/program/progcodes.h"
#include "core/lang/models.h"
#include "core/workspace/arrays.h"
#include "core/workspace/equations.h"
#include "core/workspace/ranges.h"
#include "core/workspace/reserved.h"
#include "core/workspace/series.h"
#include "estimation/linear/support.h"
#include "estimation/limited/indexmodel.h"
#include "estimation/results/adaptors.h"
#include "estimation/results/handlerargs.h"
#include "estimation/results/resultsblock.h"
#include "estimation/results/stdoutput.h"
#include "estimation/systems/systemsupport.h"
#include "instructions/shared/eqfilter.h"
#include "instructions/shared/regressors.h"
#include "numerics/linalg/dense.h"
#include "numerics/linalg/factor.h"
#include "numerics/optim/optim.h"
#include "numerics/optim/optim_hessian.h"
#include "numerics/optim/optim_hill.h"
#include "numerics/regression/robustcov.h"
#include "timeseries/garch/garchlik.h"
#include "timeseries/statespace/arrayseries.h"

namespace {

// Filled by BuildGarchOptions and handed by address to RegisterInstruction, so it needs static
// lifetime.
OptionList g_options;
// Positions in g_options: the enumerators must keep the order of the list in BuildGarchOptions. An
// option inserted in one place but not the other shifts the meaning of those after it.
enum {
  kPri, kVcv, kTra, kIte, kMet, kPme, kPit, kPar, kCvc, kSub, kHes, kRob, kLag, kLwi, kLwf, kDam, kDer, kIni, kPre,
  kHma, kP, kQ, kDis, kAsy, kSha, kExp, kMv, kMea, kHse, kRes, kRve, kMod, kReg, kXre, kEqu, kCon, kVar, kI, kTit,
  kMvh, kAna, kClu,
};
// Numbered from 1 in the order of the MET choices; PME offers the first four. The values also
// index the texts in MethodText.
enum Method { kBhhh = 1, kBfgs = 2, kSimplex = 3, kGenetic = 4, kEvaluate = 5 };

// The argument must lie in 0 to 5; 0 and kEvaluate give an empty text.
const char* MethodText(int32_t method) {
  static const char* const kTexts[] = {"", "BHHH", "BFGS", "Simplex", "Genetic", ""};
  return kTexts[method];
}

// The exponential form is tested first, so it decides the title whatever m.mv holds. Standard and
// EWMA models share the default. A title given with TIT replaces this one.
const char* ModelTitle(const GarchModel& m) {
  if (m.egarch) return "E-GARCH Model";
  switch (m.mv) {
    case kGarchBekk: return "MV-GARCH, BEKK";
    case kGarchVech: return "MV-GARCH, VECH";
    case kGarchDiagonal: return "MV_GARCH, Diagonal";
    case kGarchCc: return "MV_GARCH, CC";
    case kGarchDcc: return "MV_GARCH, DCC";
    default: return "GARCH Model";
  }
}

// Labels of one coefficient block: per lag and series, the entries of its
// layout; the lag is shown only with two lags or more.
void MakeGarchLabels(std::vector<std::string>* out, const char* prefix, int32_t lags, int32_t layout, int32_t n) {
  // The nesting fixes the order: lag outermost, then row j, then column k. With n = 2, one lag and
  // a packed layout, prefix C gives C(1,1), C(2,1), C(2,2); the square layout gives (1,1), (1,2),
  // (2,1), (2,2).
  char buf[64];
  const int32_t m = n * (n + 1) / 2;
  for (int32_t i = 1; i <= std::max(lags, 1); ++i) {
    const bool lag = lags >= 2;
    for (int32_t j = 1; j <= n; ++j) {
      if (layout == kLayoutPerSeries) {
        // A single series needs no number: two lags give A{1} and A{2}, where a model with n = 2
        // gives A{1}(1), A{1}(2), A{2}(1), A{2}(2).
        if (n == 1)
          lag ? std::snprintf(buf, sizeof buf, "%s{%d}", prefix, i) : std::snprintf(buf, sizeof buf, "%s", prefix);
        else
          lag ? std::snprintf(buf, sizeof buf, "%s{%d}(%d)", prefix, i, j)
              : std::snprintf(buf, sizeof buf, "%s(%d)", prefix, j);
        out->push_back(buf);
        continue;
      }
      // Square blocks run over full rows, correlations stop below the diagonal, and the other
      // layouts include it. For n = 3 that is 9, 3 and 6 entries.
      const int32_t last = layout == kLayoutSquare ? n : layout == kLayoutCorrelation ? j - 1 : j;
      for (int32_t k = 1; k <= last; ++k) {
        if (layout == kLayoutVech) {
          // In the VECH layout each of the m distinct variances has its own row of m coefficients:
          // n = 2 gives m = 3 and so 9 labels per lag.
          for (int32_t l = 1; l <= m; ++l) {
            lag ? std::snprintf(buf, sizeof buf, "%s{%d}(%d,%d)(%d)", prefix, i, j, k, l)
                : std::snprintf(buf, sizeof buf, "%s(%d,%d)(%d)", prefix, j, k, l);
            out->push_back(buf);
          }
          continue;
        }
        if (n == 1 && layout != kLayoutCorrelation)
          lag ? std::snprintf(buf, sizeof buf, "%s{%d}", prefix, i) : std::snprintf(buf, sizeof buf, "%s", prefix);
        else
          lag ? std::snprintf(buf, sizeof buf, "%s{%d}(%d,%d)", prefix, i, j, k)
              : std::snprintf(buf, sizeof buf, "%s(%d,%d)", prefix, j, k);
        out->push_back(buf);
      }
    }
  }
}

// The caller attaches label i to coefficient i, so the blocks must be appended in the order of the
// parameter vector: mean, C, A, B, D, variance regressors, correlation or decay parameters, shape.
std::vector<std::string> ParameterLabels(const GarchModel& m, const std::vector<SeriesLagPair>& meanRegressors,
                                         const std::vector<SeriesLagPair>& varianceRegressors) {
  std::vector<std::string> labels;
  char buf[32];
  for (const SeriesLagPair& r : meanRegressors) labels.push_back(FormatRegressorLabel(r.series, r.lag));
  // Plain means are labelled only when no mean regressors are listed; a list takes their place.
  for (int32_t j = 1; j <= m.nMean && meanRegressors.empty(); ++j) {
    if (m.n == 1)
      labels.push_back("Mean");
    else {
      std::snprintf(buf, sizeof buf, "Mean(%d)", j);
      labels.push_back(buf);
    }
  }
  if (m.k0 > 0) MakeGarchLabels(&labels, "C", 1, m.constType, m.n);
  if (m.perLag > 0) {
    if (m.Q > 0) MakeGarchLabels(&labels, "A", m.Q, m.lagType, m.n);
    if (m.P > 0) MakeGarchLabels(&labels, "B", m.P, m.lagType, m.n);
    // Asymmetry has one coefficient per series where the lag layout is square but the model is not
    // BEKK: for n = 2 that makes D(1) and D(2) instead of four labels.
    if (m.asymmetric && m.Q > 0)
      MakeGarchLabels(&labels, "D", m.Q,
                      m.lagType == kLayoutSquare && m.mv != kGarchBekk ? kLayoutPerSeries : m.lagType, m.n);
  }
  // A variance regressor has one coefficient for each of the k0 variance constants, and they all
  // carry the same label. With k0 = 3 the label appears three times in a row.
  for (const SeriesLagPair& r : varianceRegressors)
    for (int32_t e = 0; e < m.k0; ++e) labels.push_back(FormatRegressorLabel(r.series, r.lag));
  // The correlation layout leaves out the unit diagonal: n = 3 yields R(2,1), R(3,1), R(3,2).
  if (m.mv == kGarchCc) MakeGarchLabels(&labels, "R", 1, kLayoutCorrelation, m.n);
  if (m.mv == kGarchDcc) {
    labels.push_back("DCC(1)");
    labels.push_back("DCC(2)");
  }
  if (m.mv == kGarchEwma) labels.push_back("Alpha");
  if (m.nShape > 0) labels.push_back("Shape");
  return labels;
}

// Start values: means, S (or its factor) for the constants, the ARCH and GARCH
// coefficients sharing 0.05 and 0.45 over their lags.
void StartValues(const GarchModel& m, double* x) {
  // Everything not set below starts at zero: regressor coefficients, asymmetry terms, off-diagonal
  // lag coefficients and constant correlations.
  std::fill(x, x + m.total, 0.0);
  for (int32_t j = 0; j < m.nMean && m.regressors.empty(); ++j) x[j] = m.means[j];
  const int32_t n = m.n;
  // Without drift the constants, if there are any, keep their zero.
  if (m.integ != kIntegNoDrift && m.k0 > 0) {
    if (m.constType == kLayoutPerSeries) {
      for (int32_t j = 0; j < n; ++j) {
        const double s = m.S[PackedIndex(j, j)];
        // Where the variance equation is in logs the constant must be a log too, which needs a
        // positive diagonal in S.
        x[m.posC + j] = m.egarch || (m.variances == kVarExp && m.mv != kGarchStandard) ? std::log(s) : s;
      }
    } else if (m.constType == kLayoutPacked) {
      std::copy(m.S.begin(), m.S.end(), x + m.posC);
    } else if (m.constType == kLayoutFactor) {
      // The factorisation works in place, so it gets a copy and m.S stays as it was.
      std::vector<double> L(m.S);
      PackedCholeskyInvert(L.data(), n, 0, nullptr, nullptr);
      std::copy(L.begin(), L.end(), x + m.posC);
    }
  }
  // Splits a total evenly over the lags and puts it on the diagonal of each lag's block. With Q =
  // 2 each ARCH lag starts at 0.05 / 2 = 0.025; with P = 1 the GARCH lag gets the full 0.45.
  auto share = [&](int32_t pos, int32_t lags, double total) {
    if (lags <= 0) return;
    const double v = total / lags;
    for (int32_t h = 0; h < lags; ++h) {
      double* b = x + pos + h * m.perLag;
      switch (m.lagType) {
        case kLayoutPerSeries:
          std::fill(b, b + m.perLag, v);
          break;
        case kLayoutPacked:
          for (int32_t j = 0; j < n; ++j) b[PackedIndex(j, j)] = v;
          break;
        case kLayoutSquare:
          // BEKK coefficients enter on both sides of a quadratic form, so their effect is the
          // square: the start is sqrt(0.45), about 0.67, to give a persistence of 0.45.
          for (int32_t j = 0; j < n; ++j) b[j * n + j] = m.mv == kGarchBekk ? std::sqrt(v) : v;
          break;
        case kLayoutVech:
          for (int32_t j = 0; j < m.m; ++j) b[j * m.m + j] = v;
          break;
        default:
          break;
      }
    }
  };
  if (m.perLag > 0) {
    share(m.posA, m.Q, 0.05);
    share(m.posB, m.P, 0.45);
  }
  // The two DCC coefficients sum to 0.4, well below the 1 at which the correlation recursion stops
  // being mean reverting.
  if (m.mv == kGarchDcc) x[m.posExtra] = x[m.posExtra + 1] = 0.2;
  if (m.mv == kGarchEwma) x[m.posExtra] = 0.1;
  // The same start serves both distributions with a shape. For the t it means 5 degrees of
  // freedom, enough for a finite variance.
  if (m.nShape > 0) x[m.posShape] = 5;
}

// What the optimiser's callbacks need. The pointers are borrowed from GarchInstruction's locals,
// which outlive the run; bhhh is set anew for each hill-climbing pass.
struct HillUser {
  GarchModel* model;
  GarchDerivativeWork* work;
  bool bhhh;
  bool analytic;
};

// Returns minus the log likelihood, which is why GarchInstruction flips the sign before it reports
// a value.
double Objective(const double* x, void* user) {
  return GarchMinusLogLik(x, nullptr, static_cast<HillUser*>(user)->model);
}

// Fills the context's gradient and H at the current point, through the analytic or the numerical
// routine. Both take the same arguments, so the choice is just a function pointer.
void Derivatives(NonlinOptContext* context, void* user) {
  auto* u = static_cast<HillUser*>(user);
  // Reset first, so that the sum below adds the calls of this evaluation and not those of earlier
  // ones again.
  u->work->functionCalls = 0;
  (u->analytic ? GarchAnalyticDerivatives : GarchNumericalDerivatives)(
      context->x, context->iterations + 1, false, u->bhhh, u->model, u->work, context->gradient, context->H);
  context->function_calls += u->work->functionCalls;
}

// The analytic gradient of minus the log likelihood, for the Hessian of the
// covariance; its own work, so that the iterations' per-entry derivatives
// (DER) stay.
struct GradientUser {
  GarchModel* model;
  GarchDerivativeWork work;
  // Receives the matrix the derivative routine writes beside the gradient. AnalyticGradient
  // ignores it, but it must hold PackedSize(total) values.
  std::vector<double> H;
};

// Returns false when the likelihood at x is missing, so a difference step into an invalid region
// is reported instead of used.
bool AnalyticGradient(const double* x, double* gradient, void* user) {
  auto* u = static_cast<GradientUser*>(user);
  // The derivative routine is given a writable copy, as x is const here.
  std::vector<double> p(x, x + u->model->total);
  GarchAnalyticDerivatives(p.data(), 2, false, false, u->model, &u->work, gradient, u->H.data());
  return IsValidValue(u->work.value);
}

// The values of a series over the range into column j of y (T x n).
void GatherSeries(int32_t series, const EntryRange& range, int32_t n, int32_t j, std::vector<double>* y) {
  SeriesLagPair pair{series, 0};
  EntryValues view;
  GetRegressorDataPointers(&pair, 1, &view);
  // One row per entry, series side by side: with first = 5, n = 2 and j = 1, entry 7 goes to (7 -
  // 5) * 2 + 1 = 5.
  for (int32_t t = range.first; t <= range.last; ++t)
    (*y)[static_cast<size_t>(t - range.first) * n + j] = ViewValueAt(view, t);
}

// The reverse of GatherSeries: takes one column out of values stored row by row. With stride 3 and
// offset 1 the entries come from v[1], v[4], v[7] and so on, so v needs a full row for each entry
// of the range.
void StoreSeriesValues(SeriesRecord* series, EntryRange range, const std::vector<double>& v, int32_t stride,
                       int32_t offset) {
  EntryValues values = AllocEntryValues(range.first, range.last);
  for (int32_t t = range.first; t <= range.last; ++t)
    values[t] = v[static_cast<size_t>(t - range.first) * stride + offset];
  SeriesStoreRange(series, &range, values);
}

// The mean model: dependents from the parameters, an EQUATION or a MODEL,
// and the mean regressors with the series each belongs to.
struct MeanModel {
  std::vector<SeriesLagPair> dependents;
  // Grouped by equation in the order the equations were added, which lets the coefficients be cut
  // up again by each equation's term count.
  std::vector<SeriesLagPair> regressors;
  std::vector<int32_t> owner;  // the dependent each regressor belongs to
  // At most one of equation and model is set; the model is looked for first.
  EquationRecord* equation = nullptr;
  ModelRecord* model = nullptr;
  // The records that get coefficients and residuals back at the end; empty when the mean comes
  // from REG or from plain means.
  std::vector<EquationRecord*> equations;
};

// Appends the equation's dependent and terms, and tags each term with the position of its
// equation. An equation without a dependent series raises an error, since there would be nothing
// to explain.
void AddEquation(MeanModel* mean, EquationRecord* eq, int32_t owner) {
  EquationCheckDefined(eq, false);
  if (eq->dependent == nullptr) RaiseError(905, EquationGetName(eq));
  mean->dependents.push_back(SeriesLagPair{SeriesGetNumber(eq->dependent), 0});
  for (int32_t i = 0; i < eq->count; ++i) {
    mean->regressors.push_back(SeriesLagPair{SeriesGetNumber(eq->terms[i].series), eq->terms[i].lag});
    mean->owner.push_back(owner);
  }
  mean->equations.push_back(eq);
}

MeanModel ReadMeanModel() {
  MeanModel mean;
  if ((mean.model = ArgObject<ModelRecord>(kMod)) != nullptr) {
    const int32_t count = GetModelSize(mean.model);
    if (count <= 0) RaiseError(1502, "equations", count, ">0");
    for (int32_t i = 0; i < count; ++i) {
      const ModelEntry& entry = mean.model->entries[i];
      // A formula entry has no regressor list to take over, so it is refused before the cast to
      // EquationRecord.
      if (entry.formula != 0) RaiseError(1444, i + 1);
      AddEquation(&mean, static_cast<EquationRecord*>(entry.object), i);
    }
  } else if ((mean.equation = ArgObject<EquationRecord>(kEqu)) != nullptr) {
    AddEquation(&mean, mean.equation, 0);
  }
  // Parameters 1 and 2 are the range, so the series begin at 3.
  std::vector<SeriesLagPair> listed;
  for (int k = 3; k <= ParameterCount(); ++k)
    if (SeriesRecord* s = ArgSeries(k)) listed.push_back(SeriesLagPair{SeriesGetNumber(s), 0});
  if (!listed.empty()) {
    // Series listed with an equation or a model take their dependents' place.
    if (!mean.equations.empty() && listed.size() != mean.dependents.size())
      RaiseError(1447, static_cast<int32_t>(listed.size()), mean.model ? "MODEL" : "EQUATION",
                 static_cast<int32_t>(mean.dependents.size()));
    // The sizes agree here, so the owner indices set by AddEquation still point at the right
    // dependent.
    mean.dependents = listed;
  }
  if (mean.dependents.empty()) RaiseError(403, "GARCH", "series (list of)");
  // REG reads its list from a card and cannot be combined with an equation or a model. All its
  // regressors belong to dependent 0, which is why more than one dependent is refused below.
  if (ArgSwitch(kReg)) {
    if (!mean.equations.empty()) RaiseError(1448);
    mean.regressors = CardRegressorPairs();
    mean.owner.assign(mean.regressors.size(), 0);
  }
  if ((ArgSwitch(kReg) || mean.equation != nullptr) && mean.dependents.size() > 1) RaiseError(1441);
  // A moving average term needs a lag of at least 1: the residual of the current entry is not
  // known until its mean has been computed.
  for (const SeriesLagPair& r : mean.regressors)
    if (r.series == kSeriesNumberMvgAvge && r.lag < 1) RaiseError(1445, FormatRegressorLabel(r.series, r.lag));
  return mean;
}

// The (series, lag) pairs that read data: the constant and the pseudo series
// left out.
std::vector<SeriesLagPair> DataPairs(const std::vector<SeriesLagPair>& pairs) {
  // The excluded pseudo series get their values during the recursion and the constant has none
  // stored, so they must not restrict the sample.
  std::vector<SeriesLagPair> out;
  for (const SeriesLagPair& p : pairs)
    if (p.series != 0 && p.series != kSeriesNumberMvgAvge && p.series != kSeriesNumberGarchV) out.push_back(p);
  return out;
}

// Values of the pairs over the range, T x count, the constant as 1.
std::vector<double> GatherValues(const std::vector<SeriesLagPair>& pairs, const EntryRange& range) {
  const int32_t T = range.last - range.first + 1, count = static_cast<int32_t>(pairs.size());
  std::vector<double> out(static_cast<size_t>(T) * count, 0.0);
  for (int32_t i = 0; i < count; ++i) {
    // The column stays, filled with zeros, so that column i still belongs to regressor i. Dropping
    // it would shift the ones after it.
    if (pairs[i].series == kSeriesNumberMvgAvge || pairs[i].series == kSeriesNumberGarchV) continue;
    EntryValues view;
    GetRegressorDataPointers(&pairs[i], 1, &view);
    for (int32_t t = range.first; t <= range.last; ++t)
      out[static_cast<size_t>(t - range.first) * count + i] = pairs[i].series == 0 ? 1.0 : ViewValueAt(view, t);
  }
  return out;
}

// ScoreRow ignores its user argument and finds the scores here. Both values are valid only while
// RobustCovariance is inside the cross product, so that computation cannot be nested.
const std::vector<double>* g_scores = nullptr;
int32_t g_scoreFirst = 0;

// Copies the scores of entry t, with rows counted from the first entry: for a range starting at 10
// and count = 4, entry 12 begins at element 8.
bool ScoreRow(int32_t t, double* row, int32_t count, void*) {
  std::copy_n(&(*g_scores)[static_cast<size_t>(t - g_scoreFirst) * count], count, row);
  return true;
}

// The sandwich H^-1 B H^-1 at the estimates: H^-1 the covariance given (the
// inverse of the central-difference Hessian), B the cross product of the
// per-entry scores through the lag window or the clusters.
void RobustCovariance(GarchModel* model, const double* x, EntryRange* range, double* covariance) {
  // The covariance is both input and output, so the bread is copied before the sandwich overwrites
  // it.
  const int32_t k = model->total;
  std::vector<double> scores, bread(covariance, covariance + PackedSize(k)), meat(PackedSize(k));
  GarchCentralScores(x, model, &scores);
  CovarianceSettings settings;
  SetupSystemLagWindow(&settings, kLag, kLwi, kLwf, kDam, kClu, range);
  g_scores = &scores;
  g_scoreFirst = range->first;
  RobustScoreCrossProduct(meat.data(), k, ScoreRow, nullptr, &settings, range);
  // The scores are a local vector; the pointer must not outlive it.
  g_scores = nullptr;
  PackedSandwich(bread.data(), meat.data(), k, covariance);
}

void GarchInstruction() {
  MeanModel mean = ReadMeanModel();
  std::vector<SeriesLagPair> varianceRegressors;
  // The mean model has already read its card, so with both REG and XRE the mean's list comes
  // first. Residual and variance pseudo series are refused as variance regressors.
  if (ArgSwitch(kXre)) {
    varianceRegressors = CardRegressorPairs();
    for (const SeriesLagPair& r : varianceRegressors)
      if (r.series == kSeriesNumberMvgAvge || r.series == kSeriesNumberGarchV)
        RaiseError(1445, FormatRegressorLabel(r.series, r.lag));
  }
  const std::vector<SeriesLagPair>& dependents = mean.dependents;
  const int32_t n = static_cast<int32_t>(dependents.size());
  const int32_t mv = OptionInt(kMv);
  // Two combinations stop here: the ADC form, and the exponential model with more than one series.
  if (mv == kGarchAdc) RaiseError(1442);
  if (ArgSwitch(kExp) && n > 1) RaiseError(1443);

  // The range is a reference into the block, so each adjustment below also changes what the
  // results report.
  ResultsBlock block;
  EntryRange& range = block.range;
  RangeInitUnset(&range);
  // An empty slot leaves that end unset, to be found from the data.
  range.first = EntryParamOrUnset(Slot(1).value.i, Slot(1).type != 0);
  range.last = EntryParamOrUnset(Slot(2).value.i, Slot(2).type != 0);
  // The series that limit the sample: the dependents and those regressors, at their lags, that
  // read data.
  std::vector<SeriesLagPair> used(dependents);
  for (const auto* list : {&mean.regressors, &varianceRegressors}) {
    const std::vector<SeriesLagPair> data = DataPairs(*list);
    used.insert(used.end(), data.begin(), data.end());
  }
  const int32_t nUsed = static_cast<int32_t>(used.size());
  TrimRangeToRegressors(&range, used.data(), nUsed);
  ApplySmplToRange(&range);
  // The mask must exist before missing values are marked in it, and the range must have its final
  // ends from the trimming and the SMPL by then.
  BuildMaskFromExpression(&range, nullptr);  // the SMPL's series
  MaskMissingForRegressors(&range, used.data(), nUsed);
  // Entries missing at either end shorten the range (a lag at the start).
  while (range.first < range.last && !RangeUsesEntry(&range, range.first)) ++range.first;
  while (range.last > range.first && !RangeUsesEntry(&range, range.last)) --range.last;
  // The loops above stop at the latest with one entry left, used or not, so whether anything
  // remains is still to be tested.
  RangeRequireEntries(&range);
  // The recursions run entry by entry: a gap cannot be skipped.
  for (int32_t t = range.first; t <= range.last; ++t)
    if (!RangeUsesEntry(&range, t)) RaiseError(1449, "GARCH", t);
  const int32_t T = range.last - range.first + 1;

  GarchModel model;
  std::vector<double> y(static_cast<size_t>(T) * n);
  for (int32_t j = 0; j < n; ++j) GatherSeries(dependents[j].series, range, n, j, &y);
  // Must come before PRE is read, which overwrites elements of model.S and so needs it at full
  // size.
  GarchSetData(&model, y.data(), T, n);
  // Replaces S by the given matrix, element by element over the lower triangle. StartValues then
  // takes its variance constants from it. The array's elements count from 1, the packed ones from
  // 0.
  if (const auto* pre = ArgObject<const ArrayDescriptor>(kPre)) {
    ArrayGetDataOfSize(pre, n, n);
    for (int32_t i = 0; i < n; ++i)
      for (int32_t j = 0; j <= i; ++j)
        model.S[PackedIndex(i, j)] = *static_cast<const double*>(GetSymmetricElement(pre, i + 1, j + 1));
  }
  // Not given: -1. A given count is 0 or more and within the data.
  int32_t P = CountFromOption(kP, "P", -1), Q = CountFromOption(kQ, "Q", -1);
  RequireLagWithinData(P, "P");
  RequireLagWithinData(Q, "Q");
  // With neither count given the model is GARCH(1,1). If just one is given, the other becomes 0: Q
  // = 2 alone makes a pure ARCH(2).
  if (P < 0 && Q < 0) P = Q = 1;
  model.P = std::max(P, 0);
  model.Q = std::max(Q, 0);
  // For a single series the diagonal and correlation forms reduce to the standard model; BEKK,
  // VECH and EWMA keep their own parameterisation even then.
  model.mv = n == 1 && mv != kGarchBekk && mv != kGarchVech && mv != kGarchEwma ? kGarchStandard : mv;
  model.egarch = ArgSwitch(kExp);
  model.dist = OptionInt(kDis);
  model.asymmetric = ArgSwitch(kAsy);
  model.condition = ArgSwitch(kCon);
  model.variances = OptionInt(kVar);
  model.integ = ArgChoice(kI);
  model.nMean = ArgSwitch(kMea) ? n : 0;
  // Each regressor gets its equation, its lag and the source of its value: stored data, past
  // residuals or the variance. Their order must match the columns of model.xr.
  for (size_t i = 0; i < mean.regressors.size(); ++i) {
    GarchModel::MeanRegressor r;
    r.series = mean.owner[i];
    r.lag = mean.regressors[i].lag;
    r.kind = mean.regressors[i].series == kSeriesNumberMvgAvge ? GarchModel::kRegMvgAvge
             : mean.regressors[i].series == kSeriesNumberGarchV ? GarchModel::kRegVariance
                                                                : GarchModel::kRegData;
    model.regressors.push_back(r);
  }
  model.xr = GatherValues(mean.regressors, range);
  model.nVarReg = static_cast<int32_t>(varianceRegressors.size());
  model.xv = GatherValues(varianceRegressors, range);
  // The shape is estimated only for a non-normal distribution without SHA; a given SHA is held
  // fixed and adds no parameter.
  model.nShape = model.dist != kGarchNormal && !OptionGiven(kSha) ? 1 : 0;
  model.fixedShape = OptionReal(kSha, 0.0);
  // Needs all the settings above. The total it leaves sizes the result arrays, the labels, the
  // optimiser's work and the covariance, so nothing that affects the count may change afterwards.
  GarchModelInit(&model);
  const int32_t k = model.total;

  block.nreg = k;
  AllocateResultsArrays(&block, 0);
  const std::vector<std::string> labels = ParameterLabels(model, mean.regressors, varianceRegressors);
  for (int32_t i = 0; i < k && i < static_cast<int32_t>(labels.size()); ++i)
    std::snprintf(block.labels + static_cast<size_t>(i) * kRegressorLabelSize, kRegressorLabelSize, "%s",
                  labels[i].c_str());
  // The built-in values go in first, so that values from INI can take their place.
  StartValues(model, block.coefficients);
  ApplyStartValues(block.coefficients, k, kIni);
  // The HES matrix as a full k by k array. It stays empty when the option is absent, and must live
  // as long as the derivative work, which holds just a pointer to it.
  std::vector<double> hes;
  if (const auto* h = ArgObject<const ArrayDescriptor>(kHes)) {
    ArrayGetDataOfSize(h, k, k);
    hes.resize(static_cast<size_t>(k) * k);
    for (int32_t i = 0; i < k; ++i)
      for (int32_t j = 0; j < k; ++j)
        hes[static_cast<size_t>(i) * k + j] = *static_cast<const double*>(GetSymmetricElement(h, i + 1, j + 1));
  }

  NonlinOptContext context;
  NonlinOptInit(&context, k, false);
  HillClimbWorkInit(&context, k, false);
  context.settings.trace = ArgSwitch(kTra) ? 1 : 0;
  context.settings.maximise = 1;
  context.settings.subiteration_limit = OptionInt(kSub);
  // A CVC that evaluates to missing leaves the default criterion in force.
  if (OptionGiven(kCvc)) {
    const double cvc = OptionReal(kCvc, MissingValue);
    if (IsValidValue(cvc)) context.settings.convergence = cvc;
  }
  GarchDerivativeWork derivatives;
  derivatives.initialInverse = hes.empty() ? nullptr : hes.data();
  // The analytic derivatives serve by default wherever they apply (the same
  // optimum for a quarter of the likelihood passes); NOANA keeps the
  // numerical ones.
  const bool applies = GarchAnalyticApplies(model);
  // Three cases: ANA or NOANA decides when given; otherwise applicability does. Asking for
  // analytic derivatives where they do not apply gives a warning and falls back to the numerical
  // ones.
  bool analytic = OptionGiven(kAna) ? ArgSwitch(kAna) : applies;
  if (analytic && !applies) {
    ReportWarning(1446);
    analytic = false;
  }
  HillUser user{&model, &derivatives, false, analytic};
  context.objective = Objective;
  context.user = &user;
  context.gradient_fn = Derivatives;

  const int32_t method = OptionInt(kMet);
  bool hill = false;
  // Pass 0 is the preliminary method and runs only with a nonzero PIT; pass 1 is the main one.
  // With PIT = 10, PME = SIM and MET = BFG, ten simplex iterations supply the point from which
  // BFGS starts, with its own limit from ITE.
  for (int32_t pass = OptionInt(kPit) != 0 ? 0 : 1; pass <= 1; ++pass) {
    const int32_t how = pass == 0 ? OptionInt(kPme) : method;
    context.settings.iteration_limit = pass == 0 ? OptionInt(kPit) : OptionInt(kIte);
    // The state is reset so that the main pass does not inherit a finished status or the
    // preliminary pass's iteration count.
    context.status = kOptRunning;
    context.iterations = 0;
    context.retries = 0;
    // The block's coefficients carry the estimates from one pass to the next. With MET = EVA no
    // branch below applies and they stay at the start values.
    VecCopy(block.coefficients, context.x, k);
    if (how == kSimplex) {
      RunSimplexOnResults(&block, &context, &user);
    } else if (how == kGenetic) {
      RunGeneticOnResults(&block, &context, &user);
    } else if (how == kBhhh || how == kBfgs) {
      user.bhhh = how == kBhhh;
      // BFGS updates its inverse Hessian from successive gradients. BHHH has no update function,
      // as Derivatives supplies its matrix at each iteration.
      context.update_hessian = how == kBfgs ? BfgsUpdateInverseHessian : nullptr;
      context.initial_hessian = nullptr;
      HillClimbRun(&context, &user);
      VecCopy(context.x, block.coefficients, k);
      // Set by the main pass alone: a preliminary hill climb before a simplex search does not
      // entitle the results to a covariance.
      hill = pass == 1;
    }
  }

  // The covariance: BHHH's outer products of the last iteration, else the
  // inverse of the Hessian by central differences at the estimates (BFGS's
  // metric only sizes their steps), from differences of the gradient where
  // it is analytic; with ROBUST the sandwich on that Hessian.
  const bool robust = hill && RobustCovarianceAsked(kRob, kLag, kLwi, kClu);
  if (hill) {
    GradientUser gradientUser{&model, {}, std::vector<double>(PackedSize(k))};
    // The gradient alone is wanted here, not its per-entry parts.
    gradientUser.work.scores = false;
    // The gradient differences are tried first. If they fail, or the derivatives are numerical,
    // the Hessian comes from differences of the objective. Plain BHHH without ROBUST goes to the
    // last branch and needs no further evaluations.
    if ((method == kBfgs || robust) && analytic &&
        GradientDifferenceCovariance(AnalyticGradient, &gradientUser, block.coefficients, k, context.H,
                                     block.covariance)) {
      NoteHessianCovariance(&block, true, &context);
    } else if (method == kBfgs || robust) {
      HessianCovarianceOnResults(&block, Objective, &user, block.coefficients, &context);
    } else {
      VecCopy(context.H, block.covariance, static_cast<int32_t>(PackedSize(k)));
      block.covarianceSource = kCovarianceOuterProduct;
    }
    if (robust) {
      RobustCovariance(&model, block.coefficients, &range, block.covariance);
      // The settings again on the block, for the line that names the kind.
      SetupSystemLagWindow(&block.covarianceSettings, kLag, kLwi, kLwf, kDam, kClu, &range);
    }
    // Comes last so that it acts on whichever covariance was chosen, the sandwich included.
    GarchIntegratedCovariance(model, block.covariance);
    // One series for each parameter: column i of the T by k per-entry derivatives left by the last
    // call of Derivatives. These exist only after a hill climb.
    if (auto* der = ArgObject<ArrayDescriptor>(kDer)) {
      DimensionArray(der, k, 1, nullptr);
      for (int32_t i = 0; i < k; ++i)
        StoreSeriesValues(static_cast<SeriesRecord*>(GetVectorElement(der, i + 1)), range, derivatives.g, k, i);
    }
  }

  // The final evaluation fills the output series.
  model.hOut.assign(static_cast<size_t>(T) * model.m, MissingValue);
  // Preset to missing, so entries the evaluation does not fill are stored as missing and not as
  // zero.
  model.uOut.assign(static_cast<size_t>(T) * n, MissingValue);
  const double minus = GarchMinusLogLik(block.coefficients, nullptr, &model);
  // A missing likelihood is passed on as missing; negating it could turn the code into an ordinary
  // number.
  const double logl = IsValidValue(minus) ? -minus : MissingValue;
  if (IsValidValue(minus)) {
    // The integrated restriction holds in the reported coefficients.
    for (int32_t i = 0; i < k; ++i) block.coefficients[i] = model.coef[i];
  }
  // HSE and RES take the first series' variance and residuals; HMA, RVE and MVH below cover all
  // the series.
  if (auto* h = ArgObject<SeriesRecord>(kHse)) StoreSeriesValues(h, range, model.hOut, model.m, 0);
  if (auto* r = ArgObject<SeriesRecord>(kRes)) StoreSeriesValues(r, range, model.uOut, n, 0);
  StoreSeriesOfArrays(ArgObject<SeriesRecord>(kHma), TimeVaryingMatrix{range.first, model.m, model.hOut.data(), range.last},
                      range, n, true);
  StoreSeriesOfArrays(ArgObject<SeriesRecord>(kRve), TimeVaryingMatrix{range.first, n, model.uOut.data(), range.last},
                      range, n, false);
  // One series per distinct element of the covariance matrix: n = 2 stores (1,1), (2,1) and (2,2),
  // each read from its packed position.
  if (auto* mvh = ArgObject<ArrayDescriptor>(kMvh)) {
    DimensionArray(mvh, n, n, nullptr);
    for (int32_t i = 0; i < n; ++i)
      for (int32_t j = 0; j <= i; ++j)
        StoreSeriesValues(static_cast<SeriesRecord*>(GetSymmetricElement(mvh, i + 1, j + 1)), range, model.hOut,
                          model.m, static_cast<int32_t>(PackedIndex(i, j)));
  }

  block.kind = kRegKindCoefficients | kRegKindCovariance;
  block.statisticForm = kFormAsymptotic;
  block.hasFitStatistics = 0;
  // Simplex, genetic and evaluation runs end without a covariance, and the block must say so
  // before the table is printed.
  block.hasCovariance = hill ? 1 : 0;
  block.robust = robust ? 1 : 0;
  block.dfCorrection = 0;
  block.rankAdjustment = 0;
  block.nfree = k;
  block.logLikelihood = logl;

  // A pure evaluation prints no estimation output, even with PRI on.
  const bool print = ArgSwitch(kPri) && method != kEvaluate;
  const char* title = ArgObject<const char>(kTit);
  PrintMethodHeader(&block, print, title != nullptr ? title : ModelTitle(model), MethodText(method));
  if (print && method != kSimplex) PrintConvergenceStatus(&block, &context);
  if (block.robust) PrintCovarianceKind(&block);
  // The summary statistics use the residuals of the first dependent, also in a multivariate model.
  EntryValues residuals = AllocEntryValues(range.first, range.last);
  for (int32_t t = range.first; t <= range.last; ++t) residuals[t] = model.uOut[static_cast<size_t>(t - range.first) * n];
  PrintRegressionStatistics(&block, residuals, EntryValues{}, kStatObservations | kStatCompact);
  if (print) OutputPrintf("Log Likelihood%32t%15.8lg\n", logl);
  PrintTableAndPublish(&block, ArgSwitch(kVcv),
                       kPublishArrays | kPublishCounts | kPublishStdErrors | kPublishSave);
  // Each equation gets its coefficients and its series' residuals.
  for (size_t e = 0, at = 0; e < mean.equations.size(); ++e) {
    EquationRecord* eq = mean.equations[e];
    // The mean coefficients lie at the front of the vector, equation after equation. With 3 and 2
    // terms the first equation takes elements 0 to 2 and the second 3 and 4.
    VecCopy(block.coefficients + at, EquationCoefficients(eq), eq->count);
    at += static_cast<size_t>(eq->count);
    EntryValues u = AllocEntryValues(range.first, range.last);
    // Column e belongs to equation e because the dependents were added in the same order.
    for (int32_t t = range.first; t <= range.last; ++t) u[t] = model.uOut[static_cast<size_t>(t - range.first) * n + e];
    EquationStoreResiduals(eq, &u, &range);
  }
  SetConvergenceVariables(&context, nullptr, 0);
  // The shared residuals series holds a single series, so it is set for a univariate model only.
  if (n == 1) StoreResidualsSeries(residuals, &range);
  SetReservedValue("%FUNCVAL", logl);
  SetReservedValue("%LOGL", logl);
  SetReservedValue("%NVAR", n);
  SetReservedValue("%NREGMEAN", model.nMean);
}

// The range fills slots 1 and 2, and the repeated series parameter starts at slot 3, where
// ReadMeanModel looks. The zero ends the template.
constexpr ParamTemplateWord kGarchTemplate[] = {TemplateWord(kParamRange, 0), TemplateWord(kParamRepeat, 0),
                                                TemplateWord(kParamSeries, tc::SeriesReal), 0};

}  // namespace

// The defaults work together: PME is the simplex, but PIT = 0 keeps the preliminary pass from
// running. P and Q default to -1 so that an omitted count can be told from an explicit 0. PRI and
// MEA start switched on.
static void BuildGarchOptions() {
  const int32_t set_series = TemplateWord(kParamSetVariable, tc::SeriesReal);
  g_options = {
      OptSwitch("PRI", 1),
      OptSwitch("VCV"),
      OptSwitch("TRA"),
      OptTyped("ITE", kTypeInteger, 100),
      OptChoice("MET", {"BHH", "BFG", "SIM", "GEN", "EVA"}, kBfgs),
      OptChoice("PME", {"BHH", "BFG", "SIM", "GEN"}, kSimplex),
      OptTyped("PIT", kTypeInteger, 0),
      OptTyped("PAR", TemplateWord(kParamValue, kTypeParmset)),
      OptTyped("CVC", kTypeReal),
      OptTyped("SUB", kTypeInteger, 30),
      OptTyped("HES", tc::SymmetricReal),
      OptSwitch("ROB"),
      OptTyped("LAG", kTypeReal),
      OptChoice("LWI", {"NEW", "BAR", "DAM", "PAR", "QUA", "FLA", "PAN", "WHI"}, 0),
      OptTyped("LWF", tc::VectorReal),
      OptTyped("DAM", kTypeReal),
      OptTyped("DER", TemplateWord(kParamSetVariable, tc::VectorOfSeries)),
      OptTyped("INI", tc::VectorReal),
      OptTyped("PRE", tc::SymmetricReal),
      OptTyped("HMA", TemplateWord(kParamSetVariable, TypeCompose(tc::SymmetricReal, kAggSeries))),
      OptTyped("P", kTypeInteger, -1),
      OptTyped("Q", kTypeInteger, -1),
      OptChoice("DIS", {"NOR", "T", "GED"}, kGarchNormal),
      OptSwitch("ASY"),
      OptTyped("SHA", kTypeReal),
      OptSwitch("EXP"),
      OptChoice("MV", {"STA", "BEK", "DIA", "CC", "DCC", "VEC", "ADC", "EWM"}, kGarchStandard),
      OptSwitch("MEA", 1),
      OptTyped("HSE", set_series),
      OptTyped("RES", set_series),
      OptTyped("RVE", TemplateWord(kParamSetVariable, TypeCompose(tc::VectorReal, kAggSeries))),
      OptTyped("MOD", TemplateWord(kParamValue, kTypeModel)),
      OptSwitch("REG"),
      OptSwitch("XRE"),
      OptTyped("EQU", TemplateWord(kParamValue, kTypeEquation)),
      OptSwitch("CON"),
      OptChoice("VAR", {"SIM", "VAR", "EXP"}, kVarSimple),
      OptChoice("I", {"NOD", "DRI"}, 0),
      OptTyped("TIT", kTypeString),
      OptTyped("MVH", TemplateWord(kParamSetVariable, TypeCompose(tc::SeriesReal, kAggSymmetric))),
      OptSwitch("ANA"),
      OptTyped("CLU", TemplateWord(kParamPerEntry, kTypeReal)),
  };
}

void RegisterGarchInstruction() {
  RegisterInstruction(ins::GAR, kGarchTemplate, &g_options, GarchInstruction, BuildGarchOptions);
}
