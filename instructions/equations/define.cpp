// EQUATION, ASSOCIATE, MAKE, ENC and INI: equations defined from lag lists,
// cards and the last regression; data matrices and encoded series built from
// regressor lists; ARMA start values.
#include "instructions/equations/define.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/errors.h"
#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/base/output.h"
#include "core/base/typecodes.h"
#include "core/calendar/calendar.h"
#include "core/io/fieldtokens.h"
#include "core/io/iounits.h"
#include "core/lang/formulas.h"
#include "core/program/lagcards.h"
#include "core/program/options.h"
#include "core/program/params.h"
#include "core/program/progcodes.h"
#include "core/workspace/arrays.h"
#include "core/workspace/equations.h"
#include "core/workspace/ranges.h"
#include "core/workspace/series.h"
#include "core/base/resethooks.h"
#include "instructions/shared/eqfilter.h"
#include "instructions/shared/regressors.h"
#include "numerics/regression/rows.h"
#include "numerics/stats/autocorr.h"
#include "numerics/timeseries/armastart.h"

namespace {

// The upper hex digit separates the kinds of object here (1 vector, 2 rectangular, 4 series, 5
// formula) and the lower one the element type: 2 for real, 1 for integer. The templates and option
// lists at the end of the file are built from these codes.
constexpr TypeCode kSeriesReal = 0x42;
constexpr TypeCode kVectorReal = 0x12;
constexpr TypeCode kRectReal = 0x22;
constexpr TypeCode kFrmlReal = 0x52;
constexpr TypeCode kVectorInteger = 0x11;

// The count is tested first, so a slot beyond the supplied parameters is not read for its type. A
// type of 0 marks a parameter that was skipped.
bool Given(int n) { return ParameterCount() >= n && Slot(n).type != 0; }
bool On(int option) { return OptionInt(option) != 0; }
template <class T>
T* OptionObject(int option) {
  // The cast is unchecked. It is valid only if T agrees with the type that the option list
  // declares for this option, so the two must be changed together.
  return OptionGiven(option) ? static_cast<T*>(OptionPointer(option)) : nullptr;
}
template <class T>
T* SlotObject(int n) {
  // Unchecked as well: T has to agree with the instruction's parameter template. Callers use the
  // null result to tell an omitted parameter from a supplied one.
  return Given(n) ? static_cast<T*>(Slot(n).value.p) : nullptr;
}

// An omitted slot gives an empty list, which EQUATION reads as no AR or MA part. The slot's type
// goes along with both its integer and its real value because the template accepts any type here.
std::vector<int32_t> LagsFromSlot(int n, const char* name) {
  if (!Given(n)) return {};
  const ParameterSlot& s = Slot(n);
  return LagListOf(s.type, s.value.w, s.value.d, name);
}

std::vector<SeriesLagPair> CardPairs(int32_t entries) {
  const int32_t count = ReadRegressorList(entries);
  // A count of zero or less gives an empty vector, and GetRegressorPairs, which fills the caller's
  // buffer, is then not called.
  std::vector<SeriesLagPair> pairs(static_cast<size_t>(std::max(count, 0)));
  if (count > 0) GetRegressorPairs(pairs.data());
  return pairs;
}

// Callers dereference the view's regressor array at once, so a last regression without the
// regressor flag must stop here. The view holds pointers to the stored regression, and the callers
// copy what they need into their own vectors.
LastRegressionView StoredRegression() {
  LastRegressionView view = ReadLastRegression();
  if ((view.kind & kRegKindRegressors) == 0) RaiseError(1401);
  return view;
}

// Turns series numbers into record pointers, keeping the order of the pairs, which is also the
// order of the coefficients. A null coefficients argument means that no values are supplied. The
// link to a shared vector is dropped because that vector was attached for the previous set of
// terms.
void SetTerms(EquationRecord* eq, const std::vector<SeriesLagPair>& pairs, const double* coefficients) {
  const int32_t n = static_cast<int32_t>(pairs.size());
  std::vector<EquationTerm> terms(pairs.size());
  for (int32_t i = 0; i < n; ++i) terms[size_t(i)] = {SeriesByNumber(pairs[size_t(i)].series), pairs[size_t(i)].lag};
  eq->shared = nullptr;
  EquationSetTerms(eq, n, terms.data(), coefficients);
}

// Values of a vector of n elements (an in-line row of n counts as one), else 605.
const double* CoefficientValues(const ArrayDescriptor* array, int32_t n) {
  int32_t rows = 0, columns = 0;
  ArrayGetData(array, &rows, &columns);
  // For n = 3 a rectangular 1 by 3 array is taken as it is, and everything else must be 3 by 1.
  // Either way the values are contiguous, so callers can index them from 0 to n - 1.
  if (rows == 1 && columns == n && array->shape == kShapeRectangular)
    return static_cast<const double*>(ArrayGetDataOfSize(array, 1, n));
  return static_cast<const double*>(ArrayGetDataOfSize(array, n, 1));
}

// Copies eq->count values, so the source must hold at least that many. The shared pointer is
// cleared first so that the writes go to the equation's own coefficients and not into a vector
// attached by ASSOCIATE(PER). The formula is refreshed last, from the finished values.
void SetCoefficients(EquationRecord* eq, const double* values) {
  eq->shared = nullptr;
  double* c = EquationCoefficients(eq);
  for (int32_t i = 0; i < eq->count; ++i) c[i] = values[i];
  EquationToFormula(eq);
}

// ---- EQUATION ----------------------------------------------------------------------
OptionList g_equation_options;
// These are positions in the option list, so their order must match BuildEquationDefinitionOptions
// exactly: kEqCoe is 8 because COE is the ninth entry there. The enums of the other instructions
// work the same way.
enum { kEqCon, kEqAr, kEqMa, kEqIde, kEqReg, kEqEnt, kEqLas, kEqFrm, kEqCoe, kEqVar, kEqEmp };

// Collects the terms as (series number, lag) pairs, either from the last regression or from the
// lag lists and the card, and then hands them to SetTerms. The remaining options are applied
// afterwards, because COE is sized by the count that SetTerms establishes.
void EquationInstruction() {
  auto* eq = SlotObject<EquationRecord>(1);
  if (eq == nullptr) RaiseError(403, "EQUATION", "equation");
  SeriesRecord* dependent = SlotObject<SeriesRecord>(2);
  std::vector<SeriesLagPair> pairs;
  std::vector<double> coefficients;
  if (On(kEqLas)) {
    const LastRegressionView view = StoredRegression();
    // Terms and coefficients are both taken over, so the equation starts with the estimated
    // values. A dependent variable given as a parameter takes precedence over the regression's
    // own.
    pairs.assign(view.regressors, view.regressors + view.count);
    if (view.coefficients) coefficients.assign(view.coefficients, view.coefficients + view.count);
    if (dependent == nullptr) dependent = view.dependent;
  } else {
    const std::vector<int32_t> ar = OptionGiven(kEqAr) ? LagListFromOption(kEqAr, "AR") : LagsFromSlot(3, "AR");
    const std::vector<int32_t> ma = OptionGiven(kEqMa) ? LagListFromOption(kEqMa, "MA") : LagsFromSlot(4, "MA");
    const bool arma = !ar.empty() || !ma.empty();
    const bool empty = On(kEqEmp);
    // Without lag lists the card is the source of the terms, so it is read by default. With an AR
    // or MA list it is read only under REG, and EMP suppresses both the card and the constant.
    const bool read_card = !empty && (!arma || On(kEqReg));
    // An explicit CON decides; otherwise a constant is added just when there are ARMA lags.
    // OptionGiven is needed because the switch's default of 0 would look the same as CON turned
    // off.
    const bool constant = !empty && (OptionGiven(kEqCon) ? OptionInt(kEqCon) != 0 : arma);
    // The terms are laid out as constant, AR lags, card regressors, MA lags. With AR lags 1 and 2,
    // one card regressor and MA lag 1 that makes six terms counting the constant... and a COE
    // vector must list its values in this same order.
    if (constant) pairs.push_back({0, 0});
    const int32_t own = dependent ? SeriesGetNumber(dependent) : 0;
    // Number 0 stands for the constant, so without this check AR terms lacking a dependent
    // variable would turn into lagged constants.
    if (!ar.empty() && dependent == nullptr) RaiseError(403, "EQUATION", "dependent variable");
    for (int32_t lag : ar) pairs.push_back({own, lag});
    if (read_card) {
      const std::vector<SeriesLagPair> card = CardPairs(OptionGiven(kEqEnt) ? OptionInt(kEqEnt) : 0);
      pairs.insert(pairs.end(), card.begin(), card.end());
    }
    for (int32_t lag : ma) pairs.push_back({kSeriesNumberMvgAvge, lag});
  }
  SetTerms(eq, pairs, coefficients.empty() ? nullptr : coefficients.data());
  EquationSetDependent(eq, dependent);
  EquationSetIdentity(eq, On(kEqIde));
  if (auto* formula = OptionObject<FormulaRecord>(kEqFrm)) eq->formula = formula;
  if (auto* coe = OptionObject<const ArrayDescriptor>(kEqCoe))
    SetCoefficients(eq, CoefficientValues(coe, eq->count));
  // The variance is written in either case: redefining an equation without VAR resets it to 0.
  // ASSOCIATE, by contrast, leaves the variance alone when its option is absent.
  EquationSetVariance(eq, OptionGiven(kEqVar) ? OptionReal(kEqVar, 0.0) : 0.0);
}

// ---- ASSOCIATE ---------------------------------------------------------------------
OptionList g_associate_options;
enum { kAsPer, kAsFre, kAsBin, kAsCoe, kAsFrm, kAsVar, kAsRes, kAsUni };

// Returns exactly n values or raises an error that gives the 1-based position of the value it
// could not read. Binary input is taken as consecutive raw doubles, text input as free fields that
// must be numeric.
std::vector<double> ReadUnitValues(int32_t n, bool binary) {
  const char* name = OptionGiven(kAsUni) ? static_cast<const char*>(OptionPointer(kAsUni)) : "DATA";
  IOUnit* unit = OpenIOUnit(name, binary ? kUnitBinary : 0, 0);
  if (unit == nullptr || unit->stream == nullptr) RaiseError(1803, name);
  std::vector<double> values;
  if (binary) {
    std::FILE* f = unit->stream;
    for (int32_t i = 0; i < n; ++i) {
      double v = 0.0;
      if (f == nullptr || std::fread(&v, sizeof v, 1, f) != 1) RaiseError(1839, i + 1);
      values.push_back(v);
    }
    return values;
  }
  // The fields come from the unit's file, not from the program's own lines.
  DataReader().unit = unit;
  BeginReadingIOUnit();
  // Pairs with BeginReadingIOUnit: the destructor ends the reading on return and also when an
  // exception unwinds the function. It is declared after the call so that it runs only once
  // reading has begun.
  struct EndReading {
    ~EndReading() { EndReadingIOUnit(); }
  } end_reading;
  for (int32_t i = 0; i < n; ++i) {
    if (!NextInputField()) RaiseError(1839, i + 1);
    const int kind = ClassifyFieldToken();
    if (kind != kTokenInteger && kind != kTokenReal) RaiseError(1840, "real number", TrimFieldToken());
    values.push_back(ParseFieldNumber());
  }
  return values;
}

// Changes attributes of an equation that already has terms; the number of terms stays fixed and
// sets how many coefficients are needed. Coefficients come from the vector in slot 2, else from
// the unit under FREE or BINARY switches FRE and BIN, else from a supplementary card.
void AssociateInstruction() {
  auto* eq = SlotObject<EquationRecord>(1);
  if (eq == nullptr) RaiseError(403, "ASSOCIATE", "equation");
  EquationCheckDefined(eq, false);
  const int32_t n = eq->count;
  if (OptionGiven(kAsVar)) EquationSetVariance(eq, OptionReal(kAsVar, 0.0));
  if (auto* res = OptionObject<SeriesRecord>(kAsRes)) EquationSetResiduals(eq, res);
  if (auto* formula = OptionObject<FormulaRecord>(kAsFrm)) eq->formula = formula;
  // COE is on by default, so a call that should change only the variance, residuals or formula
  // must turn it off. Otherwise it goes on to look for coefficients.
  if (!On(kAsCoe)) return;
  if (eq->shared) EquationCoefficients(eq), eq->shared = nullptr;
  std::vector<double> values;
  if (auto* vector = SlotObject<ArrayDescriptor>(2)) {
    const double* data = CoefficientValues(vector, n);
    if (On(kAsPer)) {
      // With PER nothing is copied: the equation points at the vector's own data, which therefore
      // has to remain in place for as long as the link lasts. PER is looked at only when a vector
      // is supplied.
      eq->shared = const_cast<double*>(data);
      EquationToFormula(eq);
      return;
    }
    values.assign(data, data + n);
  } else if (On(kAsFre) || On(kAsBin)) {
    values = ReadUnitValues(n, On(kAsBin));
  } else {
    int32_t got = 0;
    const auto* card = static_cast<const double*>(ReadSupplementaryList(kTypeReal, n, &got, false));
    // A short card is accepted: with n = 4 and two numbers read, the last two coefficients are
    // stored as missing. Numbers beyond n are ignored.
    values.assign(static_cast<size_t>(n), MissingValue);
    for (int32_t i = 0; i < std::min(got, n); ++i) values[size_t(i)] = card[i];
  }
  SetCoefficients(eq, values.data());
}

// ---- MAKE ----------------------------------------------------------------------------
OptionList g_make_options;
enum { kMkEnt, kMkSmp, kMkSpr, kMkMul, kMkEqu, kMkSca, kMkTra, kMkLas, kMkDep, kMkPan };

const int64_t* CodeOption(int option) {
  return OptionGiven(option) ? static_cast<const int64_t*>(OptionPointer(option)) : nullptr;
}

// Takes slots n and n + 1 as the two ends. An end that is not given stays unset for the caller's
// trimming to settle, so the order is checked only when both are present: 20 to 10 raises 511,
// while 20 alone passes.
EntryRange RangeOfSlots(int n) {
  EntryRange range;
  RangeInitUnset(&range);
  range.first = EntryParamOrUnset(Slot(n).value.i, Given(n));
  range.last = EntryParamOrUnset(Slot(n + 1).value.i, Given(n + 1));
  if (Given(n) && Given(n + 1) && range.last < range.first) RaiseError(511, range.first, range.last);
  return range;
}

// The value of regressor (series, lag) at entry t; the constant is 1.
double RegressorValue(const SeriesLagPair& p, int32_t t) {
  if (p.series == 0) return 1.0;
  // Lags count backwards: at entry 10 a lag of 1 reads entry 9, and a lag of -2, a lead, reads
  // entry 12.
  return SeriesValueAt(SeriesByNumber(p.series), t - p.lag);
}

// Works in three stages: list the regressors, reduce the range to the admitted entries with one
// weight each, then dimension the matrix and fill it. The matrix can be dimensioned only after the
// second stage, since its size depends on how many entries pass the mask.
void MakeInstruction() {
  std::vector<SeriesLagPair> pairs;
  if (On(kMkLas)) {
    const LastRegressionView view = StoredRegression();
    pairs.assign(view.regressors, view.regressors + view.count);
    if (On(kMkDep)) {
      if (view.dependent == nullptr) RaiseError(403, "MAKE(DEPEND)", "dependent variable");
      // The dependent variable goes in last, so it takes the final column of the ordinary layout,
      // after the regressors.
      pairs.push_back({SeriesGetNumber(view.dependent), 0});
    }
  } else if (auto* eq = OptionObject<EquationRecord>(kMkEqu)) {
    EquationCheckDefined(eq, false);
    for (int32_t i = 0; i < eq->count; ++i) pairs.push_back({SeriesGetNumber(eq->terms[i].series), eq->terms[i].lag});
    if (On(kMkDep)) {
      if (eq->dependent == nullptr) RaiseError(403, "MAKE(DEPEND)", "dependent variable");
      pairs.push_back({SeriesGetNumber(eq->dependent), 0});
    }
  } else {
    if (On(kMkDep)) RaiseError(403, "MAKE(DEPEND)", "EQUATION or LASTREG");
    pairs = CardPairs(OptionGiven(kMkEnt) ? OptionInt(kMkEnt) : 0);
  }
  const int32_t q = static_cast<int32_t>(pairs.size());
  EntryRange range = RangeOfSlots(2);
  // Trimming to the regressors comes before the masks and the SPR or MUL evaluation, which then
  // work on the narrowed range. Entries that the masks reject inside the range are dropped from
  // the matrix, not stored as missing.
  TrimRangeToRegressors(&range, pairs.data(), q);
  BuildMaskFromExpression(&range, CodeOption(kMkSmp));
  MaskMissingForRegressors(&range, pairs.data(), q);
  EntryValues spread, multiplier;
  if (const int64_t* code = CodeOption(kMkSpr)) spread = EvaluateExpressionOverRange(&range, code, 3);
  else if (const int64_t* mul = CodeOption(kMkMul)) multiplier = EvaluateExpressionOverRange(&range, mul, 1);
  RangeRequireEntries(&range);
  const double scale = OptionGiven(kMkSca) ? OptionReal(kMkSca, 1.0) : 1.0;
  std::vector<int32_t> entries;
  std::vector<double> weights;
  for (int64_t t = range.first; t <= range.last; ++t) {
    if (range.mask && !range.mask[t]) continue;
    // SPR or MUL replaces the SCALE value instead of multiplying it, and SPR wins if both are
    // given. A spread of 4 gives a weight of 0.5; a zero, negative or missing spread gives a
    // missing weight, which makes the entry's whole row missing.
    double w = scale;
    if (CodeOption(kMkSpr)) {
      const double v = spread ? spread[t] : MissingValue;
      w = IsValidValue(v) && v > 0 ? 1.0 / std::sqrt(v) : MissingValue;
    } else if (CodeOption(kMkMul)) {
      w = multiplier ? multiplier[t] : MissingValue;
    }
    entries.push_back(t);
    weights.push_back(w);
  }
  const int32_t k = static_cast<int32_t>(entries.size());
  auto* matrix = SlotObject<ArrayDescriptor>(1);
  if (matrix == nullptr) RaiseError(403, "MAKE", "matrix");
  int32_t rows = k, columns = q, per = 0;
  // PAN takes effect only with a panel calendar that has a positive length per individual.
  // Otherwise the matrix gets an ordinary layout, and with PAN in effect TRA is not consulted.
  const bool panel = On(kMkPan) && CurrentCalendar.structure == kCalendarPanel && CurrentCalendar.per > 0;
  if (panel) {
    // Whole individuals only: every entry of each one admitted.
    per = CurrentCalendar.per;
    for (int32_t i = 0; i < k; i += per) {
      const int32_t first = entries[size_t(i)];
      // Entries are in strictly ascending order, so checking the two ends of a block is enough.
      // With per = 4, a block that starts at entry 5 and has 8 in its fourth position must hold 5,
      // 6, 7 and 8.
      const bool whole = (first - 1) % per == 0 && i + per <= k && entries[size_t(i + per - 1)] == first + per - 1;
      if (!whole) RaiseError(1421, "panel individual", (first - 1) / per + 1);
    }
    rows = per;
    columns = k / per * q;
  } else if (On(kMkTra)) {
    rows = q;
    columns = k;
  }
  // Storage is by columns. In the panel layout each regressor takes k / per adjacent columns, one
  // per individual: with per = 4, k = 8 and q = 2, entry e = 5 of regressor i = 1 goes to row 1,
  // column 1 * 2 + 1 = 3, which is element 1 + 3 * 4 = 13.
  auto* data = static_cast<double*>(DimensionArray(matrix, rows, columns, nullptr));
  for (int32_t e = 0; e < k; ++e) {
    for (int32_t i = 0; i < q; ++i) {
      const double w = weights[size_t(e)];
      const double x = RegressorValue(pairs[size_t(i)], entries[size_t(e)]);
      const double v = IsValidValue(w) && IsValidValue(x) ? x * w : MissingValue;
      int64_t at;
      if (panel)
        at = int64_t(e % per) + int64_t(i * (k / per) + e / per) * rows;
      else if (On(kMkTra))
        at = int64_t(i) + int64_t(e) * rows;
      else
        at = int64_t(e) + int64_t(i) * rows;
      data[at] = v;
    }
  }
  // Both outputs are optional. They receive the number of entries and the number of regressors,
  // not the matrix dimensions, which differ under TRA and PAN.
  if (auto* r = SlotObject<int32_t>(4)) *r = k;
  if (auto* c = SlotObject<int32_t>(5)) *c = q;
}

// ---- ENC ---------------------------------------------------------------------------
OptionList g_encode_options;
enum { kEnEnt, kEnCle, kEnScr };

// Holds series numbers, not pointers, and only for series that ENC created itself; targets named
// by the user are never listed, so CLE does not delete them.
std::vector<int32_t> g_created;  // series ENC made

// Runs as an interpreter reset hook, so numbers recorded before a reset cannot later delete
// whatever series then carry them.
void ForgetCreated() { g_created.clear(); }

// Builds one series per matrix row, each a linear combination of the card's regressors with that
// row as weights, and records the weights as the series' encoding. CLE is on by default, so a call
// first discards the results of earlier ones; without a matrix that is all it does.
void EncodeInstruction() {
  if (On(kEnCle)) {
    ClearSeriesEncodings();
    // Delete from the highest number down so the lower numbers stay put.
    std::vector<int32_t> made = g_created;
    g_created.clear();
    std::sort(made.rbegin(), made.rend());
    for (int32_t n : made)
      if (SeriesRecord* s = SeriesByNumber(n)) SeriesDelete(s);
  }
  auto* matrix = SlotObject<ArrayDescriptor>(1);
  if (matrix == nullptr) return;
  const std::vector<SeriesLagPair> pairs = CardPairs(OptionGiven(kEnEnt) ? OptionInt(kEnEnt) : 0);
  const int32_t q = static_cast<int32_t>(pairs.size());
  EntryRange range = RangeOfSlots(2);
  ApplySmplToRange(&range);
  TrimRangeToRegressors(&range, pairs.data(), q);
  MaskMissingForRegressors(&range, pairs.data(), q);
  RangeRequireEntries(&range);
  std::vector<SeriesRecord*> targets;
  for (int n = 4; n <= ParameterCount(); ++n)
    if (auto* s = SlotObject<SeriesRecord>(n)) targets.push_back(s);
  bool created = false;
  auto* scr = OptionObject<ArrayDescriptor>(kEnScr);
  if (targets.empty()) {
    if (scr == nullptr) {
      ReportWarning(1417);
      return;
    }
    int32_t rows = 0, columns = 0;
    ArrayGetData(matrix, &rows, &columns);
    // Called for its size check: the column count must equal the number of regressors, and this is
    // settled before any series is created.
    ArrayGetDataOfSize(matrix, rows, q);
    if (rows > 0) {
      // The new series are numbered consecutively from first, which is why first + j identifies
      // each one. The numbers go to SCR, the program's means of reaching them, and to g_created
      // for a later CLE.
      const int32_t first = CreateUnnamedSeries(rows, kTypeReal);
      auto* numbers = static_cast<int32_t*>(DimensionArray(scr, rows, 1, nullptr));
      for (int32_t j = 0; j < rows; ++j) {
        SeriesRecord* s = SeriesByNumber(first + j);
        char name[33];
        FormatToBuffer(name, sizeof name, "Encode(%ld)", first + j);
        SeriesSetName(s, name);
        targets.push_back(s);
        numbers[j] = first + j;
        g_created.push_back(first + j);
      }
      NotifySeriesListChanged();
    }
    created = true;
  }
  (void)created;
  const int32_t f = static_cast<int32_t>(targets.size());
  const auto* b = static_cast<const double*>(ArrayGetDataOfSize(matrix, f, q));
  std::vector<double> row(static_cast<size_t>(q));
  for (int32_t j = 0; j < f; ++j) {
    // Gathers row j from column storage. With f = 2 and q = 3, row 1 is made of elements 1, 3 and
    // 5.
    for (int32_t i = 0; i < q; ++i) row[size_t(i)] = b[j + int64_t(i) * f];
    SetSeriesEncoding(SeriesGetNumber(targets[size_t(j)]), pairs.data(), row.data(), q);
    EntryValues values = AllocEntryValues(range.first, range.last);
    for (int64_t t = range.first; t <= range.last; ++t) {
      if (range.mask && !range.mask[t]) {
        values[t] = MissingValue;
        continue;
      }
      double sum = 0.0;
      for (int32_t i = 0; i < q; ++i) sum += row[size_t(i)] * RegressorValue(pairs[size_t(i)], t);
      values[t] = sum;
    }
    EntryRange whole = range;
    // The mask is removed for storing so that the missing values set above for rejected entries
    // are written too, instead of those entries being passed over.
    whole.mask = EntryMask{};
    SeriesStoreRange(targets[size_t(j)], &whole, values);
  }
}

// ---- INI -----------------------------------------------------------------------------
OptionList g_initial_options;
enum { kInPri, kInCov, kInTra };

// Finds the first term with this very series record and lag, or returns -1. Callers skip a
// negative result, which leaves the coefficient at its starting value.
int32_t FindTerm(const EquationRecord* eq, const SeriesRecord* series, int32_t lag) {
  for (int32_t i = 0; i < eq->count; ++i)
    if (eq->terms[i].series == series && eq->terms[i].lag == lag) return i;
  return -1;
}

// Sets every coefficient to 0 and then overwrites those it can estimate, or under TRA those that
// also occur in the other equation. Regressors that are neither ARMA terms nor the constant thus
// start at 0.
void InitialValuesInstruction() {
  auto* eq = SlotObject<EquationRecord>(1);
  if (eq == nullptr) RaiseError(403, "INITIAL", "equation");
  EquationCheckDefined(eq, false);
  double* c = EquationCoefficients(eq);
  for (int32_t i = 0; i < eq->count; ++i) c[i] = 0.0;
  if (auto* other = OptionObject<EquationRecord>(kInTra)) {
    EquationCheckDefined(other, true);
    const double* oc = EquationCoefficients(other);
    for (int32_t i = 0; i < eq->count; ++i) {
      const int32_t j = FindTerm(other, eq->terms[i].series, eq->terms[i].lag);
      if (j >= 0) c[i] = oc[j];
    }
  } else {
    LagList ar, ma;
    EquationGetArmaLags(eq, &ar, &ma);
    // The start values use autocovariances from lag 0 up to the largest AR lag plus the largest MA
    // lag, hence K + 1 elements: AR lag 2 and MA lag 1 need lags 0 to 3.
    const int32_t K = ar.largest + ma.largest;
    std::vector<double> gamma(static_cast<size_t>(K) + 1, 0.0);
    double mean = 0.0;
    int32_t limit = 20;
    if (auto* cov = OptionObject<SeriesRecord>(kInCov)) {
      bool missing = false;
      for (int32_t k = 0; k <= K; ++k) {
        // The COV series holds lag k at entry k + 1, so lag 0 is at entry 1. Missing values count
        // as 0 and lead to one warning for all of them. In this branch the mean stays 0, and so
        // does the constant.
        const double v = SeriesValueAt(cov, k + 1);
        if (IsValidValue(v))
          gamma[size_t(k)] = v;
        else
          missing = true;
      }
      if (missing) ReportWarning(1419, K);
      limit = 50;
    } else {
      SeriesRecord* y = EquationGetDependent(eq);
      if (y == nullptr) RaiseError(403, "INITIAL", "dependent variable");
      EntryRange range = RangeOfSlots(2);
      TrimRangeToSeries(&range, y, 0);
      ApplySmplToRange(&range);
      RangeRequireEntries(&range);
      EntryValues x = AllocEntryValues(range.first, range.last);
      for (int64_t t = range.first; t <= range.last; ++t) x[t] = SeriesValueAt(y, t);
      SeriesMoments(x, &range, 1, false, &mean);
      int32_t count = 0;
      ComputeAutocorrelations(x, &range, K, true, gamma.data(), nullptr, nullptr, true, &count);
    }
    // The filters only borrow the vectors' storage, so the vectors must outlive the call and must
    // not be resized. Taking front() as the smallest lag relies on the lags being in ascending
    // order.
    LagFilter arf, maf;
    std::vector<int32_t> arl(ar.lags, ar.lags + ar.count), mal(ma.lags, ma.lags + ma.count);
    std::vector<double> arw(arl.size(), 0.0), maw(mal.size(), 0.0);
    arf.lags = arl.data();
    arf.weights = arw.data();
    arf.count = ar.count;
    arf.largest = ar.largest;
    arf.smallest = ar.count ? arl.front() : 0;
    maf.lags = mal.data();
    maf.weights = maw.data();
    maf.count = ma.count;
    maf.largest = ma.largest;
    maf.smallest = ma.count ? mal.front() : 0;
    ComputeArmaStartValues(&arf, &maf, gamma.data(), limit);
    SeriesRecord* y = EquationGetDependent(eq);
    double sum_ar = 0.0;
    for (int32_t i = 0; i < arf.count; ++i) {
      sum_ar += arf.weights[i];
      const int32_t at = FindTerm(eq, y, arf.lags[i]);
      if (at >= 0) c[at] = arf.weights[i];
    }
    for (int32_t i = 0; i < maf.count; ++i) {
      const int32_t at = FindTerm(eq, MvgAvgeSeries(), maf.lags[i]);
      if (at >= 0) c[at] = maf.weights[i];
    }
    const int32_t constant = FindTerm(eq, ConstantSeries(), 0);
    // A process with mean m has the constant (1 - sum of AR weights) * m. With weights 0.5 and 0.3
    // and a mean of 10 that gives 0.2 * 10 = 2.
    if (constant >= 0) c[constant] = (1.0 - sum_ar) * mean;
  }
  EquationToFormula(eq);
  if (On(kInPri)) {
    OutputPrintf("\nInitial Estimates for Equation %s\n", EquationGetName(eq));
    EquationPrint(eq);
    OutputPrintf("\n");
  }
}

const ParamTemplateWord kEquationTemplate[] = {
    TemplateWord(kParamSetVariable, kTypeEquation), TemplateWord(kParamSeries, kSeriesReal),
    TemplateWord(kParamValue, kTypeAny), TemplateWord(kParamValue, kTypeAny), 0};
const ParamTemplateWord kAssociateTemplate[] = {TemplateWord(kParamValue, kTypeEquation),
                                                TemplateWord(kParamValue, kVectorReal), 0};
// The range fills slots 2 and 3, so the two integers are slots 4 and 5, the numbers
// MakeInstruction uses. The final 0 ends the template.
const ParamTemplateWord kMakeTemplate[] = {
    TemplateWord(kParamSetVariable, kRectReal), TemplateWord(kParamRange, 0),
    TemplateWord(kParamSetVariable, kTypeInteger), TemplateWord(kParamSetVariable, kTypeInteger), 0};
// The range again takes slots 2 and 3, so the target series start at slot 4, where
// EncodeInstruction begins its loop.
const ParamTemplateWord kEncodeTemplate[] = {TemplateWord(kParamValue, kRectReal), TemplateWord(kParamRange, 0),
                                             TemplateWord(kParamList, 0), TemplateWord(kParamSeries, kSeriesReal), 0};
const ParamTemplateWord kInitialTemplate[] = {TemplateWord(kParamValue, kTypeEquation), TemplateWord(kParamRange, 0),
                                              0};

}  // namespace

