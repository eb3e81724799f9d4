/*
 * Builds the instruction text for reading data files and for creating trend, seasonal, dummy and
 * random series. For native files, ProposeDataCalendar merges the calendars of the picked series,
 * and MolvDataText writes the lines once a calendar has been chosen from that proposal. For other
 * formats, ImportSeriesNamer settles the series names one by one during the preview, and
 * OtherDataText writes the lines from the preview's result. AcceptCreate checks the creation
 * dialog's fields and either refuses, naming a field, or returns one instruction. The calendar
 * line comes from BuildCalendarLine in both reading paths.
 */
#include "wizards/model/datawizards.h"

#include <algorithm>

#include "core/calendar/calconvert.h"
#include "core/workspace/symbols.h"
#include "wizards/model/workspace.h"

namespace {
std::string Number(int64_t n) { return std::to_string(n); }

std::string FrequencyOption(const CalendarScheme& c) {
  // The meaning of n depends on the kind, so one letter can come from two kinds: "W" is every 7
  // days or 1 day a week, "7" is every day or 7 days a week. Counts without a letter are written
  // out, 2 periods a year as "PPY=2".
  const int32_t n = c.param;
  switch (c.kind) {
    case kFreqUndated: return "I";
    case kFreqPerYear:
      if (n == 1) return "A";
      if (n == 4) return "Q";
      if (n == 12) return "M";
      return "PPY=" + Number(n);
    case kFreqEveryNYears: return "YPP=" + Number(n);
    case kFreqEveryNDays:
      if (n == 1) return "7";
      if (n == 7) return "W";
      if (n == 14) return "B";
      return "DPP=" + Number(n);
    case kFreqDaysPerWeek:
      if (n == 1) return "W";
      if (n == 5) return "D";
      if (n == 7) return "7";
      return "PPW=" + Number(n);
    // WizardAddParam skips an empty text, so an unlisted kind simply adds no option.
    default: return "";
  }
}

std::string StartParameter(const CalendarScheme& c) {
  switch (c.kind) {
    case kFreqPerYear:
      // A first period is left out: year 1990 with period 1 gives "1990", year 1991 with period 3
      // gives "1991:3".
      if (c.param == 1 || c.start_period == 1) return Number(c.start_year);
      return Number(c.start_year) + ":" + Number(c.start_period);
    case kFreqEveryNYears: return Number(c.start_year);
    case kFreqDaysPerWeek:
      if (c.param == 1) {
        // W reads as every 7 days from the day given: give the first Monday,
        // the one day a week this scheme counts, so the dates stay the same.
        DateRecord monday;
        // The remainder moves forward by 0 to 6 days to the day whose weekday number is 1: from
        // weekday 3 it adds (8 - 3) % 7 = 5 days, from weekday 1 it adds none.
        DateFromDayNumber(c.base + (8 - WeekdayOfDayNumber(c.base)) % 7, &monday);
        return Number(monday.year) + ":" + Number(monday.period) + ":" + Number(monday.day);
      }
      // Other day counts a week start at the scheme's own date, written like that of an
      // every-N-days scheme.
      [[fallthrough]];
    case kFreqEveryNDays:
      return Number(c.start_year) + ":" + Number(c.start_period) + ":" + Number(c.start_day);
    // Without a start, BuildCalendarLine writes no parameter at all.
    default: return "";
  }
}

// Sets refused only when it returns false, so callers hand that outcome on just in that case.
// Field 0 is used because the path is not a field of the dialog.
bool QuotePath(const std::string& path, std::string* quoted, WizardOutcome* refused) {
  if (QuoteOutsideText(path, '"', quoted)) return true;
  *refused = WizardOutcome::Refuse(
      "The file's name holds both kinds of quotes or a control character\nand cannot be written into an instruction",
      0);
  return false;
}

std::string OpenDataLine(const std::string& quoted) { return "OPEN DATA " + quoted + "\n"; }
std::string AllLine(int32_t last, const CalendarScheme& calendar) {
  return "ALL " + FormatDateLabel(last, calendar, true) + "\n";
}
}  // namespace

