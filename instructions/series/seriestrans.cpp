// Series transformations of instruction group 7: constant and seasonal
// dummy series, entry-wise transformations and arithmetic, sampling, sorting
// and clearing; the group's dispatcher.
#include "instructions/series/seriestrans.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/calendar/calendar.h"
#include "core/base/errors.h"
#include "core/program/instable.h"
#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/program/options.h"
#include "core/program/params.h"
#include "core/program/progcodes.h"
#include "core/workspace/ranges.h"
#include "core/workspace/reserved.h"
#include "core/workspace/series.h"
#include "core/base/typecodes.h"
#include "instructions/series/seriesstats.h"
#include "instructions/series/seriessupport.h"
#include "numerics/regression/rows.h"
#include "numerics/stats/sort.h"

using namespace seriesinstr;

namespace {

// The remainder in C++ takes the sign of a, so -1 % 12 is -1 and becomes 11 here. The modulus m
// must be positive.
int64_t PositiveMod(int64_t a, int64_t m) {
  const int64_t r = a % m;
  return r < 0 ? r + m : r;
}

// The series of slot n; error 403 naming the instruction when omitted.
SeriesRecord* RequiredSeries(int n, const char* word) {
  SeriesRecord* s = SlotSeries(n);
  if (!s) RaiseError(403, word, "series");
  return s;
}

// Ranges of created series: the defaults; a default end before a given start is 511.
EntryRange CreatedSeriesRange(int slot, const SeriesRecord* series) {
  EntryRange range = SlotRange(slot, series, "Writing");
  ApplyDefaultRange(&range);
  // SlotRange compares the ends only when both were given, so they are compared again once the
  // defaults are filled in.
  if (range.last < range.first) RaiseError(511, range.first, range.last);
  return range;
}

// Ranges of instructions that read series: trimmed to each, the mask from
// the expression (the SMPL without one), at least one entry.
EntryRange InputRange(int slot, std::initializer_list<SeriesRecord*> series, int64_t* mask_code) {
  // The first series of the list supplies the name for error 505, so the list must not be empty.
  EntryRange range = SlotRange(slot, *series.begin());
  // Trimming to one series after another leaves the entries they have in common. It comes before
  // the mask, so that the mask is built for the final ends.
  for (SeriesRecord* s : series) TrimRangeToSeries(&range, s, 0);
  BuildMaskFromExpression(&range, mask_code);
  RangeRequireEntries(&range);
  return range;
}

// Output shift: the new start less the working start, when a new start is given.
int32_t OutputShift(int slot, const EntryRange& range) {
  // The shift counts from the start after trimming. If 1..100 was trimmed to 13..100 and the new
  // start is 1, the shift is -12 and entry 13 lands on entry 1.
  return SlotGiven(slot) ? static_cast<int32_t>(int64_t(SlotInteger(slot, 0)) - range.first) : 0;
}

// ---- UNITS, ZEROS ----------------------------------------------------------------
void RunUnitsOrZeros(bool units) {
  const char* word = units ? "UNITS" : "ZEROS";
  SeriesRecord* series = RequiredSeries(1, word);
  EntryRange range = CreatedSeriesRange(2, series);
  const SeriesSpan span = SeriesPrepareWrite(series, &range);
  if (!span.base) {
    ReportWarning(403, word, "series");
    return;
  }
  // The mask only decides which entries are assigned below; the series has already been prepared
  // over the whole range.
  BuildMaskFromSeries(&range, nullptr);
  const EntryValues out = span.As<double>();
  for (int64_t t = range.first; t <= range.last; ++t)
    if (RangeUsesEntry(&range, t)) out[t] = units ? 1.0 : 0.0;
}

// ---- SEASONAL --------------------------------------------------------------------
OptionList g_seasonal_options;
// Options are read by position, so this order must match that of g_seasonal_options in
// BuildSeriesOptions. The same holds for the other option enums below.
enum { kSeaCen, kSeaSpa, kSeaPer };

// Works out a span (entries from one dummy to the next) and a phase (the first entry that gets
// one), then marks the entries whose distance from the phase is a multiple of the span. With span
// 12 and phase 3 these are entries 3, 15, 27 and so on.
void RunSeasonalDummy() {
  SeriesRecord* series = RequiredSeries(1, "SEASONAL");
  EntryRange range = CreatedSeriesRange(2, series);
  const CalendarScheme& calendar = CurrentCalendar;
  const bool per_year = calendar.kind == kFreqPerYear;
  int64_t span = 0;
  if (SlotGiven(4) || OptionGiven(kSeaSpa)) {
    // The SPA option comes before slot 4, which is used when SPA is absent or zero. If the result
    // is still not positive, error 1501 is raised.
    span = IntegerOption(kSeaSpa, 0);
    if (span == 0) span = SlotInteger(4, 0);
    if (span <= 0) RaiseError(1501, "seasonal", static_cast<int32_t>(span), 2, 32767);
  } else {
    // Without a given span the calendar supplies it. A calendar of another kind than per-year only
    // draws a warning, and a param that is not positive counts as 1.
    if (!per_year) ReportWarning(1209);
    span = calendar.param > 0 ? calendar.param : 1;
  }
  const int64_t panel = calendar.structure == kCalendarPanel && calendar.per > 0 ? calendar.per : 0;
  // Starting from e = span puts the phase at span itself when neither PER nor slot 5 is given, so
  // a span of 12 marks entries 12, 24 and so on.
  int64_t e = span;
  if (OptionGiven(kSeaPer)) {
    e = OptionInt(kSeaPer);
    // On a per-year calendar PER is a period of the year and is turned into an entry number. If
    // entry 1 is period 4 and the span is 12, PER = 3 gives e = 0, which the steps below turn into
    // phase 12, the first entry in period 3.
    if (per_year) e = e + 1 - calendar.start_period;
  } else if (SlotGiven(5)) {
    e = SlotInteger(5, 0);
  }
  // The remainders work on zero-based positions, so 1 is taken off here and added back in the
  // phase.
  e -= 1;
  if (panel > 0) e = PositiveMod(e, panel);
  const int64_t phase = PositiveMod(e, span) + 1;
  // The series alone: the dummies run on to complete the last year.
  if (panel == 0 && ParameterCount() <= 1)
    range.last = static_cast<int32_t>(std::min<int64_t>(int64_t(range.last) + span - 1, INT32_MAX));
  const SeriesSpan storage = SeriesPrepareWrite(series, &range);
  if (!storage.base) {
    ReportWarning(403, "SEASONAL", "series");
    return;
  }
  BuildMaskFromSeries(&range, nullptr);
  // Taking 1/span off each value makes a full span sum to zero: with span 4 the values are one
  // 0.75 and three of -0.25.
  const double centre = Switch(kSeaCen) ? 1.0 / static_cast<double>(span) : 0.0;
  const EntryValues out = storage.As<double>();
  for (int64_t t = range.first; t <= range.last; ++t) {
    if (!RangeUsesEntry(&range, t)) continue;
    // In a panel the pattern starts again for each block of entries: with 20 per block, entry 23
    // has position 3.
    const int64_t q = panel > 0 ? PositiveMod(t - 1, panel) + 1 : t;
    out[t] = PositiveMod(q - phase, span) == 0 ? 1.0 - centre : 0.0 - centre;
  }
}

// ---- ACCUMULATE, LOG, EXP, SQRT, MOVE --------------------------------------------
OptionList g_accumulate_options;
enum { kAccSta };
// The order must match kWords and the instruction codes from ins::ACC on, because the dispatcher
// passes the code's distance from ins::ACC as kind.
enum TransformKind { kAccumulate, kLog, kExp, kSqrt, kMove };

// Copies the input, computes into a separate y and stores only at the end. The output can
// therefore be the input series itself, which is the default, even with a shift that makes the two
// ranges overlap.
void RunSeriesTransform(int kind) {
  static const char* const kWords[] = {"ACCUMULATE", "LOG", "EXP", "SQRT", "MOVE"};
  SeriesRecord* in = RequiredSeries(1, kWords[kind]);
  const EntryRange range = InputRange(2, {in}, nullptr);
  SeriesRecord* out = SlotSeries(4) ? SlotSeries(4) : in;
  // The shift needs the trimmed range, so it is taken after InputRange.
  const int32_t shift = OutputShift(5, range);
  const EntryValues x = CopySeriesValues(in, range.first, range.last);
  const EntryValues y = AllocEntryValues(range.first, range.last);
  double sum = 0.0;
  for (int64_t t = range.first; t <= range.last; ++t) {
    if (!RangeUsesEntry(&range, t)) continue;
    const double v = x[t];
    const bool valid = IsValidValue(v);
    double r = MissingValue;
    switch (kind) {
      case kAccumulate:
        // A missing value gives a missing result for its own entry but does not break the running
        // sum: 2, missing, 3 gives 2, missing, 5.
        if (valid) r = sum += v;
        break;
      case kLog: r = valid && v > 0.0 ? std::log(v) : MissingValue; break;
      case kExp: r = valid ? std::exp(v) : MissingValue; break;
      case kSqrt: r = valid && v >= 0.0 ? std::sqrt(v) : MissingValue; break;
      default: r = v; break;
    }
    // Overflow (EXP of a large value) gives the missing value, as the math-error rule asks.
    y[t] = IsValidValue(r) ? r : MissingValue;
  }
  // The kind is tested first because only ACCUMULATE is registered with these options. Dividing by
  // the final total makes the last valid value 1: inputs 1, 3, 4 accumulate to 1, 4, 8 and become
  // 0.125, 0.5, 1. A total of zero leaves the sums as they are.
  if (kind == kAccumulate && OptionGiven(kAccSta) && Switch(kAccSta) && sum != 0.0)
    for (int64_t t = range.first; t <= range.last; ++t)
      if (RangeUsesEntry(&range, t) && IsValidValue(x[t])) y[t] /= sum;
  // Masked entries of y were skipped above. The store tests the same range, so it does not read
  // them.
  StoreSeriesValues(out, range, shift, y);
}

// ---- SAMPLE ----------------------------------------------------------------------
OptionList g_sample_options;
enum { kSamInt, kSamSmp };

// Takes every step-th entry of the range and packs the ones the mask admits next to each other
// from start on. The step counts entries, not admitted entries, so a masked entry still uses up
// its turn.
void RunSampleSeries() {
  SeriesRecord* in = RequiredSeries(1, "SAMPLE");
  const EntryRange range = InputRange(2, {in}, CodeOption(kSamSmp));
  // Any interval below 2, zero and negative ones included, means every entry.
  const int32_t step = OptionInt(kSamInt) < 2 ? 1 : OptionInt(kSamInt);
  SeriesRecord* out = SlotSeries(4) ? SlotSeries(4) : in;
  const int64_t start = SlotGiven(5) ? SlotInteger(5, 0) : range.first;
  // This is the last output entry if nothing is masked. Range 3..20 with step 4 reads entries 3,
  // 7, 11, 15 and 19, and 17 / 4 = 4 gives start + 4, room for five values.
  const int64_t end = (int64_t(range.last) - range.first) / step + start;
  // The input is copied before the output is prepared, since both may be the same series and a
  // later start would overwrite entries not yet read.
  const EntryValues x = CopySeriesValues(in, range.first, range.last);
  const EntryValues y = PrepareSeriesWrite(out, start, end).As<double>();
  int64_t next = start;
  for (int64_t t = range.first; t <= range.last; t += step)
    if (RangeUsesEntry(&range, t)) y[next++] = x[t];
  const int32_t copied = static_cast<int32_t>(next - start);
  // Entries that the mask took out leave no gap: the output ends early and
  // the rest of its nominal range holds no sample.
  for (; next <= end; ++next) y[next] = MissingValue;
  // %NOBS counts the values copied, without the missing values that fill up the end.
  SetReservedValue("%NOBS", copied);
}

// ---- ORDER -----------------------------------------------------------------------
OptionList g_order_options;
enum { kOrdDec, kOrdRan, kOrdAll, kOrdSmp, kOrdInd };

// Sorts pointers into a held copy of the values, then uses their order in one of two ways. With
// RAN or IND it writes ranks or entry numbers and moves no data. Otherwise it puts the sorted
// series and the other listed series into that order, so that values from one entry stay together.
void RunOrderSeries() {
  SeriesRecord* sorted_series = RequiredSeries(1, "ORDER");
  const EntryRange range = InputRange(2, {sorted_series}, CodeOption(kOrdSmp));
  const int32_t first = range.first;
  const int32_t N = range.last - range.first + 1;
  // Values (and admission bytes under a mask) at positions 0..N-1, so that
  // the index never points outside storage.
  const EntryValues held = CopySeriesValues(sorted_series, range.first, range.last);
  const double* values = held.base;
  // A null admit stands for a range without a mask.
  uint8_t* admit = nullptr;
  if (range.mask) {
    admit = static_cast<uint8_t*>(MemAllocTemp(N, 1));
    for (int32_t p = 0; p < N; ++p) admit[p] = RangeUsesEntry(&range, int64_t(first) + p) ? 1 : 0;
  }
  auto** index = static_cast<const double**>(MemAllocTemp(N, sizeof(const double*)));
  int32_t admitted = 0, valid = 0;
  // The reordering at the end reads index 0..N-1, not just the admitted part, so it relies on this
  // call leaving a pointer into values at each of the N positions.
  BuildSortedValidIndex(values, 0, N - 1, admit, !Switch(kOrdDec), index, &admitted, &valid);
  SetReservedValue("%NOBS", admitted);
  // The distance of a pointer from the start of the copy gives the entry: with first = 5, a
  // pointer to values + 3 is entry 8.
  auto entry_of = [&](int32_t i) { return first + static_cast<int32_t>(index[i] - values); };

  SeriesRecord* ranks = SeriesOption(kOrdRan);
  SeriesRecord* entries = SeriesOption(kOrdInd);
  if (ranks || entries) {
    if (ranks) {
      // Every entry of the range is written (the index reads the held copy,
      // so the ranks may go to the sorted series itself).
      const EntryValues r = PrepareSeriesWrite(ranks, range.first, range.last).As<double>();
      RanksFromSortedIndex(index, r.base, values, N, valid);
    }
    if (entries) {
      const EntryVector<int32_t> out = PrepareSeriesWrite(entries, first, int64_t(first) + admitted - 1).As<int32_t>();
      // Position i receives the entry that sorts to place i. Values 30, 10, 20 at entries 5..7 in
      // ascending order give 6, 7, 5.
      for (int32_t i = 0; i < admitted; ++i) out[int64_t(first) + i] = entry_of(i);
    }
    // RAN or IND alone ends the instruction here, so the sorted series keeps its order unless it
    // was itself named as the target.
    return;
  }
  // The sorted series goes first, so it is reordered even if neither ALL nor the list names it.
  std::vector<SeriesRecord*> list{sorted_series};
  if (Switch(kOrdAll)) {
    int32_t count = 0;
    SeriesRecord** all = AllRealSeriesList(&count);
    list.insert(list.end(), all, all + count);
  } else {
    const std::vector<SeriesRecord*> listed = ListedSeries(4);
    list.insert(list.end(), listed.begin(), listed.end());
  }
  for (size_t k = 0; k < list.size(); ++k) {
    SeriesRecord* s = list[k];
    // ALL or the list may name the sorted series again; it was already written at k = 0.
    if (k > 0 && s == sorted_series) continue;
    // The sorted series' values are held already.
    const EntryValues copy = s == sorted_series ? held : CopySeriesValues(s, range.first, range.last);
    // The copy has to exist before this write, because the loop below reads entries in sorted
    // order and would otherwise meet values already replaced.
    const EntryValues out = PrepareSeriesWrite(s, range.first, range.last).As<double>();
    for (int32_t i = 0; i < N; ++i) out[int64_t(first) + i] = copy[entry_of(i)];
  }
}

// ---- ADD, SUBTRACT, MULTIPLY, DIVIDE ----------------------------------------------
void RunSeriesArithmetic(int kind) {
  // The words follow the order of the codes from ins::ADD on, as do the cases of the switch below.
  static const char* const kWords[] = {"ADD", "SUBTRACT", "MULTIPLY", "DIVIDE"};
  SeriesRecord* a = RequiredSeries(1, kWords[kind]);
  SeriesRecord* b = RequiredSeries(2, kWords[kind]);
  // Trimming to both operands confines the work to the entries they share.
  const EntryRange range = InputRange(3, {a, b}, nullptr);
  SeriesRecord* out = SlotSeries(5) ? SlotSeries(5) : a;
  const int32_t shift = OutputShift(6, range);
  const EntryValues x = CopySeriesValues(a, range.first, range.last);
  const EntryValues z = CopySeriesValues(b, range.first, range.last);
  const EntryValues y = AllocEntryValues(range.first, range.last);
  // Results are computed for masked entries too; StoreSeriesValues is what leaves them out.
  for (int64_t t = range.first; t <= range.last; ++t) {
    const double u = x[t], v = z[t];
    double r = MissingValue;
    if (IsValidValue(u) && IsValidValue(v)) {
      switch (kind) {
        case 0: r = u + v; break;
        case 1: r = u - v; break;
        case 2: r = u * v; break;
        // A zero divisor gives the missing value for that entry and raises no error.
        default: r = v != 0.0 ? u / v : MissingValue; break;
      }
    }
    // The result is tested again because valid operands can still overflow, for instance in a
    // product of two very large values.
    y[t] = IsValidValue(r) ? r : MissingValue;
  }
  StoreSeriesValues(out, range, shift, y);
}

// ---- CLEAR -----------------------------------------------------------------------
OptionList g_clear_options;
enum { kCleAll };

// Makes sure each series has storage before clearing it, so a listed series that holds no data yet
// is created over the default range.
void RunClearSeries() {
  std::vector<SeriesRecord*> list;
  if (Switch(kCleAll)) {
    int32_t count = 0;
    SeriesRecord** all = AllRealSeriesList(&count);
    list.assign(all, all + count);
  } else {
    list = ListedSeries(1);
  }
  for (SeriesRecord* s : list) {
    EntryRange range;
    RangeInitUnset(&range);
    if (SeriesHasStorage(s)) {
      SeriesGetAllocatedRange(s, &range.first, &range.last);
      // Both ends come from the existing storage, so no defaults are to be applied to them.
      range.defaultsPending = false;
    } else {
      ApplyDefaultRange(&range);
    }
    SeriesPrepareWrite(s, &range);
    SeriesClear(s);
  }
}

// ---- Templates and registration ----------------------------------------------------
constexpr ParamTemplateWord kSeries = TemplateWord(kParamSeries, kRealSeriesType);
// A range takes two slots, its start and its end, which fixes the slot numbers the Run functions
// use for what follows it.
constexpr ParamTemplateWord kRange = TemplateWord(kParamRange, 0);
constexpr ParamTemplateWord kEntry = TemplateWord(kParamValue, kTypeEntryValue);
constexpr ParamTemplateWord kInteger = TemplateWord(kParamValue, kTypeInteger);
constexpr ParamTemplateWord kSeriesList = TemplateWord(kParamList, 0);
constexpr ParamTemplateWord kSeriesItem = TemplateWord(kParamValue, kRealSeriesType);

constexpr ParamTemplateWord kCreatedTemplate[] = {kSeries, kRange, 0};
// The slots are 1 for the series, 2 and 3 for the range, 4 for the span and 5 for the first entry.
constexpr ParamTemplateWord kSeasonalTemplate[] = {kSeries, kRange, kInteger, kEntry, 0};
// Slot 4 is the output series and slot 5 its new start. SAMPLE shares this layout.
constexpr ParamTemplateWord kTransformTemplate[] = {kSeries, kRange, kSeries, kEntry, 0};
// The list begins at slot 4, the number RunOrderSeries passes to ListedSeries.
constexpr ParamTemplateWord kOrderTemplate[] = {kSeries, kRange, kSeriesList, kSeriesItem, 0};
// The second operand moves everything up by one: the range is in slots 3 and 4, the output in 5
// and the new start in 6.
constexpr ParamTemplateWord kArithmeticTemplate[] = {kSeries, kSeries, kRange, kSeries, kEntry, 0};
constexpr ParamTemplateWord kClearTemplate[] = {kSeriesList, kSeriesItem, 0};

}  // namespace

