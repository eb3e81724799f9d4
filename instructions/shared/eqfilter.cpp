/*
 * Builds lag filters from an equation or from two supplementary cards, and validates the lag
 * counts and lag lists that instructions receive. Validation has two stages: CheckedLagCount
 * accepts a whole number while it is still a double, and RequireLagWithinData then compares it
 * with the data, so a huge count is refused before it is narrowed or sizes a vector.
 * LagCountFromOption runs only the first stage and leaves the second to its caller, while
 * LagListOf runs both. DataHorizon supplies the limit for the second stage.
 */
#include "instructions/shared/eqfilter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/base/typecodes.h"
#include "core/calendar/calendar.h"
#include "core/program/lagcards.h"
#include "core/program/options.h"
#include "core/workspace/arrays.h"
#include "core/workspace/equations.h"
#include "core/workspace/series.h"

// With an equation, a first pass checks the terms and counts them so that the filter can be
// allocated at its exact size, and a second pass fills it. Constant terms are skipped in both
// passes, so the two counts agree. LagFilterSetBounds runs last on either path because it works on
// the filled filter.
LagFilter FilterFromEquationOrCard(EquationRecord* eq) {
  if (eq != nullptr) {
    EquationCheckDefined(eq, true);
    const double* b = EquationCoefficients(eq);
    SeriesRecord* on = nullptr;
    int32_t terms = 0;
    for (int32_t i = 0; i < eq->count; ++i) {
      SeriesRecord* s = eq->terms[i].series;
      if (s == ConstantSeries()) continue;
      // A filter applies to one series, so a term on a second series raises error 802.
      if (on != nullptr && s != on) RaiseError(802);
      on = s;
      ++terms;
    }
    const bool polynomial = on != nullptr && on == EquationGetDependent(eq);
    // The extra slot holds weight 1 at lag 0. A polynomial needs it as its leading term, and an
    // equation with nothing but constants becomes the filter that returns its input unchanged.
    LagFilter f = AllocLagFilter(terms + (polynomial || on == nullptr ? 1 : 0));
    int32_t k = 0;
    if (polynomial || on == nullptr) {
      f.lags[k] = 0;
      f.weights[k++] = 1.0;
    }
    for (int32_t i = 0; i < eq->count; ++i) {
      if (eq->terms[i].series == ConstantSeries()) continue;
      f.lags[k] = eq->terms[i].lag;
      // Index i counts the constant too, which keeps b[i] on its own term, while k counts only the
      // filled slots. For y on y{1} and y{2} with coefficients 0.5 and 0.3, the lags are 0, 1, 2
      // and the weights 1, -0.5, -0.3. On another series the coefficients keep their sign.
      f.weights[k++] = polynomial ? -b[i] : b[i];
    }
    LagFilterSetBounds(&f);
    return f;
  }
  int32_t n = 0;
  const auto* lags = static_cast<const int32_t*>(ReadSupplementaryList(0x8000 | kTypeInteger, 0, &n, true));
  int32_t m = 0;
  const auto* weights = static_cast<const double*>(ReadSupplementaryList(0x8000 | kTypeReal, n, &m, false));
  // When all listed lags are 1 or more, a leading 1 at lag 0 is implied: lags 1 and 4 with weights
  // -0.5 and 0.2 become lags 0, 1, 4 with weights 1, -0.5, 0.2. The n > 0 test comes first because
  // min_element on an empty list returns an end pointer that must not be read.
  const bool lead = n > 0 && *std::min_element(lags, lags + n) >= 1;
  LagFilter f = AllocLagFilter(n + (lead ? 1 : 0));
  int32_t k = 0;
  if (lead) {
    f.lags[k] = 0;
    f.weights[k++] = 1.0;
  }
  for (int32_t i = 0; i < n; ++i) {
    f.lags[k] = lags[i];
    // Lags beyond the end of the weight list get weight 0.
    f.weights[k++] = i < m ? weights[i] : 0.0;
  }
  LagFilterSetBounds(&f);
  return f;
}

int32_t CalendarSeasonalSpan() {
  const int kind = CurrentCalendar.kind;
  if ((kind == kFreqPerYear || kind == kFreqDaysPerWeek) && CurrentCalendar.param > 0) return CurrentCalendar.param;
  return 1;
}

namespace {

// The last entry the workspace holds data for: the default length or the end
// of the longest series, whichever is later (0 with neither).
int64_t DataHorizon() {
  int64_t last = std::max<int64_t>(DefaultLength, 0);
  for (SeriesRecord* s = SeriesIterBegin(1); s != nullptr; s = SeriesIterNext()) {
    int32_t first = 0, end = 0;
    SeriesGetDefinedRange(s, &first, &end);
    last = std::max<int64_t>(last, end);
  }
  return last;
}

std::string NumberText(double v) {
  if (!IsValidValue(v)) return "NA";
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", v);
  return text;
}

}  // namespace

