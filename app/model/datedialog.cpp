/*
 * Turns the dialog's radio buttons and fields into a calendar scheme. OnInit loads the working
 * choices from the starting calendar, OnCommand changes them and has UpdateDateControls redraw,
 * Validate reads the fields into calendar_, and OnAccept hands that to the caller and remembers it
 * for the process. Validate must pass before OnAccept, which copies calendar_ without checking it.
 */
#include "app/model/datedialog.h"

#include <cstdlib>

#include "core/base/output.h"
#include "framework/model/fields.h"

namespace {
struct StandardFrequency {
  int kind;
  int32_t count;
};
// Indexed by the stdfreq constants, so the rows must keep their order. kOther has no row, and
// lookups must stop before it.
constexpr StandardFrequency kStandard[] = {
    {kFreqPerYear, 12}, {kFreqPerYear, 4}, {kFreqPerYear, 1}, {kFreqDaysPerWeek, 5}, {kFreqEveryNDays, 7}};

CalendarScheme StartOfProcess() {
  CalendarScheme c;
  c.base = 0;
  c.structure = kCalendarPlain;
  c.per = 1;
  c.kind = kFreqUndated0;
  c.param = 0;
  c.start_year = 0;
  c.start_period = 0;
  c.start_day = 0;
  return c;
}
CalendarScheme g_remembered = StartOfProcess();

// Relies on the dated kinds being numbered without a gap.
bool IsDatedKind(int kind) { return kind >= kFreqPerYear && kind <= kFreqEveryNYears; }
std::string Number(int32_t n) { return FormatToString("%ld", n); }
// Whole numbers of the fields must fit the calendar's 32-bit fields.
constexpr double kLargest = 2147483647.0;
}  // namespace

namespace {
DateDialogRunner g_runner = nullptr;
}  // namespace

// Returns the runner replaced, so a caller can put it back.
DateDialogRunner SetDateDialogRunner(DateDialogRunner runner) {
  const DateDialogRunner old = g_runner;
  g_runner = runner;
  return old;
}

bool RunDateDialog(const std::string& series_name, CalendarScheme* calendar, bool start_from_given) {
  return g_runner && g_runner(series_name, calendar, start_from_given);
}

// Without a proposal the caller's calendar is overwritten before the dialog runs, so it is changed
// even when the user cancels.
bool RunImportDateDialog(CalendarScheme* calendar, bool proposed) {
  if (!proposed) *calendar = StartOfProcess();
  return RunDateDialog("Data File", calendar, true);
}

const CalendarScheme& RememberedDateCalendar() { return g_remembered; }
void ResetRememberedDateCalendar() { g_remembered = StartOfProcess(); }

// Works on a copy; the caller's calendar is untouched until OnAccept.
DateDialogModel::DateDialogModel(const std::string& series_name, const CalendarScheme& given, bool start_from_given)
    : name_(series_name), calendar_(start_from_given ? given : g_remembered) {}

void DateDialogModel::OnInit(DialogControls& dialog) {
  dialog.SetControlText(datedlg::kName, name_);
  structure_ = calendar_.structure;
  per_ = calendar_.per;
  kind_ = calendar_.kind;
  count_ = calendar_.param;
  shown_count_ = count_;
  standard_ = stdfreq::kOther;
  // Kind and count must both match: 12 per year selects Monthly, 6 per year stays Other.
  for (int k = 0; k < stdfreq::kOther; ++k)
    if (kStandard[k].kind == kind_ && kStandard[k].count == count_) standard_ = k;
  if (IsDatedKind(kind_)) {
    dialog.SetControlText(datedlg::kYear, Number(calendar_.start_year));
    // One period per year needs no period number, so that field is left unfilled.
    if (!(kind_ == kFreqPerYear && count_ == 1)) dialog.SetControlText(datedlg::kPeriod, Number(calendar_.start_period));
    if (kind_ != kFreqPerYear) dialog.SetControlText(datedlg::kDay, Number(calendar_.start_day));
  }
  UpdateDateControls(dialog, true);
}