// Single entry point of the group: the current instruction code selects the function, and a code
// with no case here does nothing.
void RunSeriesInstruction() {
  const int32_t code = CurrentInstructionCode;
  switch (code) {
    case ins::UNI:
    case ins::ZER: RunUnitsOrZeros(code == ins::UNI); break;
    case ins::SEA: RunSeasonalDummy(); break;
    case ins::ACC:
    case ins::LOG:
    case ins::EXP:
    case ins::SQR:
    // The subtraction needs the codes ACC, LOG, EXP, SQR and MOV to be consecutive and in this
    // order; a code inserted between them would run the wrong transformation.
    case ins::MOV: RunSeriesTransform(code - ins::ACC); break;
    case ins::SAM: RunSampleSeries(); break;
    case ins::ORD: RunOrderSeries(); break;
    case ins::TAB: RunTableSeries(); break;
    case ins::STA: RunStatistics(); break;
    case ins::EXT: RunExtremum(); break;
    case ins::MVS: RunMovingStatistics(); break;
    case ins::ADD:
    case ins::SUB:
    case ins::MUL:
    // ADD, SUB, MUL and DIV must likewise be consecutive, giving kinds 0 to 3.
    case ins::DIV: RunSeriesArithmetic(code - ins::ADD); break;
    case ins::CLE: RunClearSeries(); break;
    default: break;
  }
}

