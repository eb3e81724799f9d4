// One input is a Citibase data set: after a byte that chooses the workspace
// calendar, the rest is split at the marker "@@" into the directory file, the
// key file, the index and the data file (missing parts are empty). The first
// key file's names, and two names that are not there, are read; then the
// directory file is read as the alias file of a FAME read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/harness.h"
#include "fuzz/session.h"

namespace {
const char* const kCalendars[] = {
    "CALENDAR(Q) 1960 1\nALLOCATE 1990:4\n",
    "CALENDAR(M) 1980 1\nALLOCATE 1990:12\n",
    "CALENDAR(A) 1950\nALLOCATE 2000:1\n",
    "CALENDAR\nALLOCATE 50\n",
};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartFuzzSession();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const AllocationWatch watch(size);
  if (size < 1) return 0;
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<std::string> parts;
  size_t start = 0;
  while (parts.size() < 3) {
    const size_t at = rest.find("@@", start);
    if (at == std::string::npos) break;
    parts.push_back(rest.substr(start, at - start));
    start = at + 2;
  }
  parts.push_back(rest.substr(start));
  parts.resize(4);
  // Two key files when the directory has two lines: the same files serve both.
  std::vector<std::pair<std::string, std::string>> files = {
      {"citi.dir", parts[0]}, {"CITI.KEY", parts[1]},  {"CITI.IND", parts[2]},
      {"citi.db", parts[3]},  {"CITI2.key", parts[1]}, {"CITI2.IND", parts[2]},
      {"CITI2.DB", parts[3]}, {"CITI1.KEY", parts[1]}, {"CITI1.IND", parts[2]},
      {"CITI1.DB", parts[3]}};
  // The names of the key file (at most 8), and two that cannot be there.
  std::string names;
  size_t line_start = 0;
  for (int k = 0; k < 8 && line_start < parts[1].size(); ++k) {
    size_t end = parts[1].find('\n', line_start);
    if (end == std::string::npos) end = parts[1].size();
    std::string name;
    for (size_t i = line_start; i < end && name.size() < 16; ++i) {
      const char c = parts[1][i];
      if (c == ' ' || c == '\t') break;
      if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')
        name.push_back(c);
      else
        name.clear(), i = end;
    }
    if (!name.empty() && !(name[0] >= '0' && name[0] <= '9')) names += " " + name;
    line_start = end + 1;
  }
  const std::string program = std::string(Pick(kCalendars, data[0])) + "DATA(FORMAT=CITIBASE) / ZZZNOTHERE AAANOTHERE" +
                              names + "\nPRINT / ZZZNOTHERE" + names +
                              // The directory file again, as a FAME alias file: the
                              // aliases are read before FAME's start-up fails.
                              "\nOPEN FAME citi.dir\nOPEN DATA fame.db\nDATA(FORMAT=FAME) / ZZZNOTHERE" + names + "\n";
  RunFuzzProgramFiles(reinterpret_cast<const uint8_t*>(program.data()), program.size(), files);
  return 0;
}
