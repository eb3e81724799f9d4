/*
 * Turns the text of dialog fields into checked values: series, names, numbers, formulas and dates.
 * A field check goes from parsing to limits to the symbol table or the calendar, and the first
 * failure fills the WizardRefusal and ends it. Series and new names are judged against the global
 * symbol table, while blank ranges and spinner limits fall back on the current SMPL and then the
 * default length. Work that may raise an interpreter error can go through RunQuietly, which swaps
 * the global message sink and error mode for the length of the call and then puts them back.
 */
#include "wizards/model/workspace.h"

#include <cctype>
#include <cmath>

#include "core/base/errors.h"
#include "core/base/hooks.h"
#include "core/base/names.h"
#include "core/base/typecodes.h"
#include "core/lang/exprcompile.h"
#include "core/workspace/ranges.h"
#include "core/workspace/series.h"
#include "core/workspace/symbols.h"
#include "framework/model/fields.h"
#include "wizards/model/builder.h"

namespace {
// With a variable kind, this type code is what the checks below accept as a real series symbol.
constexpr uint16_t kSeriesRealType = 0x42;

std::string KindText(const SymbolEntry& e) {
  char text[64];
  SymKindText(e.kind, e.type, text);
  return text;
}

// The result is false in every case, so a check can write return Refuse(...) as its failure exit.
// A null refusal is allowed and just drops the details.
bool Refuse(WizardRefusal* refusal, std::string message, int field, int select_start = 0, int select_end = -1) {
  if (refusal != nullptr) *refusal = WizardRefusal{std::move(message), field, select_start, select_end};
  return false;
}

// "%s is a(n) %s": "an" before a vowel.
std::string WithArticle(const std::string& kind) {
  // The cast to unsigned char is needed because toupper is undefined for negative char values. An
  // empty kind is read as a blank and so gets "a ".
  const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(kind.empty() ? ' ' : kind[0])));
  const bool vowel = c == 'A' || c == 'E' || c == 'I' || c == 'O' || c == 'U';
  return (vowel ? "an " : "a ") + kind;
}
std::string* g_quiet_message = nullptr;
void CaptureQuietMessage(const char* text) {
  // Only the first non-empty message is kept; later ones raised by the same work are dropped.
  if (g_quiet_message != nullptr && g_quiet_message->empty()) *g_quiet_message = text;
}
}  // namespace

bool RunQuietly(const std::function<void()>& work, std::string* message) {
  std::string caught;
  // Saving the previous target lets calls nest: an inner call captures into its own string and
  // then hands capture back to the outer one.
  std::string* const outer = g_quiet_message;
  g_quiet_message = &caught;
  const MessageSink old_sink = SetMessageSink(&CaptureQuietMessage);
  const ErrorMode old_mode = SetErrorMode(kErrorQuiet);
  bool ok = true;
  {
    // The trap has to cover the whole run of work. Its scope closes before the error mode and sink
    // are restored below.
    ErrorTrapScope trap;
    try {
      work();
    } catch (const InterpreterUnwind& unwind) {
      ok = false;
      ClearResetPending();
      // An error that raised without sending text to the sink still gets a message, looked up from
      // its code.
      if (caught.empty()) caught = LookupMessageText(unwind.code);
    }
  }
  SetErrorMode(old_mode);
  SetMessageSink(old_sink);
  g_quiet_message = outer;
  // On success *message is left as it was, so callers must go by the return value and not by an
  // empty message.
  if (!ok && message != nullptr) *message = caught;
  return ok;
}

std::vector<SeriesRecord*> ListedSeries(bool with_constant) {
  std::vector<SeriesRecord*> out;
  // Starting at 1 passes over series 0, the record that LookupSeriesByName returns for CONSTANT.
  for (SeriesRecord* rec = SeriesIterBegin(with_constant ? 0 : 1); rec != nullptr; rec = SeriesIterNext()) {
    if (!rec->local) out.push_back(rec);
  }
  return out;
}

std::vector<std::string> ComboSeriesNames() {
  std::vector<std::string> out;
  for (SeriesRecord* rec : ListedSeries(true)) out.emplace_back(SeriesGetName(rec));
  return out;
}

std::vector<std::string> ComboSeriesNamesOrBlank() {
  std::vector<std::string> out{std::string()};
  for (SeriesRecord* rec : ListedSeries(true)) out.emplace_back(SeriesGetName(rec));
  return out;
}

std::vector<std::string> SelectedSeriesNames() {
  std::vector<int32_t> numbers;
  std::vector<std::string> names;
  // Without a GUI the hook is null; that and a hook that returns false both count as no selection.
  if (GuiHooks().selected_series == nullptr || !GuiHooks().selected_series(&numbers)) return names;
  for (int32_t n : numbers) {
    // The window may hold a row the workspace has since dropped.
    if (n < 0 || n >= SeriesCount()) continue;
    const SeriesRecord* rec = SeriesByNumber(n);
    if (rec != nullptr && !rec->deleted && !rec->local) names.emplace_back(SeriesGetName(rec));
  }
  return names;
}

