// Export of series of a native data file (the data-file window's Export):
// the native type copies the series into a new data file, the table types
// write them through the export engine's cell writers on the unit EXPORT.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class DataFileSession;

// Writes the series of the records, in that order, to the file as the file
// type (the types of kSeriesExportTypes); the file is replaced whole or not
// at all. The table is organised by the engine's settings (by_variable,
// dates), which `organize` may change first; a false from it writes
// nothing. dBase is always down the page with dates, without asking. False
// for a type that writes nothing or an organisation cancelled.
bool ExportDataFileSeries(DataFileSession& session, const std::vector<int32_t>& records, const std::string& path,
                          int file_type, bool (*organize)() = nullptr);
// The same by the export engine's data format code (FORMAT=): the table
// formats, PORTABLE (series by series: nothing to organise) and the native
// data file through the engine. False for a code that writes no series.
bool ExportDataFileSeriesAs(DataFileSession& session, const std::vector<int32_t>& records, const std::string& path,
                            int code, bool (*organize)() = nullptr);
