// The "New Series Date" dialog's portable side: the frequency, structure and
// start date of a new series chosen with radio buttons and fields, read into
// a calendar scheme. The dialog starts from a given calendar or from the one
// its last OK left (the remembered calendar of the process).
#pragma once
#include <cstdint>
#include <string>

#include "core/calendar/calendar.h"
#include "framework/model/dialogcontrols.h"

// Controls of "StartDateDialog" by index.
namespace datedlg {
constexpr int kName = 4;
constexpr int kStructureBox = 26, kStandardBox = 5, kCustomBox = 18;
constexpr int kMonthly = 6, kOther = 11;  // the standard frequencies 6..11
constexpr int kYearLabel = 12, kYear = 13, kPeriodLabel = 14, kPeriod = 15, kDayLabel = 16, kDay = 17;
constexpr int kUndated = 19, kYearsPerPeriod = 24;  // the custom kinds 19..24
constexpr int kCount = 25;
constexpr int kLinear = 27, kIntraday = 29;  // the structures 27..29
constexpr int kPer = 30, kPerLabel = 31;
constexpr int kControlCount = 31;
}  // namespace datedlg

// Standard frequencies: Monthly, Quarterly, Annual, Daily, Weekly, Other.
namespace stdfreq {
constexpr int kMonthly = 0, kQuarterly = 1, kAnnual = 2, kDaily = 3, kWeekly = 4, kOther = 5;
}

class DateDialogModel {
 public:
  // From the calendar given (start_from_given), else the remembered one.
  DateDialogModel(const std::string& series_name, const CalendarScheme& given, bool start_from_given);

  void OnInit(DialogControls& dialog);
  // A radio button or the count field changed.
  void OnCommand(DialogControls& dialog, int index);
  // OK: every field read in order; false after the first refusal.
  bool Validate(DialogControls& dialog);
  // After a passed Validate: the caller's calendar and the remembered one.
  void OnAccept(CalendarScheme* caller) const;

  const CalendarScheme& Calendar() const { return calendar_; }
  int Standard() const { return standard_; }
  int Structure() const { return structure_; }
  int Kind() const { return kind_; }
  int32_t Count() const { return count_; }
  int32_t Per() const { return per_; }

 private:
  void UpdateDateControls(DialogControls& dialog, bool initial);
  std::string name_;
  CalendarScheme calendar_;
  int standard_ = stdfreq::kOther;
  int structure_ = kCalendarPlain;
  int kind_ = kFreqUndated0;
  int32_t count_ = 0;
  int32_t per_ = 1;
  int32_t shown_count_ = 0;  // what the count field shows
};

// The calendar the next dialog starts from when none is given.
const CalendarScheme& RememberedDateCalendar();
// Back to the start of the process: undated, linear, one entry per
// individual, count 0, no start date.
void ResetRememberedDateCalendar();

// Runs the dialog modally on the calendar (from the remembered one unless
// start_from_given); true after OK, the calendar then holding the result.
// The windowed program installs the runner; without one the dialog counts
// as cancelled.
using DateDialogRunner = bool (*)(const std::string& series_name, CalendarScheme* calendar, bool start_from_given);
DateDialogRunner SetDateDialogRunner(DateDialogRunner runner);
bool RunDateDialog(const std::string& series_name, CalendarScheme* calendar, bool start_from_given);
// The date dialog of an import (Data (Other Formats), the data-file window's
// Import), titled "Data File": it proposes the calendar given when it comes
// from the file (proposed true: its dates, or the years labelling its rows),
// else Undated. An earlier choice is never proposed: rows of people are no
// years.
bool RunImportDateDialog(CalendarScheme* calendar, bool proposed);
