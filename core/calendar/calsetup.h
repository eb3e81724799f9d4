// The checks and scheme building behind the calendar, allocation and sample
// instructions, on plain arguments so that they run without an interpreter.
#pragma once
#include <cstdint>

#include "core/calendar/calendar.h"

// What the CALENDAR statement's parameter slots and options hold.
struct CalendarRequest {
  int param_count = 0;  // 0..4
  int32_t params[4] = {0, 0, 0, 0};
  bool a = false, q = false, m = false, d = false, w = false, seven = false, b = false, i = false;
  bool has_dpp = false, has_ypp = false, has_ppy = false, has_ppw = false, has_ppd = false, has_pan = false;
  int32_t dpp = 0, ypp = 0, ppy = 0, ppw = 0, ppd = 0, pan = 0;
  // REC: an INTEGER vector (rows x cols, column-major), or null.
  const int32_t* rec = nullptr;
  int32_t rec_rows = 0, rec_cols = 0;
};

// Fills the scheme from the request. Errors 1201 (dated by day with fewer than
// three parameters), 1502 (a frequency or structure size that cannot work),
// 605 (REC not 9 by 1); warning 1202 (annual starting at year 1 period 1).
// A REC vector without the calendar mark leaves the scheme unchanged.
void BuildCalendarScheme(const CalendarRequest& request, CalendarScheme* scheme);

// ALL: count, length [, equations, maximum terms]; with one parameter it is the
// length and the count is 0. Every check runs before anything is allocated:
// errors 1502, warning 1203 (1800 or more entries under an annual calendar).
struct AllocationRequest {
  int32_t count = 0, length = 0, equations = 0, max_terms = 0;
};
AllocationRequest CheckAllocationRequest(int param_count, const int32_t params[4], const CalendarScheme& calendar);
// FRE: count and length, errors 1502.
void CheckFrequencyAllocation(int32_t count, int32_t length);
// INQ: a limit after a variable (other than the unset value) replaces the range end it stands for.
void ApplyInquireLimits(int32_t* start, int32_t* end, bool has_start_limit, int32_t start_limit,
                        bool has_end_limit, int32_t end_limit);