// The structure option goes before the frequency option, and a scheme of neither structure has
// only the latter. Intraday with per 24, 5 days a week and a start on 2001:1:3 gives
// "CALENDAR(PPD=24,D) 2001:1:3".
std::string BuildCalendarLine(const CalendarScheme& calendar) {
  ItemArray options, params;
  if (calendar.structure == kCalendarPanel) {
    options.push_back("PANELOBS=" + Number(calendar.per));
  } else if (calendar.structure == kCalendarIntraday) {
    options.push_back("PPD=" + Number(calendar.per));
  }
  WizardAddParam(FrequencyOption(calendar), nullptr, &options);
  WizardAddParam(StartParameter(calendar), nullptr, &params);
  return WizardInstructionText("CALENDAR", &options, &params);
}

// ---- Data (MOLV Format) ----

bool ProposeDataCalendar(const std::vector<DataFileSeries>& series, CalendarScheme* calendar, int32_t* count,
                         std::string* message) {
  if (series.empty()) {
    if (message != nullptr) *message = "Select series to read in the file window";
    return false;
  }
  // The first series sets the working calendar and range, and each further series widens both. A
  // count of 0 is taken as 1 so that the range is never empty.
  CalendarScheme working = series[0].calendar;
  int32_t first = 1, last = std::max<int32_t>(series[0].count, 1);
  const bool ok = RunQuietly(
      [&] {
        for (size_t i = 1; i < series.size(); ++i) {
          const DataFileSeries& s = series[i];
          // Both ends of the series are expressed as entries of the working calendar, where a
          // series that starts earlier gives an entry below 1.
          const int32_t a = ConvertEntryBetweenCalendars(1, s.calendar, working, true);
          const int32_t b = ConvertEntryBetweenCalendars(std::max<int32_t>(s.count, 1), s.calendar, working, false);
          first = std::min(first, a);
          last = std::max(last, b);
          CalendarScheme common;
          // The range is widened in the old working calendar first, then carried over to the
          // common one. first and last are entry numbers, so they mean something only together
          // with the calendar they were computed in; all three must change together.
          CommonCalendar(working, s.calendar, &common);
          const int32_t f = ConvertEntryBetweenCalendars(first, working, common, true);
          const int32_t l = ConvertEntryBetweenCalendars(last, working, common, false);
          working = common;
          first = f;
          // Conversion to another frequency may put the end before the start; this keeps at least
          // one entry.
          last = std::max(l, f);
        }
      },
      message);
  if (!ok) return false;
  // Entry first becomes the start of the proposed calendar, and the count follows from the old
  // numbers: first -4 and last 15 make 20 entries. The outputs are written only here, so a failed
  // merge leaves them unchanged.
  MoveCalendarStart(&working, first);
  *calendar = working;
  *count = last - first + 1;
  return true;
}

WizardOutcome MolvDataText(const std::string& path, const std::vector<DataFileSeries>& series,
                           const CalendarScheme& proposed, int32_t count, const CalendarScheme& chosen) {
  std::string quoted;
  WizardOutcome refused;
  if (!QuotePath(path, &quoted, &refused)) return refused;
  int32_t last = count;
  std::string message;
  // count is an entry of the proposed calendar, while ALL is written under the chosen one, so it
  // has to be converted. A conversion that fails becomes a refusal with its message.
  if (!RunQuietly([&] { last = ConvertEntryBetweenCalendars(count, proposed, chosen, false); }, &message)) {
    return WizardOutcome::Refuse(message, 0);
  }
  // The "/" takes the place of a range before the names and is kept because names follow it.
  ItemArray options{"FORMAT=MOLV"}, params{"/"};
  for (const DataFileSeries& s : series) params.push_back(s.name);
  // The calendar line must come before ALL, whose date label is written in that calendar, and DATA
  // comes last because it reads under both.
  std::string text = OpenDataLine(quoted) + BuildCalendarLine(chosen) + AllLine(last, chosen);
  WizardWriteInstruction(&text, "DATA", &options, &params);
  return WizardOutcome::Accept(std::move(text));
}

// ---- Data (Other Formats) ----

const std::vector<std::string>& OtherDataTypeNames() {
  static const std::vector<std::string> names{"Text Files (*.*)", "Excel Files(*.XLS)", "Lotus Files(*.W?\?)",
                                              "PRN Files(*.PRN)",  "Comma Delimited(*.*)", "dBase Files(*.DBF)",
                                              "DIF Files(*.DIF)"};
  return names;
}

