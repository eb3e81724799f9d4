/*
 * Prints a run of series values as dated rows into a job the caller has opened: title and range
 * first, then the extra lines that are not empty, then rows of six values, each behind the date
 * label of its first entry.
 */
#include "app/model/seriesprint.h"

#include <algorithm>

#include "core/base/missing.h"
#include "core/base/output.h"
#include "framework/model/printer.h"
#include "numerics/format/pictures.h"

namespace {
constexpr int32_t kValuesPerRow = 6;
constexpr int kValueWidth = 15;
}  // namespace

void PrintSeriesTable(BasePrinter* p, const double* values, int32_t first, int32_t last, const std::string& title,
                      const CalendarScheme& calendar, const std::string& line1, const std::string& line2) {
  const int32_t count = last >= first ? last - first + 1 : 0;
  std::string picture;
  // One picture serves the whole table, so it is made from all the values before the first row is
  // built.
  NumberFormatForValues(values, count, kValueWidth, &picture);
  p->PrintText(title.c_str());
  p->PrintText(FormatCalendarRange(calendar, first, last, false).c_str());
  for (const std::string* line : {&line1, &line2})
    if (!line->empty()) p->PrintText(line->c_str());
  p->PrintText("\n");
  const int label_width = GetDateLabelLength(calendar, true);
  for (int32_t at = 0; at < count; at += kValuesPerRow) {
    std::string row = FormatDateLabel(first + at, calendar, true);
    row.resize(static_cast<size_t>(std::max<int>(label_width, static_cast<int>(row.size()))), ' ');
    for (int32_t k = at; k < count && k < at + kValuesPerRow; ++k) {
      const double v = values[k];
      const std::string text = IsValidValue(v) ? FormatToString(picture.c_str(), v) : "NA";
      // Right-aligns in 15 columns: a text of 4 characters gets 11 blanks, and one of 15 or more
      // still gets one.
      row += std::string(static_cast<size_t>(std::max<int>(kValueWidth - static_cast<int>(text.size()), 1)), ' ') + text;
    }
    p->PrintText(row.c_str());
  }
}
