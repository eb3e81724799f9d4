// One input is one native data file: open it, walk its directory, read every
// series, then check the whole file as an edit would. Damage must end in a
// numbered error, never a crash or a hang.
#include <cstdio>
#include <vector>

#include "core/base/errors.h"
#include "core/base/mem.h"
#include "dataio/native/datafile.h"
#include "fuzz/harness.h"

namespace {
// A series longer than this is read in pieces of this length.
constexpr int32_t kPiece = 4096;

void ReadEverySeries(std::FILE* f) {
  DataFileHandle h;
  OpenDataFileOrRaise(f, &h, "fuzz.mol");
  RewindDataFileDirectory(&h);
  std::vector<double> values(kPiece);
  char name[17] = {};
  char comments[8][kCommentLength];
  while (NextDataFileEntry(&h)) {
    GetDataFileEntryName(&h, name);
    CalendarScheme calendar;
    GetDataFileEntryCalendar(&h, &calendar);
    GetDataFileEntryComments(&h, comments);
    for (int32_t left = GetDataFileEntryObsCount(&h); left > 0; left -= kPiece)
      ReadDataFileValues(&h, left < kPiece ? left : kPiece, values.data());
  }
}

void CheckWholeFile(std::FILE* f) {
  DataFileHandle h;
  OpenDataFileOrRaise(f, &h, "fuzz.mol");
  CheckDataFileStructure(&h);
}

template <class F>
void Trapped(F&& f) {
  ErrorTrapScope trap;
  try {
    f();
  } catch (const InterpreterUnwind&) {
  }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartFuzzCore();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const AllocationWatch watch(size);
  const std::string path = WriteFuzzFile("fuzz.mol", data, size);
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return 0;
  Trapped([&] { ReadEverySeries(f); });
  Trapped([&] { CheckWholeFile(f); });
  std::fclose(f);
  MemFreeTemp();
  return 0;
}