void RequireLagWithinData(double entries, const char* what) {
  // The cheap test against the default length settles the usual case without walking the series. A
  // negative default length counts as 0.
  if (entries <= std::max<int32_t>(DefaultLength, 0)) return;
  const int64_t horizon = DataHorizon();
  // A lag equal to the horizon still passes: with data up to entry 100, 100 is accepted and 101
  // raises the error.
  if (entries > static_cast<double>(horizon)) RaiseError(137, what, NumberText(entries).c_str(), horizon);
}

double CheckedLagCount(double p, const char* what) {
  if (!IsValidValue(p) || p < 0 || p != std::floor(p)) RaiseError(136, what, NumberText(p).c_str());
  return p;
}

double LagCountFromOption(int option, const char* name) {
  return CheckedLagCount(OptionReal(option, 0.0), name);
}

int32_t CountFromOption(int option, const char* name, int32_t fallback) {
  // The fallback is returned unchecked, so a caller may pass a negative value to recognise an
  // option that was not given.
  if (!OptionGiven(option)) return fallback;
  const int32_t p = OptionInt(option);
  if (p < 0) RaiseError(136, name, std::to_string(p).c_str());
  return p;
}

int32_t SizeFromOption(int option, const char* name, int32_t fallback) {
  if (!OptionGiven(option)) return fallback;
  const int32_t p = OptionInt(option);
  if (p < 0) RaiseError(138, name, std::to_string(p).c_str());
  return p;
}

void CheckListedLags(const std::vector<int32_t>& lags, const char* what) {
  for (int32_t lag : lags) {
    if (lag < 1) RaiseError(134, what, std::to_string(lag).c_str());
    RequireLagWithinData(lag, what);
  }
  // Sorting brings equal lags together for adjacent_find. It is done on a copy, so the caller's
  // order stays as given.
  std::vector<int32_t> sorted(lags);
  std::sort(sorted.begin(), sorted.end());
  const auto twice = std::adjacent_find(sorted.begin(), sorted.end());
  if (twice != sorted.end()) RaiseError(135, what, *twice);
}

std::vector<int32_t> LagListOf(int type, int64_t word, double real, const char* what, int32_t multiplier) {
  std::vector<int32_t> lags;
  const int base = type & kTypeMask;
  if (base == kTypeInteger || base == kTypeReal) {
    const double p = CheckedLagCount(base == kTypeInteger ? static_cast<double>(static_cast<int32_t>(word)) : real, what);
    // The multiplier counts only in the range check; the list keeps the plain lags. A count of 3
    // with multiplier 12 needs 36 entries of data but yields 1, 2, 3. A count of 0 yields an empty
    // list, as does a null value word in the array branch.
    RequireLagWithinData(p * multiplier, what);
    for (int32_t k = 1; k <= static_cast<int32_t>(p); ++k) lags.push_back(k);
  } else if (const auto* array = reinterpret_cast<const ArrayDescriptor*>(word)) {
    // Only an array of numbers holds its descriptor in the value word: a
    // series or an equation given here would be read as one.
    const auto code = static_cast<TypeCode>(base);
    const uint16_t aggregate = TypeAggregate(code);
    const bool array_of_numbers = (AggregateAttributes(aggregate) & kAggIsArray) != 0 && aggregate <= kAggSymmetric &&
                                  (TypeBase(code) == kTypeInteger || TypeBase(code) == kTypeReal);
    if (!array_of_numbers) {
      char found[48] = "";
      TypeNameText(code, found);
      RaiseCompileOrRunError(122, "INTEGER or VECTOR", found);
    }
    int32_t rows = 0, columns = 0;
    ArrayGetData(array, &rows, &columns);
    const int64_t n = CountArrayElements(rows, columns, array->shape);
    const bool integer = TypeBase(array->elementType) == kTypeInteger;
    for (int64_t k = 0; k < n; ++k) {
      const auto* at = static_cast<const char*>(array->data) + k * array->elementSize;
      // Elements are read by the array's own element type and checked as doubles, so a fraction or
      // a missing value in a REAL array is caught before the cast to int32_t.
      const double lag = integer ? *reinterpret_cast<const int32_t*>(at) : *reinterpret_cast<const double*>(at);
      if (!IsValidValue(lag) || lag < 1 || lag != std::floor(lag)) RaiseError(134, what, NumberText(lag).c_str());
      RequireLagWithinData(lag * multiplier, what);
      lags.push_back(static_cast<int32_t>(lag));
    }
    // Two coefficients on one lag cannot be told apart.
    std::vector<int32_t> sorted(lags);
    std::sort(sorted.begin(), sorted.end());
    const auto twice = std::adjacent_find(sorted.begin(), sorted.end());
    if (twice != sorted.end()) RaiseError(135, what, *twice);
  }
  return lags;
}

std::vector<int32_t> LagListFromOption(int option, const char* name, int32_t multiplier) {
  const OptionValue& o = Option(option);
  double real = 0.0;
  // Only a REAL option is fetched as a double; for the other types LagListOf works from the value
  // word and ignores real.
  if ((o.type & kTypeMask) == kTypeReal) real = OptionReal(option, MissingValue);
  return LagListOf(o.type, o.value, real, name, multiplier);
}
