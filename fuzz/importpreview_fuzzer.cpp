// One input is a file previewed as Data (Other Formats) previews it: the
// first byte chooses the file type as importinto_fuzzer's does (modulo five:
// comma-delimited text, tab-delimited text, Lotus, Excel, dBase) and, above
// that, the organisation answered (series in rows; two lines before the
// table); the rest is the file. Every name handed over must be one the
// language can hold, and a read gives a range that labels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/base/errors.h"
#include "core/base/names.h"
#include "core/calendar/calendar.h"
#include "dataio/engine/importfile.h"
#include "dataio/engine/importpreview.h"
#include "dataio/register.h"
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
  const int variant = data[0] / 5 % 4;
  EnterFuzzScratchFolder();
  const std::string path = WriteFuzzFile(kFuzzImportNames[pick], data + 1, size - 1);
  ImportPreviewHooks hooks;
  hooks.organisation = [variant](const PreviewLayout&, PreviewLayout* chosen) {
    chosen->by_rows = (variant & 1) != 0;
    if (variant & 2) chosen->header_lines = 2;
    return true;
  };
  hooks.dates = [](CalendarScheme*, bool) { return true; };
  hooks.name = [](const std::string& name, int32_t) {
    std::string copy = name;
    if (!name.empty() && !IsValidSeriesName(copy.data())) std::abort();
    return true;
  };
  ImportPreview read;
  int result = -1;
  {
    ErrorTrapScope trap;
    try {
      result = ImportPreviewRead(kFuzzImportTypes[pick], path, hooks, &read);
    } catch (const InterpreterUnwind&) {
      ClearResetPending();
    }
  }
  if (result == kPreviewRead) {
    if (read.last_entry < 0) std::abort();
    (void)FormatDateLabel(1, read.calendar, true);
    (void)FormatDateLabel(read.last_entry, read.calendar, true);
  }
  ClearFuzzScratchFolder();
  LeaveFuzzScratchFolder();
  return 0;
}
