// One input is a series file: read as PORTABLE (by DATA and by STORE into a
// new data file, then written back) under a quarterly and a quarterly panel
// calendar, and as BINARY by variable and by observation. The program runs
// as molvw32 /RUN runs it (see session.h).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/harness.h"
#include "fuzz/session.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartFuzzSession();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const AllocationWatch watch(size);
  static const char kProgram[] =
      "CALENDAR(Q) 1990 1\nALLOCATE 12\n"
      "OPEN DATA fuzz.dat\nDATA(FORMAT=PORTABLE) / A B\nPRINT / A B\n"
      "DEDIT(NEW) fuzz.mol\nOPEN DATA fuzz.dat\nSTORE(CONVERT=PORTABLE)\nCATALOG(FULL)\n"
      "OPEN COPY back.por\nPRTDATA(UNIT=COPY)\nCLOSE COPY\nQUIT\n"
      "OPEN DATA back.por\nDATA(FORMAT=PORTABLE,MIS=0) / A B\nPRINT / A B\n"
      "ALLOCATE 6\n"
      "OPEN DATA fuzz.dat\nDATA(FORMAT=BINARY) / A B\nPRINT / A B\n"
      "OPEN DATA fuzz.dat\nDATA(FORMAT=BINARY,ORG=OBS,MIS=-999) / A B\nPRINT / A B\n";
  RunFuzzProgram(reinterpret_cast<const uint8_t*>(kProgram), sizeof kProgram - 1, "fuzz.dat", data, size);
  // A dated panel's file is placed by the calendar in effect: read once more
  // under one, so that the placing and the row checks are reached.
  static const char kPanelProgram[] =
      "CALENDAR(Q,PANEL=4) 1990 1\nALLOCATE 12\n"
      "OPEN DATA fuzz.dat\nDATA(FORMAT=PORTABLE) / A B\nPRINT / A B\n"
      "DEDIT(NEW) fuzz.mol\nOPEN DATA fuzz.dat\nSTORE(CONVERT=PORTABLE)\nCATALOG(FULL)\n"
      "OPEN COPY back.por\nPRTDATA(UNIT=COPY)\nCLOSE COPY\nQUIT\n"
      "OPEN DATA back.por\nDATA(FORMAT=PORTABLE) / A B\nPRINT / A B\n";
  RunFuzzProgram(reinterpret_cast<const uint8_t*>(kPanelProgram), sizeof kPanelProgram - 1, "fuzz.dat", data,
                 size);
  return 0;
}
