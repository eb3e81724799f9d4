/*
 * Turns the parsed options and parameters of four instructions into engine runs and hands the
 * solutions to series, arrays and reports. Three of them build a local fc::Context, which must
 * pass in order through range, equations, Analyse, Prepare, optional shocks and Solve, because
 * each stage reads what the earlier ones stored there; standard errors come last since they reuse
 * the solution arrays. THEIL differs by spreading its work over several calls: a set-up call,
 * accumulating calls and a final dump share g_theil_state, which lives until the next set-up or an
 * interpreter reset. The option lists and handlers are tied together at registration, and option
 * positions are fixed by the enums beside each handler.
 */
#include "timeseries/forecast/forecast.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/base/resethooks.h"
#include "core/base/typecodes.h"
#include "core/lang/models.h"
#include "core/program/instable.h"
#include "core/program/lagcards.h"
#include "core/program/options.h"
#include "core/program/params.h"
#include "core/program/progcodes.h"
#include "core/report/report.h"
#include "core/report/reportrender.h"
#include "core/report/reportshow.h"
#include "core/workspace/arrays.h"
#include "core/workspace/equations.h"
#include "core/workspace/ranges.h"
#include "core/workspace/series.h"
#include "core/workspace/symbols.h"
#include "estimation/results/handlerargs.h"
#include "instructions/shared/regressors.h"
#include "numerics/format/reportformat.h"
#include "numerics/random/random.h"
#include "timeseries/forecast/engine.h"
#include "timeseries/var/varoutput.h"

