// The date recorder of the table readers and the inference of a table's
// calendar from the dates it holds.
#pragma once
#include <cstdint>

#include "core/calendar/calendar.h"

// Dates kept for by-variable tables, one 32-bit word each: day in bits 0-7,
// period or month in bits 8-17, year in bits 18 and up.
inline constexpr int32_t kPackedMaxDay = 255;
inline constexpr int32_t kPackedMaxPeriod = 1023;
inline constexpr int32_t kPackedMaxYear = 16383;
uint32_t PackTableDate(const DateRecord& date);
DateRecord UnpackTableDate(uint32_t word);

// Whether the current item is a date of the table: a date, or a label of the
// workspace's panel or intraday calendar ("2//1990:01", "2000:01//3") that
// names the individual or the position within the period as well.
bool IsTableDateItem();
// Reads the current item as a label of the workspace's panel or intraday
// calendar; sub is the individual or the position. False when it is none.
bool ParseStructuredTableLabel(DateRecord* date, int32_t* sub);
// Orders (date, sub) pairs as the calendar walks them: panels by individual
// first, intraday calendars by period first.
bool IsLaterTableDate(const DateRecord& a, int32_t a_sub, const DateRecord& b, int32_t b_sub,
                      const CalendarScheme& calendar);

// The current item is the table's first date: false when it is not a date.
// Starts the scan afresh (and, by variable, the list of dates).
bool RecordFirstDate();
// The current item is the next date: one that is not a date is passed over,
// except by variable, where every observation needs its date (error 1813).
// A date beyond the packed form is error 1813 with the cell.
void RecordNextDate();
// Records the dates of rows 0 .. count-1 of a date column: load(row) makes
// the row's cell the current item (false: the row has no date). False when
// the column holds no dates (no rows, or a first cell that is none).
bool RecordColumnDates(int64_t count, bool (*load)(int64_t row));
// Sets the import engine's source calendar from the dates recorded (undated
// when the table has none).
void InferSourceCalendar();
