// One input is a format and a fixed-column data file: the first line is the
// format, compiled by DATA; the rest is the file, read by variable and by
// observation, then written back through the same format by COPY both ways
// and read again. The program runs as molvw32 /RUN runs it (see session.h).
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
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t eol = input.find('\n');
  if (eol == std::string::npos || eol > 300) return 0;
  const std::string format = input.substr(0, eol);
  // The format stands in a quoted option: a quote that would end it is no test
  // of the format.
  const char quote = format.find('"') == std::string::npos ? '"' : '\'';
  if (format.find(quote) != std::string::npos || format.find('\r') != std::string::npos) return 0;
  const std::string option = "FORMAT=" + std::string(1, quote) + format + std::string(1, quote);
  const std::string program = "ALLOCATE 6\nOPEN DATA fuzz.dat\nDATA(" + option + ",ORG=VAR) 1 6 A B C\nPRINT / A B C\n" +
                              "OPEN DATA fuzz.dat\nDATA(" + option + ",ORG=OBS,MIS=-999) 1 6 A B C\nPRINT / A B C\n" +
                              "OPEN COPY back.dat\nCOPY(" + option + ") / A B C\nCLOSE COPY\n" +
                              "COPY(UNIT=OUTPUT," + option + ",ORG=OBS) / A B C\n" +
                              "OPEN DATA back.dat\nDATA(" + option + ") 1 6 A B C\nPRINT / A B C\n";
  RunFuzzProgram(reinterpret_cast<const uint8_t*>(program.data()), program.size(), "fuzz.dat", data + eol + 1,
                 size - eol - 1);
  return 0;
}
