// One input is a file imported into a spreadsheet window's table: the first
// byte chooses the file type (modulo five: comma-delimited text,
// tab-delimited text, Lotus, Excel, dBase), the rest is the file. The cells
// read are rendered as the window shows them and written as the copy does.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/base/errors.h"
#include "dataio/engine/importfile.h"
#include "dataio/register.h"
#include "framework/model/spreaddata.h"
#include "fuzz/harness.h"
#include "fuzz/importtypes.h"
#include "fuzz/session.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartFuzzCore();
  RegisterTableImportFormats();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t pick = data[0] % 5;
  EnterFuzzScratchFolder();
  const std::string path = WriteFuzzFile(kFuzzImportNames[pick], data + 1, size - 1);
  ESpreadData table;
  if (ImportFileInto(table, path, kFuzzImportTypes[pick])) {
    const ReportTable& t = table.Table();
    ReportRendered cell;
    int decimals = 0;
    for (int32_t r = 0; r < std::min<int32_t>(t.rows, 200); ++r)
      for (int32_t c = 0; c < std::min<int32_t>(t.columns, 50); ++c) table.FormatCell(r, c, &cell, &decimals);
    StringOutputTarget out;
    ReportWriteTable(t, TabCellWriter, out);
  }
  ClearFuzzScratchFolder();
  LeaveFuzzScratchFolder();
  return 0;
}
