// One input is one program, run in batch mode in this process as molvw32
// /RUN runs it (see session.h for what the harness switches off).
#include <cstddef>
#include <cstdint>

#include "fuzz/session.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartFuzzSession();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RunFuzzProgram(data, size);
  return 0;
}
