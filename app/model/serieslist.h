// The series window's contents without a window: the workspace's series as
// rows (name, first and last date of the defined data), each series as a
// view sees it, and the window's two reports (covariance and correlation
// matrix, data view) over the selected series.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/model/analysisviews.h"

struct ReportTable;

// The series numbers of the workspace's real series in table order,
// procedures' local series left out.
std::vector<int32_t> ListedSeriesNumbers();
// Column 0 the name; 1 and 2 the date label (workspace calendar, dated
// form) of the first or last entry of the defined range, empty when that
// entry is 0. Empty for a number that is no series.
std::string SeriesRowCell(int32_t number, int column);
// The series as the views take it: its valid data with the workspace
// calendar, entries the SMPL leaves out missing. False when the series has
// no valid value (the views skip it).
bool ViewSeriesOf(int32_t number, ViewSeries* out);

inline constexpr const char* kCovarianceTitle = "Covariance\\Correlation Matrix";
inline constexpr const char* kNoDataForCalculation = "No data for calculation";
// The covariances about the means over the common range of the series (SMPL
// and missing values masked out), divided by the count, with the
// correlations above the diagonal. The table is initialised here. False
// (and an empty table) when no entry is left.
bool CovarianceReport(ReportTable& table, const std::vector<int32_t>& numbers);

inline constexpr const char* kNoDataToDisplay = "No data to display";
// "Data View": column 0 the date label of each entry from the earliest
// first to the latest last valid entry of the series, then a column per
// series holding its values inside its own valid range. False when no
// series has valid data.
bool DataViewReport(ReportTable& table, const std::vector<int32_t>& numbers);

// What a drag of the series window (kind 1026) hands a drop target for each
// selected series: its valid values, their count, the workspace calendar
// moved to start at the first of them, and the name.
struct SeriesDragRecord {
  const double* values = nullptr;
  int32_t count = 0;
  CalendarScheme calendar;
  char name[17] = {};
};
// The record of the series (false when it has no valid value); the values
// stay the series' own storage.
bool SeriesDragRecordOf(int32_t number, SeriesDragRecord* out);

// The file types of the series window's export, in the order the "Export
// To" dialog offers them: Excel, data file, Lotus, comma-delimited,
// tab-delimited, PRN, dBase, DIF.
inline constexpr int kSeriesExportTypes[] = {105, 101, 102, 103, 104, 110, 106, 107};
// The data format code that writes a file type (0: none).
int SeriesExportFormat(int file_type);
// Writes the series to the file as the type, down the page with dates,
// through the unit EXPORT; the file is replaced whole or not at all. False
// for a type that writes nothing.
bool ExportSeries(const std::string& path, int file_type, const std::vector<int32_t>& numbers);
