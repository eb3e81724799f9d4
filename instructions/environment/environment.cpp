/*
 * Carries out the instructions that set up the workspace: the calendar, storage for series and
 * equations, the sample range, queries about ranges, and names for series. Handlers read arguments
 * from numbered slots and options by their position in an option list, and leave most checking and
 * range arithmetic to the core routines. Storage is taken as one block per request, which series
 * and reserved arrays then point into, so a block may be freed only after whatever shows it has
 * been detached. The frequency block and ALLOCATE's two settings outlive the instruction that set
 * them and are cleared by the reset hook.
 */
#include "instructions/environment/environment.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "core/workspace/arrays.h"
#include "core/calendar/calendar.h"
#include "core/calendar/calsetup.h"
#include "core/io/charinput.h"
#include "core/workspace/equations.h"
#include "core/base/errors.h"
#include "core/lang/evaluator.h"
#include "core/lang/formulas.h"
#include "core/lang/exprcompile.h"
#include "core/io/inputstack.h"
#include "core/program/lagcards.h"
#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/program/options.h"
#include "core/program/params.h"
#include "core/program/progcodes.h"
#include "core/workspace/ranges.h"
#include "core/workspace/reserved.h"
#include "core/workspace/series.h"
#include "core/workspace/symbols.h"
#include "core/program/toplevel.h"
#include "core/base/typecodes.h"
#include "instructions/functions/builtins.h"
#include "instructions/shared/regressors.h"

// An ALLOCATE without the option leaves the earlier value standing; the environment reset returns
// both to 0.
int32_t AllocationRegSetting = 0;
int32_t AllocationCmoSetting = 0;