// Only the first selected name is searched for. With combo A, B, C and selection B, C the result
// is 1; with a combo holding just A and no match it is 0.
int PreselectedComboIndex(const std::vector<std::string>& combo_names, const std::vector<std::string>& selected) {
  if (!selected.empty()) {
    for (size_t i = 0; i < combo_names.size(); ++i)
      if (combo_names[i] == selected.front()) return static_cast<int>(i);
  }
  return combo_names.size() == 1 ? 0 : -1;
}

SeriesRecord* LookupSeriesByName(const std::string& name, std::string* message) {
  // The constant series is a reserved marker, not a variable.
  if (name == "CONSTANT") return SeriesByNumber(0);
  SymbolEntry e;
  const SymbolTable* table = GlobalSymbolTable();
  // The table is asked for the whole name: one with a NUL in it names
  // nothing, though its start may.
  if (name.size() > kWizardNameLength || name.find('\0') != std::string::npos || table == nullptr ||
      SymFind(name.c_str(), &e, table) == nullptr ||
      e.kind == kSymProcedureFailed) {
    if (message != nullptr) *message = "Identifier " + name + " Isn't Recognizable";
    return nullptr;
  }
  // A series variable whose record is deleted does not return here; it falls through to the
  // refusal at the end.
  if (SymIsVariableKind(e.kind) && e.type == kSeriesRealType && e.data != nullptr) {
    auto* rec = static_cast<SeriesRecord*>(e.data);
    if (!rec->deleted) return rec;
  }
  // A handle: an INTEGER variable holding the number of a real series.
  if (e.kind == kSymVariable && e.type == kTypeInteger && e.data != nullptr) {
    const int32_t n = *static_cast<const int32_t*>(e.data);
    // The number comes from a user variable, so it is checked against the table size before it is
    // used as an index. Zero passes and gives the constant series.
    if (n >= 0 && n < SeriesCount()) {
      SeriesRecord* rec = SeriesByNumber(n);
      if (rec != nullptr && !rec->deleted) return rec;
    }
  }
  if (message != nullptr) *message = name + " is " + WithArticle(KindText(e)) + ", not a SERIES";
  return nullptr;
}

bool RequireSeriesChoice(const std::string& name, int field, WizardRefusal* refusal) {
  if (name.empty()) return Refuse(refusal, "Please Select a Series", field, -1, 0);
  std::string message;
  if (LookupSeriesByName(name, &message) == nullptr) return Refuse(refusal, message, field, -1, 0);
  return true;
}

bool ReadNameField(const std::string& text, int field, bool required, std::string* name, WizardRefusal* refusal) {
  name->clear();
  // A result of 1 means an empty field. When the field is optional this succeeds with *name empty,
  // which is why the callers test name->empty() before looking up a symbol.
  const int result = ParseNameText(text, name);
  if (result == 1) {
    if (required) return Refuse(refusal, NameFieldMessage(1, true), field);
    return true;
  }
  if (result != 0) return Refuse(refusal, NameFieldMessage(result, required), field);
  if (name->size() > kWizardNameLength) {
    return Refuse(refusal, "A name has at most " + std::to_string(kWizardNameLength) + " characters", field);
  }
  return true;
}

// A name passes if the table has no such symbol, if the symbol is a procedure that failed, or if
// it is already a real series, which would be overwritten. Any other symbol is refused with its
// kind in the message.
bool CheckNewSeriesName(const std::string& text, int field, bool required, std::string* name, WizardRefusal* refusal) {
  if (!ReadNameField(text, field, required, name, refusal)) return false;
  if (name->empty()) return true;
  SymbolEntry e;
  const SymbolTable* table = GlobalSymbolTable();
  if (table == nullptr || SymFind(name->c_str(), &e, table) == nullptr || e.kind == kSymProcedureFailed) return true;
  if (SymIsVariableKind(e.kind) && e.type == kSeriesRealType) return true;
  return Refuse(refusal, *name + " is already in use as a " + KindText(e), field);
}

// Works like CheckNewSeriesName, except that the caller supplies the one type code an existing
// variable may have.
bool CheckNameOfType(const std::string& text, int field, uint16_t type, bool required, std::string* name,
                     WizardRefusal* refusal) {
  if (!ReadNameField(text, field, required, name, refusal)) return false;
  if (name->empty()) return true;
  SymbolEntry e;
  const SymbolTable* table = GlobalSymbolTable();
  if (table == nullptr || SymFind(name->c_str(), &e, table) == nullptr || e.kind == kSymProcedureFailed) return true;
  if (SymIsVariableKind(e.kind) && e.type == type) return true;
  return Refuse(refusal, *name + " is already in use as a " + KindText(e), field);
}