namespace {

constexpr TypeCode kRectOfSeries = 0x242;

// Keeps "not given" distinct from any integer the user could type, so callers can pass kRangeUnset
// as the fallback and let SetRange choose.
int32_t OptionOr(int option, int32_t fallback) { return OptionGiven(option) ? OptionInt(option) : fallback; }
// Passes the given flag along with the slot's value, so an omitted parameter can come back as
// unset instead of as whatever the slot holds.
int32_t ParamEntry(int n) { return EntryParamOrUnset(Slot(n).value.i, ArgGiven(n)); }

// Only options actually typed reach the engine as pointers; the others go as null and keep the
// defaults in the Context. The two locals need only outlive the call to SetSolveOptions.
void SolveOptions(fc::Context* c, int dam, int cvc, int ite) {
  double damping = 0.0, criterion = 0.0;
  if (OptionGiven(dam)) damping = OptionReal(dam, 1.0);
  if (OptionGiven(cvc)) criterion = OptionReal(cvc, 1e-5);
  fc::SetSolveOptions(c, OptionGiven(dam) ? &damping : nullptr, OptionGiven(cvc) ? &criterion : nullptr,
                      OptionInt(ite));
}

// Loads from the model when there is one, otherwise from the cards. The dependents are checked
// afterwards because the check needs the complete set of equations and also sets the counts that
// the shock routines use.
void LoadEquations(fc::Context* c, ModelRecord* model, int kind) {
  if (model != nullptr) fc::LoadModel(c, model, true);
  else fc::LoadCards(c, kind);
  fc::CheckDependents(c);
}

// ---- FORECAST --------------------------------------------------------------
OptionList g_forecast;
// Values are positions in g_forecast, so this order must match BuildForecastOptions.
// WithSolveOptions puts its four options between head and tail: the ten head options take 0 to 9,
// kIte to kTra take 10 to 13, and kPat starts the tail at 14.
enum { kPri, kWin, kMod, kRes, kSte, kFro, kTo, kStd, kErr, kSta, kIte, kDam, kCvc, kTra, kPat, kInp, kSho, kMat, kSki };

// Solves the system once, statically or dynamically, and stores the solution before computing
// standard errors. RESULTS and ERRORS arrays are bound after the solve, which is early enough
// because only CopyResults and the output read those bindings.
void ForecastInstruction() {
  fc::Context c;
  // The FROM option wins over parameter 3. SetRange settles whatever is still unset, taking the
  // number of steps from parameter 2 if STEPS is absent.
  const int32_t start = OptionGiven(kFro) ? OptionInt(kFro) : ParamEntry(3);
  fc::SetRange(&c, "FORECAST", fc::kForecast, OptionOr(kSte, kRangeUnset), start, OptionOr(kTo, kRangeUnset), true,
               nullptr);
  auto* model = ArgObject<ModelRecord>(kMod);
  LoadEquations(&c, model, fc::kForecast);
  SolveOptions(&c, kDam, kCvc, kIte);
  const bool is_static = ArgSwitch(kSta);
  c.staticMode = is_static;
  fc::Analyse(&c);
  fc::Prepare(&c, is_static ? fc::kStatic : fc::kDynamic);
  // Shocks are read after Prepare, which sets up the arrays they are indexed against, and before
  // Solve, which has to see them. With the last argument false, no shock arrays are forced when
  // the user gives no shocks.
  fc::ReadShocks(&c, ArgObject<ArrayDescriptor>(kSho), ArgSwitch(kInp), ArgSwitch(kPat),
                 ArgObject<ArrayDescriptor>(kMat), kRangeUnset, false);
  fc::Solve(&c);
  // A negative SKIP counts as zero. The value must be in the Context before CopyResults runs.
  c.skip = std::max(0, OptionInt(kSki));
  const int32_t n = c.Count();
  // These assignments replace any result series bound while loading. Elements are numbered from 1
  // while equations are numbered from 0, hence i + 1, and resultStart lines the series up with the
  // forecast entries.
  if (auto* res = ArgObject<ArrayDescriptor>(kRes)) {
    DimensionVectorOfSeries(res, n);
    for (int32_t i = 0; i < n; ++i) {
      c.equations[static_cast<size_t>(i)].result = fc::SeriesElement(res, i + 1, 1);
      c.equations[static_cast<size_t>(i)].resultStart = c.start;
    }
  }
  // An ERRORS array is honoured for static forecasts only; with a dynamic forecast it is neither
  // dimensioned nor filled.
  if (auto* err = ArgObject<ArrayDescriptor>(kErr); err != nullptr && is_static) {
    DimensionVectorOfSeries(err, n);
    for (int32_t i = 0; i < n; ++i) c.equations[static_cast<size_t>(i)].errorSeries = fc::SeriesElement(err, i + 1, 1);
  }
  fc::CopyResults(&c);
  const auto* window = ArgObject<const char>(kWin);
  if (ArgSwitch(kPri) || window != nullptr) fc::Report(&c, fc::kReportDates, window);
  // This has to follow CopyResults and Report, since ShockResponses prepares the arrays again for
  // responses and the forecasts in them are lost. Formulas are rejected first, with error 1311.
  if (auto* std_series = ArgObject<ArrayDescriptor>(kStd)) {
    fc::RequireEquations(c);
    DimensionVectorOfSeries(std_series, n);
    fc::PrepareShocks(&c);
    // With neither a factor nor a covariance matrix passed, the factor comes from the model's
    // covariance matrix or, failing that, from the equations' own variances.
    fc::BuildFactor(&c, nullptr, nullptr);
    const std::vector<double> se = fc::StdErrorsFromResponses(c, fc::ShockResponses(&c));
    const int32_t steps = std::max(0, c.Steps());
    // Standard errors lie equation after equation, so with 4 steps equation 1 owns se[4] to se[7].
    // Passing c.start as the base makes entry c.start read the first of these.
    for (int32_t e = 0; e < n; ++e)
      fc::WriteSeries(fc::SeriesElement(std_series, e + 1, 1), c.start, c.end, se.data() + static_cast<size_t>(e) * steps,
                      c.start, false);
  }
}

// ---- STEPS -----------------------------------------------------------------
OptionList g_steps;
// Positions in g_steps: seven head options, then the four solution options, with no tail.
enum { kStPri, kStWin, kStMod, kStRes, kStSte, kStFro, kStTo, kStIte, kStDam, kStCvc, kStTra };

// Computes static one-step forecasts and their errors. Unlike FORECAST it prepares shock arrays
// every time, and they stay at zero here, so the solution carries no added shocks.
void StepsInstruction() {
  fc::Context c;
  const int32_t start = OptionGiven(kStFro) ? OptionInt(kStFro) : ParamEntry(3);
  fc::SetRange(&c, "STEPS", fc::kSteps, OptionOr(kStSte, kRangeUnset), start, OptionOr(kStTo, kRangeUnset), true,
               nullptr);
  c.staticMode = true;
  auto* model = ArgObject<ModelRecord>(kStMod);
  LoadEquations(&c, model, fc::kSteps);
  SolveOptions(&c, kStDam, kStCvc, kStIte);
  fc::Analyse(&c);
  fc::Prepare(&c, fc::kStatic);
  fc::PrepareShocks(&c);
  fc::Solve(&c);
  const int32_t n = c.Count();
  if (auto* res = ArgObject<ArrayDescriptor>(kStRes)) {
    // The array has one column per equation, with the forecasts in row 1 and the errors in row 2.
    // When it is given, it takes the place of the series named on the cards.
    fc::DimensionSeriesArray(res, 2, n);
    for (int32_t i = 0; i < n; ++i) {
      fc::Equation& e = c.equations[static_cast<size_t>(i)];
      e.result = fc::SeriesElement(res, 1, i + 1);
      e.errorSeries = fc::SeriesElement(res, 2, i + 1);
      e.resultStart = c.start;
    }
  }
  fc::CopyResults(&c);
  const auto* window = ArgObject<const char>(kStWin);
  if (ArgSwitch(kStPri) || window != nullptr) fc::Report(&c, fc::kReportDates | fc::kReportActual, window);
}

// ---- THEIL -----------------------------------------------------------------
OptionList g_theil;
// Positions in g_theil: eight head options up to kThSet, four solution options, then kThDum and
// kThRep.
enum { kThPri, kThWin, kThMod, kThSte, kThFro, kThTo, kThEst, kThSet, kThIte, kThDam, kThCvc, kThTra, kThDum, kThRep };

// Accumulators per equation and step: sum, absolute sum, squared sum,
// squared no-change sum, count (column j = step j).
struct TheilState {
  // Set as the last act before publishing, so a set-up that stops on an error leaves this false
  // and later calls raise error 1303.
  bool setUp = false;
  ModelRecord* model = nullptr;
  std::vector<EquationRecord*> equations;
  // steps is the forecast horizon and origins the number of successive starting entries handled
  // per accumulating call. A lastUsable of zero or less means no upper limit on the entries used.
  int32_t n = 0, steps = 0, origins = 1, lastUsable = 0;
  // Record whether the set-up call gave these options, because the accumulating calls are separate
  // instructions with options of their own.
  bool dampGiven = false, cvcGiven = false;
  double damping = 1.0, criterion = 1e-5;
  int32_t iterations = 50;
  // With 4 steps, equation 1 at step index 2 starts at (1 * 4 + 2) * 5 = 30, and its count is
  // element 34. The five values of a step are adjacent, which is the layout of a 5 by steps array
  // stored by columns.
  std::vector<double> sums;  // [(e * steps + j) * 5 + row]
};
TheilState g_theil_state;

// %THEIL shows the accumulators in place.
void PublishTheil() {
  // The outer array gets one element per equation, each laid over that equation's stretch of sums.
  // The vector must therefore have its final size before this runs and must not be resized while
  // the arrays refer to it.
  TheilState& s = g_theil_state;
  SymbolEntry entry{};
  if (!SymLookup("%THEIL", &entry, kLookupGlobal)) return;
  auto* theil = static_cast<ArrayDescriptor*>(entry.data);
  DimensionArray(theil, s.n, 1, nullptr);
  for (int32_t e = 0; e < s.n; ++e)
    DimensionArray(static_cast<ArrayDescriptor*>(GetArrayElement(theil, e + 1, 1)), 5, s.steps,
                   s.sums.data() + static_cast<size_t>(e) * s.steps * 5);
}

// Starts a new accumulation: drops the old state, collects the equations and stores the settings
// that later calls rely on. Options given here, such as STEPS, TO and ESTIMATES, are not read
// again while accumulating.
void TheilSetUp() {
  TheilState& s = g_theil_state;
  s = TheilState{};
  s.model = ArgObject<ModelRecord>(kThMod);
  if (s.model != nullptr) {
    s.n = GetModelSize(s.model);
  } else {
    int32_t got = 0;
    const auto* cells = static_cast<const char*>(ReadSupplementaryList(kTypeAny, 0, &got, true));
    const std::vector<int> types = SupplementaryListTypes();
    // Each list item occupies 16 bytes and starts with the equation's pointer, which is copied out
    // bytewise. An item of another type raises error 1302 with its position counted from 1.
    for (int32_t k = 0; k < got && k < static_cast<int32_t>(types.size()); ++k) {
      if (types[static_cast<size_t>(k)] != kTypeEquation) RaiseError(1302, k + 1);
      EquationRecord* eq = nullptr;
      std::memcpy(&eq, cells + static_cast<size_t>(k) * 16, sizeof eq);
      s.equations.push_back(eq);
    }
    s.n = static_cast<int32_t>(s.equations.size());
  }
  // Catches both an empty model and an empty equation list before n is used to size the
  // accumulators.
  if (s.n <= 0) RaiseError(1502, "equations", s.n, ">0");
  // The option wins over parameter 2; if both are absent the zero falls through to error 403
  // below.
  s.steps = OptionGiven(kThSte) ? OptionInt(kThSte) : (ArgGiven(2) ? Slot(2).value.i : 0);
  if (s.steps < 1) RaiseError(403, "THEIL", "steps parameter or STEPS option");
  s.lastUsable = OptionGiven(kThTo) ? OptionInt(kThTo) : (ArgGiven(3) ? Slot(3).value.i : 0);
  // At least one origin is processed per call, even if the option is zero or negative.
  s.origins = std::max(1, OptionInt(kThEst));
  s.dampGiven = OptionGiven(kThDam);
  s.cvcGiven = OptionGiven(kThCvc);
  s.damping = OptionReal(kThDam, 1.0);
  s.criterion = OptionReal(kThCvc, 1e-5);
  s.iterations = OptionInt(kThIte);
  s.sums.assign(static_cast<size_t>(s.n) * s.steps * 5, 0.0);
  s.setUp = true;
  PublishTheil();
}

// Forecasts dynamically from one or more successive origins and adds the errors, by step, to the
// shared sums. The structure and arrays are built once for the whole span, then the range is moved
// along it, one solve per origin.
void TheilAccumulate() {
  TheilState& s = g_theil_state;
  int32_t origin = OptionGiven(kThFro) ? OptionInt(kThFro) : (ArgGiven(1) ? Slot(1).value.i : kRangeUnset);
  // Without an explicit start, forecasting begins at the entry after the last regression's range,
  // which suits a loop that estimates and then forecasts. With no regression either, error 403 is
  // raised.
  if (origin == kRangeUnset) {
    const LastRegressionView last = ReadLastRegression();
    if (last.kind == 0) RaiseError(403, "THEIL", "FROM option or start parameter");
    origin = last.last + 1;
  }
  // This is the last step of the last origin. With origin 100, 4 steps and 3 origins, the last
  // origin is 102 and its fourth step is 105 = 100 + 4 + 3 - 2.
  int32_t last_used = origin + s.steps + s.origins - 2;
  if (s.lastUsable > 0) last_used = std::min(last_used, s.lastUsable);
  // When the origin already lies beyond the limit there is nothing to compare with, so the call
  // ends quietly and leaves the sums unchanged.
  if (last_used < origin) return;
  fc::Context c;
  // The Context first covers the full span so that Analyse and Prepare provide for every origin.
  // The loop below may only choose ranges inside it.
  c.start = origin;
  c.end = last_used;
  if (s.model != nullptr) {
    fc::LoadModel(&c, s.model, false);
  } else {
    for (EquationRecord* eq : s.equations) {
      fc::Equation e;
      // Checked at every call, because the equations are only held by pointer and are read afresh
      // here, after any re-estimation since the set-up.
      EquationCheckDefined(eq, true);
      if (eq->dependent == nullptr) RaiseError(905, EquationGetName(eq));
      e.record = eq;
      e.dependent = eq->dependent;
      e.identity = EquationIsIdentity(eq);
      e.label = SeriesGetName(eq->dependent);
      c.equations.push_back(std::move(e));
    }
  }
  fc::CheckDependents(&c);
  fc::SetSolveOptions(&c, s.dampGiven ? &s.damping : nullptr, s.cvcGiven ? &s.criterion : nullptr, s.iterations);
  fc::Analyse(&c);
  fc::Prepare(&c, fc::kDynamic);
  const bool print = ArgSwitch(kThPri);
  const int32_t n = c.Count();
  for (int32_t k = 0; k < s.origins; ++k) {
    const int32_t o = origin + k;
    if (o > last_used) break;
    c.start = o;
    // Near the limit the horizon shrinks: with 4 steps and a limit of 104, origin 102 gives three
    // steps and origin 103 only two. Later steps can thus have smaller counts than early ones.
    c.end = std::min(o + s.steps - 1, last_used);
    fc::Solve(&c);
    if (print) fc::Report(&c, fc::kReportDates | fc::kReportActual, nullptr);
    for (int32_t e = 0; e < n; ++e) {
      SeriesRecord* dependent = c.equations[static_cast<size_t>(e)].dependent;
      // The no-change forecast behind Theil's U: the last value known at this origin, used
      // unchanged for all of its steps.
      const double before = SeriesValueAt(dependent, o - 1);
      for (int32_t j = 0; j <= c.end - o; ++j) {
        const double actual = SeriesValueAt(dependent, o + j);
        // The solution must be read before the data overwrites it at step one, otherwise the first
        // error would always be zero.
        const double v = c.Value(e, o + j);
        // Later origins start from the data, and read this error as the
        // residual at the origin.
        if (j == 0) {
          // Only the first step needs replacing. The next origin is o + 1, so entry o becomes
          // history for it while everything from o + 1 on is solved again. This stands ahead of
          // the missing-value test so that it happens even when no error can be counted.
          c.Value(e, o) = actual;
          if (!c.equations[static_cast<size_t>(e)].shocks.empty())
            c.Shock(e, o) = IsMissing(actual) || IsMissing(v) ? MissingValue : actual - v;
        }
        if (IsMissing(actual) || IsMissing(v)) continue;
        const double error = actual - v;
        double* acc = s.sums.data() + (static_cast<size_t>(e) * s.steps + j) * 5;
        // If the value before the origin is 10, the forecast 12 and the actual 13, the error is 1,
        // the squared sum grows by 1 and the no-change sum by 9. Alone, that gives a U of sqrt(1 /
        // 9), about 0.33.
        acc[0] += error;
        acc[1] += std::fabs(error);
        acc[2] += error * error;
        if (!IsMissing(before)) acc[3] += (actual - before) * (actual - before);
        acc[4] += 1.0;
      }
    }
  }
}

// Takes the name from whichever source the set-up used and returns an empty string when the
// equation has no dependent series.
std::string DependentName(const TheilState& s, int32_t e) {
  SeriesRecord* dep = s.model != nullptr ? GetModelDependent(s.model, e) : s.equations[static_cast<size_t>(e)]->dependent;
  return dep != nullptr ? SeriesGetName(dep) : "";
}

// Converts the sums into statistics and prints them. Normally it works on a copy, so accumulation
// can go on after a dump.
void TheilFinish() {
  TheilState& s = g_theil_state;
  std::vector<double> copy;
  double* stats = s.sums.data();
  // With REPLACE the statistics overwrite the sums in place, so they also show through %THEIL and
  // the original sums are gone.
  if (!ArgSwitch(kThRep)) {
    copy = s.sums;
    stats = copy.data();
  }
  for (size_t k = 0; k < static_cast<size_t>(s.n) * s.steps; ++k) {
    double* a = stats + k * 5;
    const double count = a[4];
    // A step with no counted forecast is left alone, which avoids a division by zero; the table
    // shows its statistics as missing.
    if (!(count > 0.0)) continue;
    const double mean = a[0] / count, mae = a[1] / count, rms = std::sqrt(a[2] / count);
    // The counts cancel in the ratio of the two sums. A zero no-change sum gives a missing value
    // instead of a division by zero.
    const double u = a[3] == 0.0 ? MissingValue : std::sqrt(a[2] / a[3]);
    a[0] = mean;
    a[1] = mae;
    a[2] = rms;
    a[3] = u;
  }
  const auto* window = ArgObject<const char>(kThWin);
  // Printing is the default here: only an explicit request not to print, with no window given,
  // suppresses the table.
  const bool print = ArgSwitch(kThPri) || !OptionGiven(kThPri) || window != nullptr;
  if (!print) return;
  ReportTable table;
  ReportInit(table);
  int32_t row = 0;
  for (int32_t e = 0; e < s.n; ++e) {
    if (e > 0) ++row;
    ReportSetTextF(table, row++, 0, ReportFlagLeft | ReportFlagSpan, kReportNoSpan, "Forecast Statistics for Series %s",
                   DependentName(s, e).c_str());
    const char* heads[] = {"Step", "Mean Error", "Mean Abs Err", "RMS Error", "Theil U", "N Obs"};
    for (int32_t k = 0; k < 6; ++k) ReportSetText(table, row, k, ReportFlagRight, kReportNoSpan, heads[k]);
    const int32_t first = ++row;
    for (int32_t j = 0; j < s.steps; ++j, ++row) {
      const double* a = stats + (static_cast<size_t>(e) * s.steps + j) * 5;
      ReportSetInteger(table, row, 0, ReportFlagRight, j + 1);
      const bool any = a[4] > 0.0;
      for (int32_t k = 0; k < 4; ++k) ReportSetReal(table, row, k + 1, ReportFlagRight, any ? a[k] : MissingValue);
      ReportSetInteger(table, row, 5, ReportFlagRight, static_cast<int32_t>(a[4]));
    }
    // The three error columns share one format chosen from their values, as they are in the units
    // of the series. U is a ratio without units and gets a fixed format.
    ReportChooseBlockFormat(table, first, row - 1, 1, 3, 10);
    ReportSetBlockFormat(table, first, row - 1, 4, 4, "%10.4lf");
  }
  ReportFitColumnWidths(table, kReportAllColumns);
  ShowReport(table, window);
  ReportFree(table);
}

// The interpreter reset frees the equations and the model the set-up names:
// until the next set-up THEIL is as in a fresh run (error 1303).
void ForgetTheil() { g_theil_state = TheilState{}; }

// SETUP is tested first, so it works with no earlier state and wins if DUMP is given as well. Any
// other call needs a completed set-up.
void TheilInstruction() {
  if (ArgSwitch(kThSet)) {
    TheilSetUp();
    return;
  }
  if (!g_theil_state.setUp) RaiseError(1303);
  if (ArgSwitch(kThDum)) TheilFinish();
  else TheilAccumulate();
}

// ---- UFORECAST -------------------------------------------------------------
OptionList g_uforecast;
// Positions in g_uforecast, which is written out in full because UFORECAST takes none of the
// iterative solution options.
enum { kUfPri, kUfWin, kUfEqu, kUfSte, kUfFro, kUfTo, kUfSta, kUfStd, kUfErr, kUfSim, kUfBoo };

// Builds a temporary equation from the last regression so that UFORECAST can treat both cases
// alike. Error 1401 is raised unless that regression left a regressor list. The variance is copied
// too, since simulation and standard errors depend on it.
EquationRecord* EquationFromLastRegression() {
  const LastRegressionView last = ReadLastRegression();
  if (last.kind == 0 || (last.kind & kRegKindRegressors) == 0 || last.regressors == nullptr) RaiseError(1401);
  EquationRecord* eq = EquationCreateTemp();
  std::vector<EquationTerm> terms(static_cast<size_t>(last.count));
  for (int32_t k = 0; k < last.count; ++k) terms[static_cast<size_t>(k)] = {SeriesByNumber(last.regressors[k].series), last.regressors[k].lag};
  EquationSetTerms(eq, last.count, terms.data(), last.coefficients);
  EquationSetDependent(eq, last.dependent);
  EquationSetVariance(eq, last.variance);
  return eq;
}

// Forecasts a single equation, optionally adding random shocks drawn from its residuals or from a
// normal distribution. The shocks must be in place before Solve so that they feed through lagged
// values into later steps.
void UforecastInstruction() {
  EquationRecord* eq = ArgObject<EquationRecord>(kUfEqu);
  if (eq == nullptr) eq = EquationFromLastRegression();
  EquationCheckDefined(eq, true);
  if (eq->dependent == nullptr) RaiseError(905, EquationGetName(eq));
  const bool is_static = ArgSwitch(kUfSta), simulate = ArgSwitch(kUfSim), bootstrap = ArgSwitch(kUfBoo);
  EntryRange residual_range;
  // A residual range counts only if it begins at entry 1 or later and is not empty; the default
  // range and the bootstrap both depend on this.
  const bool has_residuals = EquationGetResidualRange(eq, &residual_range) && residual_range.first >= 1 &&
                             residual_range.last >= residual_range.first;
  const int32_t start = OptionGiven(kUfFro) ? OptionInt(kUfFro) : ParamEntry(2);
  const int32_t end = OptionGiven(kUfTo) ? OptionInt(kUfTo) : ParamEntry(3);
  fc::Context c;
  // Static, simulated and bootstrapped forecasts default to the residual range when there is one.
  // A plain dynamic forecast gets no such default.
  fc::SetRange(&c, "UFORECAST", fc::kForecast, OptionOr(kUfSte, kRangeUnset), start, end, false,
               (is_static || simulate || bootstrap) && has_residuals ? &residual_range : nullptr);
  {
    fc::Equation e;
    e.record = eq;
    e.dependent = eq->dependent;
    e.identity = EquationIsIdentity(eq);
    e.variance = EquationGetVariance(eq);
    e.label = SeriesGetName(eq->dependent);
    e.result = ArgSeries(1);
    e.resultStart = c.start;
    e.errorSeries = ArgObject<SeriesRecord>(kUfErr);
    c.equations.push_back(std::move(e));
  }
  c.staticMode = is_static;
  fc::CheckDependents(&c);
  fc::Analyse(&c);
  fc::Prepare(&c, is_static ? fc::kStatic : fc::kDynamic);
  // There is exactly one equation and so one shock. PrepareShocks must then create the array
  // before c.Shock is written below; it starts at zero, which is what remains when neither
  // SIMULATE nor BOOTSTRAP applies.
  c.K = 1;
  fc::PrepareShocks(&c);
  const int32_t steps = std::max(0, c.Steps());
  if (bootstrap && has_residuals && steps > 0) {
    // Draws pick positions in this list of non-missing entries, not entries themselves. With valid
    // entries 5, 6 and 8, a draw of 2 uses the residual at entry 8. If every residual is missing,
    // error 1322 is raised.
    std::vector<int32_t> valid;
    for (int32_t t = residual_range.first; t <= residual_range.last; ++t)
      if (!IsMissing(SeriesValueAt(&eq->residuals, t))) valid.push_back(t);
    if (valid.empty()) RaiseError(1322);
    std::vector<int32_t> draws(static_cast<size_t>(steps));
    DrawRandomIntegers(draws.data(), steps, 0, static_cast<int32_t>(valid.size()) - 1, true);
    for (int32_t k = 0; k < steps; ++k)
      c.Shock(0, c.start + k) = SeriesValueAt(&eq->residuals, valid[static_cast<size_t>(draws[static_cast<size_t>(k)])]);
  } else if (simulate && steps > 0) {
    std::vector<double> z(static_cast<size_t>(steps));
    DrawStandardNormals(z.data(), steps);
    // A missing or negative variance gives a standard deviation of zero, so the shocks vanish
    // instead of turning into invalid numbers. The normals have been drawn by then, so the random
    // sequence advances either way.
    const double sd = IsMissing(c.equations[0].variance) ? 0.0 : std::sqrt(std::max(0.0, c.equations[0].variance));
    for (int32_t k = 0; k < steps; ++k) c.Shock(0, c.start + k) = sd * z[static_cast<size_t>(k)];
  }
  fc::Solve(&c);
  fc::CopyResults(&c);
  const auto* window = ArgObject<const char>(kUfWin);
  if (ArgSwitch(kUfPri) || window != nullptr)
    fc::Report(&c, is_static ? fc::kReportDates | fc::kReportActual : fc::kReportDates, window);
  // Comes after the results are copied and reported, because computing responses overwrites the
  // solution arrays. With one equation the result is a single run of steps, so no offset is
  // needed.
  if (auto* std_series = ArgObject<SeriesRecord>(kUfStd)) {
    fc::BuildFactor(&c, nullptr, nullptr);
    const std::vector<double> se = fc::StdErrorsFromResponses(c, fc::ShockResponses(&c));
    fc::WriteSeries(std_series, c.start, c.end, se.data(), c.start, false);
  }
}

}  // namespace

