// Excel workbooks: BIFF2 to BIFF8 worksheets, plain or in the "Workbook" or
// "Book" stream of an OLE2 compound document, read into a sheet grid; and a
// one-sheet BIFF3 writer for COPY and the report export.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/report/cellwriters.h"
#include "dataio/formats/sheetgrid.h"

// The sheet the next read takes (SHEET option); none: the first visible
// worksheet.
void ExcelSheetOption(const std::optional<std::string>& sheet);
void ReadExcelTable();
bool ExcelReadOpen();

// Parses a BIFF stream's chosen worksheet into cells. Returns 0, 1858 for no
// BIFF stream, 1820 when the named sheet is missing (then `fault` names it),
// or 1859 with the fault for a damaged stream.
int32_t ParseBiffStream(const std::vector<uint8_t>& stream, const std::optional<std::string>& sheet, SheetGrid* grid,
                        std::string* fault);
// An RK cell's coded number.
double DecodeRk(uint32_t rk);

void ExcelCellWriter(OutputTarget& out, int message, int32_t row, int32_t column, const char* text,
                     const void* value, const char* format);
