/*
 * Runs four instructions that push shocks through a system of equations: IMPULSE, ERRORS, HISTORY
 * and SIMULATE. Each handler owns one fc::Context and takes it through a fixed order: set the
 * range, load and prepare the equations, obtain the shocks or their factor, solve, then send the
 * results to series, arrays or a report table. They share one factor layout, in which c.factor[s *
 * K + e] is the impact of shock s on equation e. ERRORS does not solve step by step itself but
 * works from the response array that fc::ShockResponses returns. The option lists are global,
 * filled by BuildShockOptions and read through enums whose order has to match them.
 */
#include "timeseries/forecast/shocks.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/base/output.h"
#include "core/base/typecodes.h"
#include "core/calendar/calendar.h"
#include "core/lang/models.h"
#include "core/program/instable.h"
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
#include "estimation/results/handlerargs.h"
#include "instructions/shared/regressors.h"
#include "numerics/format/reportformat.h"
#include "numerics/linalg/factor.h"
#include "numerics/random/random.h"
#include "timeseries/forecast/engine.h"
#include "timeseries/var/varoutput.h"

namespace {

constexpr TypeCode kRectOfSeries = 0x242;
constexpr TypeCode kVectorOfRect = 0x122;
constexpr TypeCode kVectorOfStrings = 0x15;

// Passing kRangeUnset as the fallback lets an absent option reach fc::SetRange as unset instead of
// as a number it would take for an entry.
int32_t OptionOr(int option, int32_t fallback) { return OptionGiven(option) ? OptionInt(option) : fallback; }
int32_t ParamEntry(int n) { return EntryParamOrUnset(Slot(n).value.i, ArgGiven(n)); }

// Parameters are numbered from 1. A null result means the argument was not given, which is how
// callers decide to fall back on the CV option.
const ArrayDescriptor* ArrayParam(int n) {
  return ArgGiven(n) ? static_cast<const ArrayDescriptor*>(Slot(n).value.p) : nullptr;
}

// Equations of the model or the cards, equations only, with the structure
// and arrays of the mode.
void LoadShockedSystem(fc::Context* c, ModelRecord* model, int kind, int mode) {
  // IMPULSE, ERRORS and HISTORY load through here. SIMULATE has its own sequence because it passes
  // true to LoadModel and does not call RequireEquations.
  if (model != nullptr) fc::LoadModel(c, model, false);
  else fc::LoadCards(c, kind);
  fc::RequireEquations(*c);
  fc::CheckDependents(c);
  fc::Analyse(c);
  fc::Prepare(c, mode);
}

// A fresh table whose column 0 holds the entries and columns 1..n the dependents.
void PutResponseRows(ReportTable& table, int32_t* row, fc::Context& c, bool dates) {
  // The caller's row counter moves past the heading and one row per entry, so a second call with
  // the same counter continues below the first. An empty range leaves just the heading.
  const int32_t n = c.Count();
  ReportSetText(table, *row, 0, ReportFlagRight, kReportNoSpan, "Entry");
  for (int32_t i = 0; i < n; ++i)
    ReportSetText(table, *row, i + 1, ReportFlagCentre, kReportNoSpan, SeriesGetName(c.equations[static_cast<size_t>(i)].dependent));
  ++*row;
  for (int32_t t = c.start; t <= c.end; ++t, ++*row) {
    if (dates) ReportSetText(table, *row, 0, ReportFlagLeft, kReportNoSpan, FormatDateLabel(t, CurrentCalendar, true));
    else ReportSetInteger(table, *row, 0, ReportFlagRight, t);
    for (int32_t i = 0; i < n; ++i) ReportSetReal(table, *row, i + 1, ReportFlagRight, c.Value(i, t));
  }
}

// Column 0 keeps its own format because the number formats start at column 1. The table is freed
// here, so it must not be used after this call.
void FinishTable(ReportTable& table, int32_t columns, const char* title) {
  ReportChooseColumnFormats(table, 1, columns, 10);
  ReportFitColumnWidths(table, kReportAllColumns);
  ShowReport(table, title);
  ReportFree(table);
}

// ---- IMPULSE ---------------------------------------------------------------
OptionList g_impulse;
// These are positions in g_impulse: 0 to 5 are the options common to all four instructions and 6
// onwards is the tail given in BuildShockOptions. Inserting an option in one place without the
// other shifts every later lookup.
enum { kImPri, kImWin, kImFac, kImCv, kImMod, kImSte, kImPat, kImInp, kImSho, kImMat, kImFro, kImRes, kImLab, kImCol };

// Solves the system once per shock set, taking each set's responses out of the context before the
// next solve replaces them.
void ImpulseInstruction() {
  fc::Context c;
  fc::SetRange(&c, "IMPULSE", fc::kImpulse, OptionOr(kImSte, kRangeUnset), 1, kRangeUnset, true, nullptr);
  LoadShockedSystem(&c, ArgObject<ModelRecord>(kImMod), fc::kImpulse, fc::kResponse);
  // A true result means the shocks came from the SHO, INP, PAT or MAT options and are already in
  // the context. The factor is then not built, so FAC, CV and the choice of shock are not
  // consulted.
  const bool explicit_shocks =
      fc::ReadShocks(&c, ArgObject<ArrayDescriptor>(kImSho), ArgSwitch(kImInp), ArgSwitch(kImPat),
                     ArgObject<ArrayDescriptor>(kImMat), OptionOr(kImFro, kRangeUnset), true);
  // Each entry is a shock counted from 0, or -1 for shocks that were read explicitly and must be
  // left as they are.
  std::vector<int32_t> sets;
  if (explicit_shocks) {
    sets.push_back(-1);
  } else {
    // A covariance matrix given as a parameter takes precedence over the CV option.
    const ArrayDescriptor* cv = ArrayParam(4) != nullptr ? ArrayParam(4) : ArgObject<ArrayDescriptor>(kImCv);
    fc::BuildFactor(&c, ArgObject<ArrayDescriptor>(kImFac), cv);
    // Shock numbers count from 1, and 0 or an absent parameter selects all of them. With K = 3, a
    // value of 2 gives sets = {1}, while 0 gives {0, 1, 2}; 4 or -1 raises the error.
    const int32_t chosen = ArgGiven(3) ? Slot(3).value.i : 0;
    if (chosen != 0) {
      if (chosen < 1 || chosen > c.K) RaiseError(1501, "shock to", chosen, 1, c.K);
      sets.push_back(chosen - 1);
    } else {
      for (int32_t s = 0; s < c.K; ++s) sets.push_back(s);
    }
  }
  const int32_t n = c.Count(), steps = std::max(0, c.Steps());
  auto* res = ArgObject<ArrayDescriptor>(kImRes);
  // One row per equation and one column per shock set. This comes before the loop because each
  // pass fills column j + 1.
  if (res != nullptr) fc::DimensionSeriesArray(res, n, static_cast<int32_t>(sets.size()));
  fc::SetLabels(&c, ArgObject<ArrayDescriptor>(kImLab));
  const auto* window = ArgObject<const char>(kImWin);
  const bool print = ArgSwitch(kImPri) || window != nullptr;
  ReportTable table;
  if (print) ReportInit(table);
  int32_t row = 0;
  for (size_t j = 0; j < sets.size(); ++j) {
    // For -1 the call is skipped, since it would put a unit shock where the explicit ones were
    // read.
    if (sets[j] >= 0) fc::SetUnitShock(&c, sets[j]);
    fc::Solve(&c);
    if (res != nullptr) {
      // values starts at entry c.base, which can lie before the range, so the offset c.start -
      // c.base finds the first solved entry. If base is 4 entries before start, copying begins at
      // values[4].
      for (int32_t e = 0; e < n; ++e)
        fc::WriteSeries(fc::SeriesElement(res, e + 1, static_cast<int32_t>(j) + 1), c.start, c.end,
                        c.equations[static_cast<size_t>(e)].values.data() + (c.start - c.base), c.start, true);
    } else if (sets.size() == 1) {
      // The series named on the cards can hold one set of responses, so they are filled only when
      // there is a single set. With several shocks and no RES array, the responses go to the table
      // alone. An empty range leaves the series uncleared.
      for (fc::Equation& e : c.equations)
        if (e.result != nullptr && steps > 0) SeriesClear(e.result);
      fc::CopyResults(&c);
    }
    if (print) {
      // A title per block is needed only with several sets. Those come from the factor branch, so
      // sets[j] is never -1 here and can index the equations.
      if (sets.size() > 1) {
        if (j > 0) ++row;
        ReportSetTextF(table, row++, 0, ReportFlagLeft | ReportFlagSpan, kReportNoSpan, "Responses to Shock in %s",
                       c.equations[static_cast<size_t>(sets[j])].label.c_str());
      }
      PutResponseRows(table, &row, c, false);
    }
  }
  if (print) FinishTable(table, n, window);
}

// ---- ERRORS ----------------------------------------------------------------
OptionList g_errors;
enum { kErPri, kErWin, kErFac, kErCv, kErMod, kErSte, kErImp, kErSav, kErRes, kErLab, kErStd };

// Gets the responses to all K shocks in one call, then turns running sums of their squares into
// standard errors and variance shares for each equation.
void ErrorsInstruction() {
  fc::Context c;
  fc::SetRange(&c, "ERRORS", fc::kErrors, OptionOr(kErSte, kRangeUnset), 1, kRangeUnset, true, nullptr);
  LoadShockedSystem(&c, ArgObject<ModelRecord>(kErMod), fc::kErrors, fc::kResponse);
  fc::PrepareShocks(&c);
  const ArrayDescriptor* cv = ArrayParam(3) != nullptr ? ArrayParam(3) : ArgObject<ArrayDescriptor>(kErCv);
  fc::BuildFactor(&c, ArgObject<ArrayDescriptor>(kErFac), cv);
  fc::SetLabels(&c, ArgObject<ArrayDescriptor>(kErLab));
  const int32_t n = c.Count(), K = c.K, steps = std::max(0, c.Steps());
  auto* res = ArgObject<ArrayDescriptor>(kErRes);
  if (res != nullptr) fc::DimensionSeriesArray(res, n, K);
  const auto* window = ArgObject<const char>(kErWin);
  // With a single shock its share is 100 percent wherever the variance is positive, so PRI alone
  // prints nothing in that case unless a covariance matrix was supplied. A window title forces the
  // table.
  const bool print = window != nullptr || (ArgSwitch(kErPri) && (K > 1 || OptionGiven(kErCv) || ArrayParam(3) != nullptr));
  // The layout is [(s * n + e) * steps + k]. With n = 3 and steps = 4, shock 1, equation 2, step 3
  // is at (1 * 3 + 2) * 4 + 3 = 23.
  std::vector<double> responses = fc::ShockResponses(&c);
  if (ArgSwitch(kErImp)) {
    for (int32_t s = 0; s < K; ++s) {
      // fc::Report works on the context, so the responses are copied over the solution values
      // before each call. The decomposition below reads the responses array and is not affected by
      // this.
      for (int32_t e = 0; e < n; ++e)
        for (int32_t k = 0; k < steps; ++k) c.Value(e, c.start + k) = responses[(static_cast<size_t>(s) * n + e) * steps + k];
      OutputPrintf("\nResponses to Shock in %s\n", c.equations[static_cast<size_t>(s)].label.c_str());
      fc::Report(&c, 0, nullptr);
    }
  }
  auto* sav = ArgObject<ArrayDescriptor>(kErSav);
  // An array that already has n rows and one column keeps its shape; anything else is dimensioned
  // afresh.
  if (sav != nullptr && (sav->data == nullptr || sav->rows != n || sav->columns != 1)) DimensionArray(sav, n, 1, nullptr);
  auto* std_series = ArgObject<ArrayDescriptor>(kErStd);
  if (std_series != nullptr) DimensionVectorOfSeries(std_series, n);
  ReportTable table;
  if (print) ReportInit(table);
  int32_t row = 0;
  std::vector<double> cumulative(static_cast<size_t>(K)), se(static_cast<size_t>(steps));
  // Each shock's shares lie in one unbroken run of steps values, so a run can be handed to
  // WriteSeries without copying.
  std::vector<double> shares(static_cast<size_t>(K) * steps);  // [s * steps + k]
  for (int32_t e = 0; e < n; ++e) {
    // The sums run over steps within one equation, so they restart here; otherwise the previous
    // equation's variance would carry over.
    std::fill(cumulative.begin(), cumulative.end(), 0.0);
    for (int32_t k = 0; k < steps; ++k) {
      double total = 0.0;
      for (int32_t s = 0; s < K; ++s) {
        // Suppose K = 2 and the first-step responses are 3 and 4. The sums are 9 and 16, total is
        // 25, the standard error is 5 and the shares are 0.36 and 0.64. Later steps add their
        // squares to the same sums, so the standard error cannot fall as the horizon grows.
        const double r = responses[(static_cast<size_t>(s) * n + e) * steps + k];
        cumulative[static_cast<size_t>(s)] += r * r;
        total += cumulative[static_cast<size_t>(s)];
      }
      // An equation that no shock has reached yet has a total of 0. Its shares are set to 0 to
      // avoid dividing by it.
      for (int32_t s = 0; s < K; ++s)
        shares[static_cast<size_t>(s) * steps + k] = total > 0.0 ? cumulative[static_cast<size_t>(s)] / total : 0.0;
      se[static_cast<size_t>(k)] = std::sqrt(total);
    }
    const fc::Equation& eq = c.equations[static_cast<size_t>(e)];
    if (eq.result != nullptr) fc::WriteSeries(eq.result, eq.resultStart, eq.resultStart + steps - 1, se.data(), eq.resultStart, true);
    if (std_series != nullptr) fc::WriteSeries(fc::SeriesElement(std_series, e + 1, 1), 1, steps, se.data(), 1, false);
    // The block for an equation is steps by K: steps run down the rows and shocks across the
    // columns, the reverse of the order in shares.
    if (sav != nullptr) {
      auto* block = static_cast<ArrayDescriptor*>(GetArrayElement(sav, e + 1, 1));
      DimensionArray(block, steps, K, nullptr);
      for (int32_t s = 0; s < K; ++s)
        for (int32_t k = 0; k < steps; ++k)
          *static_cast<double*>(GetArrayElement(block, k + 1, s + 1)) = shares[static_cast<size_t>(s) * steps + k];
    }
    if (res != nullptr)
      for (int32_t s = 0; s < K; ++s)
        fc::WriteSeries(fc::SeriesElement(res, e + 1, s + 1), 1, steps, shares.data() + static_cast<size_t>(s) * steps, 1, false);
    if (print) {
      if (e > 0) ++row;
      ReportSetTextF(table, row++, 0, ReportFlagLeft | ReportFlagSpan, kReportNoSpan,
                     "Decomposition of Variance for Series %s", SeriesGetName(eq.dependent));
      ReportSetText(table, row, 0, ReportFlagRight, kReportNoSpan, "Step");
      ReportSetText(table, row, 1, ReportFlagCentre, kReportNoSpan, "Std Error");
      for (int32_t s = 0; s < K; ++s)
        ReportSetText(table, row, s + 2, ReportFlagCentre, kReportNoSpan, c.equations[static_cast<size_t>(s)].label);
      const int32_t first = ++row;
      for (int32_t k = 0; k < steps; ++k, ++row) {
        ReportSetInteger(table, row, 0, ReportFlagRight, k + 1);
        ReportSetReal(table, row, 1, ReportFlagRight, se[static_cast<size_t>(k)]);
        for (int32_t s = 0; s < K; ++s)
          ReportSetReal(table, row, s + 2, ReportFlagRight, 100.0 * shares[static_cast<size_t>(s) * steps + k]);
      }
      // The standard error column gets a format chosen from its values, while columns 2 to K + 1
      // hold percentages with a fixed format. With no steps, row - 1 would fall above first, so
      // the block is skipped.
      if (steps > 0) {
        ReportChooseBlockFormat(table, first, row - 1, 1, 1, 10);
        ReportSetBlockFormat(table, first, row - 1, 2, K + 1, "%7.3lf");
      }
    }
  }
  if (print) {
    ReportFitColumnWidths(table, kReportAllColumns);
    ShowReport(table, window);
    ReportFree(table);
  }
}

// ---- HISTORY ---------------------------------------------------------------
OptionList g_history;
enum { kHiPri, kHiWin, kHiFac, kHiCv, kHiMod, kHiSte, kHiFro, kHiTo, kHiAdd, kHiRes, kHiLab };

// Splits the path of each dependent into a base solved without shocks and one part per shock,
// using K + 1 solves over the same range.
void HistoryInstruction() {
  fc::Context c;
  // The range of the last regression, when there is one, is offered to SetRange as a fallback.
  // Otherwise a null pointer is passed.
  EntryRange last_range;
  const LastRegressionView last = ReadLastRegression();
  if (last.kind != 0) {
    last_range.first = last.first;
    last_range.last = last.last;
  }
  const int32_t start = OptionGiven(kHiFro) ? OptionInt(kHiFro) : ParamEntry(3);
  fc::SetRange(&c, "HISTORY", fc::kHistory, OptionOr(kHiSte, kRangeUnset), start, OptionOr(kHiTo, kRangeUnset), true,
               last.kind != 0 ? &last_range : nullptr);
  auto* model = ArgObject<ModelRecord>(kHiMod);
  LoadShockedSystem(&c, model, fc::kHistory, fc::kDynamic);
  const ArrayDescriptor* cv = ArrayParam(4) != nullptr ? ArrayParam(4) : ArgObject<ArrayDescriptor>(kHiCv);
  fc::BuildFactor(&c, ArgObject<ArrayDescriptor>(kHiFac), cv);
  const int32_t n = c.Count(), K = c.K;
  // M(e, s) is the impact of shock s on equation e; the historical shocks are M^-1 u.
  std::vector<double> inverse(static_cast<size_t>(K) * K);
  // The copy transposes, because factor is stored by shock and M by equation. For K = 2 and factor
  // {2, 1, 0, 3}, M has rows (2, 0) and (1, 3).
  for (int32_t e = 0; e < K; ++e)
    for (int32_t s = 0; s < K; ++s) inverse[static_cast<size_t>(e * K + s)] = c.factor[static_cast<size_t>(s * K + e)];
  if (K > 0) {
    std::vector<int32_t> perm(static_cast<size_t>(K) * 2);
    std::vector<double> work(static_cast<size_t>(K) * 2);
    double det = 0.0;
    // The inverse replaces M in place. A nonzero return stops the instruction, since the shocks
    // cannot be recovered from the residuals without an inverse.
    if (GaussJordanInvert(inverse.data(), K, perm.data(), work.data(), &det) != 0) RaiseError(1310);
  }
  const int32_t steps = std::max(0, c.Steps());
  // Residuals over the range; an equation without them contributes nothing.
  std::vector<double> residuals(static_cast<size_t>(K) * steps, 0.0);
  for (int32_t w = 0; w < K; ++w) {
    EquationRecord* eq = c.equations[static_cast<size_t>(w)].record;
    EntryRange range;
    // The equation keeps the zeros set above and the run goes on with a warning.
    if (!EquationGetResidualRange(eq, &range)) {
      ReportWarning(810, EquationGetName(eq));
      continue;
    }
    for (int32_t k = 0; k < steps; ++k) {
      const double u = SeriesValueAt(&eq->residuals, c.start + k);
      // A missing residual counts as zero. Otherwise one gap would spoil the recovered shocks of
      // every equation at that step.
      residuals[static_cast<size_t>(w) * steps + k] = IsMissing(u) ? 0.0 : u;
    }
  }
  auto* res = ArgObject<ArrayDescriptor>(kHiRes);
  // Components run down the rows, with the base first, and equations across the columns.
  if (res != nullptr) fc::DimensionSeriesArray(res, K + 1, n);
  // Result series of equation e, component u + 1 (0: the base).
  auto target = [&](int32_t e, int32_t u) -> SeriesRecord* {
    // The RES array comes first. Without it, a model yields null, and equations from cards use
    // their own result series for the base and numbered series derived from it for the shocks.
    if (res != nullptr) return fc::SeriesElement(res, u + 1, e + 1);
    if (model != nullptr) return nullptr;
    SeriesRecord* base = c.equations[static_cast<size_t>(e)].result;
    return u == 0 ? base : VarNumberedSeries(base, u);
  };
  fc::PrepareShocks(&c);
  fc::SetLabels(&c, ArgObject<ArrayDescriptor>(kHiLab));
  const bool add = ArgSwitch(kHiAdd);
  std::vector<double> base(static_cast<size_t>(n) * steps), parts(static_cast<size_t>(n) * K * steps);
  // Pass -1 solves with all shocks at zero to get the base. It has to come first because later
  // passes subtract it.
  for (int32_t u = -1; u < K; ++u) {
    // Only the range: moving-average terms read the residuals before it.
    for (int32_t w = 0; w < K; ++w)
      for (int32_t t = c.start; t <= c.end; ++t) c.Shock(w, t) = 0.0;
    if (u >= 0)
      for (int32_t k = 0; k < steps; ++k) {
        // v is shock u at this step, and its row of the factor spreads it back over the equations.
        // With the factor {2, 1, 0, 3} and residuals (4, 5), v is 2 for shock 0 and 1 for shock 1.
        // Their contributions (4, 2) and (0, 3) add up to the residuals again.
        double v = 0.0;
        for (int32_t w = 0; w < K; ++w) v += inverse[static_cast<size_t>(u * K + w)] * residuals[static_cast<size_t>(w) * steps + k];
        for (int32_t w = 0; w < K; ++w) c.Shock(w, c.start + k) = v * c.factor[static_cast<size_t>(u * K + w)];
      }
    fc::Solve(&c);
    for (int32_t e = 0; e < n; ++e)
      for (int32_t k = 0; k < steps; ++k) {
        const double v = c.Value(e, c.start + k);
        if (u < 0) {
          base[static_cast<size_t>(e) * steps + k] = v;
        } else {
          const double b = base[static_cast<size_t>(e) * steps + k];
          // Subtracting the base leaves the effect of shock u alone; with ADD the part keeps the
          // base in it. If either value is missing, v is stored unchanged, so no arithmetic is
          // done on a missing code.
          parts[(static_cast<size_t>(e) * K + u) * steps + k] = add || IsMissing(v) || IsMissing(b) ? v : v - b;
        }
      }
  }
  for (int32_t e = 0; e < n; ++e) {
    fc::WriteSeries(target(e, 0), c.start, c.end, base.data() + static_cast<size_t>(e) * steps, c.start, false);
    for (int32_t u = 0; u < K; ++u)
      fc::WriteSeries(target(e, u + 1), c.start, c.end, parts.data() + (static_cast<size_t>(e) * K + u) * steps, c.start,
                      false);
  }
  const auto* window = ArgObject<const char>(kHiWin);
  // The series are already written at this point, so leaving early drops only the table.
  if (!ArgSwitch(kHiPri) && window == nullptr) return;
  ReportTable table;
  ReportInit(table);
  int32_t row = 0;
  for (int32_t e = 0; e < n; ++e) {
    if (e > 0) ++row;
    ReportSetTextF(table, row++, 0, ReportFlagLeft | ReportFlagSpan, kReportNoSpan, "Historical Decomposition for Series %s",
                   SeriesGetName(c.equations[static_cast<size_t>(e)].dependent));
    const char* heads[] = {"Entry", "Actual", "Forecast"};
    for (int32_t k = 0; k < 3; ++k) ReportSetText(table, row, k, k == 0 ? ReportFlagRight : ReportFlagCentre, kReportNoSpan, heads[k]);
    // Entry, Actual and Forecast take columns 0 to 2, so shock u sits in column u + 3 and the last
    // column is K + 2.
    for (int32_t u = 0; u < K; ++u)
      ReportSetText(table, row, u + 3, ReportFlagCentre, kReportNoSpan, c.equations[static_cast<size_t>(u)].label);
    const int32_t first = ++row;
    for (int32_t k = 0; k < steps; ++k, ++row) {
      ReportSetText(table, row, 0, ReportFlagLeft, kReportNoSpan, FormatDateLabel(c.start + k, CurrentCalendar, true));
      ReportSetReal(table, row, 1, ReportFlagRight, SeriesValueAt(c.equations[static_cast<size_t>(e)].dependent, c.start + k));
      ReportSetReal(table, row, 2, ReportFlagRight, base[static_cast<size_t>(e) * steps + k]);
      for (int32_t u = 0; u < K; ++u)
        ReportSetReal(table, row, u + 3, ReportFlagRight, parts[(static_cast<size_t>(e) * K + u) * steps + k]);
    }
    if (steps > 0) ReportChooseBlockFormat(table, first, row - 1, 1, K + 2, 10);
  }
  ReportFitColumnWidths(table, kReportAllColumns);
  ShowReport(table, window);
  ReportFree(table);
}

// ---- SIMULATE --------------------------------------------------------------
OptionList g_simulate;
enum { kSiPri, kSiWin, kSiFac, kSiCv, kSiMod, kSiSte, kSiFro, kSiTo, kSiIte, kSiDam, kSiCvc, kSiTra, kSiRes };

// Draws one random path: normal shocks with the covariance implied by the factor are added over
// the range and the system is solved once.
void SimulateInstruction() {
  fc::Context c;
  const int32_t start = OptionGiven(kSiFro) ? OptionInt(kSiFro) : ParamEntry(3);
  fc::SetRange(&c, "SIMULATE", fc::kForecast, OptionOr(kSiSte, kRangeUnset), start, OptionOr(kSiTo, kRangeUnset), true,
               nullptr);
  auto* model = ArgObject<ModelRecord>(kSiMod);
  if (model != nullptr) fc::LoadModel(&c, model, true);
  else fc::LoadCards(&c, fc::kForecast);
  double damping = 0.0, criterion = 0.0;
  if (OptionGiven(kSiDam)) damping = OptionReal(kSiDam, 1.0);
  if (OptionGiven(kSiCvc)) criterion = OptionReal(kSiCvc, 1e-5);
  // Null pointers mark options that were not given, so the 0.0 starting values are never passed on
  // as settings.
  fc::SetSolveOptions(&c, OptionGiven(kSiDam) ? &damping : nullptr, OptionGiven(kSiCvc) ? &criterion : nullptr,
                      OptionInt(kSiIte));
  fc::CheckDependents(&c);
  fc::Analyse(&c);
  fc::Prepare(&c, fc::kDynamic);
  fc::PrepareShocks(&c);
  const ArrayDescriptor* cv = ArrayParam(4) != nullptr ? ArrayParam(4) : ArgObject<ArrayDescriptor>(kSiCv);
  fc::BuildFactor(&c, ArgObject<ArrayDescriptor>(kSiFac), cv);
  const int32_t K = c.K, steps = std::max(0, c.Steps());
  // The draws are stored step by step, K at a time. Changing this order would assign the same
  // draws to different steps and shocks.
  std::vector<double> z(static_cast<size_t>(K) * steps);
  if (!z.empty()) DrawStandardNormals(z.data(), static_cast<int64_t>(z.size()));
  for (int32_t k = 0; k < steps; ++k)
    for (int32_t i = 0; i < K; ++i) {
      // Multiplying by the factor turns independent draws into correlated shocks. With K = 2,
      // factor {2, 1, 0, 3} and draws (1, -1), equation 0 gets 2 * 1 + 0 * -1 = 2 and equation 1
      // gets 1 * 1 + 3 * -1 = -2.
      double v = 0.0;
      for (int32_t j = 0; j < K; ++j) v += c.factor[static_cast<size_t>(j * K + i)] * z[static_cast<size_t>(k) * K + j];
      c.Shock(i, c.start + k) = v;
    }
  fc::Solve(&c);
  // RES works by redirecting each equation's result series to an array element, so this must
  // happen before CopyResults.
  if (auto* res = ArgObject<ArrayDescriptor>(kSiRes)) {
    DimensionVectorOfSeries(res, c.Count());
    for (int32_t i = 0; i < c.Count(); ++i) {
      c.equations[static_cast<size_t>(i)].result = fc::SeriesElement(res, i + 1, 1);
      c.equations[static_cast<size_t>(i)].resultStart = c.start;
    }
  }
  fc::CopyResults(&c);
  const auto* window = ArgObject<const char>(kSiWin);
  if (ArgSwitch(kSiPri) || window != nullptr) fc::Report(&c, fc::kReportDates, window);
}

}  // namespace

