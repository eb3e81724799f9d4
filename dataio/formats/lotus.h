// Lotus worksheets: the older record set (WKS, WK1, WRK) and the newer one
// (WK3, WK4) read into a sheet grid; the older set written for COPY and the
// report export.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/report/cellwriters.h"
#include "dataio/formats/sheetgrid.h"

void ReadLotusTable();
bool LotusReadOpen();

// Parses a worksheet into cells: 0, 1858 when it is no worksheet, 1859 with
// the fault for a damaged one. `second_sheet` tells that reading stopped at a
// cell of a later sheet.
int32_t ParseLotusFile(const std::vector<uint8_t>& bytes, SheetGrid* grid, std::string* fault, bool* second_sheet);
// A newer-set 10-byte value (missing for the exponent word 0xFFFF) and a
// small number.
double LotusExtended(const uint8_t* p);
double LotusSmallNumber(uint16_t coded);

void LotusCellWriter(OutputTarget& out, int message, int32_t row, int32_t column, const char* text,
                     const void* value, const char* format);
