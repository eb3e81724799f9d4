// The workspace as the wizards read it: the listed series, names looked up in
// the global symbol table, formulas compiled without running, the default
// range, and the date fields of a sample range under the current calendar.
// Nothing here changes the workspace.
//
// The field checks take the field's text as typed and the control index
// that names the field; on failure they fill a WizardRefusal (the message
// the dialog's alert shows and the field to focus) and return false.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/calendar/calendar.h"
#include "wizards/model/outcome.h"

struct SeriesRecord;

// Runs work that may raise a numbered error as a dialog must: the error's
// text goes to *message instead of the output, the interpreter is not reset
// and nothing unwinds past this call; false when it raised.
bool RunQuietly(const std::function<void()>& work, std::string* message);

// ---- Series lists ----
// The series of the pick lists: the series table in number order, deleted
// and procedure-local series skipped, the constant series first when asked.
std::vector<SeriesRecord*> ListedSeries(bool with_constant);
// The names a series combo shows (ListedSeriesName: with the constant); the
// optional-series combos have an empty first item (ListedSeriesNameOrBlank).
std::vector<std::string> ComboSeriesNames();
std::vector<std::string> ComboSeriesNamesOrBlank();

// The names of the series selected in the series window, in row order;
// empty without a window or a selection. A number that is no longer a
// listed series is skipped.
std::vector<std::string> SelectedSeriesNames();
// The position a series combo of these names starts at: the first selected
// series among them, else the only item, else -1 (nothing chosen). Matched
// by name, so a combo that lists the series otherwise still finds it.
int PreselectedComboIndex(const std::vector<std::string>& combo_names, const std::vector<std::string>& selected);

// The series a workspace name denotes: a series variable, or an INTEGER
// variable holding a series number. Null with "Identifier %s Isn't
// Recognizable" or "%s is a(n) %s, not a SERIES" in *message.
SeriesRecord* LookupSeriesByName(const std::string& name, std::string* message);

// A series combo's choice: "Please Select a Series" when nothing is picked;
// the name must still denote a series.
bool RequireSeriesChoice(const std::string& name, int field, WizardRefusal* refusal);

// ---- Name fields ----
// Names as the command language keeps them: at most this many characters.
constexpr size_t kWizardNameLength = 16;
// Reads a name field: blanks around skipped, a letter first, then letters,
// digits, '$' and '_', at most kWizardNameLength characters; upper-cased into
// *name (empty for an empty field that is not required).
bool ReadNameField(const std::string& text, int field, bool required, std::string* name, WizardRefusal* refusal);
// A name for a series to create or overwrite: refused when it is already a
// symbol other than a real series ("%s is already in use as a %s").
bool CheckNewSeriesName(const std::string& text, int field, bool required, std::string* name, WizardRefusal* refusal);
// A name that must be absent or a symbol of the given type code (an
// EQUATION or MODEL name, say).
bool CheckNameOfType(const std::string& text, int field, uint16_t type, bool required, std::string* name,
                     WizardRefusal* refusal);

// ---- Number fields ----
// As the dialogs' real fields read them (plain decimal, no exponent): 0 a
// value in [min, max] (kNoFieldBound: no bound), 1 an empty field that is not
// required (*out 0), -1 refused.
int ReadRealField(const std::string& text, int field, double min, double max, bool required, double* out,
                  WizardRefusal* refusal);
// A whole-number field (a count, a width, a lag): read as a real field with
// max at most the largest INTEGER, then truncated.
int ReadCountField(const std::string& text, int field, double min, double max, bool required, long* out,
                   WizardRefusal* refusal);

// ---- Formula fields ----
// Template word of a real-valued expression.
constexpr int kRealFormulaTemplate = 16386;
// A formula field: a blank field passes when not required ("This field must
// not be empty" otherwise); the text, written after prefix in an item, must
// fit an item and one line, and compile as one expression of the template in
// the context it will be read in (kCtxLast after "=", kCtxOption as an
// option's value). The trimmed text goes to *formula.
bool CheckFormulaField(const std::string& text, int field, const char* prefix, int template_word, int context,
                       bool required, std::string* formula, WizardRefusal* refusal);

// An item made of a field's text that is longer than one item may be:
// "This entry is too long to write (at most 250 characters)".
bool CheckItemLength(const std::string& item, int field, WizardRefusal* refusal);

// ---- Dates and ranges ----
// The default range without the side effects of applying it: the SMPL's ends,
// else 1 and the default length; kEntryNotGiven where neither gives one.
void DefaultRangeQuiet(int32_t* first, int32_t* last);

// A date field read under the calendar: 1 with the entry, -1 (entry
// kEntryNotGiven) for an empty field that is not required, 0 refused with
// "Illegal Date", "Date Too Small" or "Date Too Large" (bounds
// kEntryNotGiven: none).
int ReadDateField(const std::string& text, int field, const CalendarScheme& calendar, int32_t lowest, int32_t highest,
                  bool required, int32_t* entry, WizardRefusal* refusal);

// The sample-range fields of a wizard under the current calendar: the start
// (from entry 1 on), the end (end_field 0: none) from the start on. When the
// last field read is empty and no default range exists yet: "You need to
// include an entry range.\nNo previous instruction has set one".
bool ReadRangeFields(const std::string& start_text, int start_field, const std::string& end_text, int end_field,
                     int32_t* start, int32_t* end, WizardRefusal* refusal);

// What a range spinner starts from and where it stops: the default entry for
// an empty field and the bounds (kEntryNotGiven: none).
struct RangeSpin {
  int32_t low = kEntryNotGiven;
  int32_t high = kEntryNotGiven;
  int32_t fallback = 1;
};
// Default kinds of the range spinners.
enum RangeSpinKind : int {
  kSpinSeriesRange = 1,    // the chosen series' valid entries
  kSpinDefaultSample = 2,  // the default range
  kSpinForecast = 3,       // after the reference range
  kSpinEstimation = 4,     // the SMPL, else the reference range
};
// series: the series picked in the dialog's series list (kind 1; null when
// nothing is picked); has_series_list: whether the dialog has one.
// reference_first/last: the reference range of kinds 3 and 4.
RangeSpin RangeSpinFor(int kind, bool start_field, bool has_series_list, SeriesRecord* series,
                       int32_t reference_first = kEntryNotGiven, int32_t reference_last = kEntryNotGiven);
// A spin-button step of a date field: the entry the text names (or the
// fallback when empty) plus step, clamped, as a label of the calendar (dated
// unless the text was a plain number). False for a text that is no date
// ("Bad Date Field" in *message).
bool StepDateText(const std::string& text, int step, const CalendarScheme& calendar, const RangeSpin& spin,
                  std::string* out, std::string* message);
