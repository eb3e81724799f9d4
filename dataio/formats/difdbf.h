// DIF (line-oriented Data Interchange Format) and dBase III tables: readers
// for the import engine's table driver and cell writers for COPY. dBase
// tables are always by observation: records are observations, fields series.
#pragma once
#include <cstdint>
#include <string>

#include "core/report/cellwriters.h"

void ReadDifTable();
void ReadDbfTable();

bool DifReadOpen();
bool DifScanLayout();
bool DbfReadOpen();
// After-open callback of dBase tables: a first field of dates is the date column.
bool DbfScanDates();
bool DbfScanDates();

void DifCellWriter(OutputTarget& out, int message, int32_t row, int32_t column, const char* text,
                   const void* value, const char* format);
void DbfCellWriter(OutputTarget& out, int message, int32_t row, int32_t column, const char* text,
                   const void* value, const char* format);

// A value in a numeric field of `width` characters: six decimals when they
// fit and read back as the same double, else the shortest exact text that
// fits, else as many digits as fit. Right-aligned in the width.
std::string DbfNumberText(double value, int width);