// Fills the four option lists in the order the enums expect; an option added here needs its
// enumerator at the same position. Whole lists are assigned, so running this again for another of
// the registrations rebuilds the same contents.
static void BuildForecastOptions() {
  const int32_t vector_of_series = TemplateWord(kParamSetVariable, tc::VectorOfSeries);
  const int32_t rect_of_series = TemplateWord(kParamSetVariable, kRectOfSeries);
  const int32_t model = TemplateWord(kParamValue, kTypeModel);
  g_forecast = fc::WithSolveOptions(
      {OptSwitch("PRI"), OptTyped("WIN", kTypeString), OptTyped("MOD", model), OptTyped("RES", vector_of_series),
       OptTyped("STE", kTypeInteger), OptTyped("FRO", kTypeInteger), OptTyped("TO", kTypeInteger),
       OptTyped("STD", vector_of_series), OptTyped("ERR", vector_of_series), OptSwitch("STA")},
      {OptSwitch("PAT"), OptSwitch("INP"), OptTyped("SHO", TemplateWord(kParamValue, tc::VectorReal)),
       OptTyped("MAT", TemplateWord(kParamValue, tc::RectangularReal)), OptTyped("SKI", kTypeInteger)});
  g_steps = fc::WithSolveOptions({OptSwitch("PRI"), OptTyped("WIN", kTypeString), OptTyped("MOD", model),
                                  OptTyped("RES", rect_of_series), OptTyped("STE", kTypeInteger),
                                  OptTyped("FRO", kTypeInteger), OptTyped("TO", kTypeInteger)},
                                 {});
  g_theil = fc::WithSolveOptions({OptSwitch("PRI"), OptTyped("WIN", kTypeString), OptTyped("MOD", model),
                                  OptTyped("STE", kTypeInteger), OptTyped("FRO", kTypeInteger),
                                  OptTyped("TO", kTypeInteger), OptTyped("EST", kTypeInteger, 1), OptSwitch("SET")},
                                 {OptSwitch("DUM"), OptSwitch("REP")});
  g_uforecast = {OptSwitch("PRI"),
                 OptTyped("WIN", kTypeString),
                 OptTyped("EQU", TemplateWord(kParamValue, kTypeEquation)),
                 OptTyped("STE", kTypeInteger),
                 OptTyped("FRO", kTypeInteger),
                 OptTyped("TO", kTypeInteger),
                 OptSwitch("STA"),
                 OptTyped("STD", TemplateWord(kParamSeries, tc::SeriesReal)),
                 OptTyped("ERR", TemplateWord(kParamSeries, tc::SeriesReal)),
                 OptSwitch("SIM"),
                 OptSwitch("BOO")};
}

