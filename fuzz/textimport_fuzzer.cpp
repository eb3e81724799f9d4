// One input is a text data file read through the import engine by one of the
// instructions that reach the text readers (DATA in free format, PRN and CDF,
// by observation and by variable; STORE converting a PRN or CDF file into a
// data file), under one of several workspace calendars, so that every
// conversion of the engine is reached. The input's first three bytes choose
// the instruction, the calendar and the reading options (each modulo the
// number of choices); the rest is the file. The program runs as molvw32 /RUN
// runs it (see session.h); where the series' names are known, what was read is
// printed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/harness.h"
#include "fuzz/session.h"

namespace {
const char* const kReads[] = {
    "DATA(ORG=OBS%s) 1 4 A B C\nPRINT / A B C\n",
    "DATA(ORG=VAR%s) 1 4 A B C\nPRINT / A B C\n",
    "DATA(FORMAT=PRN,ORG=OBS%s) /\n",
    "DATA(FORMAT=PRN,ORG=VAR%s) /\n",
    "DATA(FORMAT=CDF,ORG=OBS%s) /\n",
    "DATA(FORMAT=CDF,ORG=VAR%s) / A B\nPRINT / A B\n",
    "DEDIT(NEW) conv.mol\nSTORE(CONVERT=CDF,ORG=OBS)\nCATALOG(FULL)\nSAVE\n",
    "DEDIT(NEW) conv.mol\nSTORE(CONVERT=PRN,ORG=VAR)\nCATALOG(FULL)\nSAVE\n",
};
const char* const kCalendars[] = {
    "CALENDAR\nALLOCATE 40\n",
    "CALENDAR(Q) 2019 1\nALLOCATE 2021:4\n",
    "CALENDAR(M) 2000 1\nALLOCATE 2001:12\n",
    "CALENDAR(A) 1990\nALLOCATE 2020:1\n",
    "CALENDAR(W) 2010 1 1\nALLOCATE 60\n",
    "CALENDAR(D) 2000 1 3\nALLOCATE 60\n",
    "CALENDAR(PANEL=10)\nALLOCATE 4//10\n",
    "CALENDAR(YPP=5) 1990\nALLOCATE 2020:1\n",
};
const char* const kOptions[] = {"", ",VER,BLA=MIS", ",SKI=1,MIS=-999", ",COM=SUM", ",SEL=2", ",COM=LAS,BLA=ZER"};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartFuzzSession();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const AllocationWatch watch(size);
  if (size < 3) return 0;
  std::string read = Pick(kReads, data[0]);
  const size_t at = read.find("%s");
  if (at != std::string::npos) read.replace(at, 2, Pick(kOptions, data[2]));
  const std::string program = std::string(Pick(kCalendars, data[1])) + "OPEN DATA fuzz.dat\n" + read;
  RunFuzzProgram(reinterpret_cast<const uint8_t*>(program.data()), program.size(), "fuzz.dat", data + 3, size - 3);
  return 0;
}