WizardOutcome OtherDataText(const std::string& path, OtherDataType type, const OtherDataPreview& preview) {
  std::string format;
  // The three text types share one rule, which depends on whether names were found in the file. A
  // type without a format returns before the path is looked at, so it is accepted even when the
  // path could not be quoted.
  switch (type) {
    case OtherDataType::kExcel: format = "FORMAT=XLS"; break;
    case OtherDataType::kText:
    case OtherDataType::kPrn:
    case OtherDataType::kComma: format = preview.labels_found ? "FORMAT=PRN" : "FORMAT=FREE"; break;
    case OtherDataType::kLotus: format = "FORMAT=WKS"; break;
    case OtherDataType::kDbase: format = "FORMAT=DBF"; break;
    default: return WizardOutcome::Accept("");
  }
  std::string quoted;
  WizardOutcome refused;
  if (!QuotePath(path, &quoted, &refused)) return refused;
  // A text file with labels, series in columns and 2 skipped lines gives
  // "DATA(FORMAT=PRN,ORG=COLUMNS,SKIPS=2)".
  ItemArray options{format, preview.by_rows ? "ORG=ROWS" : "ORG=COLUMNS"};
  if (preview.skips != 0) options.push_back("SKIPS=" + Number(preview.skips));
  ItemArray params{TrimBlanks(FormatDateLabel(1, preview.calendar, true)),
                   TrimBlanks(FormatDateLabel(preview.last_entry, preview.calendar, true))};
  for (const std::string& name : preview.names) params.push_back(name);
  std::string text = OpenDataLine(quoted);
  // The calendar the user confirmed in the date dialog, annual ones too: DATA
  // reads the dates of its range under it.
  const CalendarScheme& c = preview.calendar;
  // An undated calendar without a panel or intraday structure gets no CALENDAR line, but ALL is
  // written in either case.
  if (IsDatedScheme(c) || c.structure == kCalendarPanel || c.structure == kCalendarIntraday)
    text += BuildCalendarLine(c);
  text += AllLine(preview.last_entry, c);
  WizardWriteInstruction(&text, "DATA", &options, &params);
  return WizardOutcome::Accept(std::move(text));
}

std::string ImportNameProblem(const std::string& name, bool typed) {
  SymbolEntry e;
  const SymbolTable* table = GlobalSymbolTable();
  // The tests run in this order because SymFind needs a table and e is filled in only by a
  // successful search. A name whose procedure failed counts as free.
  if (table == nullptr || SymFind(name.c_str(), &e, table) == nullptr || e.kind == kSymProcedureFailed) return "";
  // A variable of this type may be read over; any other use of the name is a problem.
  if (SymIsVariableKind(e.kind) && e.type == 0x42) return "";
  char kind[64];
  SymKindText(e.kind, e.type, kind);
  const std::string head = name + " is already in use as a " + kind + ".\n";
  return typed ? head + "Please try again."
               : head + "Name is being skipped.\nIf you need the series, you'll have to correct the file";
}

bool ImportSeriesNamer::Taken(const std::string& name) const {
  // The comparison is exact, so names differing only in case count as different.
  return std::find(names_.begin(), names_.end(), name) != names_.end();
}

// True means that reading goes on, not that a name was added: a repeated or refused name from the
// file also returns true. Names accepted before a cancel stay in names_.
bool ImportSeriesNamer::Name(const std::string& from_file, int32_t series) {
  if (!from_file.empty()) {
    // The reader reads a repeated column once: so is its name listed.
    if (Taken(from_file)) return true;
    const std::string problem = ImportNameProblem(from_file, false);
    if (problem.empty()) {
      names_.push_back(from_file);
    } else {
      alert_(problem);
    }
    return true;
  }
  // One series without a name is enough; the flag is not set back by later series that have one.
  labels_found_ = false;
  bool from_list = next_ < list_.size();
  for (;;) {
    std::string name;
    if (from_list) {
      // next_ moves on even if this name is then refused, so a bad name in the list is not tried
      // again for the next series.
      name = list_[next_++];
    } else {
      std::vector<std::string> list;
      if (!ask_(series, &name, &list)) return false;
      if (!list.empty()) {
        list_ = std::move(list);
        // The dialog already returned the list's first name as the name, so the next series takes
        // the second. With {A, B, C} the series get A, B and C, and a fourth one is asked for
        // again. A new list replaces what was left of the old one; an answer without a list leaves
        // the old one in use.
        next_ = 1;
      }
    }
    std::string problem = ImportNameProblem(name, true);
    if (problem.empty() && Taken(name)) problem = name + " names an earlier series of this file.\nPlease try again.";
    if (problem.empty()) {
      names_.push_back(name);
      return true;
    }
    alert_(problem);
    from_list = false;  // asked for in the dialog this time
  }
}