void RegisterForecastInstructions() {
  // The three integers mean different things by instruction: FORECAST and STEPS read the steps
  // from the second and the start from the third, while THEIL reads start, steps and last usable
  // entry.
  static constexpr ParamTemplateWord kTemplate[] = {TemplateWord(kParamValue, kTypeInteger),
                                                    TemplateWord(kParamValue, kTypeInteger),
                                                    TemplateWord(kParamValue, kTypeInteger), 0};
  RegisterInstruction(ins::FOR, kTemplate, &g_forecast, ForecastInstruction, BuildForecastOptions);
  SetCardFieldRule(ins::FOR, fc::ResultSeriesCardField);
  RegisterInstruction(ins::STE, kTemplate, &g_steps, StepsInstruction, BuildForecastOptions);
  SetCardFieldRule(ins::STE, fc::StepsCardField);
  RegisterInstruction(ins::THE, kTemplate, &g_theil, TheilInstruction, BuildForecastOptions);
  // Registered once for THEIL, the only instruction here whose state outlives a call.
  AddInterpreterResetHook(ForgetTheil);
  static constexpr ParamTemplateWord kUfTemplate[] = {TemplateWord(kParamSeries, tc::SeriesReal),
                                                      TemplateWord(kParamRange, 0), 0};
  RegisterInstruction(ins::UFO, kUfTemplate, &g_uforecast, UforecastInstruction, BuildForecastOptions);
}
