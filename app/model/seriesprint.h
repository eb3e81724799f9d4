// A series printed as a dated table: its title, the range line, up to two
// text lines, then rows of a date label and six values each.
#pragma once
#include <cstdint>
#include <string>

#include "core/calendar/calendar.h"

class BasePrinter;

// values holds the entries first..last of the calendar; empty lines are
// left out. Prints into the printer's open job.
void PrintSeriesTable(BasePrinter* printer, const double* values, int32_t first, int32_t last,
                      const std::string& title, const CalendarScheme& calendar, const std::string& line1,
                      const std::string& line2);