// ---- Data Creation ----

const std::vector<std::string>& CreateChoiceNames() {
  // The order must match CreateChoice, as the position in this list is the value of "as".
  static const std::vector<std::string> names{"Trend", "Seasonal", "Time-based Dummy", "Random N(0,1)"};
  return names;
}

CreateMemory& RememberedCreate() {
  // One object serves the whole run; AcceptCreate changes it through the pointer it is given.
  static CreateMemory memory;
  return memory;
}

CreateState CreateInitialState(const CreateMemory& memory) {
  // Only the kind of series is remembered; name and ranges start out empty.
  CreateState state;
  state.as = memory.as;
  return state;
}

bool CreateShowsDummyRange(int as) { return as == kCreateDummy; }

// Checks run one after another and the first failure is the refusal returned. Nothing is
// remembered until all of them have passed.
WizardOutcome AcceptCreate(const CreateState& state, CreateMemory* memory) {
  using namespace create_ids;
  WizardRefusal refusal;
  int32_t start = 0, end = 0;
  if (!ReadRangeFields(state.start, kStart, state.end, kEnd, &start, &end, &refusal)) {
    return WizardOutcome::Refuse(refusal);
  }
  std::string name;
  if (!CheckNewSeriesName(state.create, kCreate, true, &name, &refusal)) return WizardOutcome::Refuse(refusal);
  if (state.as < kCreateTrend || state.as > kCreateRandom) return WizardOutcome::Refuse("Please choose what to create", kAs);
  int32_t dummy_start = kEntryNotGiven, dummy_end = kEntryNotGiven;
  if (state.as == kCreateDummy) {
    // The start has to be read first: the second call passes it on where the first passes 1, and
    // the || guarantees that order.
    if (ReadDateField(state.dummy_start, kDummyStart, CurrentCalendar, 1, kEntryNotGiven, false, &dummy_start,
                      &refusal) == 0 ||
        ReadDateField(state.dummy_end, kDummyEnd, CurrentCalendar,
                      dummy_start == kEntryNotGiven ? 1 : dummy_start, kEntryNotGiven, false, &dummy_end,
                      &refusal) == 0) {
      return WizardOutcome::Refuse(refusal);
    }
    // Without either end the formula below would be empty and SET would have nothing after "=".
    if (dummy_start == kEntryNotGiven && dummy_end == kEntryNotGiven) {
      return WizardOutcome::Refuse("Give the start or the end of the 1.0 values (or both)", kDummyStart);
    }
  }
  if (state.as == kCreateSeasonal && CurrentCalendar.kind != kFreqPerYear) {
    return WizardOutcome::Refuse(
        "Wizard can't create a seasonal dummy unless the work space\nis set for a 'years per period' seasonal. If you "
        "haven't done so yet,\nrun the Calendar wizard to set this",
        kAs, -1, 0);
  }
  memory->as = state.as;
  ItemArray params{name};
  // With no range given this adds "/", which the writer drops in both instructions: it is last in
  // SEASONAL and stands before "=" in SET.
  WizardAddEntryRange(start, end, false, CurrentCalendar, &params);
  if (state.as == kCreateSeasonal) return WizardOutcome::Accept(WizardInstructionText("SEASONAL", nullptr, &params));
  std::string formula;
  switch (state.as) {
    case kCreateTrend: formula = "T"; break;
    case kCreateRandom: formula = "%RAN(1.0)"; break;
    default:
      // With S and E for the two labels, both ends give "T>=S.AND.T<=E", and an end alone gives
      // "T<=E".
      if (dummy_start != kEntryNotGiven) formula = "T>=" + FormatDateLabel(dummy_start, CurrentCalendar, true);
      if (dummy_start != kEntryNotGiven && dummy_end != kEntryNotGiven) formula += ".AND.";
      if (dummy_end != kEntryNotGiven) formula += "T<=" + FormatDateLabel(dummy_end, CurrentCalendar, true);
      break;
  }
  params.push_back("=");
  // The formula is one item, so a continued line can break before it but not inside it.
  params.push_back(formula);
  return WizardOutcome::Accept(WizardInstructionText("SET", nullptr, &params));
}