// A standard frequency overrides kind and count: Quarterly forces 4 per year. Only under Other do
// the custom choices stand.
void DateDialogModel::UpdateDateControls(DialogControls& dialog, bool initial) {
  if (standard_ != stdfreq::kOther) {
    kind_ = kStandard[standard_].kind;
    count_ = kStandard[standard_].count;
  }
  for (int k = 0; k <= stdfreq::kOther; ++k) dialog.SetCheck(datedlg::kMonthly + k, k == standard_);
  for (int k = 0; k <= kFreqEveryNYears; ++k) dialog.SetCheck(datedlg::kUndated + k, k == kind_);
  for (int k = 0; k <= kCalendarIntraday; ++k) dialog.SetCheck(datedlg::kLinear + k, k == structure_);

  const bool dated = IsDatedKind(kind_);
  dialog.ShowControl(datedlg::kCount, dated);
  // The count is written only when it differs from what the field shows, so the user's typing is
  // not replaced under the cursor.
  if (dated && (initial || count_ != shown_count_)) {
    dialog.SetControlText(datedlg::kCount, Number(count_));
    shown_count_ = count_;
  }

  if (initial) dialog.SetControlText(datedlg::kPer, Number(per_));
  const bool per_shown = structure_ != kCalendarPlain;
  dialog.ShowControl(datedlg::kPer, per_shown);
  dialog.ShowControl(datedlg::kPerLabel, per_shown);
  if (per_shown) dialog.SetControlText(datedlg::kPerLabel, structure_ == kCalendarPanel ? "per individual" : "per day");

  // Monthly shows year and period, annual and every-N-years the year alone; the remaining dated
  // kinds show all three.
  bool year = dated, period = dated, day = dated;
  if (kind_ == kFreqPerYear) {
    day = false;
    period = count_ != 1;
  } else if (kind_ == kFreqEveryNYears) {
    period = day = false;
  }
  dialog.ShowControl(datedlg::kYear, year);
  dialog.ShowControl(datedlg::kYearLabel, year);
  dialog.ShowControl(datedlg::kPeriod, period);
  dialog.ShowControl(datedlg::kPeriodLabel, period);
  dialog.ShowControl(datedlg::kDay, day);
  dialog.ShowControl(datedlg::kDayLabel, day);
}

void DateDialogModel::OnCommand(DialogControls& dialog, int index) {
  if (index >= datedlg::kMonthly && index <= datedlg::kOther) {
    standard_ = index - datedlg::kMonthly;
  } else if (index >= datedlg::kUndated && index <= datedlg::kYearsPerPeriod) {
    kind_ = index - datedlg::kUndated;
    // Without the switch to Other, UpdateDateControls would put the standard frequency's kind
    // back.
    standard_ = stdfreq::kOther;
  } else if (index >= datedlg::kLinear && index <= datedlg::kIntraday) {
    structure_ = index - datedlg::kLinear;
  } else if (index == datedlg::kCount) {
    const int32_t typed = static_cast<int32_t>(std::strtol(dialog.ControlText(datedlg::kCount, 7).c_str(), nullptr, 10));
    // What the field shows is the user's: it is not written back.
    shown_count_ = typed;
    // An unchanged number keeps the standard choice, so 12 under Monthly stays Monthly. Typing 4
    // there gives Other with 4 per year, not Quarterly. An emptied field reads as 0, which
    // Validate refuses for a dated kind.
    if (typed == count_) return;
    count_ = typed;
    standard_ = stdfreq::kOther;
  } else {
    return;
  }
  UpdateDateControls(dialog, false);
}

// Values gather in locals and reach the members only after the last field passes, so a refusal
// leaves the calendar as it was.
bool DateDialogModel::Validate(DialogControls& dialog) {
  const bool dated = IsDatedKind(kind_);
  double v = 0;
  int32_t count = count_, per = calendar_.per;
  if (dated) {
    if (ReadRealField(dialog, datedlg::kCount, &v, 1, kLargest, true) != 0) return false;
    count = static_cast<int32_t>(v);
  }
  if (structure_ != kCalendarPlain) {
    if (ReadRealField(dialog, datedlg::kPer, &v, 1, kLargest, true) != 0) return false;
    per = static_cast<int32_t>(v);
  }
  int32_t year = 0, period = 0, day = 0, base = 1;
  if (dated) {
    if (ReadRealField(dialog, datedlg::kYear, &v, 1, kLargest, true) != 0) return false;
    year = static_cast<int32_t>(v);
    // The highest period allowed: 4 for quarterly, 12 where the period is a month. A bound of 1
    // skips the field and keeps period 1.
    const int32_t bound = kind_ == kFreqEveryNYears ? 1 : kind_ == kFreqPerYear ? count : 12;
    period = 1;
    if (bound != 1) {
      if (ReadRealField(dialog, datedlg::kPeriod, &v, 1, bound, true) != 0) return false;
      period = static_cast<int32_t>(v);
    }
    base = 0;
    if (kind_ == kFreqDaysPerWeek || kind_ == kFreqEveryNDays) {
      // February's length must be set for the year before the month length is asked for: day 29 of
      // period 2 passes in 2024 but not in 2023.
      SetFebruaryLength(year);
      if (ReadRealField(dialog, datedlg::kDay, &v, 1, GetMonthLength(period), true) != 0) return false;
      day = static_cast<int32_t>(v);
      // Only these day-based kinds carry a day number as base; other dated kinds keep 0 and
      // undated ones 1.
      base = static_cast<int32_t>(DayNumberFromDate(year, period, day));
    }
  } else {
    count = 0;
  }
  calendar_.base = base;
  calendar_.structure = static_cast<int16_t>(structure_);
  calendar_.per = per;
  calendar_.kind = static_cast<int16_t>(kind_);
  calendar_.param = count;
  calendar_.label_digits = 0;
  calendar_.start_year = year;
  calendar_.start_period = period;
  calendar_.start_day = day;
  // Keeps Count() and Per() in step with the calendar just built.
  count_ = count;
  per_ = per;
  return true;
}

void DateDialogModel::OnAccept(CalendarScheme* caller) const {
  *caller = calendar_;
  g_remembered = calendar_;
}
