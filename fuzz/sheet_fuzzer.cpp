// One input is a spreadsheet or table file (DIF, dBase, Lotus or Excel) read
// by DATA or STORE(CONVERT=) under one of several workspace calendars. The
// first byte chooses the format and the organisation, the second the
// calendar (each modulo the number of choices); the rest is the file. What
// was read is printed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/harness.h"
#include "fuzz/session.h"

namespace {
const char* const kReads[] = {
    "DATA(FORMAT=DIF,ORG=OBS,VER) /\nPRINT / A B\n",
    "DATA(FORMAT=DIF,ORG=VAR,VER) /\nPRINT / A B\n",
    "DATA(FORMAT=DBF,VER) /\nPRINT / A B\n",
    "DEDIT(NEW) conv.mol\nSTORE(CONVERT=DBF)\nCATALOG(FULL)\nSAVE\n",
    "DEDIT(NEW) conv.mol\nSTORE(CONVERT=DIF,ORG=OBS)\nCATALOG(FULL)\nSAVE\n",
    "DATA(FORMAT=XLS,ORG=OBS,VER) /\nPRINT / A B\n",
    "DATA(FORMAT=XLS,ORG=VAR,VER) /\nPRINT / A B\n",
    "DATA(FORMAT=XLS,ORG=OBS,SHEET=\"Volumes\",SKIPS=1) /\nPRINT / A B\n",
    "DATA(FORMAT=WKS,ORG=OBS,VER) /\nPRINT / A B\n",
    "DATA(FORMAT=WKS,ORG=VAR,VER) /\nPRINT / A B\n",
    "DEDIT(NEW) conv.mol\nSTORE(CONVERT=XLS,ORG=OBS)\nCATALOG(FULL)\nSAVE\n",
    "DEDIT(NEW) conv.mol\nSTORE(CONVERT=WKS,ORG=OBS)\nCATALOG(FULL)\nSAVE\n",
};
const char* const kCalendars[] = {
    "CALENDAR\nALLOCATE 40\n",
    "CALENDAR(M) 2010 1\nALLOCATE 2011:12\n",
    "CALENDAR(Q) 1990 1\nALLOCATE 1995:4\n",
    "CALENDAR(D) 2010 1 4\nALLOCATE 60\n",
};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartFuzzSession();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const AllocationWatch watch(size);
  if (size < 2) return 0;
  const std::string program = std::string(Pick(kCalendars, data[1])) + "OPEN DATA fuzz.dat\n" + Pick(kReads, data[0]);
  RunFuzzProgram(reinterpret_cast<const uint8_t*>(program.data()), program.size(), "fuzz.dat", data + 2, size - 2);
  return 0;
}