// Fills all five lists together, and each instruction registers this same function. Calling it
// again only assigns the same contents. A new option must be placed at the position its enum
// constant gives.
static void BuildEquationDefinitionOptions() {
  const int32_t integer = kTypeInteger;
  const int32_t any = TemplateWord(kParamValue, kTypeAny);
  const int32_t per_entry = TemplateWord(kParamPerEntry, kTypeReal);
  g_equation_options = {OptSwitch("CON", 0),
                        OptTyped("AR", any),
                        OptTyped("MA", any),
                        OptSwitch("IDE"),
                        OptSwitch("REG"),
                        OptTyped("ENT", integer),
                        OptSwitch("LAS"),
                        OptTyped("FRM", TemplateWord(kParamSetVariable, kFrmlReal)),
                        OptTyped("COE", kVectorReal),
                        OptTyped("VAR", kTypeReal),
                        OptSwitch("EMP")};
  g_associate_options = {OptSwitch("PER"),
                         OptSwitch("FRE"),
                         OptSwitch("BIN"),
                         OptSwitch("COE", 1),
                         OptTyped("FRM", TemplateWord(kParamSetVariable, kFrmlReal)),
                         OptTyped("VAR", kTypeReal),
                         OptTyped("RES", kSeriesReal),
                         OptTyped("UNI", TemplateWord(kParamWord, kTypeString))};
  g_make_options = {OptTyped("ENT", integer), OptTyped("SMP", per_entry), OptTyped("SPR", per_entry),
                    OptTyped("MUL", per_entry), OptTyped("EQU", TemplateWord(kParamValue, kTypeEquation)),
                    OptTyped("SCA", kTypeReal), OptSwitch("TRA"), OptSwitch("LAS"), OptSwitch("DEP"),
                    OptSwitch("PAN")};
  g_encode_options = {OptTyped("ENT", integer), OptSwitch("CLE", 1),
                      OptTyped("SCR", TemplateWord(kParamSetVariable, kVectorInteger))};
  g_initial_options = {OptSwitch("PRI", 1), OptTyped("COV", kSeriesReal),
                       OptTyped("TRA", TemplateWord(kParamValue, kTypeEquation))};
}

void RegisterEquationDefinitionInstructions() {
  RegisterInstruction(ins::EQU, kEquationTemplate, &g_equation_options, EquationInstruction, BuildEquationDefinitionOptions);
  RegisterInstruction(ins::ASS, kAssociateTemplate, &g_associate_options, AssociateInstruction, BuildEquationDefinitionOptions);
  RegisterInstruction(ins::MAK, kMakeTemplate, &g_make_options, MakeInstruction, BuildEquationDefinitionOptions);
  RegisterInstruction(ins::ENC, kEncodeTemplate, &g_encode_options, EncodeInstruction, BuildEquationDefinitionOptions);
  RegisterInstruction(ins::INI, kInitialTemplate, &g_initial_options, InitialValuesInstruction, BuildEquationDefinitionOptions);
  AddInterpreterResetHook(ForgetCreated);
}