// Three results are possible: 0 for a value, 1 for an allowed blank, -1 for a refusal. Testing the
// result as a boolean would mix up a blank with an error.
int ReadRealField(const std::string& text, int field, double min, double max, bool required, double* out,
                  WizardRefusal* refusal) {
  int result = ParseRealFieldText(text, out, min, max, required);
  // A value of so many digits that it overflows cannot be written back.
  if (result == 0 && !std::isfinite(*out)) result = *out > 0 ? -3 : -2;
  if (result == 0) return 0;
  if (result == 1 && !required) return 1;
  Refuse(refusal, RealFieldMessage(result, required), field);
  return -1;
}

int ReadCountField(const std::string& text, int field, double min, double max, bool required, long* out,
                   WizardRefusal* refusal) {
  constexpr double kLargestInteger = 2147483647.0;
  // Capping both bounds at 2147483647 in size keeps an accepted value within a long even where
  // long has 32 bits. The later cast drops the fraction, so 2.9 becomes 2.
  if (max == kNoFieldBound || max > kLargestInteger) max = kLargestInteger;
  if (min == kNoFieldBound || min < -kLargestInteger) min = -kLargestInteger;
  double v = 0.0;
  const int result = ReadRealField(text, field, min, max, required, &v, refusal);
  *out = static_cast<long>(v);
  return result;
}

bool CheckItemLength(const std::string& item, int field, WizardRefusal* refusal) {
  if (item.size() <= kWizardItemLimit) return true;
  return Refuse(refusal,
                "This entry is too long to write (at most " + std::to_string(kWizardItemLimit) + " characters)",
                field);
}

bool CheckFormulaField(const std::string& text, int field, const char* prefix, int template_word, int context,
                       bool required, std::string* formula, WizardRefusal* refusal) {
  // This looks at the raw text before trimming, so a line break at either end is refused too.
  if (HasControlCharacter(text)) return Refuse(refusal, "This field must not hold a line break", field);
  *formula = TrimBlanks(text);
  if (formula->empty()) {
    if (required) return Refuse(refusal, "This field must not be empty", field);
    return true;
  }
  // The prefix counts towards the limit because the item is written as prefix plus formula.
  // Compiling comes last, once the text is known to be present and short enough.
  if (!CheckItemLength((prefix != nullptr ? prefix : "") + *formula, field, refusal)) return false;
  std::string message;
  if (!CheckExpressionText(template_word, context, *formula, &message)) return Refuse(refusal, message, field, -1, 0);
  return true;
}

void DefaultRangeQuiet(int32_t* first, int32_t* last) {
  // Each end is settled on its own: a SMPL start of 20 with no SMPL end and a default length of
  // 100 gives 20 to 100. An unset default length is passed on unchanged as the last entry, so
  // callers that test for kEntryNotGiven count on both markers having the same value.
  const SmplState& smpl = CurrentSmpl();
  *first = smpl.start != kRangeUnset ? smpl.start : (DefaultLength != kRangeUnset ? 1 : kEntryNotGiven);
  *last = smpl.end != kRangeUnset ? smpl.end : DefaultLength;
}

int ReadDateField(const std::string& text, int field, const CalendarScheme& calendar, int32_t lowest, int32_t highest,
                  bool required, int32_t* entry, WizardRefusal* refusal) {
  *entry = kEntryNotGiven;
  const std::string t = TrimBlanks(text);
  if (t.empty() && !required) return -1;
  bool letters = false;
  // Letters and control characters are ruled out before the calendar parser sees the text, so a
  // month name is an illegal date here. Where char is signed, bytes above 127 are negative and are
  // caught as well.
  for (const char c : t) letters = letters || std::isalpha(static_cast<unsigned char>(c)) || c < ' ';
  int32_t e = 0;
  // An empty text reaches this point only when the field is required.
  if (t.empty() || letters || !DateLabelToEntry(t, calendar, &e)) {
    Refuse(refusal, "Illegal Date", field);
    return 0;
  }
  if (lowest != kEntryNotGiven && e < lowest) {
    Refuse(refusal, "Date Too Small", field);
    return 0;
  }
  if (highest != kEntryNotGiven && e > highest) {
    Refuse(refusal, "Date Too Large", field);
    return 0;
  }
  *entry = e;
  return 1;
}