// Fills the option lists of all the instructions registered with it, not just one. Each list is
// assigned as a whole, so running it again for another instruction gives the same lists.
static void BuildSeriesOptions() {
  const int32_t integer = TemplateWord(kParamValue, kTypeInteger);
  const int32_t per_entry = TemplateWord(kParamPerEntry, kTypeReal);
  g_seasonal_options = {OptSwitch("CEN"), OptTyped("SPA", integer), OptTyped("PER", integer)};
  g_accumulate_options = {OptSwitch("STA")};
  // INT has a default of 1, so SAMPLE without it copies every admitted entry.
  g_sample_options = {OptTyped("INT", integer, 1), OptTyped("SMP", per_entry)};
  g_order_options = {OptSwitch("DEC"), OptTyped("RAN", TemplateWord(kParamSetVariable, kRealSeriesType)),
                     OptSwitch("ALL"), OptTyped("SMP", per_entry),
                     OptTyped("IND", TemplateWord(kParamSetVariable, kIntegerSeriesType))};
  g_clear_options = {OptSwitch("ALL")};
}

// Ties each code to its template, its options and the shared dispatcher. A new instruction needs
// both an entry here and a case in RunSeriesInstruction.
void RegisterSeriesInstructions() {
  RegisterInstruction(ins::UNI, kCreatedTemplate, nullptr, RunSeriesInstruction);
  RegisterInstruction(ins::ZER, kCreatedTemplate, nullptr, RunSeriesInstruction);
  RegisterInstruction(ins::SEA, kSeasonalTemplate, &g_seasonal_options, RunSeriesInstruction, BuildSeriesOptions);
  RegisterInstruction(ins::ACC, kTransformTemplate, &g_accumulate_options, RunSeriesInstruction, BuildSeriesOptions);
  // These share ACCUMULATE's template but have no options, so their code must not read any.
  for (ins::Code code : {ins::LOG, ins::EXP, ins::SQR, ins::MOV})
    RegisterInstruction(code, kTransformTemplate, nullptr, RunSeriesInstruction);
  RegisterInstruction(ins::SAM, kTransformTemplate, &g_sample_options, RunSeriesInstruction, BuildSeriesOptions);
  RegisterInstruction(ins::ORD, kOrderTemplate, &g_order_options, RunSeriesInstruction, BuildSeriesOptions);
  for (ins::Code code : {ins::ADD, ins::SUB, ins::MUL, ins::DIV})
    RegisterInstruction(code, kArithmeticTemplate, nullptr, RunSeriesInstruction);
  RegisterInstruction(ins::CLE, kClearTemplate, &g_clear_options, RunSeriesInstruction, BuildSeriesOptions);
  // The statistics instructions register their templates and options themselves, although their
  // codes are dispatched above.
  RegisterSeriesStatisticsInstructions();
}
