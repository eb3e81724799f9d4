// One input is a file imported into a native data file as the data-file
// window imports it: the first byte chooses the format (modulo seven:
// labelled text, DIF, Lotus, dBase, portable, native, Excel), the second the
// answers of the organisation dialog (across the page, header and footer
// lines, columns left out) and of the dates dialog; the rest is the file.
// What was stored is read back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/model/datafileimport.h"
#include "core/base/errors.h"
#include "dataio/editing/datasession.h"
#include "dataio/register.h"
#include "fuzz/harness.h"

namespace {
const int kCodes[] = {3, 4, 5, 6, 7, 8, 12};
const char* const kNames[] = {"fuzz.csv", "fuzz.dif", "fuzz.wk1", "fuzz.dbf", "fuzz.por", "fuzz.mol", "fuzz.xls"};
uint8_t g_answers = 0;

bool Organize(ImportLayout* l) {
  if ((g_answers & 0x80) != 0) return false;
  l->by_variable = (g_answers & 1) != 0;
  l->header_lines = (g_answers >> 1) & 3;
  l->footer_lines = (g_answers >> 3) & 3;
  l->columns_to_process = l->columns - ((g_answers >> 5) & 1);
  return true;
}

bool Dates(CalendarScheme* c) {
  if ((g_answers & 0x40) != 0) {
    *c = CalendarScheme{};
    c->base = 0;
    c->kind = kFreqPerYear;
    c->param = 4;
    c->start_year = 1990;
    c->start_period = 1;
  }
  return (g_answers & 0x80) == 0;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartFuzzCore();
  RegisterSeriesFileReaders();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t pick = data[0] % 7;
  g_answers = data[1];
  const AllocationWatch watch(size);
  EnterFuzzScratchFolder();
  const std::string path = WriteFuzzFile(kNames[pick], data + 2, size - 2);
  if (std::FILE* f = std::fopen("target.mol", "w+b")) {
    DataFileHandle h;
    CreateDataFile(f, &h, 4);
    const bool made = FlushDataFile(&h);
    std::fclose(f);
    if (made) {
      ErrorTrapScope trap;
      try {
        DataFileSession s;
        s.Open("target.mol");
        ImportDialogs dialogs;
        dialogs.organize = Organize;
        dialogs.dates = Dates;
        ImportIntoDataFile(s, path, kCodes[pick], dialogs);
        for (const DataFileSeriesInfo& e : s.Entries()) s.ReadSeries(e.record);
      } catch (const InterpreterUnwind&) {
      }
    }
  }
  ClearFuzzScratchFolder();
  LeaveFuzzScratchFolder();
  return 0;
}
