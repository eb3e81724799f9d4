// molv_oomrun PROGRAM K [ANSWERS]: runs the program in batch mode as
// molvw32 /RUN does, with the K-th request of the pools for system memory
// refused (error 1504); K = 0 refuses none. Writes "requests N" (the requests
// counted) on standard error. Exit status as molvw32's.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/session.h"
#include "core/base/mem.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: molv_oomrun PROGRAM K [ANSWERS]\n", stderr);
    return 2;
  }
  StartSession(argv[0], "");
  if (argc > 3 && !LoadScriptedAnswers(argv[3])) return 2;
  MemFailRequestAt(std::strtoll(argv[2], nullptr, 10));
  int status = RunProgramFile(argv[1]);
  std::fprintf(stderr, "requests %lld\n", static_cast<long long>(MemRequestCount()));
  if (EndSession() != 0) status = 1;
  return status;
}