namespace {
constexpr TypeCode kSeriesReal = 0x42;
constexpr TypeCode kSeriesComplex = 0x43;
constexpr TypeCode kIntegerVector = 0x11;
constexpr TypeCode kRealRect = 0x22;
constexpr TypeCode kAnyArray = 0x6b;

// Installed through SetDataFileSeriesRange; while it is null, INQUIRE with DSE raises error 9001.
DataFileSeriesRange g_data_file_series_range = nullptr;

// The block the complex series of FRE share; freed when FRE runs again.
Complex* g_frequency_block = nullptr;
// Counted in Complex elements, not bytes; added to the block pointer it gives the end address used
// when overlaid arrays are detached.
int64_t g_frequency_values = 0;

// Must run after the pool reset, and must not go through ReleaseFrequencyBlock, which would free
// the block a second time.
void ResetEnvironment() {
  ResetCurrentCalendar();
  // The pool reset has given the block back already.
  g_frequency_block = nullptr;
  g_frequency_values = 0;
  AllocationRegSetting = 0;
  AllocationCmoSetting = 0;
}

// Type 0 marks an omitted argument. Slots count from 1 and a range takes two of them, so in
// SCRATCH the range fills slots 2 and 3 and the variable after it is slot 4.
bool Given(int slot) { return Slot(slot).type != 0; }
// An omitted argument reads as 0, so a handler that must tell the two apart also asks Given.
int32_t SlotInt(int slot) { return Given(slot) ? Slot(slot).value.i : 0; }
bool RunningCompiledCode() { return GetInterpreterMode() == kModeRunning; }

// The reader keeps returning a newline until told to move past it: these
// instructions read the lines that follow their own.
struct NextLinesScope {
  // The destructor puts the old setting back, which also covers the early return at end of input.
  bool old = InputSetNewlineHolding(false);
  ~NextLinesScope() { InputSetNewlineHolding(old); }
};

// ---- CALENDAR ----------------------------------------------------------------
constexpr ParamTemplateWord kCalendarTemplate[] = {
    TemplateWord(kParamFree, kTypeInteger), TemplateWord(kParamFree, kTypeInteger),
    TemplateWord(kParamFree, kTypeInteger), TemplateWord(kParamFree, kTypeInteger), 0};
OptionList g_calendar_options;
// These values index g_calendar_options, so their order must match the list in
// BuildEnvironmentOptions: kCalPan is 13 and PAN is element 13 there, counting from 0.
enum {
  kCalA, kCalQ, kCalM, kCalD, kCalW, kCal7, kCalB, kCalI,
  kCalDpp, kCalYpp, kCalPpy, kCalPpw, kCalPpd, kCalPan, kCalRec,
};

void CalendarInstruction() {
  CalendarRequest r;
  r.param_count = std::min<int>(ParameterCount(), 4);
  for (int k = 0; k < r.param_count; ++k) r.params[k] = SlotInt(k + 1);
  // A switch given with the value 0 counts as off.
  auto on = [](int option) { return OptionGiven(option) && OptionInt(option) != 0; };
  r.a = on(kCalA);
  r.q = on(kCalQ);
  r.m = on(kCalM);
  r.d = on(kCalD);
  r.w = on(kCalW);
  r.seven = on(kCal7);
  r.b = on(kCalB);
  r.i = on(kCalI);
  // The has_ flags keep an option given as 0 apart from one left out.
  r.has_dpp = OptionGiven(kCalDpp), r.dpp = OptionInt(kCalDpp);
  r.has_ypp = OptionGiven(kCalYpp), r.ypp = OptionInt(kCalYpp);
  r.has_ppy = OptionGiven(kCalPpy), r.ppy = OptionInt(kCalPpy);
  r.has_ppw = OptionGiven(kCalPpw), r.ppw = OptionInt(kCalPpw);
  r.has_ppd = OptionGiven(kCalPpd), r.ppd = OptionInt(kCalPpd);
  r.has_pan = OptionGiven(kCalPan), r.pan = OptionInt(kCalPan);
  if (OptionGiven(kCalRec)) {
    // The early return below concerns only a vector of 9 rows and at most one column; other shapes
    // go on to the scheme builder with their dimensions.
    const auto* vector = static_cast<const ArrayDescriptor*>(OptionPointer(kCalRec));
    int32_t rows = 0;
    int32_t columns = 0;
    r.rec = static_cast<const int32_t*>(ArrayGetData(vector, &rows, &columns));
    r.rec_rows = rows;
    r.rec_cols = columns;
    // A vector without the calendar mark changes nothing, not even the sample.
    if (rows == 9 && columns <= 1 && r.rec && r.rec[0] != kCalendarVectorMagic) return;
  }
  // The scheme is built in a copy that starts from the current calendar, so the calendar in force
  // is replaced in one step once the build has returned.
  CalendarScheme scheme = CurrentCalendar;
  BuildCalendarScheme(r, &scheme);
  CurrentCalendar = scheme;
  // A sample set in the old calendar's dates means something else now.
  SetDefaultLength(DefaultLength);
}

// ---- ALLOCATE ----------------------------------------------------------------
constexpr ParamTemplateWord kAllocateTemplate[] = {
    TemplateWord(kParamValue, kTypeInteger), TemplateWord(kParamValue, kTypeInteger),
    TemplateWord(kParamValue, kTypeInteger), TemplateWord(kParamValue, kTypeInteger), 0};
OptionList g_allocate_options;
enum { kAllReg, kAllCmo };

// Equations 1..n get room for m terms in two shared blocks; their
// coefficients are the columns of %COEFF.
void AllocateEquations(int32_t n, int32_t m) {
  // Equation i, counted from 0, gets the m elements from i * m on in both blocks: with m = 5 the
  // third equation starts at element 10.
  auto* terms = static_cast<EquationTerm*>(MemAllocPerm(n, int64_t(m) * int64_t(sizeof(EquationTerm))));
  auto* coefficients = static_cast<double*>(MemAllocPerm(n, int64_t(m) * int64_t(sizeof(double))));
  std::memset(static_cast<void*>(terms), 0, size_t(n) * size_t(m) * sizeof(EquationTerm));
  // Unused terms are zero but unused coefficients are missing, so an unfilled cell of %COEFF
  // cannot be taken for an estimate of 0.
  for (int64_t k = 0; k < int64_t(n) * m; ++k) coefficients[k] = MissingValue;
  // Has to precede the loop, which asks for every equation number up to n.
  EnsureEquationCount(n);
  for (int32_t i = 0; i < n; ++i) {
    // An equation skipped by the next test leaves its column of %COEFF at the missing value,
    // because its coefficients stay in its own array.
    EquationRecord* eq = EquationByNumber(i + 1);
    // An equation with more terms than the room keeps its own arrays, and its terms.
    if (eq->count > m) continue;
    EquationTerm* own_terms = terms + int64_t(i) * m;
    double* own_coefficients = coefficients + int64_t(i) * m;
    if (eq->count > 0) {
      // The present terms and coefficients must be copied before the record's pointers are
      // replaced below.
      const double* old = EquationCoefficients(eq);
      for (int32_t k = 0; k < eq->count; ++k) {
        own_terms[k] = eq->terms[k];
        own_coefficients[k] = old[k];
      }
    }
    eq->terms = own_terms;
    eq->own = own_coefficients;
    eq->shared = nullptr;
    eq->capacity = m;
    // Records that both arrays lie inside the shared blocks and are not allocations belonging to
    // this equation alone.
    eq->borrowed = 1;
  }
  SetReservedArrayAlias("%COEFF", m, n, coefficients);
}

void AllocateInstruction() {
  int32_t params[4] = {0, 0, 0, 0};
  const int n = std::min<int>(ParameterCount(), 4);
  for (int k = 0; k < n; ++k) params[k] = SlotInt(k + 1);
  // Counts and lengths are settled here, from the arguments and the calendar, before any memory is
  // taken or any series is made.
  const AllocationRequest a = CheckAllocationRequest(n, params, CurrentCalendar);
  double* block = nullptr;
  if (a.count > 0) {
    // One block serves all the series, each taking a.length consecutive values: with a length of
    // 100 the third series starts at value 200. That layout is what lets %X show them as columns.
    block = static_cast<double*>(MemAllocPerm(a.count, int64_t(a.length) * int64_t(sizeof(double))));
    const int32_t first = CreateUnnamedSeries(a.count, kTypeReal);
    for (int32_t k = 0; k < a.count; ++k) {
      SeriesRecord* rec = SeriesByNumber(first + k);
      // The storage must be attached before SeriesClear, which is there to clear these values.
      SeriesSetDataPointer(rec, block + int64_t(k) * a.length, 1, a.length);
      SeriesClear(rec);
    }
    NotifySeriesListChanged();
  }
  // Done even when no series is asked for; %X then has no columns and a null data pointer.
  SetDefaultLength(a.length);
  SetReservedArrayAlias("%X", a.length, a.count, block);
  if (a.equations > 0) AllocateEquations(a.equations, a.max_terms);
  if (OptionGiven(kAllReg)) AllocationRegSetting = OptionInt(kAllReg);
  if (OptionGiven(kAllCmo)) AllocationCmoSetting = OptionInt(kAllCmo);
}

// ---- SCRATCH -----------------------------------------------------------------
constexpr ParamTemplateWord kScratchTemplate[] = {TemplateWord(kParamValue, kTypeInteger),
                                                  TemplateWord(kParamRange, 0),
                                                  TemplateWord(kParamSetVariable, kTypeInteger), 0};
OptionList g_scratch_options;
enum { kScrMat };

void ScratchInstruction() {
  const int32_t count = SlotInt(1);
  // A count of 0 passes: nothing is allocated, but the variable in slot 4 is still set and a MAT
  // array is still dimensioned, with no columns.
  if (count < 0) RaiseError(1502, "number", count, ">=0");
  EntryRange range;
  RangeInitUnset(&range);
  // An omitted bound stays unset, so that ApplyDefaultRange can tell it from a given one and fill
  // it in.
  range.first = EntryParamOrUnset(SlotInt(2), Given(2));
  range.last = EntryParamOrUnset(SlotInt(3), Given(3));
  ApplyDefaultRange(&range);
  if (range.last < range.first) RaiseError(511, range.first, range.last);
  // Widened before the subtraction so that it cannot overflow 32 bits. Entries 5 to 24 give a
  // length of 20.
  const int64_t length = int64_t(range.last) - range.first + 1;
  // Read before the new series are created, since the result stored in slot 4 is based on the
  // count as it was.
  const int32_t next = SeriesCount();
  double* block = nullptr;
  if (count > 0) {
    block = static_cast<double*>(MemAllocPerm(count, length * int64_t(sizeof(double))));
    const int32_t first = CreateUnnamedSeries(count, kTypeReal);
    for (int32_t k = 0; k < count; ++k) {
      SeriesRecord* rec = SeriesByNumber(first + k);
      // The first value of each series is entry range.first, not entry 1 as in ALLOCATE: with
      // entries 5 to 24, the second series begins at block + 20 and that value is its entry 5.
      SeriesSetDataPointer(rec, block + int64_t(k) * length, range.first, range.last);
      SeriesClear(rec);
    }
    NotifySeriesListChanged();
  }
  if (Given(4) && Slot(4).value.p) *static_cast<int32_t*>(Slot(4).value.p) = next - 1;
  // The array is handed the same block as the series, with a row for each entry and a column for
  // each series.
  if (OptionGiven(kScrMat) && OptionPointer(kScrMat))
    DimensionArray(static_cast<ArrayDescriptor*>(OptionPointer(kScrMat)), static_cast<int32_t>(length), count, block);
}

// ---- FREQUENCY ---------------------------------------------------------------
constexpr ParamTemplateWord kFrequencyTemplate[] = {TemplateWord(kParamValue, kTypeInteger),
                                                    TemplateWord(kParamValue, kTypeInteger), 0};

void FrequencyInstruction() {
  const int32_t count = SlotInt(1);
  const int32_t length = SlotInt(2);
  // Checked before anything is taken or released, so a refused request leaves the existing complex
  // series as they are.
  CheckFrequencyAllocation(count, length);
  // Take the new block first: when the pool refuses it the old series stay.
  Complex* block = nullptr;
  if (count > 0) {
    block = static_cast<Complex*>(MemAllocPerm(count, int64_t(length) * int64_t(sizeof(Complex))));
    std::memset(static_cast<void*>(block), 0, size_t(count) * size_t(length) * sizeof(Complex));
  }
  // Must come before the new block is recorded and its series are created: it clears the block
  // pointer and empties the complex series table. For a moment both blocks exist, so the pool
  // needs room for old and new together.
  ReleaseFrequencyBlock();
  g_frequency_block = block;
  g_frequency_values = int64_t(count) * length;
  // With a count of 0 the old series are gone, no new ones are made, and %Z is left with no
  // columns.
  if (count > 0) {
    const int32_t first = CreateUnnamedSeries(count, kTypeComplex);
    for (int32_t k = 0; k < count; ++k)
      SeriesSetDataPointer(ComplexSeriesByNumber(first + k), block + int64_t(k) * length, 1, length);
  }
  NotifySeriesListChanged();
  SetReservedArrayAlias("%Z", length, count, block);
  DefaultComplexLength = length;
}

// ---- SMPL --------------------------------------------------------------------
constexpr ParamTemplateWord kSmplTemplate[] = {TemplateWord(kParamRange, 0), 0};
OptionList g_smpl_options;
enum { kSmpSer, kSmpReg };

void SmplInstruction() {
  const bool reg = OptionGiven(kSmpReg) && OptionInt(kSmpReg) != 0;
  // Clearing comes first, so an instruction with no bounds and neither option in force simply
  // removes the sample.
  ClearSmplRange();
  const bool ser = OptionGiven(kSmpSer) && OptionPointer(kSmpSer);
  if (!Given(1) && !Given(2) && !ser && !reg) return;
  EntryRange range;
  RangeInitUnset(&range);
  range.first = EntryParamOrUnset(SlotInt(1), Given(1));
  range.last = EntryParamOrUnset(SlotInt(2), Given(2));
  // REG is tested first, so SER is ignored when both are in force. The range is trimmed to the
  // regressors before entries inside it are masked for missing values.
  if (reg) {
    const std::vector<SeriesLagPair> pairs = CardRegressorPairs();
    const int32_t count = static_cast<int32_t>(pairs.size());
    TrimRangeToRegressors(&range, pairs.data(), count);
    MaskMissingForRegressors(&range, pairs.data(), count);
  } else if (ser) {
    // The bounds must be filled in before the mask is built, since the expression is worked out
    // over that range.
    ApplyDefaultRange(&range);
    BuildMaskFromExpression(&range, static_cast<const int64_t*>(OptionPointer(kSmpSer)));
  }
  // With neither option the bounds go on as given, an omitted one still unset.
  SetSmplRange(&range);
}

// ---- INQUIRE -----------------------------------------------------------------
constexpr ParamTemplateWord kInquireTemplate[] = {TemplateWord(kParamItems, 2),
                                                  TemplateWord(kParamSetVariable, kTypeInteger),
                                                  TemplateWord(kParamValue, kTypeEntryValue), 0};
OptionList g_inquire_options;
// Positions in g_inquire_options; the order must match BuildEnvironmentOptions.
enum { kInqSer, kInqMat, kInqSmp, kInqSea, kInqReg, kInqLas, kInqDse, kInqVal, kInqEqu };

// The first source found, in the order of the tests below, supplies the range, and the others are
// ignored. The range is then limited, stored through slots 1 and 3 and, for sources that set
// can_mask, written to the VAL series as ones and zeros.
void InquireInstruction() {
  auto on = [](int option) { return OptionGiven(option) && OptionInt(option) != 0; };
  EntryRange range;
  RangeInitUnset(&range);
  bool can_mask = false;
  if (OptionGiven(kInqSer)) {
    auto* series = static_cast<SeriesRecord*>(OptionPointer(kInqSer));
    if (!series) RaiseError(506);
    SeriesValidRange(series, &range);
    if (RangeIsInvalid(&range)) RaiseError(510);
    can_mask = true;
    // The mask matters only to the VAL series, so it is built only when that is asked for.
    if (OptionGiven(kInqVal)) MaskOutMissingEntries(&range, series, 0);
  } else if (OptionGiven(kInqMat)) {
    const auto* array = static_cast<const ArrayDescriptor*>(OptionPointer(kInqMat));
    // The two results are dimensions here, not entries: a 3 by 4 array gives 3 and 4, one without
    // data 0 and 0. That is why can_mask stays false.
    range.first = array && array->data ? array->rows : 0;
    range.last = array && array->data ? array->columns : 0;
  } else if (on(kInqSmp)) {
    if (IsSmplSet()) {
      const int32_t* intervals = GetSmplRange(&range);
      if (intervals) ApplyIntervalsToMask(&range, intervals);
      can_mask = true;
    } else {
      range.first = range.last = kRangeUnset;
    }
  } else if (on(kInqSea)) {
    // The seasonal span: periods per year, or days per week for business days.
    const int kind = CurrentCalendar.kind;
    // Only the first result is set; the second stays unset. A calendar of 12 periods per year
    // gives 12, and kinds other than these two give 1.
    range.first = (kind == kFreqPerYear || kind == kFreqDaysPerWeek) ? CurrentCalendar.param : 1;
  } else if (on(kInqLas)) {
    const LastRegressionView last = ReadLastRegression();
    // A kind of 0 means that no regression is stored, and both results are then 0.
    range.first = last.kind != 0 ? last.first : 0;
    range.last = last.kind != 0 ? last.last : 0;
    if (last.kind != 0) {
      if (last.sampleList && range.first <= range.last) ApplyIntervalsToMask(&range, last.sampleList);
      can_mask = true;
    }
  } else if (on(kInqReg) || OptionGiven(kInqEqu)) {
    std::vector<SeriesLagPair> pairs;
    // EQU takes precedence over REG, and the supplementary card is then not read.
    if (OptionGiven(kInqEqu)) {
      auto* eq = static_cast<EquationRecord*>(OptionPointer(kInqEqu));
      if (!eq) RaiseError(615);
      EquationCheckDefined(eq, false);
      for (int32_t k = 0; k < eq->count; ++k)
        pairs.push_back({SeriesGetNumber(eq->terms[k].series), eq->terms[k].lag});
    } else {
      pairs = CardRegressorPairs();
    }
    const int32_t count = static_cast<int32_t>(pairs.size());
    TrimRangeToRegressors(&range, pairs.data(), count);
    if (OptionGiven(kInqVal)) MaskMissingForRegressors(&range, pairs.data(), count);
    can_mask = true;
  } else if (OptionGiven(kInqDse)) {
    const char* name = OptionPointer(kInqDse) ? static_cast<const char*>(OptionPointer(kInqDse)) : "";
    if (g_data_file_series_range == nullptr) RaiseError(9001, "INQUIRE(DSERIES)");
    g_data_file_series_range(name, &range.first, &range.last);
  }
  int32_t start = range.first;
  int32_t end = range.last;
  // The limits act on copies, because range must keep the bounds that belong to its mask for the
  // VAL loop.
  ApplyInquireLimits(&start, &end, Given(2), SlotInt(2), Given(4), SlotInt(4));
  if (Given(1) && Slot(1).value.p) *static_cast<int32_t*>(Slot(1).value.p) = start;
  if (Given(3) && Slot(3).value.p) *static_cast<int32_t*>(Slot(3).value.p) = end;

  auto* target = OptionGiven(kInqVal) ? static_cast<SeriesRecord*>(OptionPointer(kInqVal)) : nullptr;
  if (target && can_mask && start != kRangeUnset && end != kRangeUnset && start <= end && start >= 1) {
    EntryRange out;
    RangeInitUnset(&out);
    out.first = start;
    out.last = end;
    // Both bounds are definite by now, so no default is left to be filled in.
    out.defaultsPending = false;
    SeriesSpan span = SeriesPrepareOverwrite(target, &out);
    // A 64-bit counter can step past an end at the top of the 32-bit range without wrapping.
    for (int64_t t = start; t <= end; ++t) {
      // No mask byte means that the entry is kept. For a range of 3 to 8 with entry 5 masked out,
      // and start and end also 3 and 8, the series receives 1, 1, 0, 1, 1, 1.
      const uint8_t* keep = range.mask.At(t);
      const bool inside = t >= range.first && t <= range.last;
      const double value = inside && (keep == nullptr || *keep != 0) ? 1.0 : 0.0;
      // Entries for which the target has no address are passed over.
      if (void* at = span.At(t)) std::memcpy(at, &value, sizeof value);
    }
  }
}

// ---- LABELS, CLEAR, EQV, CEQ -------------------------------------------------
constexpr ParamTemplateWord kRealListTemplate[] = {TemplateWord(kParamList, 0),
                                                   TemplateWord(kParamValue, kSeriesReal), 0};
constexpr ParamTemplateWord kComplexListTemplate[] = {TemplateWord(kParamList, 0),
                                                      TemplateWord(kParamValue, kSeriesComplex), 0};

// The real and complex forms share their handlers; the current instruction code selects the kind
// of series looked up and, for EQV and CEQ, the type of the variables defined.
bool ComplexCode() { return CurrentInstructionCode == ins::CLA || CurrentInstructionCode == ins::CEQ; }

// The listed series, ranges a TO b expanded; an omitted or unknown one is error 506.
std::vector<SeriesRecord*> ListedSeries() {
  const int32_t count = ParameterCount();
  std::vector<int64_t> items;
  for (int k = 1; k <= count; ++k) {
    if (!Given(k) || !Slot(k).value.p) RaiseError(506);
    // The pointers travel as 64-bit items. Since a range expands into several series, callers must
    // count the returned vector, not the parameters.
    items.push_back(static_cast<int64_t>(reinterpret_cast<intptr_t>(Slot(k).value.p)));
  }
  std::vector<SeriesRecord*> series = ParseSeriesList(items.data(), count, ComplexCode());
  for (SeriesRecord* rec : series)
    if (!rec) RaiseError(506);
  return series;
}

// The labels on the supplementary card, one per series.
void LabelInstruction() {
  if (ParameterCount() == 0) return;
  const std::vector<SeriesRecord*> series = ListedSeries();
  const auto count = static_cast<int32_t>(series.size());
  int32_t n = 0;
  // Labels arrive as packed 16-byte fields without a terminator, so the third one starts at byte
  // 32; the 17th byte of the local buffer supplies the terminating zero.
  const auto* labels = static_cast<const char*>(ReadSupplementaryList(kTypeLabel, count, &n, false));
  for (int32_t k = 0; k < count; ++k) {
    char text[17];
    std::memcpy(text, labels + 16 * int64_t(k), 16);
    text[16] = 0;
    // Strips the padding from the end only, so inner blanks survive. A label of nothing but blanks
    // becomes an empty name.
    for (int j = 15; j >= 0 && (text[j] == ' ' || text[j] == 0); --j) text[j] = 0;
    SeriesSetName(series[static_cast<size_t>(k)], text);
  }
}

// The names on the lines after the instruction become variables of the series.
void EquivalenceInstruction() {
  // The names are read from the input lines while the instruction runs, so it is refused inside
  // running compiled code.
  if (RunningCompiledCode()) RaiseError(1022, "EQV/CEQV");
  if (ParameterCount() == 0) return;
  const std::vector<SeriesRecord*> listed = ListedSeries();
  // The constant series holds no entries a name could assign to.
  for (SeriesRecord* rec : listed)
    if (rec == ConstantSeries()) RaiseError(504, 0);
  const auto count = static_cast<int>(listed.size());
  NextLinesScope lines;
  std::vector<std::string> names;
  while (static_cast<int>(names.size()) < count) {
    const int ch = InputSkipBlanks();
    // Input that ends before there is a name for every series leaves everything as it was, because
    // series and symbols are touched only after this loop.
    if (ch == kEndOfInput) return;
    if (ch == '\n' || ch == ';' || ch == ',') {
      InputGetChar();
      continue;
    }
    char name[17] = {};
    // Upper case is forced for the name alone, and the old setting is back before a bad name can
    // raise the syntax error.
    const bool old = InputSetUpcase(true);
    const bool read = ReadSymbolName(name);
    InputSetUpcase(old);
    if (!read || !IsNameCharacter(static_cast<unsigned char>(name[0]), false) ||
        std::isdigit(static_cast<unsigned char>(name[0])))
      RaiseSyntaxError(103);
    std::string text(name);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    names.push_back(text);
  }
  const TypeCode type = ComplexCode() ? kSeriesComplex : kSeriesReal;
  // Every name is checked before any is defined, so a clash labels nothing.
  std::vector<SeriesRecord*> series;
  for (int k = 0; k < count; ++k) {
    SeriesRecord* rec = listed[static_cast<size_t>(k)];
    // A name already in use is accepted only if it is a variable of the same type holding this
    // very series, so repeating an instruction succeeds.
    SymbolEntry existing{};
    if (SymLookup(names[k].c_str(), &existing, kLookupGlobal) &&
        (!SymIsVariableKind(existing.kind) || existing.type != type || existing.data != rec))
      RaiseSymbolTypeClash(existing.kind, existing.type, names[k].c_str());
    series.push_back(rec);
  }
  for (int k = 0; k < count; ++k) {
    // A name found here already is not defined again; only the series' own name is set.
    SymbolEntry existing{};
    if (!SymLookup(names[k].c_str(), &existing, kLookupGlobal))
      SymDefine(names[k].c_str(), kSymVariable, type, series[k], kDefineFromProgram);
    SeriesSetName(series[k], names[k].c_str());
  }
}

}  // namespace

