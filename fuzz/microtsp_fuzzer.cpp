// One input is one MicroTSP series file: read as the import reads a folder
// of one file, and when it reads, written back by the export and read again,
// which must give the same calendar, count and values (to the digits the
// format keeps), missing where they were missing. Damage must end in a
// warning, never a crash, a hang or a large allocation.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/base/errors.h"
#include "core/base/mem.h"
#include "core/base/missing.h"
#include "dataeditor/formats/microtsp.h"
#include "fuzz/harness.h"

namespace {

class OneFile : public MicroTspFolder {
 public:
  std::string bytes;
  std::vector<std::string> ListSeriesFiles() override { return {"FUZZ.DB"}; }
  bool ReadFile(const std::string&, std::string* out, std::string*) override {
    *out = bytes;
    return true;
  }
};

std::vector<ImportedSeries> Read(MicroTspFolder& folder) {
  std::vector<ImportedSeries> got;
  ErrorTrapScope trap;
  try {
    ResetImportState();
    InstallImportedSeriesHooks([&](ImportedSeries&& s) { got.push_back(std::move(s)); });
    ReadMicroTspFolder(folder);
  } catch (const InterpreterUnwind&) {
  }
  return got;
}

bool Write(const ImportedSeries& s) {
  const std::vector<ImportedSeries> list{s};
  InstallImportedSeriesSource(&list);
  ErrorTrapScope trap;
  try {
    MicroTspExport e;
    e.folder = FuzzScratchFolder();
    WriteSeriesBySeries(1, MicroTspSeriesWriter(), &e);
  } catch (const InterpreterUnwind&) {
    return false;
  }
  return true;
}

bool Near(double a, double b) {
  if (IsMissing(a) || IsMissing(b)) return IsMissing(a) == IsMissing(b);
  return std::fabs(a - b) <= std::max(5.01e-7, 1.01e-6 * std::fabs(b));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartFuzzCore();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const AllocationWatch watch(size);
  OneFile one;
  one.bytes.assign(reinterpret_cast<const char*>(data), size);
  const std::vector<ImportedSeries> first = Read(one);
  if (first.size() == 1 && Write(first[0])) {
    MicroTspDiskFolder folder(FuzzScratchFolder());
    const std::vector<ImportedSeries> again = Read(folder);
    const ImportedSeries& a = first[0];
    const bool dated = IsDatedScheme(a.calendar);
    bool same = again.size() == 1 && again[0].values.size() == a.values.size() &&
                IsDatedScheme(again[0].calendar) == dated && again[0].comments.size() == a.comments.size();
    if (same && dated)
      same = again[0].calendar.param == a.calendar.param && again[0].calendar.start_year == a.calendar.start_year &&
             again[0].calendar.start_period == a.calendar.start_period;
    for (size_t i = 0; same && i < a.values.size(); ++i) same = Near(again[0].values[i], a.values[i]);
    if (!same) std::abort();
    ClearFuzzScratchFolder();
  }
  MemFreeTemp();
  return 0;
}