// Assigns all four lists whichever instruction asks for them. Repeating the call gives the same
// contents.
static void BuildShockOptions() {
  const int32_t model = TemplateWord(kParamValue, kTypeModel);
  const int32_t rect = TemplateWord(kParamValue, tc::RectangularReal);
  const int32_t symm = TemplateWord(kParamValue, tc::SymmetricReal);
  // Every one of them begins PRI, WIN, FAC, CV, MOD, STE.
  auto with_factor = [&](int64_t print, OptionList tail) {
    // The first six places are the same in each list, so the tail starts at index 6. print is the
    // default of PRI: 1 for IMPULSE and ERRORS, 0 for HISTORY and SIMULATE.
    OptionList list = {OptSwitch("PRI", print), OptTyped("WIN", kTypeString), OptTyped("FAC", rect),
                       OptTyped("CV", symm),       OptTyped("MOD", model),       OptTyped("STE", kTypeInteger)};
    list.insert(list.end(), tail.begin(), tail.end());
    return list;
  };
  const int32_t rect_of_series = TemplateWord(kParamSetVariable, kRectOfSeries);
  const int32_t labels = TemplateWord(kParamValue, kVectorOfStrings);
  g_impulse = with_factor(1, {OptSwitch("PAT"), OptSwitch("INP"), OptTyped("SHO", TemplateWord(kParamValue, tc::VectorReal)),
                              OptTyped("MAT", rect), OptTyped("FRO", kTypeInteger), OptTyped("RES", rect_of_series),
                              OptTyped("LAB", labels), OptTyped("COL", kTypeInteger)});
  g_errors = with_factor(1, {OptSwitch("IMP"), OptTyped("SAV", TemplateWord(kParamSetVariable, kVectorOfRect)),
                             OptTyped("RES", rect_of_series), OptTyped("LAB", labels),
                             OptTyped("STD", TemplateWord(kParamSetVariable, tc::VectorOfSeries))});
  g_history = with_factor(0, {OptTyped("FRO", kTypeInteger), OptTyped("TO", kTypeInteger), OptSwitch("ADD"),
                              OptTyped("RES", rect_of_series), OptTyped("LAB", labels)});
  // The handler's enum expects four solve options between TO and RES, so RES goes in the second
  // list passed to WithSolveOptions.
  g_simulate = with_factor(0, fc::WithSolveOptions({OptTyped("FRO", kTypeInteger), OptTyped("TO", kTypeInteger)},
                                                   {OptTyped("RES", TemplateWord(kParamSetVariable, tc::VectorOfSeries))}));
}