bool ReadRangeFields(const std::string& start_text, int start_field, const std::string& end_text, int end_field,
                     int32_t* start, int32_t* end, WizardRefusal* refusal) {
  *start = *end = kEntryNotGiven;
  int last_result = ReadDateField(start_text, start_field, CurrentCalendar, 1, kEntryNotGiven, false, start, refusal);
  if (last_result == 0) return false;
  int last_field = start_field;
  if (end_field > 0) {
    // The start just read is the lower bound for the end. If the start was blank, *start is still
    // kEntryNotGiven, and the end is then unbounded below.
    last_result = ReadDateField(end_text, end_field, CurrentCalendar, *start, kEntryNotGiven, false, end, refusal);
    if (last_result == 0) return false;
    last_field = end_field;
  }
  // Only the last field read decides whether a default range is needed. A blank start with a given
  // end passes, while a given start with a blank end needs a default last entry.
  if (last_result == -1) {
    int32_t first = 0, last = 0;
    DefaultRangeQuiet(&first, &last);
    if (last == kEntryNotGiven) {
      return Refuse(refusal, "You need to include an entry range.\nNo previous instruction has set one", last_field);
    }
  }
  return true;
}

// Each kind fills in what it knows of low, high and fallback, and the steps after the switch
// complete the rest. An unset low there means the kind found no range of its own, so the default
// range is used.
RangeSpin RangeSpinFor(int kind, bool start_field, bool has_series_list, SeriesRecord* series, int32_t reference_first,
                       int32_t reference_last) {
  int32_t low = kEntryNotGiven, high = kEntryNotGiven, fallback = kEntryNotGiven;
  const SmplState& smpl = CurrentSmpl();
  const bool smpl_on = smpl.inForce;
  switch (kind) {
    case kSpinForecast:
      if (smpl_on) {
        fallback = start_field ? smpl.start : smpl.end;
        low = 1;
      } else if (reference_last != kEntryNotGiven) {
        // Forecasts start just after the reference range: one ending at entry 100 gives 101 as the
        // fallback for both fields. High stays unset, so the spinner can run on past the data.
        fallback = reference_last + 1;
        low = 1;
      }
      break;
    case kSpinEstimation:
      if (smpl_on) {
        low = smpl.start;
        high = smpl.end;
      } else if (reference_last != kEntryNotGiven) {
        low = reference_first;
        high = reference_last;
      }
      break;
    case kSpinDefaultSample: {
      DefaultRangeQuiet(&low, &high);
      if (low == kEntryNotGiven) low = 1;
      if (high == kEntryNotGiven) high = 1;
      fallback = start_field ? low : high;
      // The upper bound is dropped once it has served as the end field's fallback, so the end can
      // be spun beyond the default range.
      high = kEntryNotGiven;
      break;
    }
    default:
      if (has_series_list) {
        if (series != nullptr) {
          EntryRange r;
          SeriesValidRange(series, &r);
          // A series with no valid entries leaves the bounds unset and so ends up with the default
          // range.
          if (r.first > 0 && r.last >= r.first) {
            low = r.first;
            high = r.last;
          }
        } else if (smpl_on) {
          low = smpl.start;
          high = smpl.end;
        }
      }
      break;
  }
  if (low == kEntryNotGiven) {
    int32_t first = 0, last = 0;
    DefaultRangeQuiet(&first, &last);
    low = first;
    if (high == kEntryNotGiven) high = last;
  }
  if (fallback == kEntryNotGiven) {
    // A start field falls back to the low bound and an end field to the high one. For estimation
    // over 5 to 80 the fields begin at 5 and 80.
    if (start_field || high == kEntryNotGiven) {
      fallback = low != kEntryNotGiven ? low : 1;
    } else {
      fallback = high;
    }
  }
  if (low == kEntryNotGiven) low = 1;
  return RangeSpin{low, high, fallback};
}

bool StepDateText(const std::string& text, int step, const CalendarScheme& calendar, const RangeSpin& spin,
                  std::string* out, std::string* message) {
  const std::string t = TrimBlanks(text);
  // A blank field steps from the fallback, not onto it: fallback 101 with step 1 shows entry 102.
  int32_t entry = spin.fallback;
  bool dated = true;
  if (!t.empty()) {
    bool letters = false;
    for (const char c : t) letters = letters || std::isalpha(static_cast<unsigned char>(c)) || c < ' ';
    if (letters || !DateLabelToEntry(t, calendar, &entry)) {
      if (message != nullptr) *message = "Bad Date Field";
      return false;
    }
    // A plain entry number stays a number on an undated calendar.
    dated = t.find_first_not_of("0123456789+-") != std::string::npos || IsDatedScheme(calendar);
  }
  // The sum is taken in 64 bits so that it cannot overflow before the bounds are tested. Clamping
  // can move further than the step: with high at 100, entry 250 and step -1 give 249, which
  // becomes 100.
  int64_t next = static_cast<int64_t>(entry) + step;
  if (spin.low != kEntryNotGiven && next < spin.low) {
    next = spin.low;
  } else if (spin.high != kEntryNotGiven && next > spin.high) {
    next = spin.high;
  }
  *out = FormatDateLabel(static_cast<int32_t>(next), calendar, dated);
  return true;
}