void SetDataFileSeriesRange(DataFileSeriesRange range) { g_data_file_series_range = range; }

// The order is fixed: detach the series, detach the arrays, free the block, then empty the table.
// When no block is held, the series table is still reset.
void ReleaseFrequencyBlock() {
  // Old complex series (and variables naming them) must not keep showing the freed block.
  const int32_t old_count = ComplexSeriesCount();
  for (int32_t k = 1; k <= old_count; ++k) {
    // Only series that do not own their storage are cut loose here.
    SeriesRecord* rec = ComplexSeriesByNumber(k);
    if (rec && rec->ownsStorage == 0) SeriesSetDataPointer(rec, nullptr, 0, 0);
  }
  if (g_frequency_block) {
    // Nor may an array overlaid on it (or %Z itself).
    DetachArraysShowing(g_frequency_block, g_frequency_block + g_frequency_values);
    MemFreePerm(g_frequency_block);
  }
  g_frequency_block = nullptr;
  g_frequency_values = 0;
  // Comes last because the loop above finds the old series through this table.
  ComplexSeriesTableInit();
}

// Fills all five option lists at once, whichever instruction it is called for. Each list is
// assigned afresh, so running it again gives the same result. Element positions must agree with
// the enumerators beside each handler.
static void BuildEnvironmentOptions() {
  const int32_t integer = TemplateWord(kParamValue, kTypeInteger);
  g_calendar_options = {OptSwitch("A"), OptSwitch("Q"), OptSwitch("M"), OptSwitch("D"), OptSwitch("W"),
                        OptSwitch("7"), OptSwitch("B"), OptSwitch("I"), OptTyped("DPP", integer),
                        OptTyped("YPP", integer), OptTyped("PPY", integer), OptTyped("PPW", integer),
                        OptTyped("PPD", integer), OptTyped("PAN", integer),
                        OptTyped("REC", TemplateWord(kParamValue, kIntegerVector))};
  g_allocate_options = {OptTyped("REG", integer), OptTyped("CMO", integer)};
  g_scratch_options = {OptTyped("MAT", TemplateWord(kParamSetVariable, kRealRect))};
  // SER is declared per entry, so SmplInstruction receives an expression to work out over the
  // range, not a single value.
  g_smpl_options = {OptTyped("SER", TemplateWord(kParamPerEntry, kTypeReal)), OptSwitch("REG")};
  g_inquire_options = {OptTyped("SER", TemplateWord(kParamValue, kSeriesReal)),
                       OptTyped("MAT", TemplateWord(kParamValue, kAnyArray)),
                       OptSwitch("SMP"),
                       OptSwitch("SEA"),
                       OptSwitch("REG"),
                       OptSwitch("LAS"),
                       OptTyped("DSE", TemplateWord(kParamWord, kTypeString)),
                       OptTyped("VAL", TemplateWord(kParamSetVariable, kSeriesReal)),
                       OptTyped("EQU", TemplateWord(kParamValue, kTypeEquation))};
}