void RegisterShockInstructions() {
  // The list of parameters ends with 0. The third is the shock number for IMPULSE and the start
  // entry for HISTORY and SIMULATE; the covariance matrix is fourth.
  static constexpr ParamTemplateWord kTemplate[] = {
      TemplateWord(kParamValue, kTypeInteger), TemplateWord(kParamValue, kTypeInteger),
      TemplateWord(kParamValue, kTypeInteger), TemplateWord(kParamValue, tc::SymmetricReal), 0};
  // ERRORS has no third integer, so its covariance matrix is parameter 3, and its handler reads
  // ArrayParam(3) where the others read ArrayParam(4).
  static constexpr ParamTemplateWord kErrorsTemplate[] = {TemplateWord(kParamValue, kTypeInteger),
                                                          TemplateWord(kParamValue, kTypeInteger),
                                                          TemplateWord(kParamValue, tc::SymmetricReal), 0};
  RegisterInstruction(ins::IMP, kTemplate, &g_impulse, ImpulseInstruction, BuildShockOptions);
  SetCardFieldRule(ins::IMP, fc::ResultSeriesCardField);
  RegisterInstruction(ins::ERR, kErrorsTemplate, &g_errors, ErrorsInstruction, BuildShockOptions);
  SetCardFieldRule(ins::ERR, fc::ResultSeriesCardField);
  RegisterInstruction(ins::HIS, kTemplate, &g_history, HistoryInstruction, BuildShockOptions);
  SetCardFieldRule(ins::HIS, fc::ResultSeriesCardField);
  RegisterInstruction(ins::SIM, kTemplate, &g_simulate, SimulateInstruction, BuildShockOptions);
  SetCardFieldRule(ins::SIM, fc::ResultSeriesCardField);
}
