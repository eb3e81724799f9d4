// The table types the import fuzz targets choose among by their first byte,
// with a file name of each type's extension.
#pragma once
#include "dataio/engine/importfile.h"

inline constexpr int kFuzzImportTypes[] = {kImportCommaText, kImportTabText, kImportLotus, kImportExcel, kImportDBase};
inline constexpr const char* kFuzzImportNames[] = {"fuzz.csv", "fuzz.txt", "fuzz.wk1", "fuzz.xls", "fuzz.dbf"};