void RegisterEnvironmentInstructions() {
  // A second call does nothing, so the reset hook is not added twice.
  static bool done = false;
  if (done) return;
  done = true;
  RegisterInstruction(ins::CAL, kCalendarTemplate, &g_calendar_options, CalendarInstruction, BuildEnvironmentOptions);
  RegisterInstruction(ins::ALL, kAllocateTemplate, &g_allocate_options, AllocateInstruction, BuildEnvironmentOptions);
  RegisterInstruction(ins::SCR, kScratchTemplate, &g_scratch_options, ScratchInstruction, BuildEnvironmentOptions);
  RegisterInstruction(ins::FRE, kFrequencyTemplate, nullptr, FrequencyInstruction);
  RegisterInstruction(ins::SMP, kSmplTemplate, &g_smpl_options, SmplInstruction, BuildEnvironmentOptions);
  RegisterInstruction(ins::INQ, kInquireTemplate, &g_inquire_options, InquireInstruction, BuildEnvironmentOptions);
  RegisterInstruction(ins::LAB, kRealListTemplate, nullptr, LabelInstruction);
  RegisterInstruction(ins::CLA, kComplexListTemplate, nullptr, LabelInstruction);
  RegisterInstruction(ins::EQV, kRealListTemplate, nullptr, EquivalenceInstruction);
  RegisterInstruction(ins::CEQ, kComplexListTemplate, nullptr, EquivalenceInstruction);
  AddInterpreterResetHook(ResetEnvironment);
}
