// The checks and scheme building behind the calendar, allocation and sample instructions.
#include "core/calendar/calsetup.h"

#include "core/base/errors.h"

namespace {

// C++ division rounds toward zero, so the quotient drops by one when a remainder is left and the
// signs differ: -1 / 4 gives 0, then -1. The divisor must not be zero.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

void RequirePositive(const char* name, int32_t value) {
  if (value <= 0) RaiseError(1502, name, value, ">0");
}

}  // namespace

void BuildCalendarScheme(const CalendarRequest& r, CalendarScheme* scheme) {
  // A REC vector overrides every other option and parameter. It needs exactly nine rows because
  // the loop reads nine values; a column count of 0 passes as well as 1.
  if (r.rec) {
    if (r.rec_rows != 9 || r.rec_cols > 1) RaiseError(605, 9, 1, r.rec_rows, r.rec_cols);
    int32_t vector[9];
    for (int k = 0; k < 9; ++k) vector[k] = r.rec[k];
    UnpackCalendarVector(vector, scheme);
    return;
  }

  // The scheme is built in a local copy, so an error raised halfway leaves the caller's scheme as
  // it was.
  CalendarScheme s = UndatedCalendar();
  const int n = r.param_count;
  // Four parameters select a day kind even without an option. Three without one are read as year,
  // period and periods per year.
  const bool by_day = r.d || r.w || r.seven || r.b || r.has_ppw || r.has_dpp || n == 4;
  if (by_day) {
    if (n < 3) RaiseError(1201);
    const int64_t base = DayNumberFromDate(r.params[0], r.params[1], r.params[2]);
    s.base = static_cast<int32_t>(base);
    // A month or day out of range has carried into the date the base names.
    DateRecord start;
    DateFromDayNumber(base, &start);
    s.start_year = start.year;
    s.start_period = start.period;
    s.start_day = start.day;
    if ((r.has_ppw && r.ppw > 0) || r.d) {
      s.kind = kFreqDaysPerWeek;
      const char* name = "frequency";
      // D with fewer than four parameters is tested first and gives 5 days a week, ahead of any
      // PPW value.
      if (r.d && n < 4) {
        s.param = 5;
      } else if (r.has_ppw && r.ppw > 0) {
        s.param = r.ppw;
        name = "PPW";
      } else {
        s.param = r.params[3];
      }
      RequirePositive(name, s.param);
      if (s.param > 7) RaiseError(1502, name, s.param, "<=7");
    } else {
      s.kind = kFreqEveryNDays;
      if (r.w) {
        s.param = 7;
      } else if (r.b) {
        s.param = 14;
      } else if (r.seven) {
        s.param = 1;
      } else if (r.has_dpp) {
        s.param = r.dpp;
        RequirePositive("DPP", s.param);
      } else {
        s.param = r.params[3];
        RequirePositive("frequency", s.param);
      }
    }
  } else if (n == 0) {
    s.kind = (r.has_pan || r.has_ppd || r.i) ? kFreqUndated : kFreqUndated0;
  } else {
    s.base = 0;
    s.start_year = r.params[0];
    // A missing second parameter, or one below 2, starts at period 1.
    s.start_period = n >= 2 && r.params[1] >= 2 ? r.params[1] : 1;
    // A YPP below 2 falls through to the periods-per-year kind.
    if (r.has_ypp && r.ypp >= 2) {
      s.kind = kFreqEveryNYears;
      s.param = r.ypp;
      s.start_period = 1;
    } else {
      s.kind = kFreqPerYear;
      if (r.q)
        s.param = 4;
      else if (r.m)
        s.param = 12;
      else if (r.a)
        s.param = 1;
      else {
        const int32_t given = r.has_ppy ? r.ppy : (n >= 3 ? r.params[2] : 0);
        s.param = given > 0 ? given : 1;
      }
      if (s.param == 1 && s.start_year == 1 && s.start_period == 1) ReportWarning(1202);
      // A start period beyond the year counts on into the following years.
      const int64_t shift = FloorDiv(s.start_period - 1, s.param);
      s.start_year = static_cast<int32_t>(s.start_year + shift);
      s.start_period = static_cast<int32_t>(s.start_period - shift * s.param);
    }
  }

  // PANELOBS wins when PPD is given too, as a scheme holds one structure and one per value.
  if (r.has_pan) {
    RequirePositive("PANELOBS", r.pan);
    s.structure = kCalendarPanel;
    s.per = r.pan;
  } else if (r.has_ppd) {
    RequirePositive("PPD", r.ppd);
    s.structure = kCalendarIntraday;
    s.per = r.ppd;
  }
  SetLabelDigits(&s);
  *scheme = s;
}

AllocationRequest CheckAllocationRequest(int param_count, const int32_t params[4], const CalendarScheme& calendar) {
  // With no parameters the length stays 0, so the length check below raises 1502.
  AllocationRequest a;
  if (param_count == 1) {
    a.length = params[0];
  } else if (param_count >= 2) {
    a.count = params[0];
    a.length = params[1];
    if (param_count >= 3) a.equations = params[2];
    if (param_count >= 4) a.max_terms = params[3];
  }
  if (a.count < 0) RaiseError(1502, "number", a.count, ">=0");
  if (a.length <= 0) RaiseError(1502, "length", a.length, ">0");
  if (a.equations < 0) RaiseError(1502, "equations", a.equations, ">=0");
  // The term limit matters only when equations are requested; otherwise any value passes.
  if (a.equations > 0 && a.max_terms <= 0) RaiseError(1502, "maxvar", a.max_terms, ">0");
  const bool annual = calendar.kind == kFreqPerYear && calendar.param == 1 && calendar.structure != kCalendarPanel;
  if (annual && a.length >= 1800) ReportWarning(1203, a.length);
  return a;
}

void CheckFrequencyAllocation(int32_t count, int32_t length) {
  if (count < 0) RaiseError(1502, "number", count, ">=0");
  if (length <= 0) RaiseError(1502, "length", length, ">0");
}

void ApplyInquireLimits(int32_t* start, int32_t* end, bool has_start_limit, int32_t start_limit,
                        bool has_end_limit, int32_t end_limit) {
  // Each end is replaced on its own, and nothing here checks that start still precedes end.
  if (has_start_limit && start_limit != kEntryNotGiven) *start = start_limit;
  if (has_end_limit && end_limit != kEntryNotGiven) *end = end_limit;
}
